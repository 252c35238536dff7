#include "engine/color/unblend.h"

namespace engine {
namespace {

template <typename T, uint64_t Max>
void unblendInt(T* colors, const T* alpha, size_t pixels, unsigned channels, const uint32_t* matte) {
  for (size_t p = 0; p < pixels; ++p) {
    const int64_t a = alpha[p];
    T* px = colors + p * channels;
    if (a == int64_t(Max)) continue;
    for (unsigned c = 0; c < channels; ++c) {
      if (a == 0) {
        px[c] = 0;
        continue;
      }
      // c * a = stored * Max - (Max - a) * matte, all scaled by Max.
      const int64_t num = int64_t(px[c]) * int64_t(Max) - (int64_t(Max) - a) * int64_t(matte[c]);
      if (num <= 0) {
        px[c] = 0;
        continue;
      }
      const int64_t v = (2 * num + a) / (2 * a);  // round half up
      px[c] = static_cast<T>(v > int64_t(Max) ? int64_t(Max) : v);
    }
  }
}

}  // namespace

void unblend(uint8_t* colors, const uint8_t* alpha, size_t pixels, unsigned channels, const uint32_t* matte) {
  unblendInt<uint8_t, 255>(colors, alpha, pixels, channels, matte);
}

void unblend(uint16_t* colors, const uint16_t* alpha, size_t pixels, unsigned channels, const uint32_t* matte) {
  unblendInt<uint16_t, 65535>(colors, alpha, pixels, channels, matte);
}

void unblend(float* colors, const float* alpha, size_t pixels, unsigned channels) {
  for (size_t p = 0; p < pixels; ++p) {
    const float a = alpha[p];
    float* px = colors + p * channels;
    if (a >= 1.0f) continue;
    for (unsigned c = 0; c < channels; ++c) {
      if (!(a > 0.0f)) {
        px[c] = 0.0f;
        continue;
      }
      const float v = (px[c] - (1.0f - a)) / a;
      px[c] = v > 0.0f ? v : 0.0f;
    }
  }
}

}  // namespace engine
