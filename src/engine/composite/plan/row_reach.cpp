#include "engine/composite/plan/row_reach.h"

#include <algorithm>

#include "engine/composite/effects/effect_painter.h"

namespace engine {
namespace {

RowSpan unite(RowSpan a, RowSpan b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

// Whether the renderer draws the record as its stored pixels alone, within
// its rectangle: no effects, no fill or adjustment settings that cover the
// canvas.
bool boundedByRect(const LayerRecord& r) {
  return !r.rect.empty() && !r.isAdjustment && !EffectPainter::drawsEffects(r);
}

class ReachWalk {
 public:
  ReachWalk(const LayerInfo& info, const CanvasSpec& canvas)
      : info_(info), whole_{0, int64_t{canvas.height}}, reach_(info.layers.size()) {}

  RowSpan walk(const LayerNode& node) {
    RowSpan span;
    if (!node.record) {
      for (const auto& child : node.children) span = unite(span, walk(child));
      return span;
    }
    const LayerRecord& r = *node.record;
    if (node.group) {
      for (const auto& child : node.children) span = unite(span, walk(child));
      if (r.isArtboard) span = whole_;
    } else if (boundedByRect(r)) {
      span = {std::max<int64_t>(r.rect.top, 0), std::min<int64_t>(r.rect.bottom, whole_.bottom)};
    } else {
      span = whole_;
    }
    if (!r.visible) span = {};
    reach_[static_cast<size_t>(&r - info_.layers.data())] = span;
    return span;
  }

  std::vector<RowSpan> take() { return std::move(reach_); }

 private:
  const LayerInfo& info_;
  RowSpan whole_;
  std::vector<RowSpan> reach_;
};

}  // namespace

std::vector<RowSpan> rowReach(const LayerInfo& info, const LayerNode& tree, const CanvasSpec& canvas) {
  ReachWalk walk(info, canvas);
  walk.walk(tree);
  return walk.take();
}

}  // namespace engine
