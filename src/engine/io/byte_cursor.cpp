#include "engine/io/byte_cursor.h"

#include <utility>

#include "engine/base/error.h"

namespace engine {

ByteCursor::ByteCursor(const uint8_t* data, uint64_t size, uint64_t fileOffset, std::string section, bool endsAtFileEnd)
    : data_(data), size_(size), base_(fileOffset), section_(std::move(section)), endsAtFileEnd_(endsAtFileEnd) {}

void ByteCursor::overrun(uint64_t n) const {
  const std::string where = "the " + section_ + " at byte " + std::to_string(base_ + pos_);
  if (endsAtFileEnd_) {
    throw Error("The document is truncated: " + where + " needs " + std::to_string(n) +
                " bytes, but the file ends after " + std::to_string(remaining()) + " more.");
  }
  throw Error("The document is damaged: " + where + " needs " + std::to_string(n) +
              " bytes, more than the section's declared length allows.");
}

const uint8_t* ByteCursor::bytes(uint64_t n) {
  if (n > remaining()) overrun(n);
  const uint8_t* p = data_ + pos_;
  pos_ += n;
  return p;
}

void ByteCursor::seek(uint64_t position) {
  if (position > size_) {
    pos_ = size_;
    overrun(position - size_);
  }
  pos_ = position;
}

uint8_t ByteCursor::u8() { return *bytes(1); }

uint16_t ByteCursor::u16() {
  const uint8_t* p = bytes(2);
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ByteCursor::u32() {
  const uint8_t* p = bytes(4);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint64_t ByteCursor::u64() {
  const uint64_t hi = u32();
  return (hi << 32) | u32();
}

ByteCursor ByteCursor::sub(uint64_t n, std::string section) {
  if (n > remaining()) ByteCursor(data_ + pos_, remaining(), base_ + pos_, section, endsAtFileEnd_).overrun(n);
  const uint64_t start = pos_;
  const bool reachesEnd = endsAtFileEnd_ && n >= remaining();
  const uint8_t* p = bytes(n);
  return ByteCursor(p, n, base_ + start, std::move(section), reachesEnd);
}

}  // namespace engine
