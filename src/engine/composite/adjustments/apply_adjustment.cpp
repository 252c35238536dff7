#include "engine/composite/adjustments/apply_adjustment.h"

#include "engine/composite/adjustments/color_adjustments.h"
#include "engine/composite/adjustments/gradient_map.h"
#include "engine/composite/adjustments/hue_saturation.h"
#include "engine/composite/adjustments/tone_adjustments.h"

namespace engine {
namespace {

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
    case Adjustment::Kind::Threshold: applyThreshold(a, p, colors, mode, depth); break;
    case Adjustment::Kind::Posterize: applyPosterize(a, p, colors, depth); break;
    case Adjustment::Kind::BrightnessContrast: applyBrightnessContrast(a, p, colors, mode); break;
    case Adjustment::Kind::Levels: applyLevels(a, p, colors); break;
    case Adjustment::Kind::Exposure: applyExposure(a, p, colors, mode, depth); break;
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
    case Adjustment::Kind::ChannelMixer: applyChannelMixer(a, p, colors, mode); break;
    case Adjustment::Kind::Curves: applyCurves(a, p, colors); break;
    default: break;
  }
}

}  // namespace engine
