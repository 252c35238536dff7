#include "engine/png/row_filter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TESSAVANE_FILTER_AVX2 1
#endif

namespace engine {

namespace {

enum : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The cost of a filtered byte: its distance from zero read as a signed value.
inline uint32_t cost(uint8_t v) { return static_cast<uint32_t>(std::abs(static_cast<int>(static_cast<int8_t>(v)))); }

inline uint8_t paethPredict(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

#if defined(__SSE2__)
// Filtering is a fifth of the writer's time in plain C++; SSE2 (present on
// every x86-64) does 16 bytes at a time. Each function fills out[from, to)
// in steps of 16 and returns where it stopped; the scalar loop below
// finishes the row, so both paths give the same bytes.
inline __m128i costOf(__m128i v) { return _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v)); }
inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline uint64_t total(__m128i sums) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

template <typename Predict>
size_t vectorRun(const uint8_t* r, size_t from, size_t n, uint8_t* out, uint64_t& sum, Predict predict) {
  __m128i sums = _mm_setzero_si128();
  size_t i = from;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_sub_epi8(load(r + i), predict(i));
    store(out + i, v);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(costOf(v), _mm_setzero_si128()));
  }
  sum += total(sums);
  return i;
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Paeth on eight 16-bit lanes.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i pa = abs16(_mm_sub_epi16(b, c));
  const __m128i pb = abs16(_mm_sub_epi16(a, c));
  const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
  const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i notB = _mm_cmpgt_epi16(pb, pc);
  const __m128i bc = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
  return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bc));
}
#endif

// Each filter writes its row and returns the row's cost. The left neighbour
// of the first pixel and the row above the first row are 0.
uint64_t filterSub(const uint8_t* r, size_t n, unsigned d, uint8_t* out) {
  uint64_t sum = 0;
  size_t i = 0;
  for (; i < d && i < n; ++i) sum += cost(out[i] = r[i]);
#if defined(__SSE2__)
  i = vectorRun(r, i, n, out, sum, [&](size_t k) { return load(r + k - d); });
#endif
  for (; i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(r[i] - r[i - d]));
  return sum;
}

uint64_t filterUp(const uint8_t* r, const uint8_t* p, size_t n, uint8_t* out) {
  uint64_t sum = 0;
  size_t i = 0;
#if defined(__SSE2__)
  i = vectorRun(r, i, n, out, sum, [&](size_t k) { return load(p + k); });
#endif
  for (; i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(r[i] - p[i]));
  return sum;
}

uint64_t filterAverage(const uint8_t* r, const uint8_t* p, size_t n, unsigned d, uint8_t* out) {
  uint64_t sum = 0;
  size_t i = 0;
  for (; i < d && i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(r[i] - (p[i] >> 1)));
#if defined(__SSE2__)
  const __m128i ones = _mm_set1_epi8(1);
  i = vectorRun(r, i, n, out, sum, [&](size_t k) {
    const __m128i a = load(r + k - d), b = load(p + k);
    // _mm_avg_epu8 rounds up; PNG's average rounds down.
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), ones));
  });
#endif
  for (; i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(r[i] - ((unsigned{r[i - d]} + p[i]) >> 1)));
  return sum;
}

uint64_t filterPaeth(const uint8_t* r, const uint8_t* p, size_t n, unsigned d, uint8_t* out) {
  uint64_t sum = 0;
  size_t i = 0;
  // With no left neighbour the Paeth predictor is the byte above.
  for (; i < d && i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(r[i] - p[i]));
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  i = vectorRun(r, i, n, out, sum, [&](size_t k) {
    const __m128i a = load(r + k - d), b = load(p + k), c = load(p + k - d);
    const __m128i lo = paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i hi = paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    return _mm_packus_epi16(lo, hi);
  });
#endif
  for (; i < n; ++i) sum += cost(out[i] = static_cast<uint8_t>(r[i] - paethPredict(r[i - d], p[i], p[i - d])));
  return sum;
}

#if defined(TESSAVANE_FILTER_AVX2)
// The costs loop of costsOfAll on 32 bytes at a time, for processors with
// AVX2 (chosen at run time; the build targets plain x86-64). Adds to `sums`
// from `i` on and returns where it stopped. Unpacking and packing stay
// within 128-bit lanes, so every byte meets its own neighbours.
#define TESSAVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline

TESSAVANE_AVX2 __m256i at(const uint8_t* q) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)); }

// The sums of the costs of 32 filtered bytes, in four 64-bit lanes.
TESSAVANE_AVX2 __m256i costs32(__m256i v) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_sad_epu8(_mm256_min_epu8(v, _mm256_sub_epi8(zero, v)), zero);
}

// Paeth on sixteen 16-bit lanes.
TESSAVANE_AVX2 __m256i paeth16x16(__m256i a, __m256i b, __m256i c) {
  const __m256i pa = _mm256_abs_epi16(_mm256_sub_epi16(b, c));
  const __m256i pb = _mm256_abs_epi16(_mm256_sub_epi16(a, c));
  const __m256i pc = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_add_epi16(a, b), _mm256_add_epi16(c, c)));
  const __m256i notA = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
  const __m256i notB = _mm256_cmpgt_epi16(pb, pc);
  const __m256i bc = _mm256_or_si256(_mm256_andnot_si256(notB, b), _mm256_and_si256(notB, c));
  return _mm256_or_si256(_mm256_andnot_si256(notA, a), _mm256_and_si256(notA, bc));
}

__attribute__((target("avx2"))) size_t costsAvx2(const uint8_t* r, const uint8_t* p, size_t i, size_t n, unsigned d,
                                                 uint64_t sums[5]) {
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1);
  __m256i total[5] = {zero, zero, zero, zero, zero};
  for (; i + 32 <= n; i += 32) {
    const __m256i x = at(r + i), a = at(r + i - d), b = at(p + i), c = at(p + i - d);
    total[0] = _mm256_add_epi64(total[0], costs32(x));
    total[1] = _mm256_add_epi64(total[1], costs32(_mm256_sub_epi8(x, a)));
    total[2] = _mm256_add_epi64(total[2], costs32(_mm256_sub_epi8(x, b)));
    const __m256i average = _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), ones));
    total[3] = _mm256_add_epi64(total[3], costs32(_mm256_sub_epi8(x, average)));
    const __m256i lo =
        paeth16x16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), _mm256_unpacklo_epi8(c, zero));
    const __m256i hi =
        paeth16x16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), _mm256_unpackhi_epi8(c, zero));
    total[4] = _mm256_add_epi64(total[4], costs32(_mm256_sub_epi8(x, _mm256_packus_epi16(lo, hi))));
  }
  for (int k = 0; k < 5; ++k) {
    alignas(32) uint64_t parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), total[k]);
    sums[k] += parts[0] + parts[1] + parts[2] + parts[3];
  }
  return i;
}

#undef TESSAVANE_AVX2

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// The costs of all five filters in one pass that stores nothing: each
// byte, its left neighbour and the two above are loaded once, and only the
// winner is written afterwards. Storing four candidate rows and copying the
// best cost more than the arithmetic on 16-bit rows.
void costsOfAll(const uint8_t* r, const uint8_t* p, size_t n, unsigned d, uint64_t costs[5]) {
  uint64_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
  size_t i = 0;
  for (; i < d && i < n; ++i) {  // no left neighbour: it counts as 0
    none += cost(r[i]);
    sub += cost(r[i]);
    up += cost(static_cast<uint8_t>(r[i] - p[i]));
    average += cost(static_cast<uint8_t>(r[i] - (p[i] >> 1)));
    paeth += cost(static_cast<uint8_t>(r[i] - p[i]));
  }
#if defined(TESSAVANE_FILTER_AVX2)
  if (kHasAvx2 && i + 32 <= n) {
    uint64_t wide[5] = {};
    i = costsAvx2(r, p, i, n, d, wide);
    none += wide[0];
    sub += wide[1];
    up += wide[2];
    average += wide[3];
    paeth += wide[4];
  }
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(1);
  __m128i sums[5] = {zero, zero, zero, zero, zero};
  auto add = [&](int k, __m128i filtered) { sums[k] = _mm_add_epi64(sums[k], _mm_sad_epu8(costOf(filtered), zero)); };
  for (; i + 16 <= n; i += 16) {
    const __m128i x = load(r + i), a = load(r + i - d), b = load(p + i), c = load(p + i - d);
    add(0, x);
    add(1, _mm_sub_epi8(x, a));
    add(2, _mm_sub_epi8(x, b));
    add(3, _mm_sub_epi8(x, _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), ones))));
    const __m128i lo = paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i hi = paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    add(4, _mm_sub_epi8(x, _mm_packus_epi16(lo, hi)));
  }
  none += total(sums[0]);
  sub += total(sums[1]);
  up += total(sums[2]);
  average += total(sums[3]);
  paeth += total(sums[4]);
#endif
  for (; i < n; ++i) {
    none += cost(r[i]);
    sub += cost(static_cast<uint8_t>(r[i] - r[i - d]));
    up += cost(static_cast<uint8_t>(r[i] - p[i]));
    average += cost(static_cast<uint8_t>(r[i] - ((unsigned{r[i - d]} + p[i]) >> 1)));
    paeth += cost(static_cast<uint8_t>(r[i] - paethPredict(r[i - d], p[i], p[i - d])));
  }
  costs[kNone] = none;
  costs[kSub] = sub;
  costs[kUp] = up;
  costs[kAverage] = average;
  costs[kPaeth] = paeth;
}

}  // namespace

RowFilter::RowFilter(size_t rowBytes, unsigned distance, bool adaptive)
    : rowBytes_(rowBytes), distance_(distance == 0 ? 1 : distance), adaptive_(adaptive) {
  if (adaptive_) zeros_.assign(rowBytes_, 0);
}

uint64_t RowFilter::apply(const uint8_t* row, const uint8_t* previous, uint8_t* out) {
  const size_t n = rowBytes_;
  if (!adaptive_) {
    out[0] = kNone;
    std::memcpy(out + 1, row, n);
    return 0;
  }
  const uint8_t* above = previous ? previous : zeros_.data();
  uint64_t costs[5];
  costsOfAll(row, above, n, distance_, costs);

  // Ties go to the simpler filter, so equal inputs always pick the same one.
  uint8_t best = kNone;
  for (uint8_t type = kSub; type <= kPaeth; ++type)
    if (costs[type] < costs[best]) best = type;
  out[0] = best;
  uint8_t* filtered = out + 1;
  switch (best) {
    case kNone: std::memcpy(filtered, row, n); break;
    case kSub: filterSub(row, n, distance_, filtered); break;
    case kUp: filterUp(row, above, n, filtered); break;
    case kAverage: filterAverage(row, above, n, distance_, filtered); break;
    default: filterPaeth(row, above, n, distance_, filtered); break;
  }
  return costs[best];
}

}  // namespace engine
