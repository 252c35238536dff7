#pragma once
// PackBits, the run-length code of the merged image and layer channels: a
// signed header byte n; 0..127 copies the next n + 1 bytes, -127..-1 repeats
// the next byte 1 - n times, -128 is a no-op.
#include <cstddef>
#include <cstdint>

namespace engine {

// Decodes one row of `outSize` bytes from `in` (`inSize` bytes). Returns the
// number of bytes produced: equal to outSize when the row is complete, less
// when the input ran out first. Runs that would overflow the row are clipped,
// since some writers pad rows.
size_t unpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

}  // namespace engine
