// How far adjustment layers reach: clipping onto an adjustment layer, and
// pass-through groups that act as isolated ones (clipping bases, fill
// opacity), kept apart from the rest of the band renderer.
#include <algorithm>

#include "engine/composite/band_renderer.h"

namespace engine {

bool BandRenderer::isAdjustmentBase(const LayerRecord& r) {
  return r.isAdjustment && r.rect.empty() && !LayerRows::isDrawnFill(r) && r.adjustment.kind != Adjustment::Kind::SolidColor &&
         r.adjustment.kind != Adjustment::Kind::GradientFill;
}

namespace {

bool blendsNormally(const LayerNode& node) {
  if (!node.record || !node.record->visible) return true;
  const BlendMode mode = node.group ? node.record->effectiveBlendMode() : node.record->blendMode;
  if (mode == BlendMode::Normal) return true;
  if (mode != BlendMode::PassThrough) return false;
  return std::all_of(node.children.begin(), node.children.end(), blendsNormally);
}

}  // namespace

bool BandRenderer::actsAsIsolated(const LayerNode& group) {
  // The corpus shows both sides: a group holding only an exposure layer
  // leaves the backdrop unadjusted under its clipped layer or its fill
  // opacity, and a group of normal layers clips with the edges of an
  // isolated group; a group holding a linear dodge, exclusion or lighter
  // colour layer still blends it with the backdrop.
  return group.record && group.record->effectiveBlendMode() == BlendMode::PassThrough &&
         std::all_of(group.children.begin(), group.children.end(), blendsNormally);
}

void BandRenderer::renderGroupFaded(const LayerNode& group, float* dst) {
  const LayerRecord& r = *group.record;
  Buffer content = acquire();
  renderChildren(group, content.data(), nullptr);
  blendBand(dst, content.data(), BlendMode::Normal, (r.opacity / 255.0f) * (r.fillOpacity / 255.0f), &r);
  release(std::move(content));
}

void BandRenderer::renderClipAdjustment(const LayerNode& base, const LayerNode* clips, size_t clipCount,
                                        float* dst) {
  // An adjustment layer has no pixels of its own: its shape is its mask
  // (and opacity). It adjusts what lies below as usual; the layers clipped
  // to it then apply to that result, only where the shape lets them.
  const LayerRecord& br = *base.record;
  renderNode(base, dst);
  const size_t width = canvas_.width;
  std::vector<float> shape(width * (y1_ - y0_), br.opacity / 255.0f);
  if (LayerRows::maskApplies(br)) {
    for (uint32_t y = y0_; y < y1_; ++y) {
      rows_.maskRow(br, y, 0, canvas_.width, maskScratch_.data());
      for (size_t i = 0; i < width; ++i) shape[size_t{y - y0_} * width + i] *= maskScratch_[i];
    }
  }
  Buffer clipped = acquire();
  std::copy(dst, dst + clipped.size(), clipped.begin());
  for (size_t i = 0; i < clipCount; ++i) renderNode(clips[i], clipped.data());
  mixBand(dst, dst, clipped.data(), shape.data(), 1.0f);
  release(std::move(clipped));
}

}  // namespace engine
