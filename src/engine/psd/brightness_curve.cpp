#include "engine/psd/brightness_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

ToneCurve newerBrightnessCurve(float brightness, float contrast, float mean) {
  // Settings in hundreds: brightness -1.5..1.5, contrast -0.5..1.
  const double b = brightness / 100.0, c = contrast / 100.0;
  // Brightness bends the level by 1 - (1 - v)^k: raised, it lifts the
  // shadows most and eases into white; lowered (k < 1), it is that curve's
  // inverse, as ln k is odd in the brightness. Contrast then stretches an S
  // around the mean level with the power s on either side (s < 1
  // flattens). The factors are the least-squares fit to the corpus's four
  // measured curves: the bend grows a little slower than the brightness
  // towards its ends, the S grows with the square of the contrast (a
  // little contrast barely shows), and brightness steepens the S.
  const double lnK = 0.9558 * b - 0.1049 * b * std::abs(b);
  const double lnS = 0.8342 * c * std::abs(c) + 0.1083 * b;
  const double k = std::exp(std::clamp(lnK, -5.0, 5.0));
  const double s = std::exp(std::clamp(lnS, -5.0, 5.0));
  const double m = std::clamp(mean / 255.0, 0.05, 0.95);
  constexpr size_t kSize = 1024;
  ToneCurve curve;
  curve.table.resize(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    const double x = 1 - std::pow(1 - double(i) / (kSize - 1), k);
    const double y = x < m ? m * std::pow(x / m, s) : 1 - (1 - m) * std::pow((1 - x) / (1 - m), s);
    curve.table[i] = static_cast<float>(std::clamp(y, 0.0, 1.0));
  }
  return curve;
}

}  // namespace engine
