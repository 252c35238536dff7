#include "engine/png/strip_deflater.h"

#include <zlib.h>

#include <algorithm>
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
//   zlib level 1, Z_RLE      photo  -2%  134 MB/s   graphics  -8%..+31%
//   zlib level 4, Z_FILTERED photo  -1%   27 MB/s   graphics   0%..+8%
//   zlib level 5, Z_FILTERED photo  -1%   13 MB/s   graphics   0%..+5%
//   zlib level 6             photo  +9%   11 MB/s   graphics  -1%..+2%
//   zlib level 7, Z_FILTERED photo   0%    4 MB/s   graphics   0%
//   libdeflate level 6       photo  +5%   42 MB/s   graphics  -8%..0%
// libdeflate always ends its output with a final block at a bit position it
// does not report, so separately compressed strips cannot be joined into one
// stream: parallel strips need zlib. Level 4 with Z_FILTERED keeps sizes
// within a few percent of the usual output at twice level 5's speed.
// The whole writer on a 6000 x 4000 RGB image of that photo: 3.5 s on one
// thread, 2.4 s on two; 30.10 MB, where ImageMagick takes 14.7 s for 30.52 MB.
constexpr int kLevel = 4;
constexpr int kMemLevel = 9;
constexpr int kStrategy = Z_FILTERED;

struct DeflateStream {
  z_stream z{};
  DeflateStream() {
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, kMemLevel, kStrategy) != Z_OK)
      throw PngError("Cannot write the PNG image: the compressor could not start (out of memory).");
  }
  ~DeflateStream() { deflateEnd(&z); }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
};

void check(int rc) {
  if (rc != Z_OK && rc != Z_BUF_ERROR)
    throw PngError("Cannot write the PNG image: compression failed (zlib error " + std::to_string(rc) + ").");
}

}  // namespace

DeflatedStrip deflateStrip(const StripJob& job) {
  RowFilter filter(job.rowBytes, job.filterDistance, job.adaptiveFilter);
  std::vector<uint8_t> filtered(job.rowBytes + 1);

  DeflateStream stream;
  z_stream& z = stream.z;
  if (!job.dictionary.empty())
    check(deflateSetDictionary(&z, job.dictionary.data(), static_cast<uInt>(job.dictionary.size())));

  DeflatedStrip result;
  const uint64_t total = uint64_t{job.rowCount} * filtered.size();
  result.bytes.resize(deflateBound(&z, static_cast<uLong>(total)) + 64);
  result.filteredSize = total;
  uint32_t adler = static_cast<uint32_t>(adler32(0, nullptr, 0));

  // Feeds `flush` to zlib until it has taken all input and, for a flush,
  // written all output; grows the output if the bound was ever too small.
  auto run = [&](int flush) {
    for (;;) {
      if (z.total_out == result.bytes.size()) result.bytes.resize(result.bytes.size() * 2);
      z.next_out = result.bytes.data() + z.total_out;
      z.avail_out = static_cast<uInt>(std::min<size_t>(result.bytes.size() - z.total_out, 1u << 30));
      check(deflate(&z, flush));
      if (z.avail_in == 0 && z.avail_out != 0) return;
    }
  };

  for (uint32_t r = 0; r < job.rowCount; ++r) {
    const uint8_t* row = job.rows.data() + size_t{r} * job.rowBytes;
    const uint8_t* above = r > 0 ? row - job.rowBytes : (job.previousRow.empty() ? nullptr : job.previousRow.data());
    filter.apply(row, above, filtered.data());
    adler = static_cast<uint32_t>(adler32(adler, filtered.data(), static_cast<uInt>(filtered.size())));
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    run(Z_NO_FLUSH);
  }
  run(Z_SYNC_FLUSH);
  result.bytes.resize(z.total_out);
  result.adler = adler;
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
  return {0x03, 0x00, static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
          static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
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
