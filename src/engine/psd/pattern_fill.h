#pragma once
// The settings of a pattern fill layer ("PtFl"): u32 version (16), then a
// descriptor holding the pattern ("Ptrn": its name "Nm  " and unique id
// "Idnt", which names one of the document's patterns, patterns.h), and,
// when not at their defaults, its scale ("Scl ", percent), its phase
// ("phase": "Hrzn", "Vrtc" in pixels). The layer stores no pixels of its
// own: the compositor tiles the pattern over the canvas from the phase,
// shaped by the layer's masks.
#include <string>

namespace engine {

class ByteCursor;

struct PatternFill {
  bool present = false;  // the settings were read and name a pattern
  std::string patternId;
  double scale = 1;               // 0.01..100
  double phaseX = 0, phaseY = 0;  // pixels
  int patternIndex = -1;          // the document's pattern it tiles (resolve_patterns.h); -1 = none
};

// Reads a "PtFl" block's data into `out`; leaves `out` not present when the
// data cannot be read or names no pattern.
void readPatternFill(ByteCursor data, PatternFill& out);

}  // namespace engine
