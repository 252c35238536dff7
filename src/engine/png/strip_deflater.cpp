#include "engine/png/strip_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/png/png_error.h"
#include "engine/png/row_filter.h"

namespace engine {

namespace {

// Compression settings, chosen on measurement (zlib 1.2.13, libdeflate 1.14,
// x86-64). Input: the filtered rows of an 18 MB photographic RGB image with
// grain, and of four graphic-art documents of 0.3 to 1 MPixel. Sizes are
// relative to zlib level 7 with Z_FILTERED, what ImageMagick writes by
// default; speeds are for the photo on one core.
//   zlib level 1             photo +17%  100 MB/s   graphics +26%..+214%
//   zlib Z_RLE               photo  -2%  134 MB/s   graphics  -8%..+31%
//   zlib level 4, Z_FILTERED photo  -1%   27 MB/s   graphics   0%..+8%
//     with max_chain 8       photo  -2%   39 MB/s   graphics  -0%..+10%
//     with max_chain 4       photo  -2%   54 MB/s   graphics  -0%..+12%
//   zlib level 5, Z_FILTERED photo  -1%   13 MB/s   graphics   0%..+5%
//   zlib level 6             photo  +9%   11 MB/s   graphics  -1%..+2%
//   zlib level 7, Z_FILTERED photo   0%    4 MB/s   graphics   0%
//   libdeflate level 6       photo  +5%   42 MB/s   graphics  -8%..0%
// libdeflate always ends its output with a final block at a bit position it
// does not report, so separately compressed strips cannot be joined into one
// stream: parallel strips need zlib.
//
// What pays depends on the content, so each strip picks its settings from
// how much detail the row filters left: the mean absolute filtered byte.
//  - Smooth strips (flat colour, line art, text; the graphics above have a
//    mean of 0.01 to 0.3) reward a longer match search, which costs little
//    there because matches are found quickly: level 6, Z_FILTERED.
//  - Strips in between (1.0 for the effects-heavy graphic above) keep a
//    short search: level 4, Z_FILTERED, max_chain 4.
//  - Detailed strips (photographs, grain, 16-bit samples) hardly contain
//    long repeats; plain run-length matching (Z_RLE) makes the same size at
//    a fraction of the time. Measured on the benchmark documents: 8-bit RGB
//    (mean 1.6) 22.03 MB either way, 0.54 s against 1.24 s of CPU; 16-bit
//    RGB (mean 22.9) 82.94 MB against 82.88 MB, 0.84 s against 3.43 s; zlib
//    level 7 needs 5.5 s and 3.2 s for 22.32 MB and 82.90 MB. On the 1.0
//    graphic, though, Z_RLE is 26% larger, hence the middle tier.
// The choice depends only on the strip's own bytes, so output stays
// deterministic.
constexpr double kModerateMeanCost = 1.0;
constexpr double kDetailedMeanCost = 1.5;
constexpr int kMemLevel = 9;

struct DeflateSettings {
  int level;
  int strategy;
  int goodLength, maxLazy, niceLength, maxChain;  // 0: the level's own
};
constexpr DeflateSettings kSmooth{6, Z_FILTERED, 0, 0, 0, 0};
constexpr DeflateSettings kModerate{4, Z_FILTERED, 4, 4, 16, 4};
constexpr DeflateSettings kDetailed{1, Z_RLE, 0, 0, 0, 0};

const DeflateSettings& settingsFor(uint64_t detail, size_t bytes) {
  const double mean = bytes == 0 ? 0 : static_cast<double>(detail) / static_cast<double>(bytes);
  if (mean >= kDetailedMeanCost) return kDetailed;
  if (mean >= kModerateMeanCost) return kModerate;
  return kSmooth;
}

struct DeflateStream {
  z_stream z{};
  explicit DeflateStream(const DeflateSettings& s) {
    if (deflateInit2(&z, s.level, Z_DEFLATED, -15, kMemLevel, s.strategy) != Z_OK)
      throw PngError("Cannot write the PNG image: the compressor could not start (out of memory).");
    if (s.maxChain != 0) deflateTune(&z, s.goodLength, s.maxLazy, s.niceLength, s.maxChain);
  }
  ~DeflateStream() { deflateEnd(&z); }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
};

void check(int rc) {
  if (rc != Z_OK && rc != Z_BUF_ERROR)
    throw PngError("Cannot write the PNG image: compression failed (zlib error " + std::to_string(rc) + ").");
}

// Per-thread scratch space for the filtered strip and its compressed form,
// kept from strip to strip: allocating and faulting in fresh megabytes for
// every strip cost more than the row filters. Left uninitialised on purpose.
class Scratch {
 public:
  uint8_t* filtered(size_t size) { return grow(filtered_, filteredSize_, size, 0); }
  // Keeps the first `keep` bytes when it has to grow.
  uint8_t* output(size_t size, size_t keep) { return grow(output_, outputSize_, size, keep); }
  // An unusually large strip (very wide rows) does not pin its memory.
  void trim() {
    constexpr size_t kKeep = size_t{8} << 20;
    if (filteredSize_ > kKeep) {
      filtered_.reset();
      filteredSize_ = 0;
    }
    if (outputSize_ > kKeep) {
      output_.reset();
      outputSize_ = 0;
    }
  }

 private:
  static uint8_t* grow(std::unique_ptr<uint8_t[]>& buffer, size_t& capacity, size_t size, size_t keep) {
    if (size > capacity) {
      std::unique_ptr<uint8_t[]> larger(new uint8_t[size]);
      if (keep > 0) std::copy(buffer.get(), buffer.get() + keep, larger.get());
      buffer = std::move(larger);
      capacity = size;
    }
    return buffer.get();
  }
  std::unique_ptr<uint8_t[]> filtered_, output_;
  size_t filteredSize_ = 0, outputSize_ = 0;
};

Scratch& threadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

}  // namespace

DeflatedStrip deflateStrip(const StripJob& job) {
  // Filter the whole strip first: its detail decides the settings.
  RowFilter filter(job.rowBytes, job.filterDistance, job.adaptiveFilter);
  const size_t filteredRow = job.rowBytes + 1;
  const size_t filteredSize = size_t{job.rowCount} * filteredRow;
  Scratch& scratch = threadScratch();
  uint8_t* filtered = scratch.filtered(filteredSize);
  uint64_t detail = 0;
  for (uint32_t r = 0; r < job.rowCount; ++r) {
    const uint8_t* row = job.rows.data() + size_t{r} * job.rowBytes;
    const uint8_t* above = r > 0 ? row - job.rowBytes : (job.previousRow.empty() ? nullptr : job.previousRow.data());
    detail += filter.apply(row, above, filtered + size_t{r} * filteredRow);
  }
  DeflateStream stream(settingsFor(detail, filteredSize));
  z_stream& z = stream.z;
  if (!job.dictionary.empty())
    check(deflateSetDictionary(&z, job.dictionary.data(), static_cast<uInt>(job.dictionary.size())));

  DeflatedStrip result;
  result.filteredSize = filteredSize;
  // zlib counts in 32 bits: feed and collect at most 1 GiB per call.
  constexpr size_t kChunk = size_t{1} << 30;
  size_t outSize = deflateBound(&z, static_cast<uLong>(filteredSize)) + 64;
  uint8_t* out = scratch.output(outSize, 0);
  size_t fed = 0;
  for (;;) {
    if (z.avail_in == 0 && fed < filteredSize) {
      z.next_in = filtered + fed;
      z.avail_in = static_cast<uInt>(std::min(kChunk, filteredSize - fed));
      fed += z.avail_in;
    }
    if (z.total_out == outSize) {  // the bound was too small after all
      outSize *= 2;
      out = scratch.output(outSize, z.total_out);
    }
    z.next_out = out + z.total_out;
    z.avail_out = static_cast<uInt>(std::min(kChunk, outSize - z.total_out));
    check(deflate(&z, fed < filteredSize ? Z_NO_FLUSH : Z_SYNC_FLUSH));
    if (fed == filteredSize && z.avail_in == 0 && z.avail_out != 0) break;
  }
  result.bytes.assign(out, out + z.total_out);
  result.adler = static_cast<uint32_t>(adler32_z(1, filtered, filteredSize));
  scratch.trim();
  return result;
}

std::vector<uint8_t> dictionaryAfter(const StripJob& job) {
  const size_t filteredRow = job.rowBytes + 1;
  const uint32_t tailRows =
      static_cast<uint32_t>(std::min<uint64_t>(job.rowCount, (kDeflateWindow + filteredRow - 1) / filteredRow));
  const uint32_t first = job.rowCount - tailRows;

  std::vector<uint8_t> joined;
  joined.reserve(job.dictionary.size() + tailRows * filteredRow);
  joined.insert(joined.end(), job.dictionary.begin(), job.dictionary.end());
  RowFilter filter(job.rowBytes, job.filterDistance, job.adaptiveFilter);
  std::vector<uint8_t> filtered(filteredRow);
  for (uint32_t r = first; r < job.rowCount; ++r) {
    const uint8_t* row = job.rows.data() + size_t{r} * job.rowBytes;
    const uint8_t* above = r > 0 ? row - job.rowBytes : (job.previousRow.empty() ? nullptr : job.previousRow.data());
    filter.apply(row, above, filtered.data());
    joined.insert(joined.end(), filtered.begin(), filtered.end());
  }
  if (joined.size() > kDeflateWindow) joined.erase(joined.begin(), joined.end() - kDeflateWindow);
  return joined;
}

std::vector<uint8_t> deflateStreamTrailer(uint32_t adler) {
  // BFINAL=1, BTYPE=01 (fixed codes), then end-of-block (seven 0 bits).
  return {0x03,
          0x00,
          static_cast<uint8_t>(adler >> 24),
          static_cast<uint8_t>(adler >> 16),
          static_cast<uint8_t>(adler >> 8),
          static_cast<uint8_t>(adler)};
}

std::vector<uint8_t> zlibStreamHeader() {
  // CMF 0x78: deflate with a 32 KiB window. FLG: level class 1 ("fast"), no
  // preset dictionary, check bits making CMF*256+FLG a multiple of 31.
  const unsigned cmf = 0x78;
  unsigned flg = 1u << 6;
  flg += (31 - (cmf * 256 + flg) % 31) % 31;
  return {static_cast<uint8_t>(cmf), static_cast<uint8_t>(flg)};
}

uint32_t combineAdler(uint32_t first, uint32_t second, uint64_t secondLength) {
  return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace engine
