#pragma once
// The adjustments that map each channel's tone (levels, curves, brightness
// and contrast, exposure, posterize, threshold) and the channel mixer,
// applied to one pixel's `colors` samples in place, as their settings
// (psd/adjustment.h) describe them. One file each.
#include <cstdint>

#include "engine/psd/adjustment.h"
#include "engine/psd/document_info.h"

namespace engine {

// A tone curve's table, looked up with linear interpolation (0..1).
float applyCurve(const ToneCurve& curve, float v);

void applyCurves(const Adjustment& a, float* p, unsigned colors);
void applyLevels(const Adjustment& a, float* p, unsigned colors);
// Lab documents adjust the lightness only; CMYK its stored values.
void applyBrightnessContrast(const Adjustment& a, float* p, unsigned colors, ColorMode mode);
void applyExposure(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth);
// `depth` is the document's: 8-bit documents step their levels, deeper
// ones the 0..1 range.
void applyPosterize(const Adjustment& a, float* p, unsigned colors, uint16_t depth);
void applyThreshold(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth);
void applyChannelMixer(const Adjustment& a, float* p, unsigned colors, ColorMode mode);

}  // namespace engine
