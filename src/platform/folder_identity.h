#pragma once
// Identity of a folder on disk, to recognise a folder reached twice through
// symbolic links.
#include <cstdint>

namespace platform {

struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

}  // namespace platform
