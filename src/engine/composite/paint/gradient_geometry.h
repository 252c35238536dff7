#pragma once
// Where each pixel of a gradient fill falls on its gradient, as the editor
// lays a gradient over a layer.
//
// The gradient spans a box: with "align with layer" (the default) the
// layer's bounds (its vector mask's outline, or a pixel mask whose outside
// hides, or else the canvas), otherwise the canvas. Its centre is the box's
// centre moved by the offset (percent of the box). A line through the
// centre at the gradient's angle meets the box's edge at half-length h;
// the scale multiplies h. The editor then works in whole pixels:
//   linear: from floor(centre - h) to floor(centre + h);
//   radial, angle, reflected, diamond: from the centre towards
//     floor(centre + h), which gives the radius (radial), the half-length
//     (reflected, diamond) and where the angle gradient starts and ends;
// and samples each pixel at its top-left corner (x, y). The corpus's
// stored fill pixels follow this to within the editor's dithering; only a
// scaled linear gradient can land one pixel off.
#include <cstdint>

#include "engine/psd/adjustment.h"

namespace engine {

struct GradientBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct LayerRecord;

// The box a gradient fill layer's gradient spans on a width x height canvas.
GradientBox gradientBox(const LayerRecord& layer, uint32_t width, uint32_t height);

class GradientGeometry {
 public:
  GradientGeometry(const Adjustment& gradient, const GradientBox& box);
  // 0 at the gradient's start, 1 at its end (reversal applied).
  double position(double x, double y) const;

 private:
  Adjustment::Shape shape_;
  bool reverse_;
  double startX_ = 0, startY_ = 0;  // linear: the start; others: the centre
  double vx_ = 0, vy_ = 0;          // towards the end
  double length2_ = 0;
};

}  // namespace engine
