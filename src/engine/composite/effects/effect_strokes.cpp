// Strokes: joined to the layer's own pixels in normal mode, blended
// beneath the layer in other modes.
#include <algorithm>

#include "engine/composite/effects/effect_painter.h"
#include "engine/composite/effects/effect_parts.h"

namespace engine {

using namespace effects;

template <typename Wanted, typename Draw>
void EffectPainter::forEachStroke(const LayerRecord& r, Wanted wanted, Draw draw) {
  for (const LayerEffect* effect : drawnEffects(r)) {
    const LayerEffect& e = *effect;
    if (e.kind != LayerEffect::Kind::Stroke || !wanted(e)) continue;
    if (e.paintType == LayerEffect::Paint::Pattern && !patternFor(canvas_, e)) continue;
    const EffectWindow& w = effectWindow(r);
    const CoverageRect area = bandReach(w, r, y0_, y1_, canvas_.width, canvas_.height);
    if (area.width == 0 || area.height == 0) continue;
    StrokeRing ring;
    strokeRings(w, e, area, ring);
    const StrokePaint paint(e, r, canvas_);
    draw(e, w, area, ring, paint);
  }
}

void EffectPainter::joinStrokes(const LayerRecord& r, float* inner) {
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  // Strokes in other modes are blended onto what lies beneath the layer
  // (drawStrokesBeneath); here they only cut their inside ring out of it.
  const auto wanted = [](const LayerEffect& e) {
    return e.mode == BlendMode::Normal || e.position != LayerEffect::Position::Outside;
  };
  forEachStroke(r, wanted,
                [&](const LayerEffect& e, const EffectWindow& w, const CoverageRect& area, const StrokeRing& ring,
                    const StrokePaint& paint) {
                  const bool normal = e.mode == BlendMode::Normal;
                  float color[9] = {};
                  for (int64_t y = area.top; y < area.top + area.height; ++y) {
                    for (int64_t x = area.left; x < area.left + area.width; ++x) {
                      const float a = w.shape.at(x, y);
                      const float in = ring.inside.values.empty() ? 0.0f : a * ring.inside.at(x, y);
                      const float out =
                          ring.outside.values.empty() || !normal ? 0.0f : std::max(0.0f, ring.outside.at(x, y) - a);
                      if (in <= 0 && out <= 0) continue;
                      float* p = inner + (static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x)) * stride_;
                      // The inside ring replaces the layer's pixels whatever the stroke's
                      // opacity: a faint stroke shows what lies beneath the layer, not
                      // the layer (layer_comps' tongue and mouth). The rings then fill
                      // their parts of the pixel.
                      const float body = a > 0 ? p[colors] * std::max(0.0f, 1 - in / a) : 0.0f;
                      const float k = normal ? paint.at(x, y, color) * e.opacity : 0.0f;
                      const float part = (in + out) * k;
                      const float total = body + part;
                      if (total <= 0) {
                        p[colors] = 0;
                        continue;
                      }
                      for (unsigned c = 0; c < colors; ++c) p[c] = (p[c] * body + color[c] * part) / total;
                      p[colors] = std::min(1.0f, total);
                    }
                  }
                });
}

void EffectPainter::drawStrokesBeneath(const LayerRecord& r, float* dst, float opacity) {
  // A stroke in another mode blends onto what lies beneath the layer: the
  // layer, cut by the inside ring, is drawn over it afterwards and covers
  // its own part of each edge pixel. So the stroke covers the rest of the
  // pixel as far as its ring reaches (layer_comps' eyes: a 65 % multiply
  // ring darkens the face around the eye's white, not the white).
  const unsigned colors = canvas_.target.colors;
  const size_t width = canvas_.width;
  const auto wanted = [](const LayerEffect& e) { return e.mode != BlendMode::Normal; };
  forEachStroke(r, wanted,
                [&](const LayerEffect& e, const EffectWindow& w, const CoverageRect& area, const StrokeRing& ring,
                    const StrokePaint& paint) {
                  float src[9];
                  for (int64_t y = area.top; y < area.top + area.height; ++y) {
                    for (int64_t x = area.left; x < area.left + area.width; ++x) {
                      const float a = w.shape.at(x, y);
                      const float in = ring.inside.values.empty() ? 0.0f : a * ring.inside.at(x, y);
                      const float out = ring.outside.values.empty() ? 0.0f : std::max(0.0f, ring.outside.at(x, y) - a);
                      if (in + out <= 0) continue;
                      const float rest = std::max(0.0f, a - in);  // the layer's part once the ring is cut out
                      const float cover = std::min(1.0f, (in + out) / std::max(1e-6f, 1 - rest));
                      const float k = paint.at(x, y, src);
                      src[colors] = cover * k * e.opacity * opacity;
                      if (src[colors] <= 0) continue;
                      blendPixels(e.mode,
                                  dst + (static_cast<size_t>(y - y0_) * width + static_cast<size_t>(x)) * stride_, src,
                                  1, canvas_.target, x, y);
                    }
                  }
                });
}

}  // namespace engine
