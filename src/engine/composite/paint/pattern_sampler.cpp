#include "engine/composite/paint/pattern_sampler.h"

#include <cmath>
#include <cstdint>

namespace engine {

void samplePattern(const Pattern& p, double u, double v, float* out) {
  const auto wrap = [](int64_t i, uint32_t n) {
    i %= static_cast<int64_t>(n);
    return static_cast<uint32_t>(i < 0 ? i + n : i);
  };
  const double fu = std::floor(u), fv = std::floor(v);
  const auto wu = static_cast<float>(u - fu), wv = static_cast<float>(v - fv);
  const uint32_t u0 = wrap(static_cast<int64_t>(fu), p.width), u1 = wrap(static_cast<int64_t>(fu) + 1, p.width);
  const uint32_t v0 = wrap(static_cast<int64_t>(fv), p.height), v1 = wrap(static_cast<int64_t>(fv) + 1, p.height);
  const float *a = p.at(u0, v0), *b = p.at(u1, v0), *c = p.at(u0, v1), *d = p.at(u1, v1);
  for (unsigned k = 0; k < p.channels; ++k)
    out[k] = (a[k] * (1 - wu) + b[k] * wu) * (1 - wv) + (c[k] * (1 - wu) + d[k] * wu) * wv;
}

}  // namespace engine
