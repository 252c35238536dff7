#include "engine/composite/plan/layer_tree.h"

#include <algorithm>
#include <string>

#include "engine/base/error.h"

namespace engine {

LayerNode buildLayerTree(const LayerInfo& info) {
  // open.back() collects the children of the innermost open group.
  std::vector<LayerNode> open(1);
  open[0].group = true;
  for (const auto& record : info.layers) {
    if (record.section == SectionType::Divider) {
      if (open.size() > kMaxGroupNesting)
        throw Error("The document's layer groups nest more than " + std::to_string(kMaxGroupNesting) +
                    " levels deep, too deep to composite.");
      open.emplace_back();
      open.back().group = true;
      continue;
    }
    if (record.isGroupEnd()) {
      LayerNode group;
      if (open.size() > 1) {
        group = std::move(open.back());
        open.pop_back();
      }
      group.group = true;
      group.record = &record;
      open.back().children.push_back(std::move(group));
      continue;
    }
    LayerNode leaf;
    leaf.record = &record;
    open.back().children.push_back(std::move(leaf));
  }
  // Groups left open: their layers belong to the enclosing level.
  while (open.size() > 1) {
    LayerNode orphan = std::move(open.back());
    open.pop_back();
    for (auto& child : orphan.children) open.back().children.push_back(std::move(child));
  }
  return std::move(open[0]);
}

size_t layerTreeDepth(const LayerNode& tree) {
  size_t deepest = 0;
  for (const auto& child : tree.children)
    if (child.group) deepest = std::max(deepest, 1 + layerTreeDepth(child));
  return deepest;
}

}  // namespace engine
