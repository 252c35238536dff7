#pragma once
// How a layer's pixels combine with what lies below them.
//
// Samples are floats, 0 = none of the channel, 1 = all of it, in the
// document's own channels (RGB, gray, CMYK as stored, i.e. 1 = no ink, Lab).
// Pixels are interleaved: the colour samples, then the alpha.
//
// Compositing follows the editor (and the W3C compositing model derived
// from it): with backdrop colour Cb and alpha ab, source colour Cs and alpha
// as (already scaled by opacity, fill and masks), and B = blend(Cb, Cs),
//   ar = as + ab - as * ab
//   Cr = ((1 - as) * ab * Cb + as * (1 - ab) * Cs + as * ab * B) / ar
// so a mode only shows where both layers have pixels.
#include <cstddef>
#include <cstdint>

#include "engine/psd/blend_mode.h"

namespace engine {

// The separable modes' B(Cb, Cs) on one channel; for the others (hue,
// saturation, colour, luminosity, darker and lighter colour, dissolve,
// normal) it returns Cs.
float blendChannel(BlendMode mode, float b, float s);

// B for the modes that work on the whole colour (hue, saturation, colour,
// luminosity, darker and lighter colour), on RGB triples.
void blendColor(BlendMode mode, const float b[3], const float s[3], float out[3]);

// Whether a mode needs the whole colour rather than each channel alone.
bool isNonSeparable(BlendMode mode);

struct BlendTarget {
  unsigned colors = 3;  // colour channels per pixel (alpha follows)
  bool rgbLike = true;  // the first three channels are R, G, B (or C, M, Y stored as their inverse)
};

// Blends `n` pixels of `src` onto `dst` (both colors + 1 floats per pixel).
// `x` and `y` are the canvas position of the first pixel (dissolve's
// pattern is fixed to the canvas). `opacity` is the layer's opacity times
// its fill opacity (already part of the source alpha): hard mix weighs the
// source by it, but not by the pixels' own transparency or masks.
void blendPixels(BlendMode mode, float* dst, const float* src, size_t n, const BlendTarget& target, int64_t x,
                 int64_t y, float opacity = 1.0f);

// Dissolve of `n` pixels: each pixel of `src` is drawn whole or not at all,
// its alpha the chance (against a threshold fixed to the canvas position,
// the same for every layer). A drawn pixel's alpha is then `cut[i]` (null:
// 1): the layer's masks shape the pixels dissolve picked, so their soft
// edges stay soft (blendPixels passes no cut).
void dissolvePixels(float* dst, const float* src, const float* cut, size_t n, const BlendTarget& target, int64_t x,
                    int64_t y);

}  // namespace engine
