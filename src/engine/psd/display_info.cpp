#include "engine/psd/display_info.h"

#include <algorithm>
#include <cmath>

#include "engine/io/byte_cursor.h"

namespace engine {
namespace {

using Rgb = std::array<float, 3>;

// sRGB encoding of a linear component.
float encode(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  return static_cast<float>(linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055);
}

// Lab (D50) to sRGB, through XYZ and the sRGB matrix adapted to D50.
Rgb fromLab(double l, double a, double b) {
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  const auto finv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double x = 0.9642 * finv(fx), y = finv(fy), z = 0.8249 * finv(fz);
  return {encode(3.1339 * x - 1.6169 * y - 0.4906 * z), encode(-0.9785 * x + 1.9160 * y + 0.0334 * z),
          encode(0.0720 * x - 0.2290 * y + 1.4057 * z)};
}

Rgb fromHsb(double h, double s, double v) {
  h = std::fmod(h, 360.0) / 60;
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
  const int sector = static_cast<int>(h) % 6;
  const double r[] = {c, x, 0, 0, x, c}, g[] = {x, c, c, x, 0, 0}, b[] = {0, 0, x, c, c, x};
  return {float(r[sector] + m), float(g[sector] + m), float(b[sector] + m)};
}

// A colour structure's space and components as sRGB.
std::optional<Rgb> toRgb(uint16_t space, const uint16_t c[4]) {
  const auto unit = [](uint16_t v) { return v / 65535.0f; };
  switch (space) {
    case 0: return Rgb{unit(c[0]), unit(c[1]), unit(c[2])};
    case 1: return fromHsb(c[0] / 65535.0 * 360, unit(c[1]), unit(c[2]));
    case 2:  // stored as the paper left: 65535 = no ink
      return Rgb{unit(c[0]) * unit(c[3]), unit(c[1]) * unit(c[3]), unit(c[2]) * unit(c[3])};
    case 7: return fromLab(c[0] / 100.0, static_cast<int16_t>(c[1]) / 100.0, static_cast<int16_t>(c[2]) / 100.0);
    case 8: {  // gray as ink, 0..10000
      const float v = 1 - std::min<uint16_t>(c[0], 10000) / 10000.0f;
      return Rgb{v, v, v};
    }
    default: return std::nullopt;
  }
}

}  // namespace

std::vector<ChannelDisplay> readDisplayInfo(ByteCursor block, bool versioned) {
  std::vector<ChannelDisplay> out;
  if (versioned) {
    if (block.remaining() < 4 || block.u32() != 1) return out;
  }
  const uint64_t entry = versioned ? 13 : 14;
  while (block.remaining() >= entry) {
    const uint16_t space = block.u16();
    uint16_t c[4];
    for (auto& v : c) v = block.u16();
    ChannelDisplay d;
    d.rgb = toRgb(space, c);
    d.solidity = std::min<uint16_t>(block.u16(), 100) / 100.0f;
    const uint8_t kind = block.u8();
    d.kind = kind <= 2 ? static_cast<ChannelDisplay::Kind>(kind) : ChannelDisplay::Kind::SelectedAreas;
    if (!versioned) block.u8();  // padding
    out.push_back(d);
  }
  return out;
}

}  // namespace engine
