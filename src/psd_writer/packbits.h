#pragma once
// PackBits run-length encoding of one row, as the RLE compression of
// Photoshop documents stores it: a header byte n of 0..127 copies the next
// n + 1 bytes literally, 129..255 repeats the next byte 257 - n times, 128 is
// never written.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace make_samples {

std::vector<uint8_t> packBits(const uint8_t* row, size_t length);

}  // namespace make_samples
