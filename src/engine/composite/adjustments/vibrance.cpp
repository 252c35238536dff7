#include <algorithm>

#include "engine/composite/adjustments/color_adjustments.h"

namespace engine {

void applyVibrance(const Adjustment& a, float* p) {
  const float gray = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
  const float saturation = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  // Vibrance spares colours that are saturated already (and so skin
  // tones, which are); saturation moves every colour alike.
  const float factor = (1 + a.vibranceSaturation) * (1 + a.vibrance * (1 - std::clamp(saturation, 0.0f, 1.0f)));
  for (int c = 0; c < 3; ++c) p[c] = std::clamp(gray + (p[c] - gray) * factor, 0.0f, 1.0f);
}

}  // namespace engine
