#pragma once
// Where a tiled pattern (patterns.h) is sampled: pattern overlays and
// strokes of layer effects, and pattern fill layers.
#include "engine/psd/patterns.h"

namespace engine {

// The pattern's colour at texel coordinates (u, v), repeated without end in
// both directions, between texels linearly: (0, 0) is the first texel's
// colour, (0.5, 0) halfway to the next. Writes p.channels samples.
void samplePattern(const Pattern& p, double u, double v, float* out);

}  // namespace engine
