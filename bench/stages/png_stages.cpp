// The PNG writer's stages, one at a time, on PNG rows of the benchmark
// picture (bench_pixels.h) at 8 and 16 bits: what a change to a filter or
// to the deflater buys, without a whole conversion's noise. Run:
//   build/bin/bench-png-stages --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../bench_pixels.h"
#include "engine/png/idat_stream.h"
#include "engine/png/row_filter.h"
#include "engine/png/run_length_deflater.h"
#include "engine/png/strip_deflater.h"

namespace {

constexpr uint32_t kWidth = 6000;

// About one strip of interleaved RGB rows, big-endian at 16 bits, taken
// where the picture has photograph and panels alike.
std::vector<uint8_t> pngRows(int bytesPerSample, uint32_t* rowCount) {
  const size_t rowBytes = size_t{kWidth} * 3 * bytesPerSample;
  *rowCount = static_cast<uint32_t>(engine::IdatStream::kStripBytes / rowBytes);
  const bench::BenchPicture picture(kWidth, 4000);
  std::vector<uint8_t> rows(rowBytes * *rowCount);
  std::vector<uint16_t> channel(kWidth);
  for (uint32_t r = 0; r < *rowCount; ++r) {
    for (int c = 0; c < 3; ++c) {
      picture.row16(1200 + r, c, channel.data());
      for (uint32_t x = 0; x < kWidth; ++x) {
        uint8_t* sample = rows.data() + r * rowBytes + (size_t{x} * 3 + c) * bytesPerSample;
        sample[0] = static_cast<uint8_t>(channel[x] >> 8);
        if (bytesPerSample == 2) sample[1] = static_cast<uint8_t>(channel[x]);
      }
    }
  }
  return rows;
}

engine::StripJob stripJob(int bytesPerSample) {
  engine::StripJob job;
  job.rows = pngRows(bytesPerSample, &job.rowCount);
  job.rowBytes = size_t{kWidth} * 3 * bytesPerSample;
  job.filterDistance = 3 * bytesPerSample;
  return job;
}

std::vector<uint8_t> filtered(const engine::StripJob& job) {
  engine::RowFilter filter(job.rowBytes, job.filterDistance, true);
  std::vector<uint8_t> out(job.rowCount * (job.rowBytes + 1));
  for (uint32_t r = 0; r < job.rowCount; ++r)
    filter.apply(job.rows.data() + r * job.rowBytes, r ? job.rows.data() + (r - 1) * job.rowBytes : nullptr,
                 out.data() + r * (job.rowBytes + 1));
  return out;
}

void RowFilters(benchmark::State& state) {
  const engine::StripJob job = stripJob(static_cast<int>(state.range(0)));
  engine::RowFilter filter(job.rowBytes, job.filterDistance, true);
  std::vector<uint8_t> out(job.rowBytes + 1);
  for (auto _ : state) {
    for (uint32_t r = 1; r < job.rowCount; ++r)
      filter.apply(job.rows.data() + r * job.rowBytes, job.rows.data() + (r - 1) * job.rowBytes, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(job.rowBytes) * (job.rowCount - 1));
}

void RunLengthDeflate(benchmark::State& state) {
  const std::vector<uint8_t> data = filtered(stripJob(static_cast<int>(state.range(0))));
  std::vector<uint8_t> out(engine::runLengthDeflateBound(data.size()));
  size_t size = 0;
  for (auto _ : state) {
    size = engine::deflateRunLength(data.data(), data.size(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.counters["ratio"] = double(size) / double(data.size());
}

void WholeStrip(benchmark::State& state) {
  const engine::StripJob job = stripJob(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::deflateStrip(job));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(job.rows.size()));
}

// The argument: bytes per sample.
BENCHMARK(RowFilters)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunLengthDeflate)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeStrip)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
