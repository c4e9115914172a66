// Four-wide building blocks of the shading kernels. Kept tiny and inline so the
// kernels read as the per-element arithmetic they implement.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace shade_simd {

// Aligned and unaligned access behind one name, so one kernel body serves both.
struct AlignedIO {
  static __m128 Load(const float* p) { return _mm_load_ps(p); }
  static void Store(float* p, __m128 v) { _mm_store_ps(p, v); }
  static __m128i LoadI(const int32_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void StoreI(int32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
};

struct UnalignedIO {
  static __m128 Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
  static __m128i LoadI(const int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void StoreI(int32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
};

// All-ones lanes where the int32 mask (or triangle number) is >= 0.
static inline __m128 ActiveLanes(__m128i mask) {
  return _mm_castsi128_ps(_mm_cmpgt_epi32(mask, _mm_set1_epi32(-1)));
}

// True when all four mask values are negative: the sign bits decide.
static inline bool AllInactive(__m128i mask) {
  return _mm_movemask_ps(_mm_castsi128_ps(mask)) == 0xF;
}

// a where sel is all ones, b elsewhere (bitwise, so values pass unchanged).
static inline __m128 Select(__m128 sel, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(sel, a), _mm_andnot_ps(sel, b));
}

// (ax*bx + ay*by) + az*bz
static inline __m128 Dot3XYZ(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}

static inline __m128 Abs(__m128 v) {
  return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

static inline __m128 FlipSign(__m128 v, __m128 sel) {
  return _mm_xor_ps(v, _mm_and_ps(sel, _mm_castsi128_ps(_mm_set1_epi32(INT32_MIN))));
}

}  // namespace shade_simd
