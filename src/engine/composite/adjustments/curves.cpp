#include <algorithm>

#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {

float applyCurve(const ToneCurve& curve, float v) {
  const std::vector<float>& table = curve.table;
  if (table.empty()) return v;
  const float x = std::clamp(v, 0.0f, 1.0f) * (table.size() - 1);
  const auto i = static_cast<size_t>(x);
  if (i + 1 >= table.size()) return table.back();
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

void applyCurves(const Adjustment& a, float* p, unsigned colors) {
  if (a.curves.empty()) return;  // a curves layer left untouched
  for (unsigned c = 0; c < colors; ++c) {
    float v = p[c];
    if (c + 1 < a.curves.size()) v = applyCurve(a.curves[c + 1], v);
    p[c] = applyCurve(a.curves[0], v);
  }
}

}  // namespace engine
