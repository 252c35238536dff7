#pragma once
// A bounds-checked, big-endian reader over one section of a mapped document.
// Every read checks what remains of the section; an overrun throws an Error
// that names the section and the file offset, so a damaged file fails with a
// message instead of reading past its end.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class ByteCursor {
 public:
  // `data` points at the section's first byte, which lies at `fileOffset` in
  // the file. `endsAtFileEnd` says whether the section runs to the end of the
  // file: an overrun then means the file is truncated, otherwise that the
  // section is longer than its declared length (damaged).
  ByteCursor(const uint8_t* data, uint64_t size, uint64_t fileOffset, std::string section, bool endsAtFileEnd);

  uint64_t fileOffset() const { return base_ + pos_; }
  uint64_t position() const { return pos_; }
  uint64_t size() const { return size_; }
  uint64_t remaining() const { return size_ - pos_; }
  const std::string& section() const { return section_; }

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // A pointer to the next `n` bytes, which are skipped. Valid while the
  // mapping lives.
  const uint8_t* bytes(uint64_t n);
  void skip(uint64_t n) { (void)bytes(n); }
  void seek(uint64_t position);

  // Carves the next `n` bytes out as a section of their own and skips them.
  ByteCursor sub(uint64_t n, std::string section);

  // Throws the "truncated or damaged" error for a read of `n` bytes here.
  [[noreturn]] void overrun(uint64_t n) const;

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t base_;
  uint64_t pos_ = 0;
  std::string section_;
  bool endsAtFileEnd_;
};

}  // namespace engine
