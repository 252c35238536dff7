#pragma once
// Which file a name leads to: the device and inode that every name of the
// same file (hard links, symbolic links, "a/../a") shares.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` leads to (symbolic links followed); empty
// when there is none or it cannot be examined.
std::optional<FileIdentity> identityOf(const std::string& path);

}  // namespace engine
