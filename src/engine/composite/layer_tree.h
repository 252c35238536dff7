#pragma once
// The layer records, flat in the file, as the tree the editor shows: a
// group's children lie between its bounding divider (a record of section
// type 3, below them) and the group's own record (type 1 or 2, above them).
#include <vector>

#include "engine/psd/layer_records.h"

namespace engine {

struct LayerNode {
  const LayerRecord* record = nullptr;  // null for the document itself
  bool group = false;
  std::vector<LayerNode> children;  // bottom first
};

// Builds the tree of `info` (which must outlive it). Unbalanced dividers,
// which damaged or foreign files have, are tolerated: a group without its
// divider holds nothing, and a divider without its group leaves its layers
// in the enclosing group.
LayerNode buildLayerTree(const LayerInfo& info);

}  // namespace engine
