#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {
namespace {

float applyLevels(const LevelsRecord& r, float v) {
  const float range = r.inWhite - r.inBlack;
  float t = range > 0 ? (v - r.inBlack) / range : (v >= r.inWhite ? 1.0f : 0.0f);
  t = std::clamp(t, 0.0f, 1.0f);
  if (r.gamma != 1 && r.gamma > 0) t = std::pow(t, 1.0f / r.gamma);
  return r.outBlack + t * (r.outWhite - r.outBlack);
}

}  // namespace

// Each channel through its own record, then through the composite one.
void applyLevels(const Adjustment& a, float* p, unsigned colors) {
  for (unsigned c = 0; c < colors; ++c) {
    float v = p[c];
    if (c + 1 < a.levelRecords.size()) v = applyLevels(a.levelRecords[c + 1], v);
    p[c] = applyLevels(a.levelRecords[0], v);
  }
}

}  // namespace engine
