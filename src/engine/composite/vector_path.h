#pragma once
// Vector masks ("vmsk"/"vsms"): the outline of a shape layer, which the
// editor does not always store as pixels.
//
// The block holds u32 version, u32 flags (bit 0 invert, bit 1 not linked,
// bit 2 disabled), then path records of 26 bytes, each starting with a u16
// selector: 0/3 start a closed/open subpath (u16 knot count follows),
// 1/2/4/5 are knots of it: three points (the control point before, the
// anchor, the control point after), each as i32 vertical and horizontal
// fixed-point numbers (8.24) in fractions of the canvas height and width;
// other selectors (fill rule, clipboard) carry nothing to draw.
#include <cstdint>
#include <vector>

namespace engine {

class ByteCursor;

struct VectorPath {
  struct Point {
    double x = 0, y = 0;  // fractions of the canvas width and height
  };
  std::vector<std::vector<Point>> polygons;  // subpaths flattened to closed polygons
  bool invert = false;
  bool disabled = false;
  bool empty() const { return polygons.empty(); }
};

// Reads a vector mask block's data. Malformed records end the path.
VectorPath readVectorPath(ByteCursor data);

// Rasterises paths into coverage rows (0..1 per pixel, anti-aliased) with
// the non-zero winding rule.
class PathRasterizer {
 public:
  PathRasterizer(const VectorPath& path, uint32_t width, uint32_t height);
  // Coverage of canvas row y, columns [0, width), into `out`.
  void row(int64_t y, float* out) const;

 private:
  struct Edge {
    double x0, y0, x1, y1;
    int direction;
  };
  std::vector<Edge> edges_;
  uint32_t width_;
  bool invert_;
};

}  // namespace engine
