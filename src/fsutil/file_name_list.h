#pragma once
// The bare file names a folder listing gives, counted from 1.
#include <QString>
#include <QStringList>
#include <utility>

namespace fsutil {

// A 1-based list of bare file names. When nothing was found its upper bound
// is 0, so a loop from 1 to the upper bound does nothing.
class FileNameList {
 public:
  FileNameList() = default;
  explicit FileNameList(QStringList names) : names_(std::move(names)) {}
  int upperBound() const { return static_cast<int>(names_.size()); }
  // Name at a 1-based position.
  const QString& at(int index) const { return names_.at(index - 1); }
  const QStringList& names() const { return names_; }

 private:
  QStringList names_;
};

}  // namespace fsutil
