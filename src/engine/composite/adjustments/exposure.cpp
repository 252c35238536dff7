#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {

void applyExposure(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth) {
  // Linear light through the working space's tone curve: gamma 2.2 for
  // colour, 1.74 for gray (the editor's default gray space, dot gain 20%,
  // which the corpus's grayscale document follows within a level).
  const float tone = mode == ColorMode::Grayscale ? 1.74f : 2.2f;
  const float scale = std::exp2(a.exposure);
  if (depth == 32) {
    // 32-bit documents hold linear light already, unbounded above.
    for (unsigned c = 0; c < colors; ++c) p[c] = std::pow(std::max(0.0f, p[c] * scale + a.offset), 1.0f / a.gamma);
    return;
  }
  for (unsigned c = 0; c < colors; ++c) {
    float v = std::pow(std::clamp(p[c], 0.0f, 1.0f), tone) * scale + a.offset;
    v = std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / a.gamma);
    p[c] = std::pow(v, 1 / tone);
  }
}

}  // namespace engine
