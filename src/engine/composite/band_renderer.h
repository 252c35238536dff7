#pragma once
// Renders the layer tree into a band of canvas rows, band after band, top
// to bottom. The result is float colour + alpha per pixel, colours not
// premultiplied (blend_functions.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/composite/blend_functions.h"
#include "engine/composite/effect_coverage.h"
#include "engine/composite/layer_tree.h"
#include "engine/composite/patterns.h"
#include "engine/psd/document_info.h"

namespace engine {

class MappedFile;
class ChannelRows;

struct CanvasSpec {
  uint32_t width = 0, height = 0;
  uint16_t depth = 8;  // 8, 16 or 32 (float)
  ColorMode mode = ColorMode::Rgb;
  BlendTarget target;
  bool psb = false;
  double globalAngle = 120;  // the light of effects that use the document's global light (degrees)
  double globalAltitude = 30;
  const std::vector<Pattern>* patterns = nullptr;  // what pattern effects tile
};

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

  // `file`, `info` and its `tree` must outlive the renderer.
  BandRenderer(const MappedFile& file, const LayerInfo& info, const LayerNode& tree, const CanvasSpec& canvas);
  ~BandRenderer();
  BandRenderer(const BandRenderer&) = delete;
  BandRenderer& operator=(const BandRenderer&) = delete;

  // Renders rows [y0, y1) into `out` (width x (y1 - y0) pixels of
  // colors + 1 floats). Bands must come in order, top to bottom.
  void render(uint32_t y0, uint32_t y1, float* out);

 private:
  struct LayerState;
  using Buffer = std::vector<float>;

  Buffer acquire();
  void release(Buffer&& buffer);
  LayerState& state(const LayerRecord& record);
  void open(LayerState& st, const LayerRecord& record);
  void finishLayersAbove(uint32_t y);

  void renderList(const std::vector<LayerNode>& nodes, float* dst);
  // A group's children onto `dst`; `backdrop` is what the group lies on
  // (null: transparent, an isolated group), for knockout.
  void renderChildren(const LayerNode& group, float* dst, const float* backdrop);
  void renderNode(const LayerNode& node, float* dst);
  void renderClipGroup(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst);
  void renderClipGroupInline(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst);
  void renderClipAdjustment(const LayerNode& base, const LayerNode* clips, size_t clipCount, float* dst);
  void renderGroupIsolated(const LayerNode& group, float* dst, BlendMode mode);
  void renderGroupPassThrough(const LayerNode& group, float* dst);
  // An artboard: its background below its layers, all clipped to its rect.
  void renderArtboard(const LayerNode& group, float* dst, BlendMode mode);
  void renderAdjustment(const LayerRecord& record, float* dst);
  void renderFill(const LayerRecord& record, float* dst);
  // A solid colour fill layer that can be drawn, and its pixels of canvas
  // row y (the whole width; alpha = masks and outline, no opacity).
  static bool isDrawnFill(const LayerRecord& record);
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
  void fillRow(const LayerRecord& record, int64_t y, float* out, LayerState* via = nullptr);
  void renderPixelLayer(const LayerRecord& record, float* dst, float alphaScale, BlendMode mode);
  // Blends `src` (a band buffer) onto `dst`, scaling its alpha by `scale`
  // and by the mask of `maskOwner` (when it has one).
  void blendBand(float* dst, float* src, BlendMode mode, float scale, const LayerRecord* maskOwner);

  // out = from faded towards `to` by k (per band pixel, or 1 when null)
  // times `scale`, on premultiplied colours. `out` may be `from` or `to`.
  void mixBand(float* out, const float* from, const float* to, const float* k, float scale);

  // The layer's pixels of canvas row y, columns [x0, x1), into `out`
  // (colours + alpha, the alpha already times the layer mask).
  void layerRow(const LayerRecord& record, int64_t y, int64_t x0, int64_t x1, float* out);
  // The coverage of the layer's vector mask outline on canvas row y (the
  // whole width), blurred by its feather.
  const float* outlineRow(const LayerRecord& record, LayerState& st, int64_t y);
  // Mask values (0..1) of canvas row y, columns [x0, x1).
  void maskRow(const LayerRecord& record, int64_t y, int64_t x0, int64_t x1, float* out, LayerState* via = nullptr);
  // The layer's shape (transparency times masks, 0..1) of canvas row y,
  // columns [x0, x1) (which may reach outside the canvas), through decoders
  // of its own that run ahead of the band's.
  void shapeRow(const LayerRecord& record, int64_t y, int64_t x0, int64_t x1, float* out);

  // Knockout (band_renderer_knockout.cpp): the layer composited onto its
  // group's backdrop replaces what the group's layers below it left, as
  // far as its shape (transparency, masks, opacity) covers.
  void renderKnockout(const LayerRecord& record, float* dst);
  static bool hasKnockoutChild(const LayerNode& group);

  // Layer effects (band_renderer_effects.cpp).
  // Whether the layer has enabled effects that the renderer draws.
  static bool drawsEffects(const LayerRecord& record);
  // The layer's shape window, covering the band and its margin.
  EffectWindow& effectWindow(const LayerRecord& record);
  void finishEffectsAbove(uint32_t y);
  // Drop shadows and outer glows, beneath the layer, onto `dst`.
  void drawEffectsBelow(const LayerRecord& record, float* dst, float opacity);
  // Bevels and embosses, above the strokes: their light and shade on the
  // layer's pixels in `inner` (alpha already times the shape, strokes
  // joined), and around the shape on `dst` after the layer is drawn.
  void applyBevels(const LayerRecord& record, float* inner, const float* shape);
  void drawBevelsOutside(const LayerRecord& record, float* dst, float opacity);
  void drawBevelOutside(const LayerRecord& record, const LayerEffect& effect, float* dst, float opacity);
  // Overlays, satin, inner shadows and glows onto the layer's own pixels
  // in `inner` (a band buffer, alpha not yet times `shape`).
  void applyInteriorEffects(const LayerRecord& record, float* inner, const float* shape);
  // Strokes in normal mode joined to the layer's pixels in `inner` (alpha
  // already times the shape).
  void joinStrokes(const LayerRecord& record, float* inner);
  // Strokes in other modes, drawn onto `dst` after the layer.
  void drawStrokesAbove(const LayerRecord& record, float* dst, float opacity);

  const MappedFile& file_;
  const LayerInfo& info_;
  const LayerNode& tree_;
  CanvasSpec canvas_;
  unsigned stride_;
  uint32_t y0_ = 0, y1_ = 0;
  std::vector<std::unique_ptr<LayerState>> states_;
  std::vector<Buffer> pool_;
  std::vector<float> rowScratch_, maskScratch_, coverage_, shapeScratch_;
  std::vector<std::unique_ptr<EffectWindow>> effectWindows_;
  // The backdrop of the group whose children render now (null when
  // transparent), and whether there is such a group (the document's own
  // layers have none).
  const float* groupBackdrop_ = nullptr;
  bool inGroup_ = false;
};

// Marks the effects whose shape window (band_renderer_effects.cpp) would
// exceed the memory budget with bands of `bandRows` rows as not drawn.
void markOversizedEffects(LayerInfo& info, const CanvasSpec& canvas, uint32_t bandRows);

// Whether a mask, or any mask of a record, takes part in rendering.
bool maskApplies(const LayerMask& mask);
bool maskApplies(const LayerRecord& record);

}  // namespace engine
