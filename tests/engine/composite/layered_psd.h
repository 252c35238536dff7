#pragma once
// A small writer of layered Photoshop documents for the compositor's tests:
// RGB or gray, 8 or 16 bits, layers with every channel compression, masks,
// blend modes, opacity and fill opacity, clipping, visibility and groups.
// The merged image is plain white, as the editor leaves it when a document
// is saved without maximum compatibility.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace compositetest {

struct Rect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};

struct Mask {
  Rect rect;
  std::vector<uint16_t> samples;  // rect's rows, one sample per pixel
  uint8_t defaultColor = 0;
  bool disabled = false;
  int density = -1;  // 0..255; -1 = no parameters
  double feather = 0;  // pixels; 0 = none written
  // A vector mask's rasterisation (flags bit 3), with the vector mask's
  // density (-1 = none written) and feather.
  bool fromVector = false;
  int vectorDensity = -1;
  double vectorFeather = 0;
};

struct Layer {
  std::string name = "Layer";
  Rect rect;
  // Colour channels, then alpha when `alpha` is set: one vector per channel,
  // rect's rows, one sample per pixel (8- or 16-bit values).
  std::vector<std::vector<uint16_t>> channels;
  bool alpha = true;
  std::string blendKey = "norm";
  uint8_t opacity = 255;
  int fillOpacity = -1;  // -1 = no "iOpa" block
  bool clipped = false;
  bool hidden = false;
  uint16_t compression = 0;  // of every channel: 0 raw, 1 RLE, 2 ZIP, 3 ZIP with prediction
  std::vector<Mask> masks;   // at most one
  // Group structure: a divider opens a group (below its children); a group
  // record closes it and carries the group's settings.
  enum class Kind { Pixels, GroupStart, GroupEnd } kind = Kind::Pixels;
  std::string groupBlendKey = "pass";
  bool effects = false;  // writes an "lfx2" block with an enabled effect
  // Further tagged blocks (key, data), e.g. an adjustment's settings.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> blocks;
  std::vector<uint8_t> effectsBlock;  // when not empty: the "lfx2" block's data, as is (effects_descriptor.h)
  bool interiorAsGroup = false;       // writes "infx" = 1
  int knockout = -1;                  // "knko": 0 none, 1 shallow, 2 deep; -1 = no block
};

struct LayeredPsd {
  uint32_t width = 4, height = 4;
  uint16_t mode = 3;  // 3 RGB, 1 grayscale
  uint16_t depth = 8;
  bool realMerged = false;
  std::vector<Layer> layers;  // bottom first
  std::vector<uint8_t> globalBlocks;  // tagged blocks after the layer info ("8BIM", key, length, data)

  unsigned colors() const { return mode == 3 ? 3 : 1; }
  std::vector<uint8_t> build() const;

  // A layer filled with one colour (and alpha) over `rect`.
  Layer solid(const Rect& rect, std::vector<uint16_t> color, uint16_t alpha = 255) const;
};

// A "vmsk" block with one closed subpath of straight knots at (x, y)
// fractions of the canvas.
std::vector<uint8_t> vectorMask(const std::vector<std::pair<double, double>>& points);

// A solid-colour fill's "SoCo" settings: the colour descriptor's doubles.
std::vector<uint8_t> solidColorSettings(double r, double g, double b);

std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace compositetest
