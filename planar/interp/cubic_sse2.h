// SSE2 helpers of the single-precision Lagrange cubic, shared by the row and
// point interpolators: the four weights of one axis as one polynomial, tap
// loads, and the weighted sums in the grouping of the scalar code
// (row_cubic_step.h), so that both give the same bits.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "planar/image.h"
#include "planar/interp/cubic_tables.h"

namespace cubic_sse2 {

inline int32_t Load32(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(void* p, int32_t v) { std::memcpy(p, &v, 4); }

// Weights of taps 0 .. 3 in lanes 0 .. 3 at distance t from tap 1: the CUBC
// polynomial gives them in reverse lane order.
inline __m128 Weights4(float t) {
  const __m128 tv = _mm_set1_ps(t);
  const __m128 t2 = _mm_mul_ps(tv, tv);
  const __m128 t3 = _mm_mul_ps(tv, t2);
  const __m128 w =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(t3, _mm_load_ps(CUBC3)), _mm_mul_ps(t2, _mm_load_ps(CUBC2))),
                 _mm_add_ps(_mm_mul_ps(tv, _mm_load_ps(CUBC1)), _mm_load_ps(CUBC0)));
  return _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 1, 2, 3));
}

template <int Lane>
inline __m128 Splat(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline __m128 Load4(const float* p) { return _mm_loadu_ps(p); }
inline __m128 Load4(const uint16_t* p) {
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}
// Three elements, nothing read past them; lane 3 is zero.
inline __m128 Load3(const float* p) {
  const __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  return _mm_movelh_ps(lo, _mm_load_ss(p + 2));
}
inline __m128 Load3(const uint16_t* p) {
  const __m128i v = _mm_insert_epi16(_mm_cvtsi32_si128(Load32(p)), p[2], 2);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}
template <int Stride, class T>
inline __m128 LoadPixel(const T* p) {
  if constexpr (Stride == 3)
    return Load3(p);
  else
    return Load4(p);
}

inline void Transpose4(__m128& a, __m128& b, __m128& c, __m128& d) {
  const __m128 t0 = _mm_unpacklo_ps(a, b), t1 = _mm_unpacklo_ps(c, d);
  const __m128 t2 = _mm_unpackhi_ps(a, b), t3 = _mm_unpackhi_ps(c, d);
  a = _mm_movelh_ps(t0, t1);
  b = _mm_movehl_ps(t1, t0);
  c = _mm_movelh_ps(t2, t3);
  d = _mm_movehl_ps(t3, t2);
}

// One element per pixel: the four rows' products transposed, so lane r sums row
// r as (p0 w0 + p1 w1) + (p2 w2 + p3 w3); then (R0 wy0 + R2 wy2) + (R1 wy1 + R3 wy3).
template <class T>
inline float CubicElement(const T* tap, int32_t step, __m128 wx, __m128 wy) {
  __m128 p0 = _mm_mul_ps(Load4(tap), wx);
  __m128 p1 = _mm_mul_ps(Load4(planar::RowAt(tap, step, 1)), wx);
  __m128 p2 = _mm_mul_ps(Load4(planar::RowAt(tap, step, 2)), wx);
  __m128 p3 = _mm_mul_ps(Load4(planar::RowAt(tap, step, 3)), wx);
  Transpose4(p0, p1, p2, p3);
  const __m128 rows = _mm_add_ps(_mm_add_ps(p0, p1), _mm_add_ps(p2, p3));
  const __m128 prod = _mm_mul_ps(rows, wy);
  const __m128 pairs = _mm_add_ps(prod, _mm_movehl_ps(prod, prod));
  return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
}

// Channels side by side (lane c); w holds the taps' weights broadcast.
template <int Stride, class T>
inline __m128 CubicChannels(const T* tap, int32_t step, const __m128 wx[4], const __m128 wy[4]) {
  __m128 row[4];
  for (int r = 0; r < 4; ++r) {
    const T* p = planar::RowAt(tap, step, r);
    row[r] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(LoadPixel<Stride>(p), wx[0]),
                                   _mm_mul_ps(LoadPixel<Stride>(p + Stride), wx[1])),
                        _mm_add_ps(_mm_mul_ps(LoadPixel<Stride>(p + 2 * Stride), wx[2]),
                                   _mm_mul_ps(LoadPixel<Stride>(p + 3 * Stride), wx[3])));
  }
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(row[0], wy[0]), _mm_mul_ps(row[2], wy[2])),
                    _mm_add_ps(_mm_mul_ps(row[1], wy[1]), _mm_mul_ps(row[3], wy[3])));
}

template <int Written>
inline void StoreChannels(float* d, __m128 v) {
  if constexpr (Written == 4) {
    _mm_storeu_ps(d, v);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_castps_si128(v));
    _mm_store_ss(d + 2, _mm_movehl_ps(v, v));
  }
}
template <int Written>
inline void StoreChannels(uint16_t* d, __m128 v) {
  // Round to nearest even, then saturate to 0 .. 65535 through the signed pack.
  const __m128i biased = _mm_sub_epi32(_mm_cvtps_epi32(v), _mm_set1_epi32(32768));
  const __m128i words = _mm_add_epi16(_mm_packs_epi32(biased, biased), _mm_set1_epi16(-32768));
  if constexpr (Written == 4) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), words);
  } else {
    Store32(d, _mm_cvtsi128_si32(words));
    d[2] = uint16_t(_mm_extract_epi16(words, 2));
  }
}

}  // namespace cubic_sse2
