#pragma once
// Which canvas rows each node of the layer tree can change, so a band that
// none of a subtree's rows reach skips the subtree without per-layer work:
// a canvas claimed far larger than its layers costs the rows, not the
// layers times the rows.
#include <cstdint>
#include <vector>

#include "engine/composite/canvas_spec.h"
#include "engine/composite/plan/layer_tree.h"

namespace engine {

// Rows [top, bottom) of the canvas; empty when top >= bottom.
struct RowSpan {
  int64_t top = 0, bottom = 0;
  bool empty() const { return top >= bottom; }
  bool meets(int64_t y0, int64_t y1) const { return top < y1 && y0 < bottom && !empty(); }
};

// The rows each record of `info` can change when rendered as `tree` lays it
// out, indexed as info.layers. Conservative: only a pixel layer without
// effects is bounded by its own rectangle; a group reaches what its children
// reach; every other layer (adjustments, fills, layers with effects,
// artboards) may change any row.
std::vector<RowSpan> rowReach(const LayerInfo& info, const LayerNode& tree, const CanvasSpec& canvas);

}  // namespace engine
