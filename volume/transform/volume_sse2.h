// Small SSE2 helpers of the volume remap and warp kernels. Loads touch exactly
// the bytes their names say, at any alignment.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace volume_sse2 {

// Two neighbouring floats in the low half, from one 8-byte load.
static inline __m128 LoadPair(const float* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Lanes of a where m is set, of b elsewhere.
static inline __m128 Select(__m128 m, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}

static inline __m128i MinEpi32(__m128i a, __m128i b) {
  const __m128i greater = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
}

struct alignas(16) Lanes32 {
  int32_t v[4];
};
static inline Lanes32 ToLanes(__m128i a) {
  Lanes32 l;
  _mm_store_si128(reinterpret_cast<__m128i*>(l.v), a);
  return l;
}

struct alignas(16) LanesF {
  float v[4];
};
static inline LanesF ToLanes(__m128 a) {
  LanesF l;
  _mm_store_ps(l.v, a);
  return l;
}

}  // namespace volume_sse2
