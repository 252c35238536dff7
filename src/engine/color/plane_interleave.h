#pragma once
// The interleave of planar rows into PNG pixels (planar_rows.h) with the
// processor's vector instructions, chosen at run time: the build targets
// plain x86-64, whose SSE2 has no byte shuffle, so SSSE3 and AVX2 are used
// only where the processor has them. Each kernel gives exactly the bytes of
// the plain loop, which stays as the reference and finishes every row.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class InterleaveKernel { Plain, Ssse3, Avx2 };

// The kernels this processor runs, Plain first and the fastest last.
std::vector<InterleaveKernel> interleaveKernelsAvailable();

// Interleaves `channels` (1 to 5) planes of `width` samples of `sampleBytes`
// (1 or 2) bytes, `planeBytes` apart in `source`, into `out`, with `kernel`
// (one of interleaveKernelsAvailable()). Bytes keep their order within a
// sample, so big-endian samples stay big-endian, as PNG wants them.
void interleavePlanesWith(InterleaveKernel kernel, const uint8_t* source, size_t planeBytes, unsigned channels,
                          unsigned sampleBytes, uint32_t width, uint8_t* out);

// The same with the fastest kernel this processor runs.
void interleavePlanesFast(const uint8_t* source, size_t planeBytes, unsigned channels, unsigned sampleBytes,
                          uint32_t width, uint8_t* out);

}  // namespace engine
