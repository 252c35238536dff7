#pragma once
// The image data of a PNG: rows go in, IDAT chunks come out. Rows are
// gathered into strips of about kStripBytes, each strip is filtered and
// deflated as a task of its own (strip_deflater.h), and finished strips are
// written in row order. At most two strips per thread are in flight, so
// memory stays the same however tall the image is.
//
// Strip boundaries depend only on the row size, never on the thread count,
// and a strip's output only on its own rows: the file is byte-identical for
// any number of threads.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "engine/png/png_chunks.h"
#include "engine/png/strip_deflater.h"

namespace engine {

class WorkerPool;

class IdatStream {
 public:
  // Raw bytes per strip: enough strips to keep every core busy on a large
  // image, few enough that the seams cost nothing measurable (a 3000 x 2000
  // RGB photo came out 0.006% larger than as one stream; the preset
  // dictionary bridges each seam).
  static constexpr size_t kStripBytes = size_t{1} << 20;

  // `threads` <= 1 compresses on the calling thread.
  IdatStream(PngChunkWriter& chunks, unsigned threads, unsigned filterDistance, bool adaptiveFilter);
  ~IdatStream();
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  // Starts a pass (the whole image, or one Adam7 pass) of rows this long;
  // the first row of a pass is filtered without a row above it.
  void beginPass(size_t rowBytes);
  void addRows(const uint8_t* rows, uint32_t count);
  // Compresses what is left and writes the end of the zlib stream.
  void finish();

 private:
  void flushStrip();
  void writeReady(size_t keepInFlight);
  void writeStrip(const DeflatedStrip& strip);

  PngChunkWriter& chunks_;
  unsigned threads_;
  unsigned filterDistance_;
  bool adaptiveFilter_;

  size_t rowBytes_ = 0;
  uint32_t rowsPerStrip_ = 1;
  StripJob current_;
  std::vector<uint8_t> previousRow_;
  std::vector<uint8_t> dictionary_;

  std::unique_ptr<WorkerPool> pool_;
  std::deque<std::future<DeflatedStrip>> inFlight_;
  bool headerWritten_ = false;
  uint32_t adler_ = 1;
};

}  // namespace engine
