// Small SSE2 helpers shared by the linear resize's vector kernels.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "volume/resize/linear_consts.h"

inline __m128i LoadConst(const ConstVector& c) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(c.lane));
}

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Final destinations may have any alignment; aligned stores where they can.
inline void StoreMaybeAligned(void* p, __m128i v) {
  if (Aligned16(p))
    _mm_store_si128(static_cast<__m128i*>(p), v);
  else
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}
inline void StoreMaybeAligned(float* p, __m128 v) {
  if (Aligned16(p))
    _mm_store_ps(p, v);
  else
    _mm_storeu_ps(p, v);
}

// Weight pair {16384 - w, w} in every int32 lane, for one multiply-add per pair.
inline __m128i WeightPairs(uint16_t w) {
  return _mm_set1_epi32(int32_t(uint32_t(uint16_t(16384 - w)) | (uint32_t(w) << 16)));
}

// Four floats + 0.5000001f, truncated, biased by -32768 so that the signed
// saturating pack and + 0x8000 afterwards clamp to 0..65535.
inline __m128i BiasedRound4(__m128 v) {
  const __m128i t = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5000001f)));
  return _mm_sub_epi32(t, _mm_set1_epi32(32768));
}
inline __m128i UnbiasU16x8(__m128i lo, __m128i hi) {
  return _mm_add_epi16(_mm_packs_epi32(lo, hi), _mm_set1_epi16(short(0x8000)));
}
