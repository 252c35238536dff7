#pragma once
// 3D colour lookup table files as a colour lookup layer embeds them: the
// ".cube" text format (LUT_3D_SIZE n, optional DOMAIN_MIN / DOMAIN_MAX,
// then n^3 lines of three numbers, red varying fastest) and the ".3dl"
// text format (a line of the n input levels, then n^3 lines of three
// integers, blue varying fastest, scaled by the largest value's bit depth).
#include <cstdint>
#include <memory>

#include "engine/psd/adjustment.h"

namespace engine {

// The table, or null when the text is neither format, its size is outside
// 2..129 (a larger table would take more memory than any editor's preset
// needs: 129^3 entries are 26 MB), it holds too few entries, or a .cube
// file's domain is not 0..1.
std::shared_ptr<const Adjustment::LookupTable> parseLookupTableFile(const uint8_t* text, uint64_t size);

}  // namespace engine
