#include "engine/png/row_filter.h"

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

enum : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The cost of a filtered byte: its distance from zero read as a signed value.
inline uint32_t cost(uint8_t v) { return static_cast<uint32_t>(std::abs(static_cast<int>(static_cast<int8_t>(v)))); }

uint64_t sumCost(const uint8_t* bytes, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += cost(bytes[i]);
  return sum;
}

// Each filter is its own simple loop so the compiler can vectorise it; the
// left neighbour of the first pixel and the row above the first row are 0.
void filterSub(const uint8_t* r, size_t n, unsigned d, uint8_t* out) {
  std::memcpy(out, r, d < n ? d : n);
  for (size_t i = d; i < n; ++i) out[i] = static_cast<uint8_t>(r[i] - r[i - d]);
}

void filterUp(const uint8_t* r, const uint8_t* p, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(r[i] - p[i]);
}

void filterAverage(const uint8_t* r, const uint8_t* p, size_t n, unsigned d, uint8_t* out) {
  const size_t head = d < n ? d : n;
  for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(r[i] - (p[i] >> 1));
  for (size_t i = d; i < n; ++i) out[i] = static_cast<uint8_t>(r[i] - ((unsigned{r[i - d]} + p[i]) >> 1));
}

void filterPaeth(const uint8_t* r, const uint8_t* p, size_t n, unsigned d, uint8_t* out) {
  // With no left neighbour the Paeth predictor is the byte above.
  const size_t head = d < n ? d : n;
  for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(r[i] - p[i]);
  for (size_t i = d; i < n; ++i) {
    const int a = r[i - d], b = p[i], c = p[i - d];
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    out[i] = static_cast<uint8_t>(r[i] - predicted);
  }
}

}  // namespace

RowFilter::RowFilter(size_t rowBytes, unsigned distance, bool adaptive)
    : rowBytes_(rowBytes), distance_(distance == 0 ? 1 : distance), adaptive_(adaptive) {
  if (adaptive_) {
    zeros_.assign(rowBytes_, 0);
    candidates_.resize(rowBytes_ * 4);
  }
}

void RowFilter::apply(const uint8_t* row, const uint8_t* previous, uint8_t* out) {
  const size_t n = rowBytes_;
  if (!adaptive_) {
    out[0] = kNone;
    std::memcpy(out + 1, row, n);
    return;
  }
  const uint8_t* above = previous ? previous : zeros_.data();
  uint8_t* sub = candidates_.data();
  uint8_t* up = sub + n;
  uint8_t* average = up + n;
  uint8_t* paeth = average + n;
  filterSub(row, n, distance_, sub);
  filterUp(row, above, n, up);
  filterAverage(row, above, n, distance_, average);
  filterPaeth(row, above, n, distance_, paeth);

  // Ties go to the simpler filter, so equal inputs always pick the same one.
  const uint8_t* best = row;
  uint8_t bestType = kNone;
  uint64_t bestCost = sumCost(row, n);
  const uint8_t* choices[] = {sub, up, average, paeth};
  for (uint8_t type = kSub; type <= kPaeth; ++type) {
    const uint64_t c = sumCost(choices[type - 1], n);
    if (c < bestCost) {
      bestCost = c;
      best = choices[type - 1];
      bestType = type;
    }
  }
  out[0] = bestType;
  std::memcpy(out + 1, best, n);
}

}  // namespace engine
