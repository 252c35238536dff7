#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/color_adjustments.h"

namespace engine {
namespace {

enum Range { Reds, Yellows, Greens, Cyans, Blues, Magentas, Whites, Neutrals, Blacks };

}  // namespace

void applySelectiveColor(const Adjustment& a, float* p, float* black) {
  const float hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
  const float mid = p[0] + p[1] + p[2] - hi - lo;
  // How much of each range the pixel holds: a primary by how far its
  // channel leads the others, a secondary by how far its two channels
  // lead the third; whites, blacks and neutrals by the pixel's extremes.
  float weight[9] = {};
  const Range primary[3] = {Reds, Greens, Blues}, secondary[3] = {Cyans, Magentas, Yellows};
  for (int c = 0; c < 3; ++c) {
    if (p[c] == hi && hi > mid) weight[primary[c]] = hi - mid;
    if (p[c] == lo && mid > lo) weight[secondary[c]] = mid - lo;
  }
  weight[Whites] = std::clamp(2 * lo - 1, 0.0f, 1.0f);
  weight[Blacks] = std::clamp(1 - 2 * hi, 0.0f, 1.0f);
  weight[Neutrals] = std::clamp(1 - (std::fabs(hi - 0.5f) + std::fabs(lo - 0.5f)), 0.0f, 1.0f);
  // Relative changes scale with the ink there is; absolute ones add to it.
  float ink[4] = {1 - p[0], 1 - p[1], 1 - p[2], black ? 1 - *black : 0};
  float change[4] = {};
  for (int range = 0; range < 9; ++range) {
    if (weight[range] <= 0) continue;
    for (int k = 0; k < 4; ++k) {
      const float amount = a.selective[range][k];
      change[k] += weight[range] * (a.selectiveAbsolute ? amount : amount * ink[k]);
    }
  }
  if (black) {
    *black = 1 - std::clamp(ink[3] + change[3], 0.0f, 1.0f);
  } else {
    // RGB has no black ink: adding it darkens every channel.
    for (int c = 0; c < 3; ++c) change[c] += a.selectiveAbsolute ? change[3] : change[3] * (1 - ink[c]);
  }
  for (int c = 0; c < 3; ++c) p[c] = 1 - std::clamp(ink[c] + change[c], 0.0f, 1.0f);
}

}  // namespace engine
