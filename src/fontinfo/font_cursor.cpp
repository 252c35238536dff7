/*
 * Every read goes through readBytes, which checks the request against the file's size, fetches the
 * bytes and only then advances the position. readU16 and readU32 build on it and decode the bytes
 * big-endian. On any failure the position stays where it was and the failed flag stays set.
 */
#include "fontinfo/font_cursor.h"

namespace fontinfo {

std::uint16_t fromBigEndian16(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint32_t fromBigEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
}

std::optional<QByteArray> FontCursor::readBytes(qint64 length) {
  const qint64 size = file_.size();
  // The check is written as a subtraction so that position plus length cannot overflow. For
  // example, with size 100, position 98 and length 4, the test 4 > 2 refuses the read.
  if (position_ < 0 || length < 0 || position_ > size || length > size - position_) {
    failed_ = true;
    return std::nullopt;
  }
  std::optional<QByteArray> bytes = file_.readAt(position_, length);
  // A read from the file that returns fewer bytes than asked for fails as well.
  if (!bytes || bytes->size() != length) {
    failed_ = true;
    return std::nullopt;
  }
  position_ += length;
  return bytes;
}

std::optional<std::uint16_t> FontCursor::readU16() {
  const std::optional<QByteArray> bytes = readBytes(2);
  if (!bytes) return std::nullopt;
  return fromBigEndian16(bytes->constData());
}

std::optional<std::uint32_t> FontCursor::readU32() {
  const std::optional<QByteArray> bytes = readBytes(4);
  if (!bytes) return std::nullopt;
  return fromBigEndian32(bytes->constData());
}

}  // namespace fontinfo
