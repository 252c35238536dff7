#pragma once
// "ZIP with prediction": each row of a channel is delta-coded before
// compression, for the merged image and for layer channels alike.
#include <cstdint>
#include <vector>

namespace engine {

// Undoes the delta coding of one row of `width` samples of `depth` bits
// (8: bytes; 16: big-endian words; 32: four byte planes, most significant
// first, delta-coded as one run of bytes). `scratch` is reused between rows.
void unpredictRow(uint8_t* row, uint32_t width, uint16_t depth, std::vector<uint8_t>& scratch);

}  // namespace engine
