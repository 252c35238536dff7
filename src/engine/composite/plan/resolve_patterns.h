#pragma once
// Which of the document's patterns (patterns.h) each pattern effect and
// pattern fill layer tiles.
#include <vector>

#include "engine/psd/layer_records.h"
#include "engine/psd/patterns.h"

namespace engine {

// Points the pattern effects and pattern fills of `info` at their
// patterns: the one with their id, when its colour channels are the
// document's (`colors`).
void resolvePatterns(LayerInfo& info, const std::vector<Pattern>& patterns, unsigned colors);

}  // namespace engine
