#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {
namespace {

// 8-bit documents split the 256 levels into n equal runs (level * n / 256);
// deeper ones split the 0..1 range itself.
float posterized(float v, float n, uint16_t depth) {
  v = std::clamp(v, 0.0f, 1.0f);
  const float step = depth == 8 ? std::floor(std::round(v * 255.0f) * n / 256.0f) : std::floor(v * n * 0.999999f);
  return std::min(1.0f, step / (n - 1));
}

}  // namespace

void applyPosterize(const Adjustment& a, float* p, unsigned colors, uint16_t depth) {
  const float n = static_cast<float>(a.levels);
  for (unsigned c = 0; c < colors; ++c) p[c] = posterized(p[c], n, depth);
}

}  // namespace engine
