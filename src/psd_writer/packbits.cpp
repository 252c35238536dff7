#include "psd_writer/packbits.h"

namespace psdwriter {

void appendPackBits(const uint8_t* row, size_t length, std::vector<uint8_t>& out, unsigned shortestRun) {
  constexpr size_t kMaxPacket = 128;
  const size_t minRun = shortestRun < 2 ? 2 : shortestRun;
  // Whether a run worth a repeat packet starts at `at`.
  const auto runStarts = [&](size_t at) {
    if (at + minRun > length) return false;
    for (size_t k = 1; k < minRun; ++k)
      if (row[at + k] != row[at]) return false;
    return true;
  };
  size_t i = 0;
  while (i < length) {
    size_t run = 1;
    while (i + run < length && run < kMaxPacket && row[i + run] == row[i]) ++run;
    if (run >= minRun) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Otherwise copy literally up to the next run worth packing.
    size_t literal = 1;
    while (i + literal < length && literal < kMaxPacket && !runStarts(i + literal)) ++literal;
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
}

std::vector<uint8_t> packBits(const uint8_t* row, size_t length, unsigned shortestRun) {
  std::vector<uint8_t> out;
  appendPackBits(row, length, out, shortestRun);
  return out;
}

}  // namespace psdwriter
