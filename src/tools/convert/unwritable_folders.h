#pragma once
// The folders a run finds it cannot write results into. A read-only output
// folder would otherwise fail every one of its documents with the same
// reason; the first failure there is enough to know, so the folder is told
// once and the rest of its documents are skipped.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace convert_cli {

struct FolderProblem {
  std::filesystem::path folder;
  std::string reason;  // "Permission denied", "Read-only file system"
};

// Creates a file in `folder` and removes it again: 0 when that works, else
// the creation's errno. The file has the name of this program's temporary
// files, so one left by a kill -9 is swept away as they are.
int tryCreatingFileIn(const std::filesystem::path& folder);

// Thread-safe: the documents of a run are converted in parallel.
class UnwritableFolders {
 public:
  using Probe = std::function<int(const std::filesystem::path& folder)>;
  explicit UnwritableFolders(Probe probe = tryCreatingFileIn);

  // Why no result can be written at `destination`, when the run already
  // found that its folder cannot be written; "" otherwise. A folder yet to
  // be created is judged by the nearest folder above it that exists, in
  // which it would have to be created.
  std::string knownReason(const std::filesystem::path& destination) const;

  // After writing `destination` failed: tries creating a file where it would
  // have been created. When that is refused for a reason of the folder (no
  // permission, a read-only file system; not a full disk, which can pass),
  // the folder is remembered, and returned to the first caller that found
  // it, which tells it once.
  std::optional<FolderProblem> examineFailure(const std::filesystem::path& destination);

 private:
  Probe probe_;
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::string> reasons_;  // folder -> why
};

}  // namespace convert_cli
