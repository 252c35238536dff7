#include "engine/composite/adjustment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

float linearFromSrgb(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

float luminosity(const float* p, unsigned colors, ColorMode mode) {
  if (colors >= 3 && mode == ColorMode::Rgb) return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  if (colors >= 4 && mode == ColorMode::Cmyk)  // stored values: 1 = no ink
    return p[3] * (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
  return p[0];
}

}  // namespace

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
  } else if (keyIs(key, "SoCo")) {
    if (c.remaining() < 4) return;
    readSolidColor(c, out);
  }
}

std::array<float, 8> fillColor(const Adjustment& a, ColorMode mode, uint16_t depth) {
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
  if (depth == 32)
    for (float& x : out) x = linearFromSrgb(x);
  return out;
}

void applyAdjustment(const Adjustment& a, float* p, unsigned colors, ColorMode mode) {
  switch (a.kind) {
    case Adjustment::Kind::Invert:
      for (unsigned c = 0; c < colors; ++c) p[c] = 1 - p[c];
      break;
    case Adjustment::Kind::Threshold: {
      // Compared on the 0..255 scale the level is given in.
      const float v = std::round(luminosity(p, colors, mode) * 255.0f) >= std::round(a.threshold * 255.0f) ? 1.0f : 0.0f;
      for (unsigned c = 0; c < colors; ++c) p[c] = v;
      break;
    }
    case Adjustment::Kind::Posterize: {
      const float n = static_cast<float>(a.levels);
      for (unsigned c = 0; c < colors; ++c)
        p[c] = std::min(1.0f, std::floor(std::clamp(p[c], 0.0f, 1.0f) * n * 0.999999f) / (n - 1));
      break;
    }
    case Adjustment::Kind::Levels:
      for (unsigned c = 0; c < colors; ++c) {
        float v = p[c];
        if (c + 1 < a.levelRecords.size()) v = a.levelRecords[c + 1].apply(v);
        p[c] = a.levelRecords[0].apply(v);
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
