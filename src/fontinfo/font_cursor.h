#pragma once
// The one way the font reader touches file bytes: a position in a
// RandomAccessFile and reads of big-endian integers and byte runs from it.
//
// Every read is checked against the size of the file before any byte is
// fetched. A read that would reach beyond the end of the file (a truncated
// file, or an offset or length taken from a hostile one) yields nothing,
// leaves the position where it was and marks the cursor as failed; callers
// give up on the structure they were reading. No partial value is ever
// returned, and no zero-filled stand-in either.
#include "platform/random_access_file.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace fontinfo {

// Values of the file are big-endian whatever the host's byte order.
std::uint16_t fromBigEndian16(const char* bytes);
std::uint32_t fromBigEndian32(const char* bytes);

class FontCursor {
 public:
  explicit FontCursor(platform::RandomAccessFile& file) : file_(file) {}

  void seek(qint64 offset) { position_ = offset; }
  qint64 position() const { return position_; }
  // Has any read of this cursor failed?
  bool failed() const { return failed_; }

  std::optional<std::uint16_t> readU16();
  std::optional<std::uint32_t> readU32();
  std::optional<QByteArray> readBytes(qint64 length);

 private:
  platform::RandomAccessFile& file_;
  qint64 position_ = 0;
  bool failed_ = false;
};

}  // namespace fontinfo
