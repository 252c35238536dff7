#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/color_adjustments.h"

namespace engine {

void applyColorLookup(const Adjustment& a, float* p) {
  if (!a.lookup || a.lookup->size < 2) return;  // no table chosen: no change
  const size_t n = a.lookup->size;
  const std::vector<float>& t = a.lookup->rgb;
  size_t i0[3];
  float f[3];
  for (int c = 0; c < 3; ++c) {
    const float x = std::clamp(p[c], 0.0f, 1.0f) * static_cast<float>(n - 1);
    i0[c] = std::min(static_cast<size_t>(x), n - 2);
    f[c] = x - static_cast<float>(i0[c]);
  }
  float out[3] = {};
  for (int corner = 0; corner < 8; ++corner) {
    float w = 1;
    size_t at[3];
    for (int c = 0; c < 3; ++c) {
      const bool up = (corner >> c) & 1;
      at[c] = i0[c] + (up ? 1 : 0);
      w *= up ? f[c] : 1 - f[c];
    }
    if (w == 0) continue;
    const float* entry = &t[((at[2] * n + at[1]) * n + at[0]) * 3];
    for (int c = 0; c < 3; ++c) out[c] += w * entry[c];
  }
  for (int c = 0; c < 3; ++c) p[c] = std::clamp(out[c], 0.0f, 1.0f);
}

}  // namespace engine
