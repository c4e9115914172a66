// SSE2 twins of the cube-path row kernels. Every column goes through the
// scalar kernels' operations in the same order: row sums modulo 2^32, one
// float conversion and one float addition per kernel row, then the same
// scaling, clamping and rounding; so the results are the scalar ones.
#include <emmintrin.h>

#include <cstdint>

#include "volume/transform/filter_kernel.h"

namespace {

static inline __m128i Load8(const int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Tap pair {t0, t1} as the 16-bit low halves that pmaddwd multiplies.
static inline __m128i PairSplat(int32_t t0, int32_t t1) {
  return _mm_set1_epi32(int32_t(uint32_t(uint16_t(t0)) | (uint32_t(uint16_t(t1)) << 16)));
}

// Signed low half tl of t = th * 2^16 + tl, and th's low 16 bits.
static inline int16_t TapLow(int32_t t) { return int16_t(uint16_t(uint32_t(t) & 0xFFFFu)); }
static inline int16_t TapHigh(int32_t t) {
  return int16_t(uint16_t((uint32_t(t) - uint32_t(int32_t(TapLow(t)))) >> 16));
}

// Row sums of 8 columns modulo 2^32, columns 0-3 in lo and 4-7 in hi.
// pmaddwd adds a pair of products of the signed low tap halves modulo 2^32
// (its one overflow, 2 * 2^30, wraps as the sum is defined to). Wide taps add
// the low 16 bits of sample * th, shifted into the high half.
template <int N, bool kWide>
struct CubeRowTaps {
  __m128i pair[(N + 1) / 2];  // tap pairs {2p, 2p + 1}, the last odd one with 0
  __m128i high[N];            // th of each tap (wide taps only)

  explicit CubeRowTaps(const int32_t* t) {
    for (int p = 0; p < N / 2; ++p) pair[p] = PairSplat(TapLow(t[2 * p]), TapLow(t[2 * p + 1]));
    if (N % 2 != 0) pair[N / 2] = PairSplat(TapLow(t[N - 1]), 0);
    for (int i = 0; i < N; ++i) high[i] = _mm_set1_epi16(kWide ? TapHigh(t[i]) : 0);
  }

  void RowSums8(const int16_t* src, __m128i& lo, __m128i& hi) const {
    lo = _mm_setzero_si128();
    hi = _mm_setzero_si128();
    for (int p = 0; p < N / 2; ++p) {
      const __m128i a = Load8(src + 2 * p), b = Load8(src + 2 * p + 1);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pair[p]));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pair[p]));
    }
    if (N % 2 != 0) {
      // The odd last tap pairs with zero samples: nothing past the window is read.
      const __m128i a = Load8(src + N - 1), z = _mm_setzero_si128();
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, z), pair[N / 2]));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, z), pair[N / 2]));
    }
    if (kWide) {
      __m128i h = _mm_setzero_si128();
      for (int i = 0; i < N; ++i) h = _mm_add_epi16(h, _mm_mullo_epi16(Load8(src + i), high[i]));
      lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(_mm_setzero_si128(), h));
      hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(_mm_setzero_si128(), h));
    }
  }
};

template <int N, bool kWide>
void CubeRowSse2(const int16_t* src, const int32_t* rowTaps, float* acc, int32_t width) {
  const CubeRowTaps<N, kWide> taps(rowTaps);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i lo, hi;
    taps.RowSums8(src + x, lo, hi);
    _mm_store_ps(acc + x, _mm_add_ps(_mm_load_ps(acc + x), _mm_cvtepi32_ps(lo)));
    _mm_store_ps(acc + x + 4, _mm_add_ps(_mm_load_ps(acc + x + 4), _mm_cvtepi32_ps(hi)));
  }
  FilterCubeRow<N>(src + x, rowTaps, acc + x, width - x);
}

// Four values clamped and rounded half to even by halves, as the scalar
// store does; every value lies in [-32768, 32767] afterwards.
static inline __m128i ClampRoundHalfEven4(__m128 v) {
  v = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
  const __m128 negative = _mm_cmplt_ps(v, _mm_setzero_ps());
  const __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
  const __m128i one = _mm_set1_epi32(1);
  __m128i q = _mm_srli_epi32(_mm_add_epi32(_mm_cvttps_epi32(_mm_add_ps(a, a)), one), 1);
  const __m128 tie = _mm_cmpeq_ps(a, _mm_sub_ps(_mm_cvtepi32_ps(q), _mm_set1_ps(0.5f)));
  const __m128i odd = _mm_and_si128(q, one);
  q = _mm_sub_epi32(q, _mm_and_si128(odd, _mm_castps_si128(tie)));
  const __m128i neg = _mm_castps_si128(negative);
  return _mm_sub_epi32(_mm_xor_si128(q, neg), neg);  // -q where v < 0
}

}  // namespace

template <int N>
void FilterCubeRowSse2Wide(const int16_t* src, const int32_t* rowTaps, float* acc, int32_t width) {
  CubeRowSse2<N, true>(src, rowTaps, acc, width);
}
template <int N>
void FilterCubeRowSse2Narrow(const int16_t* src, const int32_t* rowTaps, float* acc,
                             int32_t width) {
  CubeRowSse2<N, false>(src, rowTaps, acc, width);
}

template void FilterCubeRowSse2Wide<3>(const int16_t*, const int32_t*, float*, int32_t);
template void FilterCubeRowSse2Wide<5>(const int16_t*, const int32_t*, float*, int32_t);
template void FilterCubeRowSse2Narrow<3>(const int16_t*, const int32_t*, float*, int32_t);
template void FilterCubeRowSse2Narrow<5>(const int16_t*, const int32_t*, float*, int32_t);

void FilterCubeStoreSse2(const float* acc, float scale, int16_t* dst, int32_t width) {
  const __m128 r = _mm_set1_ps(scale);
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i a = ClampRoundHalfEven4(_mm_mul_ps(_mm_load_ps(acc + x), r));
    const __m128i b = ClampRoundHalfEven4(_mm_mul_ps(_mm_load_ps(acc + x + 4), r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packs_epi32(a, b));
  }
  if (x + 4 <= width) {
    const __m128i a = ClampRoundHalfEven4(_mm_mul_ps(_mm_load_ps(acc + x), r));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packs_epi32(a, a));
    x += 4;
  }
  FilterCubeStore(acc + x, scale, dst + x, width - x);
}
