#include "engine/composite/adjustment_gradient_map.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error.h"
#include "engine/composite/gradient_color.h"
#include "engine/io/byte_cursor.h"

namespace engine {

void readGradientMap(ByteCursor c, Adjustment& out) {
  Adjustment a;
  try {
    const uint16_t version = c.u16();
    a.reverse = c.u8() != 0;
    c.u8();  // dither
    if (version == 3) {
      const uint8_t* method = c.bytes(4);
      if (std::memcmp(method, "Gcls", 4) != 0) return;  // linear or perceptual interpolation
    } else if (version != 1) {
      return;
    }
    const uint32_t nameLength = c.u32();
    if (nameLength > c.remaining() / 2) return;
    c.skip(uint64_t{nameLength} * 2);
    const uint16_t stops = c.u16();
    for (uint16_t i = 0; i < stops; ++i) {
      Adjustment::ColorStop s;
      s.location = std::clamp(c.u32() / 4096.0, 0.0, 1.0);
      s.midpoint = std::clamp(c.u32() / 100.0, 0.0, 1.0);
      const uint16_t space = c.u16();
      uint16_t v[4];
      for (uint16_t& x : v) x = c.u16();
      c.u16();
      if (space == 0) {
        s.model = Adjustment::Model::Rgb;
        s.color = {v[0] / 257.0, v[1] / 257.0, v[2] / 257.0, 0};
      } else if (space == 8) {
        s.model = Adjustment::Model::Gray;
        s.color = {100 - v[0] / 100.0, 0, 0, 0};  // 0..10000 of white, as ink percent
      } else {
        return;
      }
      a.colorStops.push_back(s);
    }
    const uint16_t opacities = c.u16();
    for (uint16_t i = 0; i < opacities; ++i) {
      Adjustment::OpacityStop s;
      s.location = std::clamp(c.u32() / 4096.0, 0.0, 1.0);
      s.midpoint = std::clamp(c.u32() / 100.0, 0.0, 1.0);
      s.opacity = std::clamp(c.u16() / 255.0, 0.0, 1.0);
      a.opacityStops.push_back(s);
    }
  } catch (const Error&) {
    return;
  }
  if (a.colorStops.empty()) return;
  const auto byLocation = [](const auto& x, const auto& y) { return x.location < y.location; };
  std::stable_sort(a.colorStops.begin(), a.colorStops.end(), byLocation);
  std::stable_sort(a.opacityStops.begin(), a.opacityStops.end(), byLocation);
  out.colorStops = std::move(a.colorStops);
  out.opacityStops = std::move(a.opacityStops);
  out.reverse = a.reverse;
  out.kind = Adjustment::Kind::GradientMap;
}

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
