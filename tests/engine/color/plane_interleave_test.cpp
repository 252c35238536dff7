// The vector kernels of the planar-to-PNG interleave against the plain loop,
// for every kernel this processor runs: rows narrower than one vector, exact
// multiples of a vector, and every remainder, at each channel count and
// sample size the converter uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/color/planar_rows.h"
#include "engine/color/plane_interleave.h"

namespace {

using engine::InterleaveKernel;

const char* nameOf(InterleaveKernel k) {
  switch (k) {
    case InterleaveKernel::Plain: return "plain";
    case InterleaveKernel::Ssse3: return "SSSE3";
    case InterleaveKernel::Avx2: return "AVX2";
  }
  return "?";
}

TEST(PlaneInterleave, EveryKernelGivesThePlainLoopsBytes) {
  const std::vector<InterleaveKernel> kernels = engine::interleaveKernelsAvailable();
  ASSERT_EQ(kernels.front(), InterleaveKernel::Plain);
  for (InterleaveKernel k : kernels) std::printf("kernel available: %s\n", nameOf(k));
  // Below one 16-byte vector, one, around one and two AVX2 vectors, and
  // long rows with every kind of remainder.
  const uint32_t widths[] = {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 48, 63, 64, 65, 95, 96, 97, 1001};
  constexpr uint8_t kGuard = 0xA5;
  for (InterleaveKernel kernel : kernels) {
    for (unsigned sampleBytes : {1u, 2u}) {
      for (unsigned channels = 1; channels <= 5; ++channels) {
        for (uint32_t width : widths) {
          SCOPED_TRACE(testing::Message() << nameOf(kernel) << ", " << sampleBytes << "-byte samples, " << channels
                                          << " channels, width " << width);
          // Planes further apart than a row of samples, as a strip's rows
          // may be, with distinct bytes everywhere (the gaps included).
          const size_t planeBytes = size_t{width} * sampleBytes + 13;
          std::vector<uint8_t> source(planeBytes * channels);
          for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 131 + i / 251);
          const size_t outBytes = size_t{width} * channels * sampleBytes;
          std::vector<uint8_t> expected(outBytes + 64, kGuard), got(outBytes + 64, kGuard);
          if (sampleBytes == 1) {
            engine::interleavePlanes<1>(source.data(), planeBytes, channels, width, expected.data());
          } else {
            engine::interleavePlanes<2>(source.data(), planeBytes, channels, width, expected.data());
          }
          engine::interleavePlanesWith(kernel, source.data(), planeBytes, channels, sampleBytes, width, got.data());
          // Equal bytes, and nothing written past the row.
          ASSERT_EQ(got, expected);
        }
      }
    }
  }
}

}  // namespace
