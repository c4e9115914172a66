// SSE2 depth blends of the linear resize: 16 pixels per group for 8u, 8 for
// 16u and 32f, scalar steps for the rest of each row.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "volume/resize/linear_consts.h"
#include "volume/resize/linear_kernels.h"

namespace {

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

inline __m128i Load(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// Sixteen Q6 pairs to sixteen levels: (a (16384 - w) + b w + 0x80000) >> 20.
inline __m128i Levels16(const int16_t* a, const int16_t* b, __m128i pairs, __m128i half) {
  __m128i out[2];
  for (int h = 0; h < 2; ++h) {
    const __m128i va = Load(a + 8 * h), vb = Load(b + 8 * h);
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(va, vb), pairs);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(va, vb), pairs);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, half), 20);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, half), 20);
    out[h] = _mm_packs_epi32(lo, hi);
  }
  return _mm_packus_epi16(out[0], out[1]);
}

// a (1 - f) + b f, four lanes.
inline __m128 Blend4(const float* a, const float* b, __m128 g, __m128 f) {
  return _mm_add_ps(_mm_mul_ps(_mm_load_ps(a), g), _mm_mul_ps(_mm_load_ps(b), f));
}

// Four blended floats rounded and truncated, biased by -32768 for the pack.
inline __m128i BiasedRound4(__m128 v) {
  const __m128i t = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(kRoundF)));
  return _mm_sub_epi32(t, _mm_set1_epi32(32768));
}

void DepRow(uint8_t* d, int32_t width, uint16_t w, const int16_t* a, const int16_t* b) {
  const __m128i pairs =
      _mm_set1_epi32(int32_t(uint32_t(uint16_t(16384 - w)) | (uint32_t(w) << 16)));
  const __m128i half = _mm_load_si128(reinterpret_cast<const __m128i*>(CONST_05b1.lane));
  const bool aligned = Aligned16(d);
  int32_t k = 0;
  for (; k + 16 <= width; k += 16) {
    const __m128i v = Levels16(a + k, b + k, pairs, half);
    if (aligned)
      _mm_store_si128(reinterpret_cast<__m128i*>(d + k), v);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), v);
  }
  for (; k < width; ++k) d[k] = DepStep(a[k], b[k], w);
}

void DepRow(uint16_t* d, int32_t width, float f, const float* a, const float* b) {
  const __m128 vf = _mm_set1_ps(f), g = _mm_sub_ps(_mm_set1_ps(1.0f), vf);
  const __m128i bias = _mm_set1_epi16(short(0x8000));
  const bool aligned = Aligned16(d);
  int32_t k = 0;
  for (; k + 8 <= width; k += 8) {
    const __m128i lo = BiasedRound4(Blend4(a + k, b + k, g, vf));
    const __m128i hi = BiasedRound4(Blend4(a + k + 4, b + k + 4, g, vf));
    const __m128i v = _mm_add_epi16(_mm_packs_epi32(lo, hi), bias);
    if (aligned)
      _mm_store_si128(reinterpret_cast<__m128i*>(d + k), v);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), v);
  }
  for (; k < width; ++k) d[k] = DepStep16(a[k], b[k], f);
}

void DepRow(float* d, int32_t width, float f, const float* a, const float* b) {
  const __m128 vf = _mm_set1_ps(f), g = _mm_sub_ps(_mm_set1_ps(1.0f), vf);
  const bool aligned = Aligned16(d);
  int32_t k = 0;
  for (; k + 4 <= width; k += 4) {
    const __m128 v = Blend4(a + k, b + k, g, vf);
    if (aligned)
      _mm_store_ps(d + k, v);
    else
      _mm_storeu_ps(d + k, v);
  }
  for (; k < width; ++k) d[k] = BlendDepth(a[k], b[k], f);
}

}  // namespace

template <class T>
void DepLinearSse2(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                   const LinearInter<T>* plane0, const LinearInter<T>* plane1,
                   int32_t interRowStep) {
  for (int32_t r = 0; r < height; ++r)
    DepRow(dst + ptrdiff_t(r) * dstStep, width, w, plane0 + ptrdiff_t(r) * interRowStep,
           plane1 + ptrdiff_t(r) * interRowStep);
}

template void DepLinearSse2<uint8_t>(uint8_t*, int32_t, int32_t, int32_t, uint16_t,
                                     const int16_t*, const int16_t*, int32_t);
template void DepLinearSse2<uint16_t>(uint16_t*, int32_t, int32_t, int32_t, float, const float*,
                                      const float*, int32_t);
template void DepLinearSse2<float>(float*, int32_t, int32_t, int32_t, float, const float*,
                                   const float*, int32_t);
