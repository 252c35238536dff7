#pragma once
// Rows of planar channels (as documents store them: one channel's row after
// the other, big-endian samples) turned into rows of interleaved PNG pixels
// without a detour through native integers.
//
// Each loop has a fixed channel count and sample size, no branches and no
// aliasing between input and output. The compiler still interleaves byte by
// byte, so conversions use the vector kernels of plane_interleave.h, which
// these plain loops check in tests and finish each row for.
#include <cstddef>
#include <cstdint>

namespace engine {

// Interleaves `Channels` planes of `width` samples of `SampleBytes` bytes,
// `planeBytes` apart in `source`, into `out`. Bytes stay in their order, so
// big-endian samples stay big-endian, as PNG wants them.
template <unsigned Channels, size_t SampleBytes>
void interleavePlanes(const uint8_t* __restrict source, size_t planeBytes, uint32_t width, uint8_t* __restrict out) {
  for (uint32_t x = 0; x < width; ++x)
    for (unsigned c = 0; c < Channels; ++c)
      for (size_t b = 0; b < SampleBytes; ++b)
        out[(size_t{x} * Channels + c) * SampleBytes + b] = source[c * planeBytes + size_t{x} * SampleBytes + b];
}

// The same for a channel count known only at run time (1 to 4 colour
// channels, plus one for transparency): the reference the tests compare
// the kernels with.
template <size_t SampleBytes>
void interleavePlanes(const uint8_t* source, size_t planeBytes, unsigned channels, uint32_t width, uint8_t* out) {
  switch (channels) {
    case 1: interleavePlanes<1, SampleBytes>(source, planeBytes, width, out); return;
    case 2: interleavePlanes<2, SampleBytes>(source, planeBytes, width, out); return;
    case 3: interleavePlanes<3, SampleBytes>(source, planeBytes, width, out); return;
    case 4: interleavePlanes<4, SampleBytes>(source, planeBytes, width, out); return;
    default: interleavePlanes<5, SampleBytes>(source, planeBytes, width, out); return;
  }
}

// CMYK without a profile, 8 bits: stored values are 1 - ink, so the light
// each of C, M, Y leaves times the black's, rounded: R = C * K / 255.
inline void deviceCmykToRgb8(const uint8_t* __restrict source, size_t planeBytes, uint32_t width,
                             uint8_t* __restrict out) {
  const uint8_t* __restrict k = source + 3 * planeBytes;
  for (uint32_t x = 0; x < width; ++x) {
    for (unsigned c = 0; c < 3; ++c) {
      // At most 255 * 255 + 127: fits 16 bits, in which the division by a
      // constant vectorises.
      const uint16_t product = static_cast<uint16_t>(source[c * planeBytes + x] * k[x] + 127);
      out[size_t{x} * 3 + c] = static_cast<uint8_t>(product / 255);
    }
  }
}

// The same at 16 bits, big-endian in and out.
inline void deviceCmykToRgb16(const uint8_t* __restrict source, size_t planeBytes, uint32_t width,
                              uint8_t* __restrict out) {
  const uint8_t* __restrict k = source + 3 * planeBytes;
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t black = uint32_t{k[2 * x]} << 8 | k[2 * x + 1];
    for (unsigned c = 0; c < 3; ++c) {
      const uint8_t* ink = source + c * planeBytes + 2 * size_t{x};
      const uint32_t v = static_cast<uint32_t>(((uint32_t{ink[0]} << 8 | ink[1]) * uint64_t{black} + 32767) / 65535);
      out[size_t{x} * 6 + 2 * c] = static_cast<uint8_t>(v >> 8);
      out[size_t{x} * 6 + 2 * c + 1] = static_cast<uint8_t>(v);
    }
  }
}

}  // namespace engine
