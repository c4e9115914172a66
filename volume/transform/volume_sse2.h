// Small SSE2 helpers of the volume remap and warp kernels. Loads touch exactly
// the bytes their names say, at any alignment.
#pragma once

#include <emmintrin.h>

#include <cstddef>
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

// Element offsets y * step + x of four lanes within a plane, formed in
// ptrdiff_t precision: on x86-64 from exact 64-bit products of y (>= 0) and
// the step's magnitude, negated for negative steps; on 32-bit x86, where
// ptrdiff_t has 32 bits, from the low halves of the products.
class RowOffsets {
 public:
#if defined(__x86_64__)
  explicit RowOffsets(int32_t step)
      : step_(_mm_set1_epi32(int32_t(step < 0 ? 0u - uint32_t(step) : uint32_t(step)))),
        negate_(_mm_set1_epi32(step < 0 ? -1 : 0)) {}
#else
  explicit RowOffsets(int32_t step) : step_(_mm_set1_epi32(step)) {}
#endif

  // y and x: four non-negative lanes each.
  void Of(__m128i y, __m128i x, ptrdiff_t out[4]) const {
    const __m128i p02 = _mm_mul_epu32(y, step_);  // lanes 0 and 2, 64 bits each
    const __m128i p13 = _mm_mul_epu32(_mm_srli_epi64(y, 32), step_);
#if defined(__x86_64__)
    const __m128i low = _mm_set_epi32(0, -1, 0, -1);
    const __m128i o02 = _mm_add_epi64(Signed(p02), _mm_and_si128(x, low));
    const __m128i o13 = _mm_add_epi64(Signed(p13), _mm_srli_epi64(x, 32));
    out[0] = _mm_cvtsi128_si64(o02);
    out[1] = _mm_cvtsi128_si64(o13);
    out[2] = _mm_cvtsi128_si64(_mm_unpackhi_epi64(o02, o02));
    out[3] = _mm_cvtsi128_si64(_mm_unpackhi_epi64(o13, o13));
#else
    // Low halves of the products (the sign of the step does not change them).
    const __m128i p = _mm_unpacklo_epi32(_mm_shuffle_epi32(p02, _MM_SHUFFLE(3, 1, 2, 0)),
                                         _mm_shuffle_epi32(p13, _MM_SHUFFLE(3, 1, 2, 0)));
    const Lanes32 o = ToLanes(_mm_add_epi32(p, x));
    for (int l = 0; l < 4; ++l) out[l] = o.v[l];
#endif
  }

 private:
#if defined(__x86_64__)
  __m128i Signed(__m128i p) const { return _mm_sub_epi64(_mm_xor_si128(p, negate_), negate_); }
  __m128i step_;    // magnitude of the step
  __m128i negate_;  // all ones for a negative step
#else
  __m128i step_;
#endif
};

}  // namespace volume_sse2
