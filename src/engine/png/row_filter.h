#pragma once
// PNG row filtering. Each row is stored as one filter-type byte followed by
// the row's bytes minus a prediction from the pixel to the left, the one
// above, or both. A good prediction turns smooth image areas into runs of
// small numbers that deflate packs far better than raw samples.
//
// The choice per row is the usual heuristic: try all five filters and keep
// the one whose output has the smallest sum of absolute (signed) byte values.
// Palette images and images below 8 bits per sample are not filtered: their
// bytes are indices or packed samples, where prediction only adds noise.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class RowFilter {
 public:
  // `distance`: bytes between a byte and the same byte of the pixel to the
  // left (at least 1). `adaptive` false writes every row unfiltered.
  RowFilter(size_t rowBytes, unsigned distance, bool adaptive);

  // Writes rowBytes + 1 bytes to `out`: the filter type, then the filtered
  // row. `previous` is the row above in the same pass, or nullptr for the
  // first row of a pass. The result depends only on `row` and `previous`.
  // Returns the cost of the chosen filter (the sum of absolute filtered
  // values; 0 when not adaptive): how much detail prediction left over.
  uint64_t apply(const uint8_t* row, const uint8_t* previous, uint8_t* out);

  size_t rowBytes() const { return rowBytes_; }

 private:
  size_t rowBytes_;
  unsigned distance_;
  bool adaptive_;
  std::vector<uint8_t> zeros_;
};

}  // namespace engine
