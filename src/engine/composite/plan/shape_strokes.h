#pragma once
// A shape layer's own stroke lies in its stored pixels, under whatever
// later covers the shape; the editor draws it above the layers clipped to
// the shape and above the shape's overlays instead.
#include "engine/psd/layer_records.h"

namespace engine {

// Gives every shape layer whose stroke something would cover (a layer
// clipped to it, an enabled interior effect) that stroke as its lowest
// stroke effect, so that it is painted over them. Other layers keep their
// stored pixels alone.
void joinShapeStrokes(LayerInfo& info);

}  // namespace engine
