#include "engine/io/stale_temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "engine/io/file_identity.h"
#include "engine/io/temporary_names.h"

namespace engine {
namespace {

bool processIsGone(int64_t pid) {
  if (pid <= 0 || pid == ::getpid()) return false;
  if (pid > static_cast<int64_t>(INT32_MAX)) return true;  // no such process can exist
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool writerIsGone(const TemporaryWriter& writer) {
  if (writer.host != thisHostTag()) return false;  // another machine's: cannot tell
  return processIsGone(writer.pid);
}

}  // namespace

int removeStaleTemporaryFiles(const std::string& folder) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // Only names of the form this version gives: a name that merely looks
    // like a temporary file (".notes.txt.999999-1-2.part") is an owner's.
    const std::optional<TemporaryWriter> writer = temporaryWriterOf(entry->d_name);
    if (!writer || !writerIsGone(*writer)) continue;
    struct stat st {};
    // Regular files only: never a folder or a link someone named like one.
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

void removeStaleTemporaryFilesOnce(const std::string& folder) {
  static std::mutex mutex;
  // By name and identity: a folder removed and made again under the same
  // name, or another folder that got a removed one's inode, is swept anew.
  static std::set<std::pair<FileIdentity, std::string>> visited;
  const auto identity = identityOf(folder);
  if (!identity) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!visited.emplace(*identity, folder).second) return;
  }
  removeStaleTemporaryFiles(folder);
}

}  // namespace engine
