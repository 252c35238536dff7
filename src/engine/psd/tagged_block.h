#pragma once
// Tagged blocks ("additional layer information"), which follow the layer
// records and close the layer and mask section: "8BIM" or "8B64", a
// four-letter key, the length and the data. The length is a u32, except in
// PSB documents for the few keys whose blocks may be large: a u64 there.
#include <cstdint>

namespace engine {

// Whether the block of `key` has a u64 length in a PSB document.
bool taggedBlockHasLongLength(const uint8_t key[4]);

}  // namespace engine
