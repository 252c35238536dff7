#pragma once
// A small incremental SHA-256 (FIPS 180-4), to compare decoded image data
// with the corpus manifest without keeping the image in memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace enginetest {

class Sha256 {
 public:
  Sha256();
  void update(const uint8_t* data, size_t size);
  std::string hexDigest();  // finishes the hash

 private:
  void block(const uint8_t* p);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

}  // namespace enginetest
