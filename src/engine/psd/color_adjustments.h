#pragma once
// The settings of the colour adjustments that mix or shift the channels
// (vibrance, colour balance, photo filter, selective colour, black &
// white, colour lookup), read into an Adjustment (adjustment.h); the
// compositor applies them (composite/color_adjustments.h).
//   "vibA" vibrance: u32 version, descriptor with "vibrance" and "Strt"
//          (saturation), integers -100..100, either may be missing (0);
//   "blnc" colour balance: shadows, midtones and highlights, each three
//          s16 -100..100 (cyan-red, magenta-green, yellow-blue), then u8
//          preserve luminosity;
//   "phfl" photo filter: u16 version 2, u16 colour space (0 RGB 0..65535,
//          7 Lab: L 0..10000, a and b signed hundredths, 8 gray 0..10000
//          of black), four u16 components; u32 density (percent), u8
//          preserve luminosity;
//   "selc" selective colour: u16 version, u16 method (0 relative,
//          1 absolute), ten records of four s16 (cyan, magenta, yellow,
//          black, -100..100): the first unused, then reds, yellows,
//          greens, cyans, blues, magentas, whites, neutrals, blacks;
//   "blwh" black & white: u32 version, descriptor with the shares "Rd  ",
//          "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt" (percent -200..300),
//          "useTint" and "tintColor";
//   "clrL" colour lookup: u16 version, u32 version, descriptor; a 3D
//          table file in "LUT3DFileData" (.cube or .3dl text) is read; an
//          empty descriptor (nothing chosen) changes nothing; anything
//          else (an ICC profile, an unreadable table) leaves the layer
//          unrendered.
#include <cstdint>

#include "engine/psd/adjustment.h"

namespace engine {

class ByteCursor;

// Reads the block of `key` (one of the keys above) into `out`; returns
// false for other keys. Unreadable data leaves `out` alone.
bool readColorAdjustment(const uint8_t key[4], ByteCursor data, Adjustment& out);

}  // namespace engine
