/*
 * Platform file-system calls are wrapped so that folder and file checks answer false instead of
 * raising. The folder listing passes each match the system returns through the file check.
 */
#include "fsutil/file_queries.h"

#include "platform/failure.h"

namespace fsutil {

bool isFolder(platform::FileSystem& fs, const QString& path) {
  try {
    return (fs.attributes(path) & platform::attribute::kDirectory) != 0;
  } catch (const platform::Failure&) {
    return false;
  }
}

bool isExistingFile(platform::FileSystem& fs, const QString& path) {
  if (path.isEmpty()) return false;
  return fs.canOpenExisting(path);
}

FileNameList listFilesInFolder(platform::FileSystem& fs, const QString& folder, const QString& pattern,
                               platform::PathStyle style) {
  QString base = folder;
  const QChar sep = platform::separator(style);
  // The separator is added only when it is missing, so "dir" and "dir/" give the same base.
  if (!base.endsWith(sep)) base.append(sep);
  QStringList kept;
  const QStringList found = fs.findFiles(base, pattern);
  kept.reserve(found.size());
  for (const QString& name : found) {
    // A match that cannot be opened is dropped; the others keep the system's order.
    if (isExistingFile(fs, base + name)) kept.append(name);
  }
  return FileNameList(std::move(kept));
}

}  // namespace fsutil
