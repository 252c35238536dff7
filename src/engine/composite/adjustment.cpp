#include "engine/composite/adjustment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/error.h"
#include "engine/composite/adjustment_gradient_map.h"
#include "engine/composite/adjustment_hue_saturation.h"
#include "engine/composite/descriptor.h"
#include "engine/io/byte_cursor.h"

namespace engine {
namespace {

bool keyIs(const uint8_t* key, const char* text) { return std::memcmp(key, text, 4) == 0; }

// A descriptor's double item `key` ("Rd  ", "Cyn ", ...): the four-letter
// key, the type "doub" or "UntF" (with a unit), then a big-endian double.
bool findDouble(const uint8_t* d, uint64_t size, const char* key, double& out) {
  for (uint64_t i = 0; i + 8 <= size; ++i) {
    if (std::memcmp(d + i, key, 4) != 0) continue;
    uint64_t at = i + 4;
    if (at + 4 <= size && std::memcmp(d + at, "doub", 4) == 0) {
      at += 4;
    } else if (at + 8 <= size && std::memcmp(d + at, "UntF", 4) == 0) {
      at += 8;
    } else {
      continue;
    }
    if (at + 8 > size) return false;
    uint64_t bits = 0;
    for (int b = 0; b < 8; ++b) bits = bits << 8 | d[at + b];
    std::memcpy(&out, &bits, sizeof out);
    return std::isfinite(out);
  }
  return false;
}

void readSolidColor(ByteCursor c, Adjustment& out) {
  const uint64_t size = c.remaining();
  const uint8_t* d = c.bytes(size);
  double v[4] = {};
  if (findDouble(d, size, "Rd  ", v[0]) && findDouble(d, size, "Grn ", v[1]) && findDouble(d, size, "Bl  ", v[2])) {
    out.model = Adjustment::Model::Rgb;
  } else if (findDouble(d, size, "Cyn ", v[0]) && findDouble(d, size, "Mgnt", v[1]) &&
             findDouble(d, size, "Ylw ", v[2]) && findDouble(d, size, "Blck", v[3])) {
    out.model = Adjustment::Model::Cmyk;
  } else if (findDouble(d, size, "Lmnc", v[0]) && findDouble(d, size, "A   ", v[1]) &&
             findDouble(d, size, "B   ", v[2])) {
    out.model = Adjustment::Model::Lab;
  } else if (findDouble(d, size, "Gry ", v[0])) {
    out.model = Adjustment::Model::Gray;
  } else {
    return;
  }
  for (int i = 0; i < 4; ++i) out.color[i] = v[i];
  out.kind = Adjustment::Kind::SolidColor;
}

float luminosity(const float* p, unsigned colors, ColorMode mode) {
  if (colors >= 3 && mode == ColorMode::Rgb) return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  if (colors >= 4 && mode == ColorMode::Cmyk)  // stored values: 1 = no ink
    return p[3] * (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
  return p[0];
}

constexpr size_t kCurveTable = 1024;

}  // namespace

bool colorFromDescriptor(const DescriptorValue& clr, Adjustment::Model& model, std::array<double, 4>& color) {
  const auto n = [&clr](const char* key) { return clr.numberOr(key, 0); };
  if (clr.text == "RGBC") {
    model = Adjustment::Model::Rgb;
    color = {n("Rd  "), n("Grn "), n("Bl  "), 0};
  } else if (clr.text == "CMYC") {
    model = Adjustment::Model::Cmyk;
    color = {n("Cyn "), n("Mgnt"), n("Ylw "), n("Blck")};
  } else if (clr.text == "Grsc") {
    model = Adjustment::Model::Gray;
    color = {n("Gry "), 0, 0, 0};
  } else if (clr.text == "LbCl") {
    model = Adjustment::Model::Lab;
    color = {n("Lmnc"), n("A   "), n("B   "), 0};
  } else if (clr.text == "HSBC") {
    // Hue (degrees), saturation and brightness (percent) to RGB 0..255.
    const double h = std::fmod(n("H   ") / 60.0, 6.0), sv = n("Strt") / 100, v = n("Brgh") / 100;
    const double c = v * sv, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; } else if (h < 2) { r = x; g = c; } else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; } else if (h < 5) { r = x; b = c; } else { r = c; b = x; }
    model = Adjustment::Model::Rgb;
    color = {(r + m) * 255, (g + m) * 255, (b + m) * 255, 0};
  } else {
    return false;
  }
  return true;
}

void gradientFromDescriptor(const DescriptorValue& d, Adjustment& out) {
  const DescriptorValue* grad = d.find("Grad");
  if (!grad || grad->type != DescriptorValue::Type::Object) return;
  const DescriptorValue* form = grad->find("GrdF");
  if (form && form->text == "ClNs") return;  // noise gradient
  out.smoothness = std::clamp(grad->numberOr("Intr", 4096) / 4096.0, 0.0, 1.0);
  const DescriptorValue* colors = grad->find("Clrs");
  if (!colors || colors->list.empty()) return;
  for (const auto& stop : colors->list) {
    Adjustment::ColorStop s;
    s.location = stop.numberOr("Lctn", 0) / 4096.0;
    s.midpoint = stop.numberOr("Mdpn", 50) / 100.0;
    const DescriptorValue* clr = stop.find("Clr ");
    // Foreground and background colour stops name no colour: black and white.
    const DescriptorValue* type = stop.find("Type");
    if (clr && clr->type == DescriptorValue::Type::Object && colorFromDescriptor(*clr, s.model, s.color)) {
    } else if (type && type->text == "BckC") {
      s.color = {255, 255, 255, 0};
    } else {
      s.color = {0, 0, 0, 0};
    }
    out.colorStops.push_back(s);
  }
  if (const DescriptorValue* trns = grad->find("Trns")) {
    for (const auto& stop : trns->list) {
      Adjustment::OpacityStop s;
      s.location = stop.numberOr("Lctn", 0) / 4096.0;
      s.midpoint = stop.numberOr("Mdpn", 50) / 100.0;
      s.opacity = std::clamp(stop.numberOr("Opct", 100) / 100.0, 0.0, 1.0);
      out.opacityStops.push_back(s);
    }
  }
  const auto byLocation = [](const auto& a, const auto& b) { return a.location < b.location; };
  std::stable_sort(out.colorStops.begin(), out.colorStops.end(), byLocation);
  std::stable_sort(out.opacityStops.begin(), out.opacityStops.end(), byLocation);
  if (const DescriptorValue* type = d.find("Type")) {
    if (type->text == "Rdl ") out.shape = Adjustment::Shape::Radial;
    if (type->text == "Angl") out.shape = Adjustment::Shape::Angle;
    if (type->text == "Rflc") out.shape = Adjustment::Shape::Reflected;
    if (type->text == "Dmnd") out.shape = Adjustment::Shape::Diamond;
  }
  out.angle = d.numberOr("Angl", 90);
  out.scale = std::clamp(d.numberOr("Scl ", 100) / 100.0, 0.01, 100.0);
  if (const DescriptorValue* reverse = d.find("Rvrs")) out.reverse = reverse->flag;
  if (const DescriptorValue* align = d.find("Algn")) out.alignWithLayer = align->flag;
  if (const DescriptorValue* offset = d.find("Ofst")) {
    out.offsetX = offset->numberOr("Hrzn", 0) / 100.0;
    out.offsetY = offset->numberOr("Vrtc", 0) / 100.0;
  }
  out.kind = Adjustment::Kind::GradientFill;
}

namespace {

void readGradientFill(ByteCursor c, Adjustment& out) {
  const std::optional<DescriptorValue> settings = readVersionedDescriptor(c);
  if (!settings) return;  // unreadable settings: reported as not rendered
  const DescriptorValue& d = *settings;
  gradientFromDescriptor(d, out);
}

// "CgEd": u32 version, then a descriptor with "Brgh", "Cntr", "means" and
// "useLegacy". The legacy method is rendered; of the newer one only the
// neutral setting (brightness and contrast 0, which changes nothing) is,
// its tone curve for other settings not being known.
void readBrightnessContrast(ByteCursor c, Adjustment& out) {
  const std::optional<DescriptorValue> settings = readVersionedDescriptor(c);
  if (!settings) return;  // unreadable settings: reported as not rendered
  const DescriptorValue& d = *settings;
  const auto integer = [&d](const char* key, int64_t fallback, int64_t lo, int64_t hi) {
    const DescriptorValue* v = d.find(key);
    const int64_t n = v && v->type == DescriptorValue::Type::Integer ? v->integer : fallback;
    return static_cast<float>(std::clamp(n, lo, hi));
  };
  out.brightness = integer("Brgh", 0, -255, 255);
  out.contrast = integer("Cntr", 0, -100, 100);
  out.mean = integer("means", 127, 0, 255);
  const DescriptorValue* legacy = d.find("useLegacy");
  out.modernBrightness = !legacy || !legacy->flag;
  const bool neutral = out.brightness == 0 && out.contrast == 0;
  out.kind = out.modernBrightness && !neutral ? Adjustment::Kind::None : Adjustment::Kind::BrightnessContrast;
}

// Position between two stops with the midpoint's bend.
double bend(double u, double midpoint) {
  midpoint = std::clamp(midpoint, 0.01, 0.99);
  return u < midpoint ? 0.5 * u / midpoint : 0.5 + 0.5 * (u - midpoint) / (1 - midpoint);
}

template <typename Stop, typename Mix>
void between(const std::vector<Stop>& stops, double t, Mix mix) {
  if (t <= stops.front().location) return mix(stops.front(), stops.front(), 0.0);
  if (t >= stops.back().location) return mix(stops.back(), stops.back(), 0.0);
  size_t i = 0;
  while (i + 2 < stops.size() && t > stops[i + 1].location) ++i;
  const double span = stops[i + 1].location - stops[i].location;
  const double u = span > 0 ? (t - stops[i].location) / span : 1.0;
  mix(stops[i], stops[i + 1], bend(u, stops[i].midpoint));
}

// Natural cubic spline through points (x ascending, 0..1), sampled into a
// table and clamped to 0..1.
ToneCurve splineCurve(std::vector<std::pair<double, double>> pts) {
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.first == b.first; }), pts.end());
  ToneCurve curve;
  if (pts.size() < 2) return curve;
  const size_t n = pts.size();
  std::vector<double> second(n, 0.0), u(n, 0.0);
  for (size_t i = 1; i + 1 < n; ++i) {
    const double sig = (pts[i].first - pts[i - 1].first) / (pts[i + 1].first - pts[i - 1].first);
    const double p = sig * second[i - 1] + 2;
    second[i] = (sig - 1) / p;
    const double d = (pts[i + 1].second - pts[i].second) / (pts[i + 1].first - pts[i].first) -
                     (pts[i].second - pts[i - 1].second) / (pts[i].first - pts[i - 1].first);
    u[i] = (6 * d / (pts[i + 1].first - pts[i - 1].first) - sig * u[i - 1]) / p;
  }
  second[n - 1] = 0;
  for (size_t k = n - 1; k-- > 0;) second[k] = second[k] * second[k + 1] + u[k];
  curve.table.resize(kCurveTable);
  size_t seg = 0;
  for (size_t i = 0; i < kCurveTable; ++i) {
    const double x = double(i) / (kCurveTable - 1);
    double y;
    if (x <= pts.front().first) {
      y = pts.front().second;
    } else if (x >= pts.back().first) {
      y = pts.back().second;
    } else {
      while (seg + 2 < n && x > pts[seg + 1].first) ++seg;
      const double h = pts[seg + 1].first - pts[seg].first;
      const double a = (pts[seg + 1].first - x) / h, b = (x - pts[seg].first) / h;
      y = a * pts[seg].second + b * pts[seg + 1].second +
          ((a * a * a - a) * second[seg] + (b * b * b - b) * second[seg + 1]) * h * h / 6;
    }
    curve.table[i] = static_cast<float>(std::clamp(y, 0.0, 1.0));
  }
  return curve;
}

void readCurves(ByteCursor c, Adjustment& out) {
  if (c.remaining() < 7) return;
  const uint8_t isMap = c.u8();
  c.u16();  // version
  const uint32_t present = c.u32();
  for (unsigned bit = 0; bit < 32 && c.remaining() > 0; ++bit) {
    if (!(present & (1u << bit))) continue;
    ToneCurve curve;
    if (isMap) {
      if (c.remaining() < 256) return;
      const uint8_t* map = c.bytes(256);
      curve.table.resize(kCurveTable);
      for (size_t i = 0; i < kCurveTable; ++i) {
        const double x = double(i) * 255 / (kCurveTable - 1);
        const auto lo = static_cast<size_t>(x);
        const size_t hi = std::min<size_t>(255, lo + 1);
        curve.table[i] = static_cast<float>((map[lo] + (map[hi] - map[lo]) * (x - double(lo))) / 255.0);
      }
    } else {
      if (c.remaining() < 2) return;
      const uint16_t count = c.u16();
      if (count > c.remaining() / 4) return;
      std::vector<std::pair<double, double>> pts;
      for (uint16_t i = 0; i < count; ++i) {
        const double output = c.u16() / 255.0;
        const double input = c.u16() / 255.0;
        pts.emplace_back(input, output);
      }
      curve = splineCurve(std::move(pts));
    }
    if (out.curves.size() <= bit) out.curves.resize(bit + 1);
    out.curves[bit] = std::move(curve);
  }
  if (!out.curves.empty()) out.kind = Adjustment::Kind::Curves;
}

}  // namespace

float ToneCurve::apply(float v) const {
  if (table.empty()) return v;
  const float x = std::clamp(v, 0.0f, 1.0f) * (table.size() - 1);
  const auto i = static_cast<size_t>(x);
  if (i + 1 >= table.size()) return table.back();
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

float LevelsRecord::apply(float v) const {
  const float range = inWhite - inBlack;
  float t = range > 0 ? (v - inBlack) / range : (v >= inWhite ? 1.0f : 0.0f);
  t = std::clamp(t, 0.0f, 1.0f);
  if (gamma != 1 && gamma > 0) t = std::pow(t, 1.0f / gamma);
  return outBlack + t * (outWhite - outBlack);
}

void readAdjustment(const uint8_t key[4], ByteCursor c, Adjustment& out) {
  if (keyIs(key, "nvrt")) {
    out.kind = Adjustment::Kind::Invert;
  } else if (keyIs(key, "thrs")) {
    if (c.remaining() < 2) return;
    out.threshold = std::clamp(c.u16(), uint16_t{1}, uint16_t{255}) / 255.0f;
    out.kind = Adjustment::Kind::Threshold;
  } else if (keyIs(key, "post")) {
    if (c.remaining() < 2) return;
    out.levels = std::clamp(int{c.u16()}, 2, 255);
    out.kind = Adjustment::Kind::Posterize;
  } else if (keyIs(key, "levl")) {
    if (c.remaining() < 2) return;
    c.u16();  // version
    while (c.remaining() >= 10 && out.levelRecords.size() < 29) {
      LevelsRecord r;
      r.inBlack = c.u16() / 255.0f;
      r.inWhite = c.u16() / 255.0f;
      r.outBlack = c.u16() / 255.0f;
      r.outWhite = c.u16() / 255.0f;
      const uint16_t gamma = c.u16();
      r.gamma = gamma >= 10 && gamma <= 999 ? gamma / 100.0f : 1.0f;
      out.levelRecords.push_back(r);
    }
    if (!out.levelRecords.empty()) out.kind = Adjustment::Kind::Levels;
  } else if (keyIs(key, "expA")) {
    if (c.remaining() < 14) return;
    c.u16();  // version
    const auto f32 = [&c] {
      const uint32_t bits = c.u32();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return std::isfinite(f) ? f : 0.0f;
    };
    out.exposure = std::clamp(f32(), -20.0f, 20.0f);
    out.offset = std::clamp(f32(), -1.0f, 1.0f);
    out.gamma = std::clamp(f32(), 0.01f, 10.0f);
    out.kind = Adjustment::Kind::Exposure;
  } else if (keyIs(key, "hue2")) {
    readHueSaturation(c, out);
  } else if (keyIs(key, "brit")) {
    // The legacy settings; a layer whose "CgEd" block asks for the newer
    // method is not rendered, whichever block comes first.
    if (c.remaining() < 6 || out.modernBrightness) return;
    out.brightness = static_cast<float>(std::clamp(int{static_cast<int16_t>(c.u16())}, -255, 255));
    out.contrast = static_cast<float>(std::clamp(int{static_cast<int16_t>(c.u16())}, -100, 100));
    out.mean = static_cast<float>(std::clamp(int{static_cast<int16_t>(c.u16())}, 0, 255));
    out.kind = Adjustment::Kind::BrightnessContrast;
  } else if (keyIs(key, "CgEd")) {
    readBrightnessContrast(c, out);
  } else if (keyIs(key, "grdm")) {
    readGradientMap(c, out);
  } else if (keyIs(key, "mixr")) {
    if (c.remaining() < 4 + 10) return;
    c.u16();  // version
    out.monochrome = c.u16() != 0;
    out.mixer.clear();
    while (c.remaining() >= 10 && out.mixer.size() < 5) {
      std::array<float, 5> row{};
      for (float& v : row) v = static_cast<float>(std::clamp(int{static_cast<int16_t>(c.u16())}, -200, 200)) / 100.0f;
      out.mixer.push_back(row);
    }
    out.kind = Adjustment::Kind::ChannelMixer;
  } else if (keyIs(key, "curv")) {
    readCurves(c, out);
  } else if (keyIs(key, "GdFl")) {
    readGradientFill(c, out);
  } else if (keyIs(key, "SoCo")) {
    if (c.remaining() < 4) return;
    readSolidColor(c, out);
  }
}

double gradientPosition(const Adjustment& a, double x, double y, double width, double height) {
  const double radians = a.angle * 3.14159265358979323846 / 180.0;
  const double dx = std::cos(radians), dy = -std::sin(radians);
  const double cx = width / 2 + a.offsetX * width, cy = height / 2 + a.offsetY * height;
  // Half the gradient's length: the canvas's extent along the direction.
  const double half = std::max(1e-6, (std::fabs(width * dx) + std::fabs(height * dy)) / 2 * a.scale);
  const double px = x - cx, py = y - cy;
  const double along = px * dx + py * dy, across = -px * dy + py * dx;
  double t = 0;
  switch (a.shape) {
    case Adjustment::Shape::Linear: t = along / (2 * half) + 0.5; break;
    case Adjustment::Shape::Reflected: t = std::fabs(along) / half; break;
    case Adjustment::Shape::Radial: t = std::sqrt(px * px + py * py) / half; break;
    case Adjustment::Shape::Diamond: t = (std::fabs(along) + std::fabs(across)) / half; break;
    case Adjustment::Shape::Angle: {
      double turn = std::atan2(-across, along) / (2 * 3.14159265358979323846);
      t = turn < 0 ? turn + 1 : turn;
      break;
    }
  }
  t = std::clamp(t, 0.0, 1.0);
  return a.reverse ? 1 - t : t;
}

void gradientColor(const Adjustment& a, double t, ColorMode mode, uint16_t depth, float* color, float& opacity) {
  const auto& stops = a.colorStops;
  const auto stopColor = [&](size_t i) {
    Adjustment c;
    c.model = stops[i].model, c.color = stops[i].color;
    return fillColor(c, mode, depth);
  };
  if (stops.size() < 2 || t <= stops.front().location || t >= stops.back().location) {
    const auto f = stopColor(stops.size() < 2 || t <= stops.front().location ? 0 : stops.size() - 1);
    std::copy(f.begin(), f.end(), color);
  } else {
    size_t i = 0;
    while (i + 2 < stops.size() && t > stops[i + 1].location) ++i;
    const double span = stops[i + 1].location - stops[i].location;
    const double u = bend(span > 0 ? (t - stops[i].location) / span : 1.0, stops[i].midpoint);
    // Each channel runs along a cubic through the stops whose slope at a
    // stop is the mean of the straight runs' slopes on either side (none
    // beyond the first and last stop); smoothness mixes that slope with the
    // run's own, so at 0 the runs are straight. Where a channel is flat on
    // one side of every stop (two-stop and rainbow gradients) this is the
    // run bent halfway to smoothstep; between three rising stops the middle
    // stop keeps the rise going (colormodes/4x4_16bit_{grayscale,cmyk,lab}).
    // A run never leaves the range between its two stops' values.
    const auto slope = [&](size_t k, size_t c, const std::array<float, 8>& f0, const std::array<float, 8>& f1) {
      const double h = stops[k + 1].location - stops[k].location;
      return h > 0 ? (f1[c] - f0[c]) / h : 0.0;
    };
    const auto f0 = stopColor(i), f1 = stopColor(i + 1);
    const auto before = i > 0 ? stopColor(i - 1) : f0;
    const auto after = i + 2 < stops.size() ? stopColor(i + 2) : f1;
    const double u2 = u * u, u3 = u2 * u;
    const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = 3 * u2 - 2 * u3, h11 = u3 - u2;
    for (size_t c = 0; c < f0.size(); ++c) {
      const double run = slope(i, c, f0, f1);
      const double left = i > 0 ? slope(i - 1, c, before, f0) : 0.0;
      const double right = i + 2 < stops.size() ? slope(i + 1, c, f1, after) : 0.0;
      const double m0 = run + a.smoothness * ((left + run) / 2 - run);
      const double m1 = run + a.smoothness * ((run + right) / 2 - run);
      const double v = h00 * f0[c] + h01 * f1[c] + span * (h10 * m0 + h11 * m1);
      const double lo = std::min(f0[c], f1[c]), hi = std::max(f0[c], f1[c]);
      color[c] = static_cast<float>(std::clamp(v, lo, hi));
    }
  }
  // Opacity stops: each run bent halfway to smoothstep at full smoothness.
  const auto smoothed = [&a](double w) { return w + 0.5 * a.smoothness * (w * w * (3 - 2 * w) - w); };
  opacity = 1;
  if (!a.opacityStops.empty())
    between(a.opacityStops, t, [&](const Adjustment::OpacityStop& s0, const Adjustment::OpacityStop& s1, double w) {
      opacity = static_cast<float>(s0.opacity + (s1.opacity - s0.opacity) * smoothed(w));
    });
}

std::array<float, 8> fillColor(const Adjustment& a, ColorMode mode, uint16_t /*depth*/) {
  std::array<float, 8> out{};
  const auto& v = a.color;
  // The colour as RGB 0..1 for the modes that need it.
  float rgb[3] = {0, 0, 0};
  switch (a.model) {
    case Adjustment::Model::Rgb:
      for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>(v[i] / 255.0);
      break;
    case Adjustment::Model::Gray:
      rgb[0] = rgb[1] = rgb[2] = static_cast<float>(1 - v[0] / 100.0);
      break;
    case Adjustment::Model::Cmyk:
      for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((1 - v[i] / 100.0) * (1 - v[3] / 100.0));
      break;
    case Adjustment::Model::Lab:
      rgb[0] = rgb[1] = rgb[2] = static_cast<float>(v[0] / 100.0);
      break;
  }
  for (float& x : rgb) x = std::clamp(x, 0.0f, 1.0f);
  switch (mode) {
    case ColorMode::Cmyk:
      if (a.model == Adjustment::Model::Cmyk) {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(1 - v[i] / 100.0);
      } else {
        for (int i = 0; i < 3; ++i) out[i] = rgb[i];
        out[3] = 1;
      }
      break;
    case ColorMode::Lab:
      if (a.model == Adjustment::Model::Lab) {
        out[0] = static_cast<float>(v[0] / 100.0);
        out[1] = static_cast<float>((v[1] + 128) / 255.0);
        out[2] = static_cast<float>((v[2] + 128) / 255.0);
      } else {
        out[0] = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
        out[1] = out[2] = 128.0f / 255.0f;
      }
      break;
    case ColorMode::Rgb:
      for (int i = 0; i < 3; ++i) out[i] = rgb[i];
      break;
    default:
      out[0] = a.model == Adjustment::Model::Gray ? rgb[0] : 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
      break;
  }
  return out;
}

// The level (0..255) a pixel's brightness reaches for threshold: RGB
// weighted 0.3 / 0.59 / 0.11. In 8-bit documents the weighted sum of the
// 8-bit levels, rounded; in deeper ones the 0..1 sum on the 0..255 scale,
// rounded down.
// CMYK (stored values, 1 = no ink): the 0.3 / 0.59 / 0.11 weighting of
// C, M and Y, rounded to a level, then darkened by K and rounded again.
static float thresholdLevel(const float* p, unsigned colors, ColorMode mode, uint16_t depth) {
  if (colors >= 4 && mode == ColorMode::Cmyk) {
    const float gray = std::round((0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * 255);
    return std::round(gray * std::clamp(p[3], 0.0f, 1.0f));
  }
  if (colors < 3 || mode != ColorMode::Rgb) return std::round(luminosity(p, colors, mode) * 255.0f);
  if (depth == 8) {
    const float r = std::round(p[0] * 255), g = std::round(p[1] * 255), b = std::round(p[2] * 255);
    return std::round(0.3f * r + 0.59f * g + 0.11f * b);
  }
  return std::floor((0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * 255);
}

// Legacy brightness/contrast on the 0..255 scale, on stored values (CMYK
// as ink-free = 1). Raised contrast stretches around the mean by
// 100 / (100 - c) after the brightness shift; lowered contrast
// flattens by (100 + c) / 100 before it (the order the corpus's documents
// show).
static float legacyBrightnessContrast(const Adjustment& a, float v) {
  float level = v * 255.0f;
  if (a.contrast >= 0) {
    level = (level + a.brightness - a.mean) * (100.0f / std::max(0.5f, 100.0f - a.contrast)) + a.mean;
  } else {
    level = (level - a.mean) * ((100.0f + a.contrast) / 100.0f) + a.mean + a.brightness;
  }
  return std::clamp(level, 0.0f, 255.0f) / 255.0f;
}

// 8-bit documents split the 256 levels into n equal runs (level * n / 256);
// deeper ones split the 0..1 range itself.
static float posterized(float v, float n, uint16_t depth) {
  v = std::clamp(v, 0.0f, 1.0f);
  const float step = depth == 8 ? std::floor(std::round(v * 255.0f) * n / 256.0f) : std::floor(v * n * 0.999999f);
  return std::min(1.0f, step / (n - 1));
}

void applyAdjustment(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth) {
  switch (a.kind) {
    case Adjustment::Kind::Invert:
      for (unsigned c = 0; c < colors; ++c) p[c] = 1 - p[c];
      break;
    case Adjustment::Kind::Threshold: {
      // Compared on the 0..255 scale the level is given in.
      const float v = thresholdLevel(p, colors, mode, depth) >= std::round(a.threshold * 255.0f) ? 1.0f : 0.0f;
      for (unsigned c = 0; c < colors; ++c) p[c] = v;
      // CMYK black is black ink alone.
      if (mode == ColorMode::Cmyk && colors >= 4) p[0] = p[1] = p[2] = 1.0f;
      break;
    }
    case Adjustment::Kind::Posterize: {
      const float n = static_cast<float>(a.levels);
      for (unsigned c = 0; c < colors; ++c)
        p[c] = posterized(p[c], n, depth);
      break;
    }
    case Adjustment::Kind::BrightnessContrast:
      // The newer method is only ever set up with its neutral setting.
      if (a.modernBrightness) break;
      // Lab documents adjust the lightness only.
      for (unsigned c = 0; c < (mode == ColorMode::Lab ? 1u : colors); ++c) p[c] = legacyBrightnessContrast(a, p[c]);
      break;
    case Adjustment::Kind::Levels:
      for (unsigned c = 0; c < colors; ++c) {
        float v = p[c];
        if (c + 1 < a.levelRecords.size()) v = a.levelRecords[c + 1].apply(v);
        p[c] = a.levelRecords[0].apply(v);
      }
      break;
    case Adjustment::Kind::Exposure: {
      // Linear light through the working space's tone curve: gamma 2.2 for
      // colour, 1.74 for gray (the editor's default gray space, dot gain
      // 20%, which the corpus's grayscale document follows within a level).
      const float tone = mode == ColorMode::Grayscale ? 1.74f : 2.2f;
      const float scale = std::exp2(a.exposure);
      for (unsigned c = 0; c < colors; ++c) {
        float v = std::pow(std::clamp(p[c], 0.0f, 1.0f), tone) * scale + a.offset;
        v = std::pow(std::clamp(v, 0.0f, 1.0f), 1.0f / a.gamma);
        p[c] = std::pow(v, 1 / tone);
      }
      break;
    }
    case Adjustment::Kind::HueSaturation:
      if (colors >= 3 && mode == ColorMode::Rgb) applyHueSaturation(a, p);
      break;
    case Adjustment::Kind::GradientMap:
      applyGradientMap(a, p, colors, mode, depth);
      break;
    case Adjustment::Kind::ChannelMixer: {
      // Stored CMYK values are ink-free = 1; the mixer works on ink.
      const bool ink = mode == ColorMode::Cmyk;
      const unsigned n = std::min(colors, 4u);
      float in[4] = {};
      for (unsigned c = 0; c < n; ++c) in[c] = ink ? 1 - p[c] : p[c];
      for (unsigned c = 0; c < n; ++c) {
        const size_t row = a.monochrome ? 0 : c;
        if (row >= a.mixer.size()) continue;
        float v = a.mixer[row][4];
        for (unsigned k = 0; k < n; ++k) v += a.mixer[row][k] * in[k];
        v = std::clamp(v, 0.0f, 1.0f);
        p[c] = ink ? 1 - v : v;
      }
      break;
    }
    case Adjustment::Kind::Curves:
      for (unsigned c = 0; c < colors; ++c) {
        float v = p[c];
        if (c + 1 < a.curves.size()) v = a.curves[c + 1].apply(v);
        p[c] = a.curves[0].apply(v);
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
