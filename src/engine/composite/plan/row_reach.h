#pragma once
// Rows of the canvas a layer can change, so a band that none of a
// subtree's rows reach skips the subtree without per-layer work: a canvas
// claimed far larger than its layers costs the rows, not the layers times
// the rows.
#include <cstdint>

namespace engine {

// Rows [top, bottom) of the canvas; empty when top >= bottom.
struct RowSpan {
  int64_t top = 0, bottom = 0;
  bool empty() const { return top >= bottom; }
  bool meets(int64_t y0, int64_t y1) const { return top < y1 && y0 < bottom && !empty(); }
};

}  // namespace engine
