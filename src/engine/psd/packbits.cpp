#include "engine/psd/packbits.h"

#include <algorithm>
#include <cstring>

namespace engine {

size_t unpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  size_t i = 0, o = 0;
  while (o < outSize && i < inSize) {
    const int n = static_cast<int8_t>(in[i++]);
    if (n >= 0) {
      const size_t take = std::min({size_t(n) + 1, inSize - i, outSize - o});
      std::memcpy(out + o, in + i, take);
      i += size_t(n) + 1;
      o += take;
    } else if (n != -128) {
      if (i >= inSize) break;
      const size_t take = std::min(size_t(1 - n), outSize - o);
      std::memset(out + o, in[i++], take);
      o += take;
    }
  }
  return o;
}

}  // namespace engine
