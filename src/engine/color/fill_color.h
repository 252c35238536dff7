#pragma once
// The colour of a fill in the document's own channels.
#include <array>
#include <cstdint>

#include "engine/psd/adjustment.h"
#include "engine/psd/document_info.h"

namespace engine {

// The fill colour of a SolidColor adjustment in the document's channels
// (0..1, as stored). 32-bit documents take the colour's encoded values as
// they are, not made linear: the editor's stored 32-bit composites show the
// fill's 0..255 values divided by 255.
std::array<float, 8> fillColor(const Adjustment& a, ColorMode mode, uint16_t depth);

}  // namespace engine
