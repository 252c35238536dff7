#pragma once
// Renders the layer tree into a band of canvas rows, band after band, top
// to bottom. The result is float colour + alpha per pixel, colours not
// premultiplied (blend_functions.h). The layers' pixels come from
// LayerRows, their effects from an EffectPainter; the renderer walks the
// tree and blends: groups, clipping, knockout, adjustment and fill layers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/composite/blend/blend_functions.h"
#include "engine/composite/canvas_spec.h"
#include "engine/composite/effects/effect_painter.h"
#include "engine/composite/layer_rows.h"
#include "engine/composite/plan/layer_tree.h"
#include "engine/composite/plan/row_reach.h"

namespace engine {

class MappedFile;
class MemoryBudget;

class BandRenderer {
 public:
  // Whether the renderer draws the layer's knockout when it lies in a group
  // and neither clips nor is clipped: shallow knockout of a pixel or fill
  // layer without drawn effects.
  static bool drawsKnockout(const LayerRecord& record);
  // A fill layer with stored pixels whose vector mask is soft (feathered,
  // or of a density below full) is drawn from its settings, as the editor
  // shows it: its colour over the canvas through the softened outline.
  static bool drawsSoftFill(const LayerRecord& record);

  // The most band memory the renderer holds at once while rendering
  // `tree`, in planes of one float per band pixel (a band buffer is
  // colors + 1 planes): it grows with the nesting of groups, so callers
  // choose band rows by it.
  static size_t planesNeeded(const LayerNode& tree, unsigned colors);

  // `file`, `info` and its `tree` must outlive the renderer. The band
  // buffers it makes are counted against `budget` (when given), which must
  // outlive it too.
  BandRenderer(const MappedFile& file, const LayerInfo& info, const LayerNode& tree, const CanvasSpec& canvas,
               MemoryBudget* budget = nullptr);
  ~BandRenderer();
  BandRenderer(const BandRenderer&) = delete;
  BandRenderer& operator=(const BandRenderer&) = delete;

  // Renders rows [y0, y1) into `out` (width x (y1 - y0) pixels of
  // colors + 1 floats). Bands must come in order, top to bottom; a band
  // may be left out.
  void render(uint32_t y0, uint32_t y1, float* out);
  // Whether any layer can change a row of [y0, y1): if not, the band is
  // transparent and need not be rendered.
  bool reachesRows(uint32_t y0, uint32_t y1) const;

 private:
  using Buffer = std::vector<float>;

  Buffer acquire();
  void release(Buffer&& buffer);

  void renderList(const std::vector<LayerNode>& nodes, float* dst);
  // A group's children onto `dst`; `backdrop` is what the group lies on
  // (null: transparent, an isolated group), for knockout.
  void renderChildren(const LayerNode& group, float* dst, const float* backdrop);
  void renderNode(const LayerNode& node, float* dst);
  void renderClipGroup(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst);
  void renderClipGroupInline(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst);
  void renderClipAdjustment(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst);
  void renderGroupIsolated(const LayerNode& group, float* dst, BlendMode mode);
  // The group's only child when it is an isolated group that renders as
  // part of it (renderGroupIsolated), or null.
  static const LayerNode* foldedChild(const LayerNode& group);
  // Scales the band's alpha by the group's opacity and mask.
  void fadeBand(float* band, const LayerRecord& group);
  void renderGroupPassThrough(const LayerNode& group, float* dst);
  // An artboard: its background below its layers, all clipped to its rect.
  void renderArtboard(const LayerNode& group, float* dst, BlendMode mode);
  void renderAdjustment(const LayerRecord& record, float* dst);
  void renderFill(const LayerRecord& record, float* dst);
  // An adjustment layer (no pixels, not a fill) as a clipping base.
  static bool isAdjustmentBase(const LayerRecord& record);
  // A pass-through group whose visible children all blend normally acts
  // as an isolated group when it is a clipping base or has a fill opacity:
  // the clipped layers composite onto its content alone, and adjustments
  // inside it reach no further than that content.
  static bool actsAsIsolated(const LayerNode& group);
  // Such a group with a fill opacity: its content, blended normally with
  // its opacity times its fill opacity and its mask.
  void renderGroupFaded(const LayerNode& group, float* dst);
  void renderPixelLayer(const LayerRecord& record, float* dst, float alphaScale, BlendMode mode);
  // renderPixelLayer's rows [top, bottom), columns [x0, x1), in dissolve.
  void dissolvePixelLayer(const LayerRecord& record, float* dst, float alphaScale, int64_t top, int64_t bottom,
                          int64_t x0, int64_t x1);
  // Blends `src` (a band buffer) onto `dst`, scaling its alpha by `scale`
  // and by the mask of `maskOwner` (when it has one).
  void blendBand(float* dst, float* src, BlendMode mode, float scale, const LayerRecord* maskOwner);

  // out = from faded towards `to` by k (per band pixel, or 1 when null)
  // times `scale`, on premultiplied colours. `out` may be `from` or `to`.
  void mixBand(float* out, const float* from, const float* to, const float* k, float scale);

  // Knockout: the layer composited onto its
  // group's backdrop replaces what the group's layers below it left, as
  // far as its shape (transparency, masks, opacity) covers.
  void renderKnockout(const LayerRecord& record, float* dst);
  static bool hasKnockoutChild(const LayerNode& group);
  // Channels a layer may not change: their values and the backdrop's alpha
  // saved before the layer (with its clipped layers and effects) renders,
  // then put back wherever the backdrop held colour.
  std::vector<float> saveRestrictedChannels(const LayerRecord& record, const float* dst) const;
  void restoreRestrictedChannels(const LayerRecord& record, const std::vector<float>& saved, float* dst) const;
  // The band planes those saved values take.
  static size_t restrictedPlanes(const LayerRecord* record, unsigned colors);
  // planesNeeded() of a list of siblings and of one node.
  static size_t listPlanes(const std::vector<LayerNode>& nodes, size_t buffer, bool inGroup);
  static size_t nodePlanes(const LayerNode& node, size_t buffer);
  // Whether any of `count` nodes (a layer and those clipped to it) can
  // change a row of the band; the others are not rendered at all.
  bool reachesBand(const LayerNode* nodes, size_t count) const;

  const LayerNode& tree_;
  CanvasSpec canvas_;
  unsigned stride_;
  uint32_t y0_ = 0, y1_ = 0;
  LayerRows rows_;
  EffectPainter effects_;
  const LayerInfo& info_;
  std::vector<RowSpan> reach_;  // per record of info_: the rows it can change
  std::vector<Buffer> pool_;
  MemoryBudget* budget_ = nullptr;
  size_t bufferBytesTaken_ = 0;  // band buffers counted against budget_
  std::vector<float> rowScratch_, maskScratch_;
  // The backdrop of the group whose children render now (null when
  // transparent), and whether there is such a group (the document's own
  // layers have none).
  const float* groupBackdrop_ = nullptr;
  bool inGroup_ = false;
};

}  // namespace engine
