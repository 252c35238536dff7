#include "tools/convert/unwritable_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/temporary_names.h"
#include "engine/io/unfinished_files.h"

namespace convert_cli {

namespace fs = std::filesystem;

namespace {

// The folder a new file at `destination` is created in, or, when that folder
// does not exist yet, the nearest one above it that does.
fs::path folderToCreateIn(const fs::path& destination) {
  fs::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  while (!fs::is_directory(folder, ec) && folder.has_relative_path() && folder.has_parent_path())
    folder = folder.parent_path();
  return folder;
}

bool isTheFoldersFault(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

int tryCreatingFileIn(const fs::path& folder) {
  const std::string path = (folder / engine::nextTemporaryName()).string();
  // Registered, so a signal meanwhile removes it as it does a result's.
  engine::UnfinishedFileEntry* entry = engine::registerUnfinishedFile(path);
  const int fd = engine::createUnfinishedFile(path);
  const int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  engine::forgetUnfinishedFile(entry);
  return error;
}

UnwritableFolders::UnwritableFolders(Probe probe) : probe_(std::move(probe)) {}

std::string UnwritableFolders::knownReason(const fs::path& destination) const {
  const fs::path folder = folderToCreateIn(destination);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = reasons_.find(folder);
  if (found == reasons_.end()) return {};
  return "results cannot be written into \"" + folder.string() + "\": " + found->second;
}

std::optional<FolderProblem> UnwritableFolders::examineFailure(const fs::path& destination) {
  const fs::path folder = folderToCreateIn(destination);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reasons_.count(folder) != 0) return std::nullopt;
  }
  const int error = probe_(folder);
  if (!isTheFoldersFault(error)) return std::nullopt;
  const std::string reason = std::strerror(error);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!reasons_.emplace(folder, reason).second) return std::nullopt;  // another document found it first
  return FolderProblem{folder, reason};
}

}  // namespace convert_cli
