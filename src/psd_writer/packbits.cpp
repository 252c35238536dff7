#include "psd_writer/packbits.h"

#include <algorithm>

namespace make_samples {

std::vector<uint8_t> packBits(const uint8_t* row, size_t length) {
  constexpr size_t kMaxRun = 128;
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < length) {
    // A run of at least three equal bytes is worth a repeat packet.
    size_t run = 1;
    while (i + run < length && run < kMaxRun && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Otherwise copy literally up to the next run of three.
    size_t literal = 0;
    while (i + literal < length && literal < kMaxRun) {
      const size_t at = i + literal;
      if (at + 2 < length && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
  return out;
}

}  // namespace make_samples
