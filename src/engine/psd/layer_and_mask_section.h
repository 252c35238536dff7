#pragma once
// The layer and mask information section. The engine needs two facts from it
// to read the merged image: how many layers there are, and whether the layer
// count is negative, which is the editor's way of saying that the merged
// image's first extra channel holds its transparency. The layer records are
// left in place (their span is kept) for the layer compositor.
//
// Layout (lengths are u64 in PSB where noted):
//   layer info: u32/u64 length, i16 layer count, layer records, channel data
//   global layer mask info: u32 length + data
//   tagged blocks: "8BIM"/"8B64", key, u32 length (u64 in PSB for some keys)
//   An "Mtrn", "Mt16" or "Mt32" tagged block also marks merged transparency.
//   In 16- and 32-bit documents the layer info sits in a "Lr16"/"Lr32"
//   tagged block instead, and the first layer info is empty.
#include "engine/io/byte_cursor.h"
#include "engine/psd/psd_sections.h"

namespace engine {

// Reads the section's contents (after its length field) into `out`.
void readLayerAndMaskSection(ByteCursor section, PsdSections& out);

}  // namespace engine
