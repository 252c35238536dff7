#include "engine/composite/brightness_contrast.h"

#include <algorithm>
#include <cmath>

namespace engine {

float modernBrightnessContrast(const Adjustment& a, float v) {
  // Settings in hundreds: brightness -1.5..1.5, contrast -0.5..1.
  const float b = a.brightness / 100, c = a.contrast / 100;
  // Brightness bends the level by 1 - (1 - v)^k: raised, it lifts the
  // shadows most and eases into white; lowered (k < 1), it is that curve's
  // inverse. Contrast then stretches an S around the mean level with the
  // power s on either side (s < 1 flattens). The four factors are the
  // least-squares fit to the corpus's curves; brightness also steepens the
  // S, and contrast strengthens the brightness bend, as those curves show.
  const float k = std::exp(std::clamp(0.818f * b + 0.482f * b * c, -5.0f, 5.0f));
  const float s = std::exp(std::clamp(0.5205f * c + 0.2538f * b, -5.0f, 5.0f));
  const float mean = std::clamp(a.mean / 255, 0.05f, 0.95f);
  const float x = 1 - std::pow(1 - std::clamp(v, 0.0f, 1.0f), k);
  if (x < mean) return mean * std::pow(x / mean, s);
  return 1 - (1 - mean) * std::pow((1 - x) / (1 - mean), s);
}

}  // namespace engine
