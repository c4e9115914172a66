// SSE2 loops for the long rows of the linear border blends: eight values per
// group, the rest through the scalar steps, which give the same bits.
#include <emmintrin.h>

#include <cstdint>

#include "volume/resize/border_linear.h"
#include "volume/resize/linear_sse2_util.h"

namespace {

inline __m128i Load8(const uint16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// a (1 - f) + b f on four border floats.
inline __m128 Blend4(const float* a, const float* b, __m128 g, __m128 f) {
  // A separate multiply and add on each side, with g = 1 - f worked out once by the caller.
  return _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a), g), _mm_mul_ps(_mm_loadu_ps(b), f));
}

// Four blended floats rounded as the border rounds: + 0.5000001 in double,
// truncated, clamped to 0..65535 (the blends of 16-bit levels are never NaN).
inline __m128i RoundBorder4(__m128 v) {
  // The sum is taken in double because near 65535 adjacent floats are 1/256 apart, and the small
  // excess over one half would be lost.
  const __m128d half = _mm_set1_pd(kRoundD);
  const __m128d lo = _mm_add_pd(_mm_cvtps_pd(v), half);
  const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), half);
  // Each conversion leaves two integers in its low half; joining the halves restores the order of
  // the four inputs.
  const __m128i t = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
  // Moves 0..65535 to -32768..32767, the range of the signed 32-to-16-bit pack, since SSE2 has no
  // unsigned one. UnbiasU16x8 takes both halves in this form.
  return _mm_sub_epi32(t, _mm_set1_epi32(32768));
}

void RowBody(uint8_t* d, int32_t n, uint16_t w, const uint16_t* b0, const uint16_t* b1) {
  const __m128i pairs = WeightPairs(w);
  const __m128i half = LoadConst(CONST_05w);
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128i a = Load8(b0 + k), b = Load8(b1 + k);
    // Interleaving puts a[k] next to b[k], so madd forms one 32-bit weighted sum per pixel. Its
    // inputs are signed 16-bit, which levels up to 255 and weights up to 16384 fit.
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pairs);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pairs);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, half), 14);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, half), 14);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
    // Stores exactly 8 bytes, so nothing past the group is written.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + k), bytes);
  }
  for (; k < n; ++k) d[k] = BorderBlend(d, b0[k], b1[k], w);
}

void RowBody(uint16_t* d, int32_t n, float f, const float* b0, const float* b1) {
  const __m128 vf = _mm_set1_ps(f), g = _mm_sub_ps(_mm_set1_ps(1.0f), vf);
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128i lo = RoundBorder4(Blend4(b0 + k, b1 + k, g, vf));
    const __m128i hi = RoundBorder4(Blend4(b0 + k + 4, b1 + k + 4, g, vf));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), UnbiasU16x8(lo, hi));
  }
  // Finishes the up to seven values left over, without reading or writing beyond n.
  for (; k < n; ++k) d[k] = BorderBlend(d, b0[k], b1[k], f);
}

void RowBody(float* d, int32_t n, float f, const float* b0, const float* b1) {
  const __m128 vf = _mm_set1_ps(f), g = _mm_sub_ps(_mm_set1_ps(1.0f), vf);
  int32_t k = 0;
  // Floats need no narrowing, so groups are four wide here.
  for (; k + 4 <= n; k += 4) _mm_storeu_ps(d + k, Blend4(b0 + k, b1 + k, g, vf));
  for (; k < n; ++k) d[k] = BorderBlend(d, b0[k], b1[k], f);
}

}  // namespace

template <class T>
void BorderRowBlendSse2(T* dst, int32_t n, LinearYWeight<T> w, const LinearBorder<T>* b0,
                        const LinearBorder<T>* b1) {
  // The type of dst selects the RowBody overload.
  RowBody(dst, n, w, b0, b1);
}

template void BorderRowBlendSse2<uint8_t>(uint8_t*, int32_t, uint16_t, const uint16_t*,
                                          const uint16_t*);
template void BorderRowBlendSse2<uint16_t>(uint16_t*, int32_t, float, const float*,
                                           const float*);
template void BorderRowBlendSse2<float>(float*, int32_t, float, const float*, const float*);
