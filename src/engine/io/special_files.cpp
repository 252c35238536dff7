/*
 * Classifies a path by its stat mode and throws Error for devices, named pipes, sockets and any
 * other type that is neither a regular file nor a folder.
 */
#include "engine/io/special_files.h"

#include <sys/stat.h>

#include "engine/base/error.h"

namespace engine {

void refuseSpecialFile(const std::string& path, mode_t mode) {
  const char* what = nullptr;
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    what = "a device";
  } else if (S_ISFIFO(mode)) {
    what = "a named pipe";
  } else if (S_ISSOCK(mode)) {
    what = "a socket";
  } else if (!S_ISREG(mode) && !S_ISDIR(mode)) {
    what = "something other than a regular file";
  }
  // Regular files and folders leave what null and pass.
  if (what == nullptr) return;
  throw Error("The file " + path + " cannot be read: it is " + what +
              ", not a document saved as a file. Save the document to a file first.");
}

void refuseSpecialFile(const std::string& path) {
  struct stat st {};
  // A name that cannot be stat'ed is left to whatever opens it.
  if (::stat(path.c_str(), &st) != 0) return;
  refuseSpecialFile(path, st.st_mode);
}

}  // namespace engine
