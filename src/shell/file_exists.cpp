/*
 * Answers existence by asking for a modification time.
 */
#include "shell/file_exists.h"

#include "platform/failure.h"

namespace shell {

bool fileExists(platform::FileSystem& fs, const QString& path) {
  // An empty path answers false without asking the file system.
  if (path.isEmpty()) return false;
  try {
    fs.modificationTime(path);
    return true;
  } catch (const platform::Failure&) {
    return false;
  }
}

}  // namespace shell
