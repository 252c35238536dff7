#pragma once
// Hue/saturation ("hue2") read from its block and applied to RGB pixels.
#include "engine/composite/adjustment.h"

namespace engine {

class ByteCursor;

// Reads "hue2": u16 version, u8 colorize, u8 padding, colorize hue,
// saturation and lightness, master hue, saturation and lightness (s16
// each), then six colour ranges of four s16 hue bounds (fade start, start,
// end, fade end, in degrees) and s16 hue, saturation and lightness.
void readHueSaturation(ByteCursor c, Adjustment& out);

// Applies it to one RGB pixel (0..1) in place.
void applyHueSaturation(const Adjustment& a, float* rgb);

// How much of a colour range's settings a hue (degrees) gets: 1 between
// start and end, falling linearly to 0 across the fades, 0 outside.
float hueRangeWeight(const Adjustment::HueRange& range, float hue);

}  // namespace engine
