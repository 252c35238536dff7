#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/color_adjustments.h"
#include "engine/composite/blend/blend_functions.h"

namespace engine {
namespace {

// The working space's tone curve, as the exposure adjustment takes it.
constexpr float kGamma = 2.2f;

}  // namespace

void applyPhotoFilter(const Adjustment& a, float* p) {
  const float original[3] = {p[0], p[1], p[2]};
  // A filter in front of the lens takes away light: the pixel's light and
  // the filter colour multiply in linear light, mixed in by the density.
  // Multiplied on the encoded values instead, the editor's warming filter
  // comes out about twice as strong (fill_adjustments' white background).
  for (int c = 0; c < 3; ++c) {
    const float light = std::pow(std::clamp(p[c], 0.0f, 1.0f), kGamma);
    const float filter = std::pow(std::clamp(a.filterColor[c], 0.0f, 1.0f), kGamma);
    p[c] = std::pow(light * (1 - a.density + a.density * filter), 1 / kGamma);
  }
  if (a.preserveLuminosity) {
    float kept[3];
    blendColor(BlendMode::Luminosity, p, original, kept);
    for (int c = 0; c < 3; ++c) p[c] = std::clamp(kept[c], 0.0f, 1.0f);
  }
}

}  // namespace engine
