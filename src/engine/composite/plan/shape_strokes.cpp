#include "engine/composite/plan/shape_strokes.h"

#include <algorithm>

namespace engine {
namespace {

bool isInterior(LayerEffect::Kind kind) {
  switch (kind) {
    case LayerEffect::Kind::PatternOverlay:
    case LayerEffect::Kind::GradientOverlay:
    case LayerEffect::Kind::ColorOverlay:
    case LayerEffect::Kind::Satin:
    case LayerEffect::Kind::InnerGlow:
    case LayerEffect::Kind::InnerShadow: return true;
    default: return false;
  }
}

bool coversItsFill(const LayerEffects& fx) {
  return fx.anyEnabled() && std::any_of(fx.effects.begin(), fx.effects.end(),
                                        [](const LayerEffect& e) { return e.enabled && isInterior(e.kind); });
}

}  // namespace

void joinShapeStrokes(LayerInfo& info) {
  auto& layers = info.layers;  // bottom first: clipped layers follow their base
  for (size_t i = 0; i < layers.size(); ++i) {
    LayerRecord& r = layers[i];
    if (!r.shapeStroke || r.rect.empty()) continue;
    // With the master switch off the effects stay hidden; the stroke would
    // have to be drawn alone.
    if (r.effects.present && !r.effects.masterEnabled) continue;
    const bool clippedOver = i + 1 < layers.size() && layers[i + 1].clipped;
    if (!clippedOver && !coversItsFill(r.effects)) continue;
    r.effects.present = true;
    auto& list = r.effects.effects;
    const auto firstStroke = std::find_if(list.begin(), list.end(),
                                          [](const LayerEffect& e) { return e.kind >= LayerEffect::Kind::Stroke; });
    list.insert(firstStroke, *r.shapeStroke);
    r.hasEffects = true;
  }
}

}  // namespace engine
