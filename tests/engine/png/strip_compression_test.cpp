// How a strip is compressed: run-length matching by default, a match search
// only where sampled repeats say it pays, and never a larger result than
// run-length matching alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/png/repeat_estimate.h"
#include "engine/png/row_filter.h"
#include "engine/png/strip_deflater.h"

namespace {

using Bytes = std::vector<uint8_t>;

// --- The repeat estimate on its own -------------------------------------------

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Runs of 4 to 40 equal bytes, each run a random value: all of it is
// run-length matching's.
Bytes randomRuns(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) b.insert(b.end(), 4 + rng() % 37, static_cast<uint8_t>(rng()));
  b.resize(n);
  return b;
}

// One random phrase over and over: what a match search lives on.
Bytes repeatedPhrase(size_t n, size_t phrase, uint32_t seed) {
  const Bytes p = randomBytes(phrase, seed);
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = p[i % phrase];
  return b;
}

// Raw deflate, ended by a sync flush as a strip is.
size_t rawDeflateSize(const Bytes& data, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
  Bytes out(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  const size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

struct EstimateCase {
  const char* name;
  std::function<Bytes()> make;
  double minShare, maxShare;
};

TEST(RepeatEstimate, TellsRepeatsFromNoiseAndRunsWholeAndSampled) {
  const EstimateCase cases[] = {
      {"empty", [] { return Bytes{}; }, 0.0, 0.0},
      {"shorter than a hash key",
       [] {
         return Bytes{1, 2, 3};
       },
       0.0, 0.0},
      {"noise", [] { return randomBytes(1 << 20, 1); }, 0.0, 0.01},
      {"runs", [] { return randomRuns(1 << 20, 2); }, 0.0, 0.01},
      {"a 300-byte phrase repeated", [] { return repeatedPhrase(1 << 20, 300, 3); }, 0.5, 1.0},
      {"a 9000-byte phrase repeated", [] { return repeatedPhrase(1 << 20, 9000, 4); }, 0.3, 1.0},
  };
  for (const EstimateCase& c : cases) {
    const Bytes data = c.make();
    const size_t runLength = rawDeflateSize(data, 1, Z_RLE);
    for (const auto& [window, windows] : {std::pair<size_t, unsigned>{data.size() + 1, 1}, {16384, 4}}) {
      const engine::RepeatEstimate e = engine::estimateRepeats(data.data(), data.size(), window, windows);
      const double share = e.savedShare(runLength, data.size());
      EXPECT_GE(share, c.minShare) << c.name << ", windows of " << window;
      EXPECT_LE(share, c.maxShare) << c.name << ", windows of " << window;
      EXPECT_EQ(e.scannedBytes, std::min<size_t>(data.size(), window * windows)) << c.name;
    }
  }
}

// --- Whole strips ------------------------------------------------------------

constexpr uint32_t kWidth = 700, kHeight = 400;  // RGB 8-bit: about 0.8 MiB

// A photograph's stand-in: smooth light with sensor grain.
Bytes photoRows() {
  std::mt19937 rng(7);
  Bytes rows(size_t{kWidth} * 3 * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        rows[(size_t{y} * kWidth + x) * 3 + c] = static_cast<uint8_t>(60 + (x + 2 * y) / 8 + 30 * c + rng() % 7);
  return rows;
}

// Graphics: a small random tile repeated, as glyphs and icons repeat.
Bytes tiledRows() {
  const Bytes tile = randomBytes(37 * 23 * 3, 8);
  Bytes rows(size_t{kWidth} * 3 * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (uint32_t c = 0; c < 3; ++c) rows[(size_t{y} * kWidth + x) * 3 + c] = tile[((y % 23) * 37 + x % 37) * 3 + c];
  return rows;
}

engine::StripJob jobFor(Bytes rows) {
  engine::StripJob job;
  job.rowBytes = size_t{kWidth} * 3;
  job.rowCount = kHeight;
  job.rows = std::move(rows);
  job.filterDistance = 3;
  return job;
}

Bytes filtered(const engine::StripJob& job) {
  engine::RowFilter filter(job.rowBytes, job.filterDistance, job.adaptiveFilter);
  Bytes out(size_t{job.rowCount} * (job.rowBytes + 1));
  for (uint32_t r = 0; r < job.rowCount; ++r)
    filter.apply(job.rows.data() + r * job.rowBytes, r == 0 ? nullptr : job.rows.data() + (r - 1) * job.rowBytes,
                 out.data() + r * (job.rowBytes + 1));
  return out;
}

Bytes rawInflate(const Bytes& data, size_t expected) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  Bytes out(expected + 1);
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_SYNC_FLUSH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

struct StripCase {
  const char* name;
  Bytes (*rows)();
  // Most the strip may be, as a share of the smaller of Z_RLE and level 6.
  double atMostOfBest;
};

// Photographs stay with run-length matching; repeated graphics get the match
// search. Either way the strip inflates to its filtered rows and is never
// larger than run-length matching would make it.
TEST(StripCompression, SearchesForMatchesOnlyWhereRepeatsPay) {
  const StripCase cases[] = {
      {"photograph", photoRows, 1.02},
      {"repeated tile", tiledRows, 1.0},
  };
  for (const StripCase& c : cases) {
    const engine::StripJob job = jobFor(c.rows());
    const Bytes plain = filtered(job);
    const size_t runLength = rawDeflateSize(plain, 1, Z_RLE);
    const size_t searched = rawDeflateSize(plain, 6, Z_FILTERED);
    const engine::DeflatedStrip strip = engine::deflateStrip(job);
    EXPECT_EQ(rawInflate(Bytes(strip.bytes().begin(), strip.bytes().end()), plain.size()), plain) << c.name;
    EXPECT_EQ(strip.filteredSize, plain.size()) << c.name;
    EXPECT_LE(strip.size, runLength) << c.name;
    EXPECT_LE(strip.size, c.atMostOfBest * std::min(runLength, searched)) << c.name;
    // A buffer handed back from an earlier strip, too small or larger and
    // full of old bytes, changes nothing.
    const std::vector<uint8_t> bytes(strip.bytes().begin(), strip.bytes().end());
    for (size_t reused : {size_t{100}, size_t{4} << 20}) {
      engine::StripBuffer old;
      old.reserve(reused);
      std::fill(old.bytes.get(), old.bytes.get() + reused, 0xEE);
      const engine::DeflatedStrip again = engine::deflateStrip(job, std::move(old));
      EXPECT_EQ(std::vector<uint8_t>(again.bytes().begin(), again.bytes().end()), bytes) << c.name << " " << reused;
      EXPECT_EQ(again.adler, strip.adler) << c.name;
    }
  }
}

}  // namespace
