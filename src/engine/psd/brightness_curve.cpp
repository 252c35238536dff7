#include "engine/psd/brightness_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/psd/natural_spline.h"

namespace engine {
ToneCurve newerBrightnessCurve(float brightness, float contrast, float mean) {
  // Settings in hundreds: brightness -1.5..1.5, contrast -0.5..1.
  const double b = brightness / 100.0, c = contrast / 100.0;
  // Brightness: with w = v^-p - 1 (0 at white, endless towards black), the
  // curve divides w by g. Raised (g > 1), it lifts the shadows most and
  // eases into white with a slope that stays above zero; lowered, it is
  // nearly that curve's inverse (g and 1 / g are exact inverses at the same
  // p), darkening the midtones most and rising steeply into white.
  const double lnG = 2.8804 * b - 0.2636 * b * std::abs(b);
  const double g = std::exp(std::clamp(lnG, -12.0, 12.0));
  const double p = std::exp(1.415 - 0.0449 * b);
  // Contrast: an S through the mean level, a curve of five points: the
  // ends, the mean, and the points halfway from the mean to either end,
  // pushed away from the diagonal by d times the width of their side (m
  // below the mean, 1 - m above; d < 0 flattens). The spline keeps rising
  // for d within +-0.3 (it first dips at -0.34).
  const double d = std::clamp(0.2016 * c * std::abs(c) + 0.0742 * c, -0.3, 0.3);
  const double m = std::clamp(mean / 255.0, 0.05, 0.95);
  const NaturalSpline contrastCurve(
      {{0, 0}, {m / 2, m / 2 - d * m}, {m, m}, {(1 + m) / 2, (1 + m) / 2 + d * (1 - m)}, {1, 1}});
  // The factors are the least-squares fit to the corpus's four measured
  // curves (docs/compositing.md); brightness comes first.
  constexpr size_t kSize = 1024;
  ToneCurve curve;
  curve.table.resize(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    const double v = double(i) / (kSize - 1);
    const double lifted = std::pow(g * std::pow(v, p) / (1 + (g - 1) * std::pow(v, p)), 1 / p);
    curve.table[i] = static_cast<float>(std::clamp(contrastCurve(std::clamp(lifted, 0.0, 1.0)), 0.0, 1.0));
  }
  return curve;
}

}  // namespace engine
