#include "engine/composite/adjustments/gradient_map.h"

#include <algorithm>

#include "engine/composite/paint/gradient_color.h"

namespace engine {

void applyGradientMap(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth) {
  float level;
  if (mode == ColorMode::Rgb && colors >= 3) {
    level = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
  } else if (mode == ColorMode::Grayscale && colors >= 1) {
    level = p[0];
  } else {
    return;
  }
  double t = std::clamp(static_cast<double>(level), 0.0, 1.0);
  if (a.reverse) t = 1 - t;
  float mapped[8] = {}, opacity = 1;
  gradientColor(a, t, mode, depth, mapped, opacity);
  for (unsigned c = 0; c < colors && c < 8; ++c) p[c] += (mapped[c] - p[c]) * opacity;
}

}  // namespace engine
