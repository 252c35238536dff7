#pragma once
// What the logic needs of the main window: its controls, its pointer, the
// progress bar and the file list. The Qt window implements it; tests use a
// fake. The view forwards every user event to a MainViewEvents sink.
#include "platform/control.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace platform {

// Pointer shapes of the main window (MousePointer).
namespace pointer {
inline constexpr int kDefault = 0;
inline constexpr int kArrow = 1;
inline constexpr int kHourglass = 11;
inline constexpr int kCustom = 99;
}  // namespace pointer

inline constexpr int kDeleteKeyCode = 46;

// A stable reference to one list entry. It stays valid while the entry exists
// and never comes back to life once the entry is removed.
using ListItemId = std::uint64_t;
inline constexpr ListItemId kNoItem = 0;

class MainViewEvents;

class MainView {
 public:
  virtual ~MainView() = default;

  virtual void setEventSink(MainViewEvents* sink) = 0;

  // --- the window itself
  virtual void setCaption(const QString& caption) = 0;
  virtual void setApplicationIcon() = 0;
  virtual void setBackgroundColor(Control control, std::uint32_t color) = 0;
  virtual int mousePointer() const = 0;
  virtual void setMousePointer(int shape) = 0;
  // Loads the window's custom pointer image; raises Failure when the file
  // cannot be read as a picture.
  virtual void loadMouseIcon(const QString& path) = 0;

  // --- output options
  virtual bool isOptionSelected(Control option) const = 0;
  // Selecting one option clears the other; clearing leaves the other alone.
  // Setting an option from the program does not run its click handler.
  virtual void setOptionSelected(Control option, bool selected) = 0;
  virtual bool isOutputFolderFrameEnabled() const = 0;
  virtual void setOutputFolderFrameEnabled(bool enabled) = 0;
  virtual QString folderText() const = 0;
  // Every change of the folder box, also one made here, is reported to the
  // sink as folderTextChanged.
  virtual void setFolderText(const QString& text) = 0;

  // --- progress bar
  virtual int progressValue() const = 0;
  virtual void setProgressValue(int value) = 0;
  virtual QString progressText() const = 0;
  virtual void setProgressText(const QString& text) = 0;

  // --- the file list (1-based positions)
  virtual void addListColumn(const QString& header) = 0;
  virtual void setListColumnWidthTwips(int column, int twips) = 0;
  virtual int listCount() const = 0;
  virtual QString listText(int index) const = 0;
  virtual void setListText(int index, const QString& text) = 0;
  virtual ListItemId listAdd(const QString& text) = 0;
  virtual void listRemove(int index) = 0;
  virtual void listClear() = 0;
  virtual ListItemId listItemAt(int index) const = 0;
  // Position of a referenced entry, 0 when it no longer exists.
  virtual int listIndexOf(ListItemId item) const = 0;
  // Position of the selected entry, 0 when none is selected.
  virtual int listSelectedIndex() const = 0;
  virtual void listSelect(int index) = 0;
  virtual void listEnsureVisible(int index) = 0;
  // Entry under a point in list coordinates (pixels), 0 when none.
  virtual int listHitTest(QPoint point) const = 0;
  virtual void setListMousePointer(int shape) = 0;
  virtual void setListMouseIcon(const QString& path) = 0;

  // The pointer's position on the screen, pixels from the top left corner.
  virtual QPoint cursorScreenPosition() const = 0;

  virtual void show() = 0;
  virtual quintptr windowHandle() const = 0;
};

}  // namespace platform
