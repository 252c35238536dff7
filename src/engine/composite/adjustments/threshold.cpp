#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {
namespace {

float luminosity(const float* p, unsigned colors, ColorMode mode) {
  if (colors >= 3 && mode == ColorMode::Rgb) return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  if (colors >= 4 && mode == ColorMode::Cmyk)  // stored values: 1 = no ink
    return p[3] * (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
  return p[0];
}

// The level (0..255) a pixel's brightness reaches for threshold: RGB
// weighted 0.3 / 0.59 / 0.11. In 8-bit documents the weighted sum of the
// 8-bit levels, rounded; in deeper ones the 0..1 sum on the 0..255 scale,
// rounded down.
// CMYK (stored values, 1 = no ink): the 0.3 / 0.59 / 0.11 weighting of
// C, M and Y, rounded to a level, then darkened by K and rounded again.
float thresholdLevel(const float* p, unsigned colors, ColorMode mode, uint16_t depth) {
  if (colors >= 4 && mode == ColorMode::Cmyk) {
    const float gray = std::round((0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * 255);
    return std::round(gray * std::clamp(p[3], 0.0f, 1.0f));
  }
  if (colors < 3 || mode != ColorMode::Rgb) return std::round(luminosity(p, colors, mode) * 255.0f);
  if (depth == 8) {
    const float r = std::round(p[0] * 255), g = std::round(p[1] * 255), b = std::round(p[2] * 255);
    return std::round(0.3f * r + 0.59f * g + 0.11f * b);
  }
  return std::floor((0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * 255);
}

}  // namespace

void applyThreshold(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth) {
  // Compared on the 0..255 scale the level is given in.
  const float v = thresholdLevel(p, colors, mode, depth) >= std::round(a.threshold * 255.0f) ? 1.0f : 0.0f;
  for (unsigned c = 0; c < colors; ++c) p[c] = v;
  // CMYK black is black ink alone.
  if (mode == ColorMode::Cmyk && colors >= 4) p[0] = p[1] = p[2] = 1.0f;
}

}  // namespace engine
