// SSE2 depth blends of the linear resize: 16 pixels per group for 8u, 8 for
// 16u and 32f, scalar steps for the rest of each row.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "volume/resize/linear_consts.h"
#include "volume/resize/linear_kernels.h"
#include "volume/resize/linear_sse2_util.h"

namespace {

// Requires p to be 16-byte aligned; the load faults otherwise.
inline __m128i Load(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// Sixteen Q6 pairs to sixteen levels: (a (16384 - w) + b w + 0x80000) >> 20.
inline __m128i Levels16(const int16_t* a, const int16_t* b, __m128i pairs, __m128i half) {
  __m128i out[2];
  for (int h = 0; h < 2; ++h) {
    // Each pass turns eight pixels into int16. The low and high unpacks hold pixels 0..3 and 4..7,
    // so the pack restores their order without a shuffle. For a = 0, b = 16320 (level 255 in Q6)
    // and w = 8192, the sum is 133693440; adding 524288 gives 134217728, and the shift yields 128,
    // which is 127.5 rounded up.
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
  // g is 1 - f, computed once per row by the callers. Both planes must be 16-byte aligned here.
  return _mm_add_ps(_mm_mul_ps(_mm_load_ps(a), g), _mm_mul_ps(_mm_load_ps(b), f));
}

void DepRow(uint8_t* d, int32_t width, uint16_t w, const int16_t* a, const int16_t* b) {
  const __m128i pairs = WeightPairs(w);
  const __m128i half = LoadConst(CONST_05b1);
  int32_t k = 0;
  // A width of 37 takes two groups and leaves five pixels to DepStep. Sixteen int16 values span 32
  // bytes, so a + k and b + k keep the alignment of their row starts.
  for (; k + 16 <= width; k += 16) StoreMaybeAligned(d + k, Levels16(a + k, b + k, pairs, half));
  for (; k < width; ++k) d[k] = DepStep(a[k], b[k], w);
}

void DepRow(uint16_t* d, int32_t width, float f, const float* a, const float* b) {
  const __m128 vf = _mm_set1_ps(f), g = _mm_sub_ps(_mm_set1_ps(1.0f), vf);
  int32_t k = 0;
  for (; k + 8 <= width; k += 8) {
    // Two four-lane blends fill one vector of eight uint16 values, with lo supplying the first
    // four pixels.
    const __m128i lo = BiasedRound4(Blend4(a + k, b + k, g, vf));
    const __m128i hi = BiasedRound4(Blend4(a + k + 4, b + k + 4, g, vf));
    StoreMaybeAligned(d + k, UnbiasU16x8(lo, hi));
  }
  for (; k < width; ++k) d[k] = DepStep16(a[k], b[k], f);
}

void DepRow(float* d, int32_t width, float f, const float* a, const float* b) {
  const __m128 vf = _mm_set1_ps(f), g = _mm_sub_ps(_mm_set1_ps(1.0f), vf);
  int32_t k = 0;
  // Four floats fill a vector, so this loop advances four pixels at a time and leaves at most
  // three to BlendDepth.
  for (; k + 4 <= width; k += 4) StoreMaybeAligned(d + k, Blend4(a + k, b + k, g, vf));
  for (; k < width; ++k) d[k] = BlendDepth(a[k], b[k], f);
}

}  // namespace

template <class T>
void DepLinearSse2(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                   const LinearInter<T>* plane0, const LinearInter<T>* plane1,
                   int32_t interRowStep) {
  // The type of dst selects the DepRow overload. Whenever a row holds a full group, its start in
  // both planes must be 16-byte aligned, so interRowStep has to preserve that from row to row: a
  // multiple of 8 for int16 planes, 4 for float planes.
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
