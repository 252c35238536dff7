#pragma once
// Size arithmetic on values that come from a file. Every product or sum that
// sizes a buffer or a read goes through these, so a hostile header cannot wrap
// a size around to something small.
#include <cstdint>
#include <string>

#include "engine/base/error.h"

namespace engine {

inline uint64_t checkedMul(uint64_t a, uint64_t b, const char* what) {
  uint64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r))
    throw Error(std::string("The document is damaged: the size of the ") + what + " is too large.");
  return r;
}

inline uint64_t checkedAdd(uint64_t a, uint64_t b, const char* what) {
  uint64_t r = 0;
  if (__builtin_add_overflow(a, b, &r))
    throw Error(std::string("The document is damaged: the size of the ") + what + " is too large.");
  return r;
}

}  // namespace engine
