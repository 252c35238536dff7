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
// other selectors (fill rule, clipboard) carry nothing to draw. A subpath
// length record's u16 after the count is the shape operation with which
// the subpath's shape joins the shapes before it: 0 exclude (xor), 1
// combine, 2 subtract, 3 intersect; 0xFFFF continues the shape before (a
// shape of several subpaths, such as a glyph). The first shape starts the
// outline, except that a first shape which subtracts cuts its hole out of
// everything. Each shape fills its subpaths with the even-odd rule.
#include <cstdint>
#include <vector>

namespace engine {

class ByteCursor;

struct VectorPath {
  struct Point {
    double x = 0, y = 0;  // fractions of the canvas width and height
  };
  enum class Operation : uint8_t { Exclude, Combine, Subtract, Intersect, Continue };
  std::vector<std::vector<Point>> polygons;  // subpaths flattened to closed polygons
  std::vector<Operation> operations;         // per polygon
  bool invert = false;
  bool disabled = false;
  // A mask without any subpath shows the whole canvas (the editor's "reveal
  // all"; with the invert flag, "hide all").
  bool hasSubpaths = false;
  bool empty() const { return polygons.empty(); }
  // Whether there is an outline to draw: polygons, or no subpath at all.
  bool drawable() const { return !polygons.empty() || !hasSubpaths; }
};

// Reads a vector mask block's data. Malformed records end the path.
VectorPath readVectorPath(ByteCursor data);

}  // namespace engine
