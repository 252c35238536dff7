/*
 * An in-memory main window whose setters store into public fields that tests read or preset. Some
 * setters also keep histories: pointer shapes, progress values and texts, and ensure-visible
 * requests. List indexes are 1-based: index 1 is entries_[0], 0 means no selection, and an
 * out-of-range index throws Failure 35600. setFolderText is the only method that fires an event
 * into the sink, and only on a real change. Item ids come from a counter that starts at 1 and
 * never reuses a value.
 */
#pragma once
// An in-memory main window: records what the logic did to it and lets tests
// fire the window's events.
#include "platform/failure.h"
#include "platform/main_view.h"
#include "platform/main_view_events.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <vector>

namespace fakes {

class FakeMainView final : public platform::MainView {
 public:
  struct Entry {
    platform::ListItemId id;
    QString text;
  };

  void setEventSink(platform::MainViewEvents* sink) override { sink_ = sink; }
  platform::MainViewEvents* sink() const { return sink_; }

  void setCaption(const QString& caption) override { caption_ = caption; }
  void setApplicationIcon() override { iconSet_ = true; }
  void setBackgroundColor(platform::Control control, std::uint32_t color) override { backgrounds_[control] = color; }
  int mousePointer() const override { return pointer_; }
  void setMousePointer(int shape) override {
    pointer_ = shape;
    pointerHistory_.push_back(shape);
  }
  void loadMouseIcon(const QString& path) override {
    if (failMouseIcon_) throw platform::Failure(481, QStringLiteral("Invalid picture"));
    mouseIcon_ = path;
  }

  bool isOptionSelected(platform::Control option) const override {
    // Any control other than SaveToFolderOption reads the save-beside-source flag.
    return option == platform::Control::SaveToFolderOption ? saveToFolderSelected_ : saveBesideSourceSelected_;
  }
  void setOptionSelected(platform::Control option, bool selected) override {
    bool& target = option == platform::Control::SaveToFolderOption ? saveToFolderSelected_ : saveBesideSourceSelected_;
    bool& other = option == platform::Control::SaveToFolderOption ? saveBesideSourceSelected_ : saveToFolderSelected_;
    target = selected;
    // The two options act as a pair: selecting one clears the other, but clearing one leaves the
    // other unchanged.
    if (selected) other = false;
  }
  bool isOutputFolderFrameEnabled() const override { return outputFolderFrameEnabled_; }
  void setOutputFolderFrameEnabled(bool enabled) override { outputFolderFrameEnabled_ = enabled; }
  QString folderText() const override { return folderText_; }
  void setFolderText(const QString& text) override {
    if (text == folderText_) return;  // like a text box: no change, no event
    folderText_ = text;
    // With no sink set, the text still changes but no event is fired.
    if (sink_) sink_->folderTextChanged();
  }

  int progressValue() const override { return progressValue_; }
  void setProgressValue(int value) override {
    progressValue_ = value;
    progressValues_.push_back(value);
  }
  QString progressText() const override { return progressText_; }
  void setProgressText(const QString& text) override {
    progressText_ = text;
    progressTexts_.append(text);
  }

  void addListColumn(const QString& header) override { columns_.append(header); }
  void setListColumnWidthTwips(int column, int twips) override { columnWidths_[column] = twips; }
  int listCount() const override { return static_cast<int>(entries_.size()); }
  QString listText(int index) const override { return entry(index).text; }
  void setListText(int index, const QString& text) override { entry(index).text = text; }
  platform::ListItemId listAdd(const QString& text) override {
    entries_.push_back({nextId_++, text});
    return entries_.back().id;
  }
  void listRemove(int index) override {
    // entry is called only for its bounds check, so a bad index throws before anything is erased.
    entry(index);
    entries_.erase(entries_.begin() + (index - 1));
    // The selection follows its row: removing the selected row clears it, and removing a row above
    // it shifts it up. For example, with row 3 selected, removing row 1 leaves row 2 selected.
    if (selected_ == index)
      selected_ = 0;
    else if (selected_ > index)
      --selected_;
  }
  void listClear() override {
    entries_.clear();
    selected_ = 0;
  }
  platform::ListItemId listItemAt(int index) const override { return entry(index).id; }
  int listIndexOf(platform::ListItemId id) const override {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Returns the 1-based position, or 0 when no entry has this id.
      if (entries_[i].id == id) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  int listSelectedIndex() const override { return selected_; }
  void listSelect(int index) override {
    entry(index);
    selected_ = index;
  }
  void listEnsureVisible(int index) override { ensuredVisible_.push_back(index); }
  // Rows are 20 pixels high, from y = 0.
  int listHitTest(QPoint point) const override {
    // With 20-pixel rows, y 0 to 19 is row 1 and y 45 is row 3. A negative y, or a row past the
    // last entry, gives 0.
    const int row = point.y() / kRowHeight + 1;
    return point.y() >= 0 && row <= listCount() ? row : 0;
  }
  void setListMousePointer(int shape) override { listPointer_ = shape; }
  void setListMouseIcon(const QString& path) override { listMouseIcon_ = path; }

  QPoint cursorScreenPosition() const override { return cursor_; }
  void show() override { shown_ = true; }
  // A fixed nonzero handle that is the same for every instance.
  quintptr windowHandle() const override { return 0x1234; }

  // --- test access
  static constexpr int kRowHeight = 20;
  QStringList texts() const {
    QStringList out;
    for (const Entry& e : entries_) out.append(e.text);
    return out;
  }
  QString caption_;
  bool iconSet_ = false;
  QHash<platform::Control, std::uint32_t> backgrounds_;
  int pointer_ = platform::pointer::kDefault;
  std::vector<int> pointerHistory_;
  QString mouseIcon_;
  bool failMouseIcon_ = false;
  bool saveToFolderSelected_ = true;
  bool saveBesideSourceSelected_ = false;
  bool outputFolderFrameEnabled_ = true;
  QString folderText_;
  int progressValue_ = 0;
  std::vector<int> progressValues_;
  QString progressText_ = QStringLiteral("Progress Bar");
  QStringList progressTexts_;
  QStringList columns_;
  QHash<int, int> columnWidths_;
  int selected_ = 0;
  std::vector<int> ensuredVisible_;
  int listPointer_ = platform::pointer::kArrow;
  QString listMouseIcon_;
  QPoint cursor_;
  bool shown_ = false;

 private:
  // The single bounds check behind every index-taking list method.
  Entry& entry(int index) {
    if (index < 1 || index > listCount()) throw platform::Failure(35600, QStringLiteral("Index out of bounds"));
    return entries_[index - 1];
  }
  // The const overload reuses the non-const one so both share the same bounds check and failure.
  const Entry& entry(int index) const { return const_cast<FakeMainView*>(this)->entry(index); }

  platform::MainViewEvents* sink_ = nullptr;
  std::vector<Entry> entries_;
  platform::ListItemId nextId_ = 1;
};

}  // namespace fakes
