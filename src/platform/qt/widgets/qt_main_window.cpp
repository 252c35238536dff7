#include "platform/qt/widgets/qt_main_window.h"

#include "platform/failure.h"
#include "platform/qt/gui/cursor_file.h"
#include "platform/qt/widgets/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QUrl>

namespace platform {
namespace {

constexpr int kClientWidthTwips = 8025;
constexpr int kClientHeightTwips = 7215;
constexpr int kItemIdRole = Qt::UserRole + 1;
// The key code the logic knows the Delete key by.
constexpr int kDeleteKey = kDeleteKeyCode;

const QString kListTooltip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");

// An option button that a click only ever selects: the pair is made
// exclusive by the window, so that the program can also clear both.
class OptionButton final : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override { setChecked(true); }
};

QFont arialBold(qreal points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

void paintWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  // An option button draws its face with the button colour.
  if (qobject_cast<QRadioButton*>(widget)) palette.setColor(QPalette::Button, Qt::white);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QColor colorFromValue(std::uint32_t value, const QPalette& palette) {
  // A value with the top bit set names a system colour; 0x0F is the button face.
  if (value & 0x80000000u) return palette.color(QPalette::Button);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QStringList localFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.append(QDir::toNativeSeparators(url.toLocalFile()));
  }
  return paths;
}

}  // namespace

QtMainWindow::QtMainWindow(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));
  setFont(arialBold(9));
  paintWhite(this);
  buildControls();
  wireEvents();
}

QtMainWindow::~QtMainWindow() {
  if (overrideActive_) QApplication::restoreOverrideCursor();
}

void QtMainWindow::buildControls() {
  const QFont buttonFont = arialBold(11.25);
  const auto makeButton = [&](const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(geometry);
    button->setFont(buttonFont);
    return button;
  };

  frame5_ = new QGroupBox(QStringLiteral("Save Option"), this);
  frame5_->setGeometry(twipsRect(120, 4230, 7800, 1815));
  paintWhite(frame5_);
  frame1_ = new QGroupBox(frame5_);
  frame1_->setGeometry(twipsRect(480, 510, 6840, 825));
  paintWhite(frame1_);
  text3_ = new QLineEdit(frame1_);
  text3_->setGeometry(twipsRect(240, 300, 5670, 345));
  pushButton4_ = new QPushButton(QStringLiteral("..."), frame1_);
  pushButton4_->setGeometry(twipsRect(6000, 300, 600, 345));
  pushButton4_->setFont(buttonFont);
  option1_ = new OptionButton(QStringLiteral("Save results to this folder:"), frame5_);
  option1_->setGeometry(twipsRect(240, 300, 3615, 255));
  option1_->setAutoExclusive(false);
  option1_->setChecked(true);
  paintWhite(option1_);
  option2_ = new OptionButton(QStringLiteral("Save results in folder of original file"), frame5_);
  option2_->setGeometry(twipsRect(240, 1410, 3615, 255));
  option2_->setAutoExclusive(false);
  paintWhite(option2_);

  pushButton16_ = makeButton(QStringLiteral("Help"), twipsRect(120, 120, 7800, 405));

  listView1_ = new QTreeWidget(this);
  listView1_->setGeometry(twipsRect(120, 630, 7800, 2535));
  listView1_->setColumnCount(0);
  listView1_->setHeaderHidden(true);
  listView1_->setRootIsDecorated(false);
  listView1_->setUniformRowHeights(true);
  listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView1_->setSortingEnabled(false);
  listView1_->setDragEnabled(false);
  listView1_->setAcceptDrops(true);
  listView1_->viewport()->setAcceptDrops(true);
  listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView1_->setToolTip(kListTooltip);
  listView1_->setFont(arialBold(9));
  listView1_->header()->setStretchLastSection(false);

  progressBar1_ = new QProgressBar(this);
  progressBar1_->setGeometry(twipsRect(120, 6690, 7800, 405));
  progressBar1_->setRange(0, 100);
  progressBar1_->setValue(0);
  progressBar1_->setTextVisible(true);
  progressBar1_->setAlignment(Qt::AlignCenter);
  setProgressText(QStringLiteral("Progress Bar"));

  pushButton1_ = makeButton(QStringLiteral("Add PSD File(s)"), twipsRect(120, 3250, 3840, 405));
  pushButton6_ =
      makeButton(QStringLiteral("Add All PSD File(s) In Folder"), twipsRect(4080, 3250, 3840, 405));
  pushButton5_ = makeButton(QStringLiteral("Clear List"), twipsRect(120, 3760, 3840, 405));
  pushButton9_ =
      makeButton(QStringLiteral("Load Sample/Example Files"), twipsRect(4080, 3760, 3840, 405));
  pushButton7_ = makeButton(QStringLiteral("Start Converting"), twipsRect(120, 6170, 7800, 405));

  // Keyboard order as the form defines it.
  QWidget* order[] = {listView1_,   pushButton16_, pushButton1_, pushButton6_,
                      pushButton5_, pushButton9_,  pushButton7_, option2_,
                      option1_,     text3_,        pushButton4_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  listView1_->setFocus();
}

void QtMainWindow::wireEvents() {
  const std::pair<QPushButton*, Control> buttons[] = {
      {pushButton1_, Control::PushButton1}, {pushButton4_, Control::PushButton4},
      {pushButton5_, Control::PushButton5}, {pushButton6_, Control::PushButton6},
      {pushButton7_, Control::PushButton7}, {pushButton9_, Control::PushButton9},
      {pushButton16_, Control::PushButton16}};
  for (const auto& [button, control] : buttons) {
    const Control c = control;
    connect(button, &QPushButton::clicked, this, [this, c] {
      if (sink_) sink_->buttonClicked(c);
    });
    moveSources_.insert(button, c);
  }
  connect(option1_, &QRadioButton::clicked, this, [this] {
    option2_->setChecked(false);
    if (sink_) sink_->optionClicked(Control::Option1);
  });
  connect(option2_, &QRadioButton::clicked, this, [this] {
    option1_->setChecked(false);
    if (sink_) sink_->optionClicked(Control::Option2);
  });
  connect(text3_, &QLineEdit::textChanged, this, [this] {
    if (sink_) sink_->folderTextChanged();
  });
  connect(listView1_, &QTreeWidget::itemPressed, this, [this] {
    if (sink_) sink_->listItemClicked();
  });
  connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (sink_) sink_->listDoubleClicked();
  });

  moveSources_.insert(this, Control::Form);
  moveSources_.insert(frame5_, Control::Frame5);
  moveSources_.insert(frame1_, Control::Frame1);
  moveSources_.insert(listView1_->viewport(), Control::ListView1);
  for (auto it = moveSources_.cbegin(); it != moveSources_.cend(); ++it) {
    auto* widget = static_cast<QWidget*>(it.key());
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
  }
  listView1_->installEventFilter(this);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool onList = watched == listView1_->viewport();
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto it = moveSources_.constFind(watched);
      if (it != moveSources_.cend() && sink_) {
        sink_->mouseMoved(*it, static_cast<QMouseEvent*>(event)->position().toPoint());
      }
      // A held button over the list belongs to the in-list drag, not to the
      // list's own selection-by-dragging.
      if (onList && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) return true;
      break;
    }
    case QEvent::MouseButtonPress:
      if (onList && sink_) sink_->listMousePressed();
      break;
    case QEvent::MouseButtonRelease:
      if (onList && sink_) sink_->listMouseReleased();
      break;
    case QEvent::KeyPress:
      if (watched == listView1_ && sink_ &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        sink_->listKeyDown(kDeleteKey);
      }
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
      if (onList) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool offers = !localFiles(drag->mimeData()).isEmpty();
        if (sink_ && sink_->listDragOver(offers)) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        return true;
      }
      break;
    case QEvent::Drop:
      if (onList) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        drop->acceptProposedAction();
        if (sink_) sink_->listDropped(paths);
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  if (sink_) sink_->windowClosing();
  event->accept();
}

void QtMainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

void QtMainWindow::setApplicationIcon() { setWindowIcon(QApplication::windowIcon()); }

void QtMainWindow::setBackgroundColor(Control control, std::uint32_t color) {
  QWidget* widget = widgetOf(control);
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colorFromValue(color, QApplication::palette()));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void QtMainWindow::applyWindowCursor() {
  const bool busy = pointer_ == pointer::kHourglass;
  if (busy && !overrideActive_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    overrideActive_ = true;
  } else if (!busy && overrideActive_) {
    QApplication::restoreOverrideCursor();
    overrideActive_ = false;
  }
  if (pointer_ == pointer::kCustom && customCursor_) {
    setCursor(*customCursor_);
  } else {
    unsetCursor();
  }
}

void QtMainWindow::setMousePointer(int shape) {
  pointer_ = shape;
  applyWindowCursor();
}

void QtMainWindow::loadMouseIcon(const QString& path) {
  std::optional<QCursor> cursor = loadCursorFile(path);
  if (!cursor) {
    throw Failure(481, QStringLiteral("Invalid picture: %1").arg(path));
  }
  customCursor_ = std::move(cursor);
  applyWindowCursor();
}

bool QtMainWindow::isOptionSelected(Control option) const {
  return option == Control::Option1 ? option1_->isChecked() : option2_->isChecked();
}

void QtMainWindow::setOptionSelected(Control option, bool selected) {
  QRadioButton* target = option == Control::Option1 ? option1_ : option2_;
  QRadioButton* other = option == Control::Option1 ? option2_ : option1_;
  target->setChecked(selected);
  if (selected) other->setChecked(false);
}

bool QtMainWindow::isFrame1Enabled() const { return frame1_->isEnabled(); }
void QtMainWindow::setFrame1Enabled(bool enabled) { frame1_->setEnabled(enabled); }
QString QtMainWindow::folderText() const { return text3_->text(); }
void QtMainWindow::setFolderText(const QString& text) { text3_->setText(text); }

int QtMainWindow::progressValue() const { return progressBar1_->value(); }
void QtMainWindow::setProgressValue(int value) { progressBar1_->setValue(value); }

void QtMainWindow::setProgressText(const QString& text) {
  progressText_ = text;
  // The bar's format treats "%" as a placeholder; a file name is shown as is.
  QString format = text;
  format.replace(QLatin1Char('%'), QStringLiteral("%%"));
  progressBar1_->setFormat(format);
}

void QtMainWindow::addListColumn(const QString& header) {
  listView1_->setColumnCount(listView1_->columnCount() + 1);
  listView1_->setHeaderLabels(QStringList(header));
  listView1_->setHeaderHidden(false);
}

void QtMainWindow::setListColumnWidthTwips(int column, int twips) {
  listView1_->setColumnWidth(column - 1, twipsToPixels(twips));
}

int QtMainWindow::listCount() const { return listView1_->topLevelItemCount(); }

QTreeWidgetItem* QtMainWindow::itemAt(int index) const {
  QTreeWidgetItem* item = listView1_->topLevelItem(index - 1);
  if (!item) {
    throw Failure(35600, QStringLiteral("Index out of bounds"));
  }
  return item;
}

QString QtMainWindow::listText(int index) const { return itemAt(index)->text(0); }
void QtMainWindow::setListText(int index, const QString& text) { itemAt(index)->setText(0, text); }

ListItemId QtMainWindow::listAdd(const QString& text) {
  auto* item = new QTreeWidgetItem(QStringList(text));
  const ListItemId id = nextItemId_++;
  item->setData(0, kItemIdRole, QVariant::fromValue<quint64>(id));
  listView1_->addTopLevelItem(item);
  return id;
}

void QtMainWindow::listRemove(int index) { delete itemAt(index); }
void QtMainWindow::listClear() { listView1_->clear(); }

ListItemId QtMainWindow::listItemAt(int index) const {
  return itemAt(index)->data(0, kItemIdRole).value<quint64>();
}

int QtMainWindow::listIndexOf(ListItemId id) const {
  if (id == kNoItem) return 0;
  for (int i = 0; i < listView1_->topLevelItemCount(); ++i) {
    if (listView1_->topLevelItem(i)->data(0, kItemIdRole).value<quint64>() == id) return i + 1;
  }
  return 0;
}

int QtMainWindow::listSelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = listView1_->selectedItems();
  if (selected.isEmpty()) return 0;
  return listView1_->indexOfTopLevelItem(selected.front()) + 1;
}

void QtMainWindow::listSelect(int index) {
  QTreeWidgetItem* item = itemAt(index);
  listView1_->setCurrentItem(item);
  item->setSelected(true);
}

void QtMainWindow::listEnsureVisible(int index) { listView1_->scrollToItem(itemAt(index)); }

int QtMainWindow::listHitTest(QPoint point) const {
  QTreeWidgetItem* item = listView1_->itemAt(point);
  return item ? listView1_->indexOfTopLevelItem(item) + 1 : 0;
}

void QtMainWindow::setListMousePointer(int shape) {
  if (shape == pointer::kCustom && listCustomCursor_) {
    listView1_->viewport()->setCursor(*listCustomCursor_);
  } else {
    listView1_->viewport()->setCursor(Qt::ArrowCursor);
  }
}

void QtMainWindow::setListMouseIcon(const QString& path) {
  std::optional<QCursor> cursor = loadCursorFile(path);
  if (!cursor) throw Failure(481, QStringLiteral("Invalid picture: %1").arg(path));
  listCustomCursor_ = std::move(cursor);
}

QPoint QtMainWindow::cursorScreenPosition() const { return QCursor::pos(); }

void QtMainWindow::show() {
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.center() - rect().center());
  }
  QWidget::show();
}

quintptr QtMainWindow::windowHandle() const { return static_cast<quintptr>(winId()); }

QWidget* QtMainWindow::widgetOf(Control control) const {
  switch (control) {
    case Control::Form: return const_cast<QtMainWindow*>(this);
    case Control::Frame5: return frame5_;
    case Control::Frame1: return frame1_;
    case Control::Text3: return text3_;
    case Control::PushButton4: return pushButton4_;
    case Control::Option1: return option1_;
    case Control::Option2: return option2_;
    case Control::PushButton16: return pushButton16_;
    case Control::ListView1: return listView1_;
    case Control::ProgressBar1: return progressBar1_;
    case Control::PushButton1: return pushButton1_;
    case Control::PushButton6: return pushButton6_;
    case Control::PushButton5: return pushButton5_;
    case Control::PushButton9: return pushButton9_;
    case Control::PushButton7: return pushButton7_;
  }
  return nullptr;
}

}  // namespace platform
