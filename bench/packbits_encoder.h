#pragma once
// PackBits, the run-length scheme of Photoshop's RLE compression. A header
// byte n from 0 to 127 is followed by n + 1 literal bytes; n from -127 to -1
// by one byte that repeats 1 - n times. Runs of three or more are packed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline void packBits(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(257 - run));  // -(run - 1) as a byte
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // Literals until the next run of three or the 128-byte limit.
    size_t start = i, count = 0;
    while (i < n && count < 128) {
      if (i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
      ++i;
      ++count;
    }
    out.push_back(static_cast<uint8_t>(count - 1));
    out.insert(out.end(), in + start, in + start + count);
  }
}

}  // namespace bench
