#pragma once
// A small painting surface of floating-point samples (0..1): some colour
// channels and a transparency channel. Shapes are painted with a coverage
// (how much of a pixel a shape covers, 0..1) and composited "over" what is
// already there, the way a normal layer is.
#include "tools/make_samples/psd_writer.h"

#include <functional>
#include <vector>

namespace make_samples {

using Color = std::vector<float>;
// How much of the pixel (x, y) a shape covers, 0..1.
using Coverage = std::function<float(int x, int y)>;
// The colour a shape has at (x, y).
using Paint = std::function<Color(int x, int y)>;

class Canvas {
 public:
  // A fully transparent canvas.
  Canvas(int width, int height, int colorChannels);

  int width() const { return width_; }
  int height() const { return height_; }
  int colorChannels() const { return static_cast<int>(colors_.size()); }

  float color(int channel, int x, int y) const { return colors_[channel][index(x, y)]; }
  float alpha(int x, int y) const { return alpha_[index(x, y)]; }
  void set(int x, int y, const Color& color, float alpha);

  // Paints a shape over the canvas with the given opacity.
  void paint(const Coverage& coverage, const Paint& paint, float opacity = 1.0f);
  // Composites another canvas of the same size over this one.
  void paintCanvas(const Canvas& top, float opacity);

  // Samples at a depth of 8 or 16 bits, rounded to nearest.
  Plane colorPlane(int channel, uint16_t depth) const;
  Plane alphaPlane(uint16_t depth) const;
  // Colours composited over white, as a merged image with transparency keeps
  // them.
  Plane colorPlaneOverWhite(int channel, uint16_t depth) const;
  // The same canvas after a round trip through the stored depth, so that
  // what is composited from it is what a reader gets from the file.
  Canvas quantized(uint16_t depth) const;

  // The smallest rectangle holding every pixel that is not fully transparent:
  // {left, top, right, bottom}, right and bottom exclusive.
  std::vector<int> opaqueBounds() const;
  // One channel of a rectangle of the canvas; channel -1 is the transparency.
  Plane crop(int channel, int left, int top, int right, int bottom, uint16_t depth) const;

 private:
  size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<std::vector<float>> colors_;
  std::vector<float> alpha_;
};

// Shapes.
Coverage disk(float centerX, float centerY, float radius);
Coverage ring(float centerX, float centerY, float outer, float inner);
Coverage rectangle(int left, int top, int right, int bottom);
// Block text with its top left corner at (left, top).
Coverage blockText(const char* text, int block, int left, int top);

// Paints.
Paint flat(Color color);
// Linear blend from `from` at row `top` to `to` at row `bottom`.
Paint verticalGradient(Color from, Color to, int top, int bottom);

// A sample value at a depth, rounded to nearest.
uint16_t quantize(float value, uint16_t depth);

}  // namespace make_samples
