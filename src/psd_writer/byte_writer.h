#pragma once
// Appends big-endian numbers and raw bytes to a growing buffer, the way every
// number of a Photoshop document is stored.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace make_samples {

class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void text(std::string_view ascii) { bytes_.insert(bytes_.end(), ascii.begin(), ascii.end()); }
  void append(const std::vector<uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // Pads with zero bytes up to a multiple of `unit`, counted from `from`.
  void padFrom(size_t from, size_t unit) {
    while ((bytes_.size() - from) % unit != 0) u8(0);
  }

  // Reserves a u32 length field; fill it in with patchLength once the data
  // after it is written.
  size_t lengthField() {
    const size_t at = bytes_.size();
    u32(0);
    return at;
  }
  // The length of everything written after the field.
  void patchLength(size_t field) {
    const auto length = static_cast<uint32_t>(bytes_.size() - field - 4);
    for (int i = 0; i < 4; ++i) bytes_[field + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace make_samples
