#include "engine/composite/adjustments/hue_saturation.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Hsl {
  float h = 0, s = 0, l = 0;  // degrees, 0..1, 0..1
};

Hsl toHsl(const float* p) {
  const float r = p[0], g = p[1], b = p[2];
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out;
  out.l = (mx + mn) / 2;
  const float d = mx - mn;
  if (d <= 0) return out;
  out.s = out.l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
  float h;
  if (mx == r) {
    h = (g - b) / d + (g < b ? 6 : 0);
  } else if (mx == g) {
    h = (b - r) / d + 2;
  } else {
    h = (r - g) / d + 4;
  }
  out.h = h * 60;
  return out;
}

void fromHsl(Hsl c, float* p) {
  if (c.s <= 0) {
    p[0] = p[1] = p[2] = c.l;
    return;
  }
  const float m2 = c.l <= 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const float m1 = 2 * c.l - m2;
  const float turn = c.h / 360.0f;
  const auto channel = [m1, m2](float t) {
    t -= std::floor(t);
    if (t < 1.0f / 6) return m1 + (m2 - m1) * 6 * t;
    if (t < 0.5f) return m2;
    if (t < 2.0f / 3) return m1 + (m2 - m1) * (2.0f / 3 - t) * 6;
    return m1;
  };
  p[0] = channel(turn + 1.0f / 3);
  p[1] = channel(turn);
  p[2] = channel(turn - 1.0f / 3);
}

// The saturation setting (-1..1) as a factor on HSL saturation: lowering
// scales linearly to gray, raising divides by what is left, so +100 (taken
// as 99.5) drives every coloured pixel to full saturation.
float saturationFactor(float s) {
  if (s <= 0) return std::max(0.0f, 1 + s);
  return 1 / (1 - std::min(s, 0.995f));
}

float wrapDegrees(float d) { return d - 360.0f * std::floor(d / 360.0f); }

}  // namespace

float hueRangeWeight(const Adjustment::HueRange& range, float hue) {
  // Everything measured from the fade start, going round the wheel.
  const float from = range.fadeStart;
  const float start = wrapDegrees(range.start - from), end = wrapDegrees(range.end - from);
  const float to = wrapDegrees(range.fadeEnd - from), h = wrapDegrees(hue - from);
  if (h <= start) return start > 0 ? h / start : 1.0f;
  if (h <= end) return 1.0f;
  if (h <= to) return to > end ? (to - h) / (to - end) : 1.0f;
  return 0.0f;
}

void applyHueSaturation(const Adjustment& a, float* p) {
  for (int i = 0; i < 3; ++i) p[i] = std::clamp(p[i], 0.0f, 1.0f);
  const Hsl original = toHsl(p);
  if (a.colorize) {
    // The pixel's HSL lightness, moved towards black or white, in the
    // chosen hue and saturation.
    Hsl c{a.hue, a.saturation, original.l};
    c.l = a.lightness < 0 ? c.l * (1 + a.lightness) : c.l + (1 - c.l) * a.lightness;
    fromHsl(c, p);
    return;
  }
  // The master lightness fades every channel towards black or white.
  for (int i = 0; i < 3; ++i) p[i] = a.lightness < 0 ? p[i] * (1 + a.lightness) : p[i] + (1 - p[i]) * a.lightness;
  // Colour ranges by the pixel's own hue (gray has none): hue turns add up;
  // each range's saturation effect counts by its weight; range lightness
  // fades the channels towards the brightest (raised) or darkest (lowered)
  // one, taking out colour without moving the lightness much.
  float hueTurn = a.hue, saturation = 1, rangeLight = 0;
  if (original.s > 0) {
    for (const auto& r : a.hueRanges) {
      const float w = hueRangeWeight(r, original.h);
      if (w <= 0) continue;
      hueTurn += w * r.hue;
      saturation += w * (saturationFactor(r.saturation) - 1);
      rangeLight += w * r.lightness;
    }
  }
  rangeLight = std::clamp(rangeLight, -1.0f, 1.0f);
  if (rangeLight != 0) {
    const float mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
    for (int i = 0; i < 3; ++i) p[i] += rangeLight > 0 ? (mx - p[i]) * rangeLight : (p[i] - mn) * rangeLight;
  }
  saturation = std::max(0.0f, saturation) * saturationFactor(a.saturation);
  if (hueTurn == 0 && saturation == 1) return;
  Hsl c = toHsl(p);
  c.h = original.h + hueTurn;
  c.s = std::clamp(c.s * saturation, 0.0f, 1.0f);
  fromHsl(c, p);
}

}  // namespace engine
