#pragma once
// Groups nested one inside the other, the document that shows what nesting
// depth costs the compositor (tests and bench/make-limit-psd).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "psd_writer/layered_psd.h"

namespace psdwriter {

// An opaque RLE background of colour `background` under `depth` groups, each
// closed in multiply so that each is isolated, with `inner` inside the
// innermost one. With `hiddenLayers` every group also holds a hidden
// one-pixel layer beside the next group, so no group holds only the next and
// every level renders into a buffer of its own; without, the groups form a
// chain that folds into one buffer.
LayeredPsd nestedGroups(uint32_t width, uint32_t height, size_t depth, bool hiddenLayers,
                        std::vector<uint16_t> background, Layer inner);

}  // namespace psdwriter
