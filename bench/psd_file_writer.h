#pragma once
// Big-endian output to a file, with placeholders that are filled in once the
// lengths they announce are known (the file is written front to back in one
// pass, so even a 1 GB merged image never sits in memory).
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

class PsdFileWriter {
 public:
  explicit PsdFileWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")), path_(path) {
    if (!file_) throw std::runtime_error("cannot create " + path);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~PsdFileWriter() {
    if (file_) std::fclose(file_);
  }
  PsdFileWriter(const PsdFileWriter&) = delete;
  PsdFileWriter& operator=(const PsdFileWriter&) = delete;

  void bytes(const void* data, size_t n) {
    if (n && std::fwrite(data, 1, n, file_) != n) throw std::runtime_error("cannot write " + path_);
  }
  void text(const char* s) { bytes(s, std::char_traits<char>::length(s)); }
  void u8(uint8_t v) { bytes(&v, 1); }
  void u16(uint16_t v) { number(v, 2); }
  void u32(uint32_t v) { number(v, 4); }
  void u64(uint64_t v) { number(v, 8); }
  void zeros(size_t n) {
    for (size_t i = 0; i < n; ++i) u8(0);
  }

  uint64_t position() const { return static_cast<uint64_t>(ftello(file_)); }

  // Writes `size` bytes of value `value` at `at`, then returns to the end.
  void patch(uint64_t at, uint64_t value, int size) {
    const off_t end = ftello(file_);
    fseeko(file_, static_cast<off_t>(at), SEEK_SET);
    number(value, size);
    fseeko(file_, end, SEEK_SET);
  }

  // Writes a block of bytes at `at`, then returns to the end.
  void patchBytes(uint64_t at, const std::vector<uint8_t>& block) {
    const off_t end = ftello(file_);
    fseeko(file_, static_cast<off_t>(at), SEEK_SET);
    bytes(block.data(), block.size());
    fseeko(file_, end, SEEK_SET);
  }

  void close() {
    if (std::fclose(file_) != 0) {
      file_ = nullptr;
      throw std::runtime_error("cannot write " + path_);
    }
    file_ = nullptr;
  }

 private:
  void number(uint64_t v, int size) {
    uint8_t b[8];
    for (int i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
    bytes(b, static_cast<size_t>(size));
  }

  std::FILE* file_;
  std::string path_;
};

}  // namespace bench
