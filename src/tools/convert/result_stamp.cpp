#include "tools/convert/result_stamp.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>

namespace convert_cli {

namespace {

constexpr const char* kVersionAttribute = "user.tessavane.version";
constexpr const char* kSourceAttribute = "user.tessavane.source";
// A version text is short; a longer value is not ours.
constexpr size_t kMaxStampBytes = 64;
// "size=… mtime=….… inode=…" of 64-bit numbers stays well below this.
constexpr size_t kMaxSourceStampBytes = 128;

// Reads one unsigned decimal number at `text`[pos...] followed by `end`
// (or the end of the text when `end` is 0); advances `pos` past both.
template <typename T>
bool readNumber(const std::string& text, size_t& pos, T& value, char end) {
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  if (first == last || *first < '0' || *first > '9') return false;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc()) return false;
  pos = static_cast<size_t>(ptr - text.data());
  if (end == 0) return pos == text.size();
  if (pos >= text.size() || text[pos] != end) return false;
  ++pos;
  return true;
}

bool readLabel(const std::string& text, size_t& pos, const std::string& label) {
  if (text.compare(pos, label.size(), label) != 0) return false;
  pos += label.size();
  return true;
}

}  // namespace

std::string programVersion() { return TESSAVANE_VERSION; }

std::optional<SourceIdentity> readSourceIdentity(const std::filesystem::path& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return std::nullopt;
  SourceIdentity id;
  id.size = static_cast<std::uintmax_t>(st.st_size);
  id.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  id.modifiedNanoseconds = st.st_mtim.tv_nsec;
  id.inode = static_cast<std::uintmax_t>(st.st_ino);
  return id;
}

std::string formatSourceIdentity(const SourceIdentity& identity) {
  std::string nanoseconds = std::to_string(identity.modifiedNanoseconds);
  nanoseconds.insert(0, 9 - std::min<size_t>(9, nanoseconds.size()), '0');
  return "size=" + std::to_string(identity.size) + " mtime=" + std::to_string(identity.modifiedSeconds) + "." +
         nanoseconds + " inode=" + std::to_string(identity.inode);
}

std::optional<SourceIdentity> parseSourceIdentity(const std::string& text) {
  SourceIdentity id;
  size_t pos = 0;
  std::uint64_t seconds = 0;
  if (!readLabel(text, pos, "size=") || !readNumber(text, pos, id.size, ' ')) return std::nullopt;
  if (!readLabel(text, pos, "mtime=") || !readNumber(text, pos, seconds, '.')) return std::nullopt;
  // Exactly nine digits of nanoseconds, as written.
  const size_t nanosecondsAt = pos;
  if (!readNumber(text, pos, id.modifiedNanoseconds, ' ') || pos - nanosecondsAt != 10) return std::nullopt;
  if (!readLabel(text, pos, "inode=") || !readNumber(text, pos, id.inode, 0)) return std::nullopt;
  if (seconds > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  id.modifiedSeconds = static_cast<std::int64_t>(seconds);
  return id;
}

void stampResult(const std::filesystem::path& result, const std::optional<SourceIdentity>& source) {
  const std::string version = programVersion();
  ::setxattr(result.c_str(), kVersionAttribute, version.data(), version.size(), 0);
  if (source) {
    const std::string text = formatSourceIdentity(*source);
    ::setxattr(result.c_str(), kSourceAttribute, text.data(), text.size(), 0);
  } else {
    // A stamp of an earlier source would now describe the wrong file.
    ::removexattr(result.c_str(), kSourceAttribute);
  }
}

std::optional<std::string> resultStamp(const std::filesystem::path& result) {
  char value[kMaxStampBytes];
  const ssize_t size = ::getxattr(result.c_str(), kVersionAttribute, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<size_t>(size));
}

SourceStamp resultSourceStamp(const std::filesystem::path& result) {
  char value[kMaxSourceStampBytes];
  const ssize_t size = ::getxattr(result.c_str(), kSourceAttribute, value, sizeof value);
  SourceStamp stamp;
  if (size < 0) {
    // Too long to be ours is no absence.
    if (errno == ERANGE) stamp.state = SourceStamp::State::Malformed;
    return stamp;
  }
  const auto identity = parseSourceIdentity(std::string(value, static_cast<size_t>(size)));
  stamp.state = identity ? SourceStamp::State::Recorded : SourceStamp::State::Malformed;
  if (identity) stamp.identity = *identity;
  return stamp;
}

}  // namespace convert_cli
