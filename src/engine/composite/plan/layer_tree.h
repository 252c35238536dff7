#pragma once
// The layer records, flat in the file, as the tree the editor shows: a
// group's children lie between its bounding divider (a record of section
// type 3, below them) and the group's own record (type 1 or 2, above them).
#include <cstddef>
#include <vector>

#include "engine/psd/layer_records.h"

namespace engine {

struct LayerNode {
  const LayerRecord* record = nullptr;  // null for the document itself
  bool group = false;
  std::vector<LayerNode> children;  // bottom first
};

// Groups may nest this deep; the tree is walked recursively, and every
// level costs the renderer a band buffer or two.
constexpr size_t kMaxGroupNesting = 1000;

// Builds the tree of `info` (which must outlive it). Unbalanced dividers,
// which damaged or foreign files have, are tolerated: a group without its
// divider holds nothing, and a divider without its group leaves its layers
// in the enclosing group. Throws Error when groups nest deeper than
// kMaxGroupNesting.
LayerNode buildLayerTree(const LayerInfo& info);

// How deep groups nest in `tree` (0: no groups).
size_t layerTreeDepth(const LayerNode& tree);

}  // namespace engine
