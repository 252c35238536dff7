#pragma once
// The newer brightness/contrast method ("CgEd" with useLegacy false): one
// tone curve of the level, black and white kept, applied alike to each
// channel. The editor's curve is not published; this one is fitted to the
// corpus's documents (docs/compositing.md says how, and how close it is).
// Built once as a table when the settings are read, as curves are.
#include "engine/psd/adjustment.h"

namespace engine {

// The curve for brightness (-150..150), contrast (-50..100) and the mean
// level (0..255).
ToneCurve newerBrightnessCurve(float brightness, float contrast, float mean);

}  // namespace engine
