// Knockout in the band renderer. A layer with shallow knockout inside a
// group does not blend with the group's layers beneath it: it composites
// onto the group's backdrop (transparent for an isolated group, what lay
// below the group for a pass-through one) with its fill opacity alone, and
// that result replaces what the group held so far as far as the layer's
// shape reaches (its transparency and masks times its opacity): a soft
// edge pixel of coverage a keeps 1 - a of the group and adds a of the
// knocked-out colour, and a layer of fill opacity 0 punches a hole through
// to the backdrop. knockout-isolated-groups.psd
// shows both: overlapping multiply ellipses come out as one flat colour in
// an isolated group, and as the backdrop multiplied once in a pass-through
// group.
#include <algorithm>

#include "engine/composite/band_renderer.h"

namespace engine {

bool BandRenderer::drawsKnockout(const LayerRecord& r) {
  if (r.knockout != LayerRecord::Knockout::Shallow || r.isGroupEnd() || EffectPainter::drawsEffects(r)) return false;
  return !r.rect.empty() || LayerRows::isDrawnFill(r);
}

bool BandRenderer::hasKnockoutChild(const LayerNode& group) {
  return std::any_of(group.children.begin(), group.children.end(), [](const LayerNode& c) {
    return c.record && !c.group && c.record->visible && drawsKnockout(*c.record);
  });
}

void BandRenderer::renderChildren(const LayerNode& group, float* dst, const float* backdrop) {
  const float* savedBackdrop = groupBackdrop_;
  const bool savedInGroup = inGroup_;
  groupBackdrop_ = backdrop;
  inGroup_ = true;
  renderList(group.children, dst);
  groupBackdrop_ = savedBackdrop;
  inGroup_ = savedInGroup;
}

void BandRenderer::renderKnockout(const LayerRecord& r, float* dst) {
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  Buffer knocked = acquire();
  if (groupBackdrop_) std::copy(groupBackdrop_, groupBackdrop_ + knocked.size(), knocked.begin());
  std::vector<float> shape(width * (y1_ - y0_), 0.0f);
  const bool fillLayer = r.rect.empty();
  const int64_t top = fillLayer ? y0_ : std::max<int64_t>(y0_, r.rect.top);
  const int64_t bottom = fillLayer ? y1_ : std::min<int64_t>(y1_, r.rect.bottom);
  const int64_t x0 = fillLayer ? 0 : std::max<int64_t>(0, r.rect.left);
  const int64_t x1 = fillLayer ? canvas_.width : std::min<int64_t>(canvas_.width, r.rect.right);
  const float opacity = r.opacity / 255.0f, fill = r.fillOpacity / 255.0f;
  for (int64_t y = top; y < bottom && x0 < x1; ++y) {
    float* row = rowScratch_.data();
    if (fillLayer) {
      rows_.fillRow(r, y, row);
    } else {
      rows_.layerRow(r, y, x0, x1, row);
    }
    const auto n = static_cast<size_t>(x1 - x0);
    const size_t first = static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x0);
    for (size_t i = 0; i < n; ++i) {
      float& a = row[(fillLayer ? static_cast<size_t>(x0) + i : i) * stride_ + colors];
      shape[first + i] = a * opacity;
      a = a > 0 ? fill : 0.0f;
    }
    const float* src = fillLayer ? row + static_cast<size_t>(x0) * stride_ : row;
    blendPixels(r.blendMode, knocked.data() + first * stride_, src, n, canvas_.target, x0, y);
  }
  mixBand(dst, dst, knocked.data(), shape.data(), 1.0f);
  release(std::move(knocked));
}

}  // namespace engine
