#pragma once
// Vector mask data (the "vmsk" block): version 3, flags (bit 0 inverted,
// bit 1 not linked, bit 2 disabled), then path records of 26 bytes each, a
// selector and its fields: the path fill rule (6), a closed (0) or open (3)
// subpath's knot count, and its knots (closed 1, open 4), each its control
// point before, its anchor and its control point after, as (y, x) of 8.24
// fixed point fractions of the canvas.
#include <cstdint>
#include <utility>
#include <vector>

#include "psd_writer/byte_writer.h"

namespace psdwriter {

struct PathPoint {
  double x = 0, y = 0;  // fractions of the canvas's width and height
};

class VectorMaskWriter {
 public:
  explicit VectorMaskWriter(uint32_t flags = 0);

  void fillRule();
  void subpath(uint16_t knots, bool open = false);
  void knot(PathPoint before, PathPoint anchor, PathPoint after, bool open = false);
  void corner(PathPoint at, bool open = false) { knot(at, at, at, open); }

  std::vector<uint8_t> take() { return w_.take(); }

 private:
  ByteWriter w_;
};

// A vector mask with one closed subpath of straight corners at (x, y)
// fractions of the canvas.
std::vector<uint8_t> vectorMask(const std::vector<std::pair<double, double>>& points);

}  // namespace psdwriter
