#pragma once
// What a result was made from, kept in its extended attributes so
// --skip-up-to-date can tell an unchanged document from an edited one
// without trusting clocks:
//   user.tessavane.version  the version of tessavane-convert that wrote it
//   user.tessavane.source   the source's size, modification time (to the
//                           nanosecond) and inode when it was read
// File systems without extended attributes (some network ones) keep no
// stamp; their results are then judged by time alone.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace convert_cli {

// The version this program stamps ("0.1.0").
std::string programVersion();

// Which file a source was, and in which state: a save, a replacement by
// another file or a copy over it changes at least one of these.
struct SourceIdentity {
  std::uintmax_t size = 0;
  std::int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  std::uintmax_t inode = 0;

  bool operator==(const SourceIdentity&) const = default;
};

// The identity of the file `source` leads to; nothing when it cannot be
// read.
std::optional<SourceIdentity> readSourceIdentity(const std::filesystem::path& source);

// The attribute's text for `identity`, and back; parsing refuses anything
// but exactly what formatSourceIdentity writes.
std::string formatSourceIdentity(const SourceIdentity& identity);
std::optional<SourceIdentity> parseSourceIdentity(const std::string& text);

// Stamps `result` with programVersion() and, when given, the identity its
// source had when it was read. A file system that cannot keep the stamp is no
// error.
void stampResult(const std::filesystem::path& result, const std::optional<SourceIdentity>& source = std::nullopt);

// The version a result was stamped with; nothing when it has no stamp.
std::optional<std::string> resultStamp(const std::filesystem::path& result);

// What the result's source stamp says.
struct SourceStamp {
  enum class State {
    Absent,     // no such attribute: no extended attributes, or an older stamp
    Recorded,   // `identity` holds what was recorded
    Malformed,  // an attribute of that name that this program did not write
  };
  State state = State::Absent;
  SourceIdentity identity;
};
SourceStamp resultSourceStamp(const std::filesystem::path& result);

}  // namespace convert_cli
