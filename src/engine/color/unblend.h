#pragma once
// Removing the white matte from a merged image with transparency.
//
// The editor stores the merged colours of a transparent document composited
// over white: stored = a * c + (1 - a) * white. The true colour is
//   c = (stored - (1 - a) * white) / a,
// clamped to the sample range; where a = 0 there is no colour to recover and
// the colour is 0. "white" is per channel (the neutral a/b of Lab is the
// middle of the range, not the top). Integer results are rounded to nearest,
// halves up.
#include <cstddef>
#include <cstdint>

namespace engine {

// `colors` holds `pixels` pixels of `channels` interleaved samples, `alpha`
// one sample per pixel; `matte[c]` is the white of channel c.
void unblend(uint8_t* colors, const uint8_t* alpha, size_t pixels, unsigned channels, const uint32_t* matte);
void unblend(uint16_t* colors, const uint16_t* alpha, size_t pixels, unsigned channels, const uint32_t* matte);
// Float samples, 0..1 (linear light); the matte is 1 for every channel.
void unblend(float* colors, const float* alpha, size_t pixels, unsigned channels);

}  // namespace engine
