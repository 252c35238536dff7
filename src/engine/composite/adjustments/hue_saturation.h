#pragma once
// Hue/saturation (adjustment.h, "hue2") applied to RGB pixels.
#include "engine/psd/adjustment.h"

namespace engine {

// Applies it to one RGB pixel (0..1) in place.
void applyHueSaturation(const Adjustment& a, float* rgb);

// How much of a colour range's settings a hue (degrees) gets: 1 between
// start and end, falling linearly to 0 across the fades, 0 outside.
float hueRangeWeight(const Adjustment::HueRange& range, float hue);

}  // namespace engine
