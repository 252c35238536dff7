#include <algorithm>

#include "engine/composite/blend_functions.h"
#include "engine/composite/color_adjustments.h"

namespace engine {

void applyPhotoFilter(const Adjustment& a, float* p) {
  const float original[3] = {p[0], p[1], p[2]};
  for (int c = 0; c < 3; ++c) p[c] += (p[c] * a.filterColor[c] - p[c]) * a.density;
  if (a.preserveLuminosity) {
    float kept[3];
    blendColor(BlendMode::Luminosity, p, original, kept);
    for (int c = 0; c < 3; ++c) p[c] = std::clamp(kept[c], 0.0f, 1.0f);
  }
}

}  // namespace engine
