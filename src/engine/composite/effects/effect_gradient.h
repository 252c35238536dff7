#pragma once
// Where a pixel falls on the gradient of a layer effect (a gradient overlay,
// a stroke or glow painted with a gradient). Gradient fill layers follow the
// editor's own rule instead (gradient_geometry.h).
#include "engine/psd/adjustment.h"

namespace engine {

// Where pixel centre (x, y) of a w x h box falls on an effect's gradient:
// 0 at its start, 1 at its end. A linear or reflected one runs along the
// chord of the box through its centre at the gradient's angle; other shapes
// span the box's extent along the angle.
double effectGradientPosition(const Adjustment& gradient, double x, double y, double w, double h);

}  // namespace engine
