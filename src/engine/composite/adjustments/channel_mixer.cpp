#include <algorithm>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {

void applyChannelMixer(const Adjustment& a, float* p, unsigned colors, ColorMode mode) {
  // Stored CMYK values are ink-free = 1; the mixer works on ink.
  const bool ink = mode == ColorMode::Cmyk;
  const unsigned n = std::min(colors, 4u);
  float in[4] = {};
  for (unsigned c = 0; c < n; ++c) in[c] = ink ? 1 - p[c] : p[c];
  for (unsigned c = 0; c < n; ++c) {
    const size_t row = a.monochrome ? 0 : c;
    if (row >= a.mixer.size()) continue;
    float v = a.mixer[row][4];
    for (unsigned k = 0; k < n; ++k) v += a.mixer[row][k] * in[k];
    v = std::clamp(v, 0.0f, 1.0f);
    p[c] = ink ? 1 - v : v;
  }
}

}  // namespace engine
