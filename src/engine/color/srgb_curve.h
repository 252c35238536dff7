#pragma once
// The sRGB transfer curve, for 32-bit documents: their samples are linear
// light, and PNG viewers expect the sRGB curve.
#include <cmath>
#include <cstdint>

namespace engine {

// Linear light (clamped to 0..1; NaN counts as 0) to a 16-bit sRGB-encoded sample.
inline uint16_t linearToSrgb16(float linear) {
  if (!(linear > 0.0f)) return 0;
  if (linear >= 1.0f) return 65535;
  const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(double(linear), 1.0 / 2.4) - 0.055;
  return static_cast<uint16_t>(v * 65535.0 + 0.5);
}

// A 0..1 value (alpha, which is not gamma-encoded) to 16 bits.
inline uint16_t unitTo16(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 65535;
  return static_cast<uint16_t>(v * 65535.0f + 0.5f);
}

}  // namespace engine
