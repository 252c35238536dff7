#include "tools/convert/result_stamp.h"

#include <sys/xattr.h>

namespace convert_cli {

namespace {

constexpr const char* kStampAttribute = "user.tessavane.version";
// A version text is short; a longer value is not ours.
constexpr size_t kMaxStampBytes = 64;

}  // namespace

std::string programVersion() { return TESSAVANE_VERSION; }

void stampResult(const std::filesystem::path& result) {
  const std::string version = programVersion();
  ::setxattr(result.c_str(), kStampAttribute, version.data(), version.size(), 0);
}

std::optional<std::string> resultStamp(const std::filesystem::path& result) {
  char value[kMaxStampBytes];
  const ssize_t size = ::getxattr(result.c_str(), kStampAttribute, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<size_t>(size));
}

}  // namespace convert_cli
