#include "engine/color/plane_interleave.h"

#include <cstring>
#include <string>
#include <utility>

#include "engine/base/error.h"
#include "engine/color/planar_rows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TESSAVANE_INTERLEAVE_X86 1
#endif

namespace engine {
namespace {

#if defined(TESSAVANE_INTERLEAVE_X86)
// Byte shuffles: 16 bytes of each of C planes (16 / S samples of S bytes)
// make C vectors of 16 interleaved bytes. Output vector k takes from plane c
// the bytes whose pixel's channel is c, and zero (index 0x80) elsewhere, so
// OR-ing the C shuffled planes gives the vector.
template <unsigned C, unsigned S>
struct ShuffleTable {
  uint8_t masks[C][C][16];  // [output vector][plane][byte]
};

template <unsigned C, unsigned S>
constexpr ShuffleTable<C, S> makeShuffleTable() {
  ShuffleTable<C, S> t{};
  for (unsigned k = 0; k < C; ++k) {
    for (unsigned plane = 0; plane < C; ++plane) {
      for (unsigned j = 0; j < 16; ++j) {
        const unsigned byte = 16 * k + j, pixel = byte / (C * S), channel = byte / S % C, within = byte % S;
        t.masks[k][plane][j] = channel == plane ? static_cast<uint8_t>(pixel * S + within) : 0x80;
      }
    }
  }
  return t;
}

template <unsigned C, unsigned S>
inline constexpr ShuffleTable<C, S> kShuffles = makeShuffleTable<C, S>();

// Each kernel interleaves whole blocks from the start of the row and returns
// the pixels it did; the caller finishes the rest.
template <unsigned C, unsigned S>
__attribute__((target("ssse3"))) uint32_t interleaveSsse3(const uint8_t* source, size_t planeBytes, uint32_t width,
                                                          uint8_t* out) {
  constexpr uint32_t step = 16 / S;
  __m128i masks[C][C];
  for (unsigned k = 0; k < C; ++k)
    for (unsigned c = 0; c < C; ++c)
      masks[k][c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShuffles<C, S>.masks[k][c]));
  uint32_t x = 0;
  for (; x + step <= width; x += step) {
    __m128i in[C];
    for (unsigned c = 0; c < C; ++c)
      in[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + c * planeBytes + size_t{x} * S));
    uint8_t* o = out + size_t{x} * C * S;
    for (unsigned k = 0; k < C; ++k) {
      __m128i v = _mm_shuffle_epi8(in[0], masks[k][0]);
      for (unsigned c = 1; c < C; ++c) v = _mm_or_si128(v, _mm_shuffle_epi8(in[c], masks[k][c]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * k), v);
    }
  }
  return x;
}

#define TESSAVANE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// AVX2 shuffles within each 128-bit half, so 32 bytes of a plane are two
// blocks of the SSSE3 kernel side by side: vector k of the results holds
// output vector k of the first block in its low half and of the second block
// in its high half. The row wants the first block's C halves, then the
// second's; output vector M is halves 2M and 2M + 1 of that order.
template <unsigned C, unsigned M>
TESSAVANE_AVX2_INLINE __m256i outputVector(const __m256i* results) {
  constexpr unsigned first = 2 * M, second = 2 * M + 1;
  constexpr int low = first < C ? 0x00 : 0x01;    // the first operand's low or high half
  constexpr int high = second < C ? 0x20 : 0x30;  // the second operand's low or high half
  return _mm256_permute2x128_si256(results[first % C], results[second % C], low | high);
}

template <unsigned C, unsigned... M>
TESSAVANE_AVX2_INLINE void storeOutputs(uint8_t* out, const __m256i* results, std::integer_sequence<unsigned, M...>) {
  (_mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * M), outputVector<C, M>(results)), ...);
}

template <unsigned C, unsigned S>
__attribute__((target("avx2"))) uint32_t interleaveAvx2(const uint8_t* source, size_t planeBytes, uint32_t width,
                                                        uint8_t* out) {
  constexpr uint32_t step = 32 / S;
  __m256i masks[C][C];
  for (unsigned k = 0; k < C; ++k)
    for (unsigned c = 0; c < C; ++c)
      masks[k][c] =
          _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kShuffles<C, S>.masks[k][c])));
  uint32_t x = 0;
  for (; x + step <= width; x += step) {
    __m256i in[C];
    for (unsigned c = 0; c < C; ++c)
      in[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + c * planeBytes + size_t{x} * S));
    __m256i results[C];
    for (unsigned k = 0; k < C; ++k) {
      __m256i v = _mm256_shuffle_epi8(in[0], masks[k][0]);
      for (unsigned c = 1; c < C; ++c) v = _mm256_or_si256(v, _mm256_shuffle_epi8(in[c], masks[k][c]));
      results[k] = v;
    }
    storeOutputs<C>(out + size_t{x} * C * S, results, std::make_integer_sequence<unsigned, C>());
  }
  return x;
}

#undef TESSAVANE_AVX2_INLINE
#endif

template <unsigned C, unsigned S>
void interleave(InterleaveKernel kernel, const uint8_t* source, size_t planeBytes, uint32_t width, uint8_t* out) {
  if constexpr (C == 1) {
    (void)kernel;
    (void)planeBytes;
    if (width > 0) std::memcpy(out, source, size_t{width} * S);
  } else {
    uint32_t done = 0;
#if defined(TESSAVANE_INTERLEAVE_X86)
    if (kernel == InterleaveKernel::Avx2) done = interleaveAvx2<C, S>(source, planeBytes, width, out);
    if (kernel == InterleaveKernel::Avx2 || kernel == InterleaveKernel::Ssse3)
      done += interleaveSsse3<C, S>(source + size_t{done} * S, planeBytes, width - done, out + size_t{done} * C * S);
#else
    (void)kernel;
#endif
    interleavePlanes<C, S>(source + size_t{done} * S, planeBytes, width - done, out + size_t{done} * C * S);
  }
}

template <unsigned S>
void interleave(InterleaveKernel kernel, const uint8_t* source, size_t planeBytes, unsigned channels, uint32_t width,
                uint8_t* out) {
  switch (channels) {
    case 1: interleave<1, S>(kernel, source, planeBytes, width, out); return;
    case 2: interleave<2, S>(kernel, source, planeBytes, width, out); return;
    case 3: interleave<3, S>(kernel, source, planeBytes, width, out); return;
    case 4: interleave<4, S>(kernel, source, planeBytes, width, out); return;
    case 5: interleave<5, S>(kernel, source, planeBytes, width, out); return;
    default: throw Error("Internal error: rows of " + std::to_string(channels) + " channels cannot be interleaved.");
  }
}

InterleaveKernel fastestKernel() {
  const std::vector<InterleaveKernel> kernels = interleaveKernelsAvailable();
  return kernels.back();
}

}  // namespace

std::vector<InterleaveKernel> interleaveKernelsAvailable() {
  std::vector<InterleaveKernel> kernels{InterleaveKernel::Plain};
#if defined(TESSAVANE_INTERLEAVE_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) kernels.push_back(InterleaveKernel::Ssse3);
  if (__builtin_cpu_supports("avx2")) kernels.push_back(InterleaveKernel::Avx2);
#endif
  return kernels;
}

void interleavePlanesWith(InterleaveKernel kernel, const uint8_t* source, size_t planeBytes, unsigned channels,
                          unsigned sampleBytes, uint32_t width, uint8_t* out) {
  if (sampleBytes == 1) {
    interleave<1>(kernel, source, planeBytes, channels, width, out);
  } else if (sampleBytes == 2) {
    interleave<2>(kernel, source, planeBytes, channels, width, out);
  } else {
    throw Error("Internal error: samples of " + std::to_string(sampleBytes) + " bytes cannot be interleaved.");
  }
}

void interleavePlanesFast(const uint8_t* source, size_t planeBytes, unsigned channels, unsigned sampleBytes,
                          uint32_t width, uint8_t* out) {
  static const InterleaveKernel kernel = fastestKernel();
  interleavePlanesWith(kernel, source, planeBytes, channels, sampleBytes, width, out);
}

}  // namespace engine
