#include "engine/png/repeat_estimate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr unsigned kHashBits = 15;
constexpr size_t kWindow = 32768;  // deflate's reach
constexpr size_t kLongestMatch = 258;
// A length and a distance code with their extra bits, in a typical dynamic
// Huffman block.
constexpr double kRepeatBits = 24.0;

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t hashOf(uint32_t key) { return (key * 2654435761u) >> (32 - kHashBits); }

// How many bytes from `a` and `b` agree, at most `limit`.
size_t agreeingBytes(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    const uint64_t diff = load64(a + n) ^ load64(b + n);
    if (diff != 0) {
      if constexpr (std::endian::native == std::endian::little) return n + (std::countr_zero(diff) >> 3);
      break;
    }
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Bytes of [from, to) that differ from the byte before them.
uint64_t literalsIn(const uint8_t* data, size_t from, size_t to) {
  uint64_t n = 0;
  for (size_t k = from; k < to; ++k) n += data[k] != data[k - 1];
  return n;
}

}  // namespace

double RepeatEstimate::savedShare(size_t runLengthBytes, size_t totalBytes) const {
  if (literals == 0 || runLengthBytes == 0 || totalBytes == 0) return 0;
  // The run-length stream's bits for the part that was scanned.
  const double sampleBits =
      8.0 * static_cast<double>(runLengthBytes) * static_cast<double>(scannedBytes) / static_cast<double>(totalBytes);
  const double bitsPerLiteral = sampleBits / static_cast<double>(literals);
  double saved = 0;
  for (unsigned covered = 1; covered < kExactCounts; ++covered) {
    const double each = covered * bitsPerLiteral - kRepeatBits;
    if (each > 0) saved += each * static_cast<double>(repeatsCovering[covered]);
  }
  const double longSaved =
      static_cast<double>(longRepeatLiterals) * bitsPerLiteral - static_cast<double>(longRepeats) * kRepeatBits;
  return (saved + std::max(0.0, longSaved)) / sampleBits;
}

namespace {

// Scans [from, to) of `data`, adding to `e`. `last` holds position + 1 of the
// last literal seen with each hash; entries before `from` are ignored, so
// windows never match into each other.
void scanWindow(const uint8_t* data, size_t from, size_t to, std::vector<uint32_t>& last, RepeatEstimate& e) {
  if (from >= to) return;
  if (from == 0) {
    e.literals += 1;
    from = 1;
  }
  size_t i = from;
  while (i + 4 <= to) {
    // Inside a run: run-length matching covers it already.
    if (data[i] == data[i - 1]) {
      ++i;
      continue;
    }
    const uint32_t key = load32(data + i);
    uint32_t& slot = last[hashOf(key)];
    const size_t candidate = slot;  // position + 1
    slot = static_cast<uint32_t>(i + 1);
    if (candidate > from) {
      const size_t earlier = candidate - 1;
      const size_t distance = i - earlier;
      if (distance > 1 && distance <= kWindow && load32(data + earlier) == key) {
        const size_t length = 4 + agreeingBytes(data + earlier + 4, data + i + 4, std::min(kLongestMatch, to - i) - 4);
        const uint64_t covered = 1 + literalsIn(data, i + 1, i + length);
        e.literals += covered;
        if (covered < RepeatEstimate::kExactCounts) {
          ++e.repeatsCovering[covered];
        } else {
          ++e.longRepeats;
          e.longRepeatLiterals += covered;
        }
        i += length;
        continue;
      }
    }
    ++e.literals;
    ++i;
  }
  if (i < to) e.literals += literalsIn(data, i, to);
}

}  // namespace

RepeatEstimate estimateRepeats(const uint8_t* data, size_t size, size_t windowBytes, unsigned windows) {
  RepeatEstimate e;
  std::vector<uint32_t> last(size_t{1} << kHashBits, 0);
  if (windows < 2 || size <= windowBytes * windows) {
    scanWindow(data, 0, size, last, e);
    e.scannedBytes = size;
    return e;
  }
  // Evenly spread windows, the first at the start and the last at the end.
  const size_t spacing = (size - windowBytes) / (windows - 1);
  for (unsigned w = 0; w < windows; ++w) {
    const size_t from = w * spacing;
    scanWindow(data, from, from + windowBytes, last, e);
  }
  e.scannedBytes = windowBytes * windows;
  return e;
}

}  // namespace engine
