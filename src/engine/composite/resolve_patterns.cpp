#include "engine/composite/resolve_patterns.h"

namespace engine {

void resolvePatterns(LayerInfo& info, const std::vector<Pattern>& patterns, unsigned colors) {
  for (auto& layer : info.layers) {
    for (auto& e : layer.effects.effects) {
      if (e.paintType != LayerEffect::Paint::Pattern || e.patternId.empty()) continue;
      for (size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].id == e.patternId && patterns[i].channels == colors) e.patternIndex = static_cast<int>(i);
      }
    }
  }
}

}  // namespace engine
