#include "engine/composite/plan/resolve_patterns.h"

namespace engine {

void resolvePatterns(LayerInfo& info, const std::vector<Pattern>& patterns, unsigned colors) {
  for (auto& layer : info.layers) {
    PatternFill& fill = layer.patternFill;
    for (size_t i = 0; fill.present && i < patterns.size(); ++i) {
      if (patterns[i].id == fill.patternId && patterns[i].channels == colors) fill.patternIndex = static_cast<int>(i);
    }
    for (auto& e : layer.effects.effects) {
      if (e.paintType != LayerEffect::Paint::Pattern || e.patternId.empty()) continue;
      for (size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].id == e.patternId && patterns[i].channels == colors) e.patternIndex = static_cast<int>(i);
      }
    }
  }
}

}  // namespace engine
