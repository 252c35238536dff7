#include <algorithm>

#include "engine/composite/adjustments/color_adjustments.h"
#include "engine/composite/blend/blend_functions.h"

namespace engine {

void applyBlackAndWhite(const Adjustment& a, float* p) {
  // Ranges in the order of Adjustment::grayMix.
  enum { Reds, Yellows, Greens, Cyans, Blues, Magentas };
  int top = 0, bottom = 0;
  for (int c = 1; c < 3; ++c) {
    if (p[c] > p[top]) top = c;
    if (p[c] < p[bottom]) bottom = c;
  }
  if (top == bottom) bottom = (top + 1) % 3;  // gray: any order gives the same
  const int middle = 3 - top - bottom;
  // The colour splits into its gray (the lowest channel), a secondary (the
  // two highest channels above it) and a primary (the highest above those):
  // each part counts with its range's share.
  const int primaryRange[3] = {Reds, Greens, Blues};
  const int secondaryRange = top + middle == 1 ? Yellows : top + middle == 3 ? Cyans : Magentas;
  const float gray = std::clamp(p[bottom] + (p[middle] - p[bottom]) * a.grayMix[secondaryRange] +
                                    (p[top] - p[middle]) * a.grayMix[primaryRange[top]],
                                0.0f, 1.0f);
  if (a.tinted) {
    const float graySample[3] = {gray, gray, gray};
    blendColor(BlendMode::Color, graySample, a.tintColor.data(), p);
  } else {
    p[0] = p[1] = p[2] = gray;
  }
}

}  // namespace engine
