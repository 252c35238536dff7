#pragma once
// The coverage of layer effects that depend on a neighbourhood of the
// layer's shape (strokes, shadows, glows), computed band by band.
//
// A ShapeWindow keeps the layer's shape alpha (transparency times masks,
// 0..1) for the rows a band needs: the band's rows plus a margin above and
// below, over the layer's columns plus the margin. Rows arrive in order, top
// to bottom, and rows above the window are dropped, so memory is the
// window's (band + 2 margin rows by layer width + 2 margin), whatever the
// canvas height.
//
// Distances follow the anti-aliased edge: a pixel of alpha a holds the
// edge (0.5 - a) pixels from its centre, so the distance from pixel p to
// the shape is min over q of |p - q| + 0.5 - a(q), and a stroke of width s
// covers clamp(s - distance + 0.5, 0, 1) of p.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class ShapeWindow {
 public:
  // Columns [left, right) of the canvas (may reach outside it).
  ShapeWindow(int64_t left, int64_t right);

  int64_t left() const { return left_; }
  int64_t right() const { return right_; }

  // Makes rows [top, bottom) available; rows are produced once, in order,
  // by `produce(y, out)` (right - left floats). Calls must not move up.
  void cover(int64_t top, int64_t bottom, const std::function<void(int64_t, float*)>& produce);

  // Alpha at (x, y); 0 outside the columns or the rows held.
  float at(int64_t x, int64_t y) const {
    if (x < left_ || x >= right_ || y < top_ || y >= bottom_) return 0.0f;
    return rows_[static_cast<size_t>(((y % capacity_) + capacity_) % capacity_) * width_ + static_cast<size_t>(x - left_)];
  }

 private:
  int64_t left_, right_;
  size_t width_;
  int64_t capacity_ = 0;  // rows the ring holds
  int64_t top_ = 0, bottom_ = 0;
  std::vector<float> rows_;
};

// A layer's shape window and how far its effects reach.
struct EffectWindow {
  ShapeWindow shape;
  int64_t margin = 0;   // pixels the effects reach beyond the shape
  int64_t lastRow = 0;  // canvas row after which the window is not needed
};

// A rectangle of effect coverage: rows [top, top + height) by columns
// [left, left + width) of the canvas.
struct CoverageRect {
  int64_t left = 0, top = 0, width = 0, height = 0;
  std::vector<float> values;
  float& at(int64_t x, int64_t y) { return values[static_cast<size_t>((y - top) * width + (x - left))]; }
  float at(int64_t x, int64_t y) const { return values[static_cast<size_t>((y - top) * width + (x - left))]; }
};

// Distance-based coverage of the region within `size` pixels of the shape
// (outside = true) or of the region within `size` pixels of the outside
// (outside = false), over `out`'s rectangle (sized by the caller).
void distanceCoverage(const ShapeWindow& shape, double size, bool outside, CoverageRect& out);

// A blurred, spread (or choked) and offset copy of the shape (or of its
// inverse, for inner effects), over `out`'s rectangle: the shape is grown by
// spread x size pixels, then blurred by a Gaussian standing for the
// remaining size, then moved by (dx, dy).
void softShadow(const ShapeWindow& shape, double size, double spread, double dx, double dy, bool inverse,
                CoverageRect& out);

// The light and shade of a smooth bevel over `highlight`'s rectangle
// (`shadow` gets the same one): the shape blurred twice by a box `size`
// pixels wide is a height field `size` times `depth` high (sunk when not
// `up`), lit from `angle` at `altitude` (degrees); what faces the light more
// than flat ground is highlight, less is shadow, each 0..1.
void bevelShading(const ShapeWindow& shape, double size, double depth, bool up, double angle, double altitude,
                  CoverageRect& highlight, CoverageRect& shadow);

// Rows of margin a shadow or glow of this size and offset needs.
int64_t softShadowMargin(double size, double dx, double dy);

}  // namespace engine
