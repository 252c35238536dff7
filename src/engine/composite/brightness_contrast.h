#pragma once
// The newer brightness/contrast method ("CgEd" with useLegacy false): one
// tone curve of the level, black and white kept, applied alike to each
// channel. The editor's curve is not published; this one is fitted to the
// corpus's documents (docs/compositing.md says how, and how close it is).
#include "engine/psd/adjustment.h"

namespace engine {

// The curve at `v` (0..1) for the adjustment's brightness, contrast and
// mean level.
float modernBrightnessContrast(const Adjustment& a, float v);

}  // namespace engine
