#include "engine/composite/adjustments/apply_adjustment.h"

#include <algorithm>
#include <cmath>

#include "engine/composite/adjustments/color_adjustments.h"
#include "engine/composite/adjustments/gradient_map.h"
#include "engine/composite/adjustments/hue_saturation.h"

namespace engine {
namespace {

float luminosity(const float* p, unsigned colors, ColorMode mode) {
  if (colors >= 3 && mode == ColorMode::Rgb) return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  if (colors >= 4 && mode == ColorMode::Cmyk)  // stored values: 1 = no ink
    return p[3] * (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
  return p[0];
}

// A tone curve's table, looked up with linear interpolation.
float applyCurve(const ToneCurve& curve, float v) {
  const std::vector<float>& table = curve.table;
  if (table.empty()) return v;
  const float x = std::clamp(v, 0.0f, 1.0f) * (table.size() - 1);
  const auto i = static_cast<size_t>(x);
  if (i + 1 >= table.size()) return table.back();
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

float applyLevels(const LevelsRecord& r, float v) {
  const float range = r.inWhite - r.inBlack;
  float t = range > 0 ? (v - r.inBlack) / range : (v >= r.inWhite ? 1.0f : 0.0f);
  t = std::clamp(t, 0.0f, 1.0f);
  if (r.gamma != 1 && r.gamma > 0) t = std::pow(t, 1.0f / r.gamma);
  return r.outBlack + t * (r.outWhite - r.outBlack);
}

// The level (0..255) a pixel's brightness reaches for threshold: RGB
// weighted 0.3 / 0.59 / 0.11. In 8-bit documents the weighted sum of the
// 8-bit levels, rounded; in deeper ones the 0..1 sum on the 0..255 scale,
// rounded down.
// CMYK (stored values, 1 = no ink): the 0.3 / 0.59 / 0.11 weighting of
// C, M and Y, rounded to a level, then darkened by K and rounded again.
float thresholdLevel(const float* p, unsigned colors, ColorMode mode, uint16_t depth) {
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
float legacyBrightnessContrast(const Adjustment& a, float v) {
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
float posterized(float v, float n, uint16_t depth) {
  v = std::clamp(v, 0.0f, 1.0f);
  const float step = depth == 8 ? std::floor(std::round(v * 255.0f) * n / 256.0f) : std::floor(v * n * 0.999999f);
  return std::min(1.0f, step / (n - 1));
}

// The channel-mixing adjustments (color_adjustments.h) on RGB, or on
// CMYK's stored C, M and Y (selective colour also on its K).
void applyColorAdjustment(const Adjustment& a, float* p, unsigned colors, ColorMode mode) {
  if (colors < 3 || !appliesInMode(a.kind, mode)) return;
  float* black = mode == ColorMode::Cmyk && colors >= 4 ? p + 3 : nullptr;
  switch (a.kind) {
    case Adjustment::Kind::Vibrance: applyVibrance(a, p); break;
    case Adjustment::Kind::ColorBalance: applyColorBalance(a, p); break;
    case Adjustment::Kind::PhotoFilter: applyPhotoFilter(a, p); break;
    case Adjustment::Kind::SelectiveColor: applySelectiveColor(a, p, black); break;
    case Adjustment::Kind::BlackAndWhite: applyBlackAndWhite(a, p); break;
    case Adjustment::Kind::ColorLookup: applyColorLookup(a, p); break;
    default: break;
  }
}

}  // namespace

bool appliesInMode(Adjustment::Kind kind, ColorMode mode) {
  switch (kind) {
    case Adjustment::Kind::HueSaturation:
    case Adjustment::Kind::BlackAndWhite: return mode == ColorMode::Rgb;
    case Adjustment::Kind::Vibrance:
    case Adjustment::Kind::ColorBalance:
    case Adjustment::Kind::PhotoFilter:
    case Adjustment::Kind::SelectiveColor:
    case Adjustment::Kind::ColorLookup: return mode == ColorMode::Rgb || mode == ColorMode::Cmyk;
    default: return true;
  }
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
      for (unsigned c = 0; c < colors; ++c) p[c] = posterized(p[c], n, depth);
      break;
    }
    case Adjustment::Kind::BrightnessContrast: {
      // Lab documents adjust the lightness only; CMYK its stored values.
      // The newer method's curve was built when it was read.
      const unsigned adjusted = mode == ColorMode::Lab ? 1u : colors;
      if (a.modernBrightness && a.curves.empty()) break;
      for (unsigned c = 0; c < adjusted; ++c)
        p[c] = a.modernBrightness ? applyCurve(a.curves[0], p[c]) : legacyBrightnessContrast(a, p[c]);
      break;
    }
    case Adjustment::Kind::Levels:
      for (unsigned c = 0; c < colors; ++c) {
        float v = p[c];
        if (c + 1 < a.levelRecords.size()) v = applyLevels(a.levelRecords[c + 1], v);
        p[c] = applyLevels(a.levelRecords[0], v);
      }
      break;
    case Adjustment::Kind::Exposure: {
      // Linear light through the working space's tone curve: gamma 2.2 for
      // colour, 1.74 for gray (the editor's default gray space, dot gain
      // 20%, which the corpus's grayscale document follows within a level).
      const float tone = mode == ColorMode::Grayscale ? 1.74f : 2.2f;
      const float scale = std::exp2(a.exposure);
      if (depth == 32) {
        // 32-bit documents hold linear light already, unbounded above.
        for (unsigned c = 0; c < colors; ++c) p[c] = std::pow(std::max(0.0f, p[c] * scale + a.offset), 1.0f / a.gamma);
        break;
      }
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
    case Adjustment::Kind::Vibrance:
    case Adjustment::Kind::ColorBalance:
    case Adjustment::Kind::PhotoFilter:
    case Adjustment::Kind::SelectiveColor:
    case Adjustment::Kind::BlackAndWhite:
    case Adjustment::Kind::ColorLookup: applyColorAdjustment(a, p, colors, mode); break;
    case Adjustment::Kind::GradientMap: applyGradientMap(a, p, colors, mode, depth); break;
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
      if (a.curves.empty()) break;  // a curves layer left untouched
      for (unsigned c = 0; c < colors; ++c) {
        float v = p[c];
        if (c + 1 < a.curves.size()) v = applyCurve(a.curves[c + 1], v);
        p[c] = applyCurve(a.curves[0], v);
      }
      break;
    default: break;
  }
}

}  // namespace engine
