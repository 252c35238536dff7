#include "engine/psd/color_adjustments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/error.h"
#include "engine/io/byte_cursor.h"
#include "engine/psd/descriptor.h"
#include "engine/psd/lookup_table_file.h"

namespace engine {
namespace {

bool keyIs(const uint8_t* key, const char* text) { return std::memcmp(key, text, 4) == 0; }

float s16Percent(ByteCursor& c, int lo, int hi) {
  return static_cast<float>(std::clamp(int{static_cast<int16_t>(c.u16())}, lo, hi)) / 100.0f;
}

// An integer item of a descriptor as a fraction (percent / 100), clamped.
float percentItem(const DescriptorValue& d, const char* key, int64_t lo, int64_t hi, int64_t fallback = 0) {
  const DescriptorValue* v = d.find(key);
  int64_t n = fallback;
  if (v && v->type == DescriptorValue::Type::Integer) n = v->integer;
  if (v && v->type == DescriptorValue::Type::Number) n = std::llround(std::clamp(v->number, -1e6, 1e6));
  return static_cast<float>(std::clamp(n, lo, hi)) / 100.0f;
}

// sRGB's encoding of a linear value.
double srgbEncoded(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// A Lab colour (D50, as the editor keeps it) as sRGB 0..1, clipped.
std::array<float, 3> labToRgb(double L, double a, double b) {
  const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  const auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double x = 0.9642 * inverse(fx), y = inverse(fy), z = 0.8249 * inverse(fz);
  // XYZ (D50) to linear sRGB, with the Bradford adaptation to D65 folded in.
  const double r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
  const double g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
  const double bl = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
  return {static_cast<float>(srgbEncoded(r)), static_cast<float>(srgbEncoded(g)), static_cast<float>(srgbEncoded(bl))};
}

void readVibrance(ByteCursor c, Adjustment& out) {
  const std::optional<DescriptorValue> d = readVersionedDescriptor(c);
  if (!d) return;
  out.vibrance = percentItem(*d, "vibrance", -100, 100);
  out.vibranceSaturation = percentItem(*d, "Strt", -100, 100);
  out.kind = Adjustment::Kind::Vibrance;
}

void readColorBalance(ByteCursor c, Adjustment& out) {
  if (c.remaining() < 19) return;
  for (auto& range : out.balance)
    for (float& v : range) v = s16Percent(c, -100, 100);
  out.preserveLuminosity = c.u8() != 0;
  out.kind = Adjustment::Kind::ColorBalance;
}

void readPhotoFilter(ByteCursor c, Adjustment& out) {
  if (c.remaining() < 2 + 10 + 5) return;
  if (c.u16() != 2) return;  // other versions hold the colour differently
  const uint16_t space = c.u16();
  uint16_t v[4];
  for (uint16_t& x : v) x = c.u16();
  if (space == 0) {
    out.filterColor = {v[0] / 65535.0f, v[1] / 65535.0f, v[2] / 65535.0f};
  } else if (space == 7) {
    out.filterColor = labToRgb(v[0] / 100.0, static_cast<int16_t>(v[1]) / 100.0, static_cast<int16_t>(v[2]) / 100.0);
  } else if (space == 8) {
    const float gray = 1 - std::min<float>(v[0], 10000) / 10000.0f;
    out.filterColor = {gray, gray, gray};
  } else {
    return;
  }
  out.density = static_cast<float>(std::min<uint32_t>(c.u32(), 100)) / 100.0f;
  out.preserveLuminosity = c.u8() != 0;
  out.kind = Adjustment::Kind::PhotoFilter;
}

void readSelectiveColor(ByteCursor c, Adjustment& out) {
  if (c.remaining() < 4 + 10 * 8) return;
  c.u16();  // version
  out.selectiveAbsolute = c.u16() == 1;
  c.skip(8);  // the unused first record
  for (auto& range : out.selective)
    for (float& v : range) v = s16Percent(c, -100, 100);
  out.kind = Adjustment::Kind::SelectiveColor;
}

void readBlackAndWhite(ByteCursor c, Adjustment& out) {
  const std::optional<DescriptorValue> d = readVersionedDescriptor(c);
  if (!d) return;
  // The editor's defaults for shares it does not write.
  const char* const keys[6] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
  const int64_t defaults[6] = {40, 60, 40, 60, 20, 80};
  for (int i = 0; i < 6; ++i) out.grayMix[i] = percentItem(*d, keys[i], -200, 300, defaults[i]);
  const DescriptorValue* useTint = d->find("useTint");
  out.tinted = useTint && useTint->flag;
  if (out.tinted) {
    const DescriptorValue* tint = d->find("tintColor");
    Adjustment::Model model;
    std::array<double, 4> color{};
    if (!tint || tint->type != DescriptorValue::Type::Object || !colorFromDescriptor(*tint, model, color) ||
        model != Adjustment::Model::Rgb)
      return;  // a tint the compositor cannot place: reported
    for (int i = 0; i < 3; ++i) out.tintColor[i] = static_cast<float>(std::clamp(color[i] / 255.0, 0.0, 1.0));
  }
  out.kind = Adjustment::Kind::BlackAndWhite;
}

void readColorLookup(ByteCursor c, Adjustment& out) {
  if (c.remaining() < 2) return;
  c.u16();  // version
  const std::optional<DescriptorValue> d = readVersionedDescriptor(c);
  if (!d) return;
  const DescriptorValue* file = d->find("LUT3DFileData");
  if (file && file->type == DescriptorValue::Type::Data) {
    out.lookup = parseLookupTableFile(file->data, file->dataSize);
    if (out.lookup) out.kind = Adjustment::Kind::ColorLookup;
    return;
  }
  // Nothing chosen (the descriptor is empty): the layer changes nothing.
  // Anything else without a table (a profile, settings of another form)
  // is left out and reported rather than taken as no change.
  if (d->items.empty()) out.kind = Adjustment::Kind::ColorLookup;
}

}  // namespace

bool readColorAdjustment(const uint8_t key[4], ByteCursor c, Adjustment& out) {
  if (keyIs(key, "vibA")) {
    readVibrance(c, out);
  } else if (keyIs(key, "blnc")) {
    readColorBalance(c, out);
  } else if (keyIs(key, "phfl")) {
    readPhotoFilter(c, out);
  } else if (keyIs(key, "selc")) {
    readSelectiveColor(c, out);
  } else if (keyIs(key, "blwh")) {
    readBlackAndWhite(c, out);
  } else if (keyIs(key, "clrL")) {
    readColorLookup(c, out);
  } else {
    return false;
  }
  return true;
}

}  // namespace engine
