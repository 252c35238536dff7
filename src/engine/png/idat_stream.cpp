#include "engine/png/idat_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/png/worker_pool.h"

namespace engine {

IdatStream::IdatStream(PngChunkWriter& chunks, unsigned threads, unsigned filterDistance, bool adaptiveFilter)
    : chunks_(chunks), threads_(threads), filterDistance_(filterDistance), adaptiveFilter_(adaptiveFilter) {}

IdatStream::~IdatStream() = default;

void IdatStream::beginPass(size_t rowBytes) {
  flushStrip();
  rowBytes_ = rowBytes;
  rowsPerStrip_ = static_cast<uint32_t>(std::max<size_t>(1, kStripBytes / rowBytes));
  previousRow_.clear();
}

void IdatStream::addRows(const uint8_t* rows, uint32_t count) {
  while (count > 0) {
    if (current_.rowCount == 0) current_.rows.reserve(size_t{rowsPerStrip_} * rowBytes_);
    const uint32_t take = std::min(count, rowsPerStrip_ - current_.rowCount);
    const size_t bytes = size_t{take} * rowBytes_;
    current_.rows.insert(current_.rows.end(), rows, rows + bytes);
    current_.rowCount += take;
    rows += bytes;
    count -= take;
    if (current_.rowCount == rowsPerStrip_) flushStrip();
  }
}

void IdatStream::flushStrip() {
  if (current_.rowCount == 0) return;
  StripJob job = std::move(current_);
  current_ = StripJob{};
  job.rowBytes = rowBytes_;
  job.filterDistance = filterDistance_;
  job.adaptiveFilter = adaptiveFilter_;
  job.previousRow = std::move(previousRow_);
  job.dictionary = std::move(dictionary_);

  // What the next strip needs from this one, taken before the job moves on.
  dictionary_ = dictionaryAfter(job);
  previousRow_.assign(job.rows.end() - static_cast<std::ptrdiff_t>(rowBytes_), job.rows.end());

  if (threads_ <= 1) {
    writeStrip(deflateStrip(job));
    return;
  }
  if (!pool_) pool_ = std::make_unique<WorkerPool>(threads_);
  inFlight_.push_back(pool_->submit<DeflatedStrip>(
      [shared = std::make_shared<StripJob>(std::move(job))] { return deflateStrip(*shared); }));
  writeReady(2 * size_t{threads_});
}

// Writes finished strips from the front of the queue; waits while more than
// `keepInFlight` are outstanding.
void IdatStream::writeReady(size_t keepInFlight) {
  while (!inFlight_.empty()) {
    auto& front = inFlight_.front();
    if (inFlight_.size() <= keepInFlight && front.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return;
    DeflatedStrip strip = front.get();
    inFlight_.pop_front();
    writeStrip(strip);
  }
}

void IdatStream::writeStrip(const DeflatedStrip& strip) {
  if (!headerWritten_) {
    const std::vector<uint8_t> header = zlibStreamHeader();
    chunks_.chunk("IDAT", {header, strip.bytes});
    headerWritten_ = true;
  } else {
    chunks_.chunk("IDAT", strip.bytes);
  }
  adler_ = combineAdler(adler_, strip.adler, strip.filteredSize);
}

void IdatStream::finish() {
  flushStrip();
  writeReady(0);
  if (!headerWritten_) {
    chunks_.chunk("IDAT", zlibStreamHeader());
    headerWritten_ = true;
  }
  chunks_.chunk("IDAT", deflateStreamTrailer(adler_));
}

}  // namespace engine
