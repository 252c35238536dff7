// The row filter against a plain, byte-at-a-time reading of the PNG rules:
// the vector paths (32, then 16 bytes at a time, then single bytes) must
// choose the same filter and write the same bytes for every distance, for
// rows shorter than a vector and for ragged ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/png/row_filter.h"

namespace {

using Bytes = std::vector<uint8_t>;

int absSigned(uint8_t v) { return std::abs(static_cast<int>(static_cast<int8_t>(v))); }

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filter type byte followed by the filtered row, choosing by the smallest
// sum of signed magnitudes, ties to the lower type.
Bytes referenceFilter(const Bytes& row, const Bytes* above, unsigned d) {
  const size_t n = row.size();
  auto left = [&](size_t i) { return i >= d ? int{row[i - d]} : 0; };
  auto up = [&](size_t i) { return above ? int{(*above)[i]} : 0; };
  auto upLeft = [&](size_t i) { return above && i >= d ? int{(*above)[i - d]} : 0; };
  Bytes best;
  long bestCost = -1;
  for (int type = 0; type <= 4; ++type) {
    Bytes out{static_cast<uint8_t>(type)};
    long cost = 0;
    for (size_t i = 0; i < n; ++i) {
      int predicted = 0;
      switch (type) {
        case 1: predicted = left(i); break;
        case 2: predicted = up(i); break;
        case 3: predicted = (left(i) + up(i)) / 2; break;
        case 4: predicted = paeth(left(i), up(i), upLeft(i)); break;
      }
      const uint8_t v = static_cast<uint8_t>(row[i] - predicted);
      out.push_back(v);
      cost += absSigned(v);
    }
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      best = out;
    }
  }
  return best;
}

// Rows that favour each filter in turn: noise (none), horizontal ramps
// (sub), vertical repeats (up), smooth two-way gradients (average, Paeth),
// and extremes where the signed cost of 0x80 and wrap-around matter.
Bytes makeRow(int kind, size_t n, unsigned d, std::mt19937& rng) {
  Bytes row(n);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: row[i] = static_cast<uint8_t>(rng()); break;
      case 1: row[i] = static_cast<uint8_t>(i / d * 3 + rng() % 2); break;
      case 2: row[i] = static_cast<uint8_t>(i * 7); break;
      case 3: row[i] = static_cast<uint8_t>(i / d * 2 + rng() % 5); break;
      default: row[i] = rng() % 2 ? 0x80 : (rng() % 2 ? 0xFF : 0x00); break;
    }
  }
  return row;
}

TEST(RowFilter, ChoosesAndWritesWhatThePlainRulesGiveForEveryDistanceAndLength) {
  std::mt19937 rng(7);
  for (unsigned d : {1u, 2u, 3u, 4u, 6u, 8u}) {
    for (size_t n : {size_t{1}, size_t{5}, size_t{15}, size_t{16}, size_t{17}, size_t{53}, size_t{100}, size_t{1003}}) {
      if (n < d) continue;
      engine::RowFilter filter(n, d, true);
      for (int kind = 0; kind <= 4; ++kind) {
        for (int aboveKind = -1; aboveKind <= 4; ++aboveKind) {
          const Bytes row = makeRow(kind, n, d, rng);
          const Bytes above = aboveKind < 0 ? Bytes{} : makeRow(aboveKind, n, d, rng);
          const Bytes* abovePtr = aboveKind < 0 ? nullptr : &above;
          Bytes out(n + 1);
          filter.apply(row.data(), abovePtr ? above.data() : nullptr, out.data());
          ASSERT_EQ(out, referenceFilter(row, abovePtr, d))
              << "distance " << d << ", length " << n << ", row kind " << kind << ", above kind " << aboveKind;
        }
      }
    }
  }
}

TEST(RowFilter, NonAdaptiveRowsStayUnfiltered) {
  const Bytes row = {1, 2, 3, 250, 0x80};
  engine::RowFilter filter(row.size(), 1, false);
  Bytes out(row.size() + 1);
  EXPECT_EQ(filter.apply(row.data(), nullptr, out.data()), 0u);
  EXPECT_EQ(out, (Bytes{0, 1, 2, 3, 250, 0x80}));
}

}  // namespace
