#pragma once
// File-system questions asked through the platform's file system, each
// answering plainly instead of raising where the callers rely on that.
#include "platform/file_system.h"
#include "platform/path_style.h"

#include <QString>
#include <QStringList>

namespace fsutil {

// True when the path names an existing folder; never raises.
bool isFolder(platform::FileSystem& fs, const QString& path);

// True when the path names an existing file (not a folder) that the system
// lets be opened; never raises.
bool isExistingFile(platform::FileSystem& fs, const QString& path);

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

// Names of the files in a folder that match the wildcard pattern and can be
// opened, hidden and system files included, folders excluded, in the order
// the file system yields them. Raises when the folder cannot be listed.
FileNameList listFilesInFolder(platform::FileSystem& fs, const QString& folder,
                               const QString& pattern,
                               platform::PathStyle style = platform::nativePathStyle());

}  // namespace fsutil
