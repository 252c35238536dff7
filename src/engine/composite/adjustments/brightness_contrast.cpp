#include <algorithm>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {
namespace {

// Legacy brightness/contrast on the 0..255 scale, on stored values (CMYK
// as ink-free = 1). Raised contrast stretches around the mean by
// 100 / (100 - c) after the brightness shift; lowered contrast
// flattens by (100 + c) / 100 before it (the order the corpus's documents
// show).
float legacyBrightnessContrast(const Adjustment& a, float v) {
  float level = v * 255.0f;
  if (a.contrast >= 0) {
    level = (level + a.brightness - a.mean) * (100.0f / std::max(0.5f, 100.0f - a.contrast)) + a.mean;
  } else {
    level = (level - a.mean) * ((100.0f + a.contrast) / 100.0f) + a.mean + a.brightness;
  }
  return std::clamp(level, 0.0f, 255.0f) / 255.0f;
}

}  // namespace

void applyBrightnessContrast(const Adjustment& a, float* p, unsigned colors, ColorMode mode) {
  // The newer method's curve was built when it was read.
  const unsigned adjusted = mode == ColorMode::Lab ? 1u : colors;
  if (a.modernBrightness && a.curves.empty()) return;
  for (unsigned c = 0; c < adjusted; ++c)
    p[c] = a.modernBrightness ? applyCurve(a.curves[0], p[c]) : legacyBrightnessContrast(a, p[c]);
}

}  // namespace engine
