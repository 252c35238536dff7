/*
 * Builds the program's fixed-size main form from Qt widgets placed in twips and reports user
 * actions to sink_ as Control values. Each forward first checks that a sink is set. Button and
 * option clicks arrive through signals, while pointer moves, list presses, the Delete key, drags
 * and drops pass through eventFilter, which uses moveSources_ to map each watched widget to its
 * Control. List rows are addressed by 1-based index, and each row also carries a ListItemId that
 * stays the same as rows shift. The window's pointer is applied by applyWindowCursor from
 * pointer_, customCursor_ and overrideActive_, which has to be called after any of them change.
 */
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

// The client area is fixed at this size in twips and converted to pixels in the constructor.
constexpr int kClientWidthTwips = 8025;
constexpr int kClientHeightTwips = 7215;
// The row id is stored under its own role so it does not collide with the row's display text.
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
  // A click always leaves the button checked, even if it already was. Only code clears it, through
  // setChecked(false).
  void nextCheckState() override { setChecked(true); }
};

QFont arialBold(qreal points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

// setAutoFillBackground makes the widget paint its Window colour, so the white shows instead of
// the parent's background.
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
  // The lowest byte is red, then green, then blue. For 0x00FF8000, red is 0, green is 0x80 and
  // blue is 0xFF.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QStringList localFiles(const QMimeData* data) {
  QStringList paths;
  // Null data, or data without URLs, gives an empty list.
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // Non-local URLs are skipped, and local ones are given native separators.
    if (url.isLocalFile()) paths.append(QDir::toNativeSeparators(url.toLocalFile()));
  }
  return paths;
}

// A control that does not want a plain pointer move (a push button or an
// option button with no mouse button held) passes it on to its parent: the
// window or a frame then sees a move at a point that lies on one of its
// children. That move belongs to the child, not to the background, and must
// not put the default pointer back over it.
bool passedOnByChild(const QWidget* receiver, QPoint position) { return receiver->childAt(position) != nullptr; }

}  // namespace

QtMainWindow::QtMainWindow(QWidget* parent) : QWidget(parent) {
  // The title bar has minimize and close buttons but no maximize button, which fits the fixed size
  // set next.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));
  setFont(arialBold(9));
  paintWhite(this);
  // Controls are built before they are wired, because wireEvents uses the widget pointers that
  // buildControls fills in.
  buildControls();
  wireEvents();
}

QtMainWindow::~QtMainWindow() {
  // The override is restored only if this window set it, so Qt's override stack stays balanced.
  if (overrideActive_) QApplication::restoreOverrideCursor();
}

void QtMainWindow::buildControls() {
  const QFont buttonFont = arialBold(11.25);
  // Push buttons that sit directly on the window share the larger bold font.
  const auto makeButton = [&](const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(geometry);
    button->setFont(buttonFont);
    return button;
  };

  saveOptionFrame_ = new QGroupBox(QStringLiteral("Save Option"), this);
  // Each twips rectangle is relative to the widget's parent, so the controls inside a frame are
  // placed from the frame's corner.
  saveOptionFrame_->setGeometry(twipsRect(120, 4230, 7800, 1815));
  paintWhite(saveOptionFrame_);
  outputFolderFrame_ = new QGroupBox(saveOptionFrame_);
  outputFolderFrame_->setGeometry(twipsRect(480, 510, 6840, 825));
  paintWhite(outputFolderFrame_);
  outputFolderBox_ = new QLineEdit(outputFolderFrame_);
  outputFolderBox_->setGeometry(twipsRect(240, 300, 5670, 345));
  browseButton_ = new QPushButton(QStringLiteral("..."), outputFolderFrame_);
  browseButton_->setGeometry(twipsRect(6000, 300, 600, 345));
  browseButton_->setFont(buttonFont);
  saveToFolderOption_ = new OptionButton(QStringLiteral("Save results to this folder:"), saveOptionFrame_);
  saveToFolderOption_->setGeometry(twipsRect(240, 300, 3615, 255));
  // Auto-exclusion is off on both options. wireEvents clears the other option on a click, and
  // setOptionSelected can leave both clear.
  saveToFolderOption_->setAutoExclusive(false);
  // The "to this folder" option starts out selected.
  saveToFolderOption_->setChecked(true);
  paintWhite(saveToFolderOption_);
  saveBesideSourceOption_ =
      new OptionButton(QStringLiteral("Save results in folder of original file"), saveOptionFrame_);
  saveBesideSourceOption_->setGeometry(twipsRect(240, 1410, 3615, 255));
  saveBesideSourceOption_->setAutoExclusive(false);
  paintWhite(saveBesideSourceOption_);

  helpButton_ = makeButton(QStringLiteral("Help"), twipsRect(120, 120, 7800, 405));

  fileList_ = new QTreeWidget(this);
  fileList_->setGeometry(twipsRect(120, 630, 7800, 2535));
  // The list starts with no columns, and addListColumn adds them.
  fileList_->setColumnCount(0);
  fileList_->setHeaderHidden(true);
  fileList_->setRootIsDecorated(false);
  fileList_->setUniformRowHeights(true);
  fileList_->setSelectionMode(QAbstractItemView::SingleSelection);
  fileList_->setSortingEnabled(false);
  fileList_->setDragEnabled(false);
  fileList_->setAcceptDrops(true);
  // Drops must be accepted on the viewport, because that is where they arrive and where
  // eventFilter handles them.
  fileList_->viewport()->setAcceptDrops(true);
  fileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fileList_->setToolTip(kListTooltip);
  fileList_->setFont(arialBold(9));
  fileList_->header()->setStretchLastSection(false);

  progressBar_ = new QProgressBar(this);
  progressBar_->setGeometry(twipsRect(120, 6690, 7800, 405));
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(true);
  progressBar_->setAlignment(Qt::AlignCenter);
  // setProgressText is used so the initial label goes through the same format escaping as later
  // labels.
  setProgressText(QStringLiteral("Progress Bar"));

  addFilesButton_ = makeButton(QStringLiteral("Add PSD File(s)"), twipsRect(120, 3250, 3840, 405));
  addFolderButton_ = makeButton(QStringLiteral("Add All PSD File(s) In Folder"), twipsRect(4080, 3250, 3840, 405));
  clearListButton_ = makeButton(QStringLiteral("Clear List"), twipsRect(120, 3760, 3840, 405));
  loadSamplesButton_ = makeButton(QStringLiteral("Load Sample/Example Files"), twipsRect(4080, 3760, 3840, 405));
  startButton_ = makeButton(QStringLiteral("Start Converting"), twipsRect(120, 6170, 7800, 405));

  // Keyboard order as the form defines it.
  QWidget* order[] = {fileList_,           helpButton_,        addFilesButton_, addFolderButton_,
                      clearListButton_,    loadSamplesButton_, startButton_,    saveBesideSourceOption_,
                      saveToFolderOption_, outputFolderBox_,   browseButton_};
  // Each adjacent pair is linked, giving one chain from the list to the browse button.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  // The list starts with the keyboard focus.
  fileList_->setFocus();
}

void QtMainWindow::wireEvents() {
  const std::pair<QPushButton*, Control> buttons[] = {{addFilesButton_, Control::AddFilesButton},
                                                      {browseButton_, Control::BrowseButton},
                                                      {clearListButton_, Control::ClearListButton},
                                                      {addFolderButton_, Control::AddFolderButton},
                                                      {startButton_, Control::StartButton},
                                                      {loadSamplesButton_, Control::LoadSamplesButton},
                                                      {helpButton_, Control::HelpButton}};
  for (const auto& [button, control] : buttons) {
    // The control is copied by value so each lambda keeps its own button's control after the loop.
    const Control c = control;
    connect(button, &QPushButton::clicked, this, [this, c] {
      if (sink_) sink_->buttonClicked(c);
    });
    // Push buttons are also move sources, so a pointer move over a button reports that button.
    moveSources_.insert(button, c);
  }
  connect(saveToFolderOption_, &QRadioButton::clicked, this, [this] {
    // The other option is cleared before the sink is told, so the sink sees the pair already
    // exclusive.
    saveBesideSourceOption_->setChecked(false);
    if (sink_) sink_->optionClicked(Control::SaveToFolderOption);
  });
  connect(saveBesideSourceOption_, &QRadioButton::clicked, this, [this] {
    saveToFolderOption_->setChecked(false);
    if (sink_) sink_->optionClicked(Control::SaveBesideSourceOption);
  });
  connect(outputFolderBox_, &QLineEdit::textChanged, this, [this] {
    if (sink_) sink_->folderTextChanged();
  });
  // itemPressed fires on pressing a row, before release, so the sink hears of the click at once.
  connect(fileList_, &QTreeWidget::itemPressed, this, [this] {
    if (sink_) sink_->listItemClicked();
  });
  connect(fileList_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (sink_) sink_->listDoubleClicked();
  });

  moveSources_.insert(this, Control::Window);
  moveSources_.insert(saveOptionFrame_, Control::SaveOptionFrame);
  moveSources_.insert(outputFolderFrame_, Control::OutputFolderFrame);
  // The viewport, not the tree widget, receives the list's mouse and drop events, so it is
  // registered for FileList.
  moveSources_.insert(fileList_->viewport(), Control::FileList);
  for (auto it = moveSources_.cbegin(); it != moveSources_.cend(); ++it) {
    auto* widget = static_cast<QWidget*>(it.key());
    // Mouse tracking makes moves with no button held produce events.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
  }
  // Key presses go to the tree widget itself, not its viewport, so the widget is filtered too, for
  // the Delete key.
  fileList_->installEventFilter(this);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the viewport counts as the list for mouse and drag events.
  const bool onList = watched == fileList_->viewport();
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto it = moveSources_.constFind(watched);
      const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
      // The move is reported in the receiving widget's own coordinates.
      if (it != moveSources_.cend() && sink_ && !passedOnByChild(static_cast<QWidget*>(watched), position)) {
        sink_->mouseMoved(*it, position);
      }
      // A held button over the list belongs to the in-list drag, not to the
      // list's own selection-by-dragging.
      if (onList && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) return true;
      break;
    }
    case QEvent::MouseButtonPress:
      // Presses and releases are forwarded but not consumed, so the list still selects the row.
      if (onList && sink_) sink_->listMousePressed();
      break;
    case QEvent::MouseButtonRelease:
      if (onList && sink_) sink_->listMouseReleased();
      break;
    case QEvent::KeyPress:
      // Only Delete is forwarded. Every other key goes on to the list.
      if (watched == fileList_ && sink_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        sink_->listKeyDown(kDeleteKey);
      }
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
      if (onList) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool offers = !localFiles(drag->mimeData()).isEmpty();
        // The sink decides whether the drag is welcome. It is told whether the data carries any
        // local files.
        if (sink_ && sink_->listDragOver(offers)) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        // The event is consumed either way, so the list's own drag handling never sees it.
        return true;
      }
      break;
    case QEvent::Drop:
      if (onList) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        // The drop is accepted even when it holds no local files, and the sink then gets an empty
        // list.
        drop->acceptProposedAction();
        if (sink_) sink_->listDropped(paths);
        return true;
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  // The close is always accepted, and the sink is only told.
  if (sink_) sink_->windowClosing();
  event->accept();
}

void QtMainWindow::setCaption(const QString& caption) { setWindowTitle(caption); }

// The window takes the application-wide icon.
void QtMainWindow::setApplicationIcon() { setWindowIcon(QApplication::windowIcon()); }

void QtMainWindow::setBackgroundColor(Control control, std::uint32_t color) {
  // A control with no widget leaves the colour unchanged.
  QWidget* widget = widgetOf(control);
  if (!widget) return;
  QPalette palette = widget->palette();
  // System colours are read from the application palette, not the widget's own.
  palette.setColor(QPalette::Window, colorFromValue(color, QApplication::palette()));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void QtMainWindow::applyWindowCursor() {
  const bool busy = pointer_ == pointer::kHourglass;
  // The wait cursor is pushed once for the whole application. overrideActive_ keeps repeated
  // hourglass calls from stacking overrides.
  if (busy && !overrideActive_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    overrideActive_ = true;
  } else if (!busy && overrideActive_) {
    QApplication::restoreOverrideCursor();
    overrideActive_ = false;
  }
  // A custom shape with no icon loaded falls back to the default pointer.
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
  // A file that cannot be read as a picture throws and keeps the previous custom cursor.
  if (!cursor) {
    throw Failure(481, QStringLiteral("Invalid picture: %1").arg(path));
  }
  customCursor_ = std::move(cursor);
  // The cursor is reapplied, so if the custom shape is already chosen, the new icon shows at once.
  applyWindowCursor();
}

bool QtMainWindow::isOptionSelected(Control option) const {
  // Any control other than SaveToFolderOption reads the other option.
  return option == Control::SaveToFolderOption ? saveToFolderOption_->isChecked()
                                               : saveBesideSourceOption_->isChecked();
}

void QtMainWindow::setOptionSelected(Control option, bool selected) {
  QRadioButton* target = option == Control::SaveToFolderOption ? saveToFolderOption_ : saveBesideSourceOption_;
  QRadioButton* other = option == Control::SaveToFolderOption ? saveBesideSourceOption_ : saveToFolderOption_;
  target->setChecked(selected);
  // Clearing one option leaves the other as it was, so both can end up clear.
  if (selected) other->setChecked(false);
}

bool QtMainWindow::isOutputFolderFrameEnabled() const { return outputFolderFrame_->isEnabled(); }
void QtMainWindow::setOutputFolderFrameEnabled(bool enabled) { outputFolderFrame_->setEnabled(enabled); }
QString QtMainWindow::folderText() const { return outputFolderBox_->text(); }
void QtMainWindow::setFolderText(const QString& text) { outputFolderBox_->setText(text); }

int QtMainWindow::progressValue() const { return progressBar_->value(); }
void QtMainWindow::setProgressValue(int value) { progressBar_->setValue(value); }

void QtMainWindow::setProgressText(const QString& text) {
  // The raw text is kept, and only the bar's format is escaped.
  progressText_ = text;
  // The bar's format treats "%" as a placeholder; a file name is shown as is.
  QString format = text;
  // Doubling "%" shows it literally, so "50% of a.psd" is not read as a placeholder.
  format.replace(QLatin1Char('%'), QStringLiteral("%%"));
  progressBar_->setFormat(format);
}

void QtMainWindow::addListColumn(const QString& header) {
  // Each call adds one column and turns the header on.
  fileList_->setColumnCount(fileList_->columnCount() + 1);
  fileList_->setHeaderLabels(QStringList(header));
  fileList_->setHeaderHidden(false);
}

void QtMainWindow::setListColumnWidthTwips(int column, int twips) {
  // Columns are 1-based here. Column 1 at 1440 twips sets Qt column 0 to twipsToPixels(1440).
  fileList_->setColumnWidth(column - 1, twipsToPixels(twips));
}

int QtMainWindow::listCount() const { return fileList_->topLevelItemCount(); }

QTreeWidgetItem* QtMainWindow::itemAt(int index) const {
  // Indexes are 1-based. Index 0 or one past the count finds no item and throws.
  QTreeWidgetItem* item = fileList_->topLevelItem(index - 1);
  if (!item) {
    throw Failure(35600, QStringLiteral("Index out of bounds"));
  }
  return item;
}

QString QtMainWindow::listText(int index) const { return itemAt(index)->text(0); }
void QtMainWindow::setListText(int index, const QString& text) { itemAt(index)->setText(0, text); }

ListItemId QtMainWindow::listAdd(const QString& text) {
  auto* item = new QTreeWidgetItem(QStringList(text));
  // Ids only ever increase, so an id stays with its row as other rows are removed and indexes
  // shift.
  const ListItemId id = nextItemId_++;
  item->setData(0, kItemIdRole, QVariant::fromValue<quint64>(id));
  fileList_->addTopLevelItem(item);
  return id;
}

// Deleting a QTreeWidgetItem also takes it out of the tree.
void QtMainWindow::listRemove(int index) { delete itemAt(index); }
// Clearing the list does not reset nextItemId_, so later rows never reuse an id.
void QtMainWindow::listClear() { fileList_->clear(); }

ListItemId QtMainWindow::listItemAt(int index) const { return itemAt(index)->data(0, kItemIdRole).value<quint64>(); }

int QtMainWindow::listIndexOf(ListItemId id) const {
  // 0 means "not found", both for kNoItem and for an id no longer in the list.
  if (id == kNoItem) return 0;
  for (int i = 0; i < fileList_->topLevelItemCount(); ++i) {
    // The rows are scanned in order, and the match is returned as a 1-based index.
    if (fileList_->topLevelItem(i)->data(0, kItemIdRole).value<quint64>() == id) return i + 1;
  }
  return 0;
}

int QtMainWindow::listSelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = fileList_->selectedItems();
  // The list allows single selection only, so the first selected row is the one.
  if (selected.isEmpty()) return 0;
  return fileList_->indexOfTopLevelItem(selected.front()) + 1;
}

void QtMainWindow::listSelect(int index) {
  QTreeWidgetItem* item = itemAt(index);
  // Making the row current as well as selected moves the keyboard focus row to it.
  fileList_->setCurrentItem(item);
  item->setSelected(true);
}

void QtMainWindow::listEnsureVisible(int index) { fileList_->scrollToItem(itemAt(index)); }

int QtMainWindow::listHitTest(QPoint point) const {
  // The point is in viewport coordinates. Empty space below the rows gives 0.
  QTreeWidgetItem* item = fileList_->itemAt(point);
  return item ? fileList_->indexOfTopLevelItem(item) + 1 : 0;
}

void QtMainWindow::setListMousePointer(int shape) {
  // Any shape other than custom with a loaded icon shows the arrow.
  if (shape == pointer::kCustom && listCustomCursor_) {
    fileList_->viewport()->setCursor(*listCustomCursor_);
  } else {
    fileList_->viewport()->setCursor(Qt::ArrowCursor);
  }
}

void QtMainWindow::setListMouseIcon(const QString& path) {
  std::optional<QCursor> cursor = loadCursorFile(path);
  // The icon is only stored here, and setListMousePointer has to be called to show it.
  if (!cursor) throw Failure(481, QStringLiteral("Invalid picture: %1").arg(path));
  listCustomCursor_ = std::move(cursor);
}

QPoint QtMainWindow::cursorScreenPosition() const { return QCursor::pos(); }

void QtMainWindow::show() {
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    // The window is centred in the primary screen's available area. With no screen, Qt's own
    // placement is kept.
    move(available.center() - rect().center());
  }
  QWidget::show();
}

quintptr QtMainWindow::windowHandle() const { return static_cast<quintptr>(winId()); }

QWidget* QtMainWindow::widgetOf(Control control) const {
  switch (control) {
    // const_cast is needed because the method is const but returns a widget the caller may change.
    case Control::Window: return const_cast<QtMainWindow*>(this);
    case Control::SaveOptionFrame: return saveOptionFrame_;
    case Control::OutputFolderFrame: return outputFolderFrame_;
    case Control::OutputFolderBox: return outputFolderBox_;
    case Control::BrowseButton: return browseButton_;
    case Control::SaveToFolderOption: return saveToFolderOption_;
    case Control::SaveBesideSourceOption: return saveBesideSourceOption_;
    case Control::HelpButton: return helpButton_;
    case Control::FileList: return fileList_;
    case Control::ProgressBar: return progressBar_;
    case Control::AddFilesButton: return addFilesButton_;
    case Control::AddFolderButton: return addFolderButton_;
    case Control::ClearListButton: return clearListButton_;
    case Control::LoadSamplesButton: return loadSamplesButton_;
    case Control::StartButton: return startButton_;
  }
  // A value outside the listed controls gives null, which callers such as setBackgroundColor treat
  // as no widget.
  return nullptr;
}

}  // namespace platform
