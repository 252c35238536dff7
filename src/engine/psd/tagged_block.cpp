#include "engine/psd/tagged_block.h"

#include <cstring>

namespace engine {

bool taggedBlockHasLongLength(const uint8_t key[4]) {
  static const char* const kKeys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                      "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
  for (const char* k : kKeys) {
    if (std::memcmp(key, k, 4) == 0) return true;
  }
  return false;
}

}  // namespace engine
