/*
 * The Qt widget side of MainView: the class is both a QWidget that Qt shows and a MainView that
 * the logic calls. It keeps a pointer to each control's widget and a raw pointer to the
 * MainViewEvents sink. It also keeps a little state of its own beside the widgets: the chosen
 * pointer shape, two optional custom cursors, the progress text and a counter for list item ids.
 * Inline getters such as mousePointer and progressText answer from these fields.
 */
#pragma once
// The main window as Qt widgets, laid out from the form's twip geometry. It
// holds no behaviour of its own: every user event goes to the sink.
#include "platform/main_view.h"
#include "platform/main_view_events.h"

#include <QCursor>
#include <QHash>
#include <QWidget>
#include <optional>

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {

class QtMainWindow final : public QWidget, public MainView {
  Q_OBJECT

 public:
  explicit QtMainWindow(QWidget* parent = nullptr);
  ~QtMainWindow() override;

  // Stores the pointer only and takes no ownership; sink_ stays null until this is called.
  void setEventSink(MainViewEvents* sink) override { sink_ = sink; }

  void setCaption(const QString& caption) override;
  void setApplicationIcon() override;
  void setBackgroundColor(Control control, std::uint32_t color) override;
  int mousePointer() const override { return pointer_; }
  void setMousePointer(int shape) override;
  void loadMouseIcon(const QString& path) override;

  bool isOptionSelected(Control option) const override;
  void setOptionSelected(Control option, bool selected) override;
  bool isOutputFolderFrameEnabled() const override;
  void setOutputFolderFrameEnabled(bool enabled) override;
  QString folderText() const override;
  void setFolderText(const QString& text) override;

  int progressValue() const override;
  void setProgressValue(int value) override;
  QString progressText() const override { return progressText_; }
  void setProgressText(const QString& text) override;

  void addListColumn(const QString& header) override;
  void setListColumnWidthTwips(int column, int twips) override;
  int listCount() const override;
  QString listText(int index) const override;
  void setListText(int index, const QString& text) override;
  ListItemId listAdd(const QString& text) override;
  void listRemove(int index) override;
  void listClear() override;
  ListItemId listItemAt(int index) const override;
  int listIndexOf(ListItemId item) const override;
  int listSelectedIndex() const override;
  void listSelect(int index) override;
  void listEnsureVisible(int index) override;
  int listHitTest(QPoint point) const override;
  void setListMousePointer(int shape) override;
  void setListMouseIcon(const QString& path) override;

  QPoint cursorScreenPosition() const override;
  void show() override;
  quintptr windowHandle() const override;

  // For tests and screenshots: the widget of a control.
  QWidget* widgetOf(Control control) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void wireEvents();
  QTreeWidgetItem* itemAt(int index) const;
  void applyWindowCursor();

  MainViewEvents* sink_ = nullptr;
  // Starts at pointer::kDefault, and mousePointer() returns this stored shape.
  int pointer_ = pointer::kDefault;
  bool overrideActive_ = false;
  // The window's cursor and the file list's cursor are held apart, so setting one leaves the other
  // as it was; each is empty until set.
  std::optional<QCursor> customCursor_;
  std::optional<QCursor> listCustomCursor_;
  QString progressText_;
  // Counter for list item ids, starting at 1.
  ListItemId nextItemId_ = 1;

  // Each control's widget pointer, null by default.
  QGroupBox* saveOptionFrame_ = nullptr;
  QGroupBox* outputFolderFrame_ = nullptr;
  QLineEdit* outputFolderBox_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QRadioButton* saveToFolderOption_ = nullptr;
  QRadioButton* saveBesideSourceOption_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QTreeWidget* fileList_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* addFilesButton_ = nullptr;
  QPushButton* addFolderButton_ = nullptr;
  QPushButton* clearListButton_ = nullptr;
  QPushButton* loadSamplesButton_ = nullptr;
  QPushButton* startButton_ = nullptr;
  // Keyed by QObject pointer, which lets an object received in eventFilter be looked up to find
  // the Control it belongs to.
  QHash<QObject*, Control> moveSources_;
};

}  // namespace platform
