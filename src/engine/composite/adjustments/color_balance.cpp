#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/color_adjustments.h"
#include "engine/composite/blend/blend_functions.h"

namespace engine {

void applyColorBalance(const Adjustment& a, float* p) {
  const float original[3] = {p[0], p[1], p[2]};
  const float lightness = std::clamp((std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 2, 0.0f, 1.0f);
  // Shadows fade out towards the middle gray, highlights in from it, and
  // midtones peak there.
  const float weight[3] = {std::clamp(1 - 2 * lightness, 0.0f, 1.0f), 1 - std::fabs(2 * lightness - 1),
                           std::clamp(2 * lightness - 1, 0.0f, 1.0f)};
  for (int c = 0; c < 3; ++c) {
    float shift = 0;
    for (int range = 0; range < 3; ++range) shift += weight[range] * a.balance[range][c];
    // Full strength moves a channel half of its range.
    p[c] = std::clamp(p[c] + shift / 2, 0.0f, 1.0f);
  }
  if (a.preserveLuminosity) {
    float kept[3];
    blendColor(BlendMode::Luminosity, p, original, kept);
    for (int c = 0; c < 3; ++c) p[c] = kept[c];
  }
}

}  // namespace engine
