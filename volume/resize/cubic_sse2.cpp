// SSE2 row, column and depth kernels of the cubic resize: four columns or
// pixels per iteration; the remainder goes to the scalar steps, which give the
// same bits.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "volume/resize/cubic_kernels.h"
#include "volume/resize/linear_sse2_util.h"

namespace {

// The four consecutive samples srcRow[x - 1 .. x + 2] as floats, one load.
inline __m128 LoadTaps4(const float* s) { return _mm_loadu_ps(s); }
// Loads exactly eight bytes, the four samples and nothing past them. Interleaving with zero widens
// them as unsigned, so 65535 stays 65535 instead of turning negative, and every 16-bit value
// converts to float exactly.
inline __m128 LoadTaps4(const uint16_t* s) {
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}
inline __m128 LoadTaps4(const uint8_t* s) {
  // Copying four bytes through an integer keeps the read to s[0..3] and puts no alignment demand
  // on s, which can start at any column.
  int32_t word;
  std::memcpy(&word, s, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero));
}

// The aligned load takes w0..w3 as one vector, so CubicWeights must be 16-byte aligned with its
// four floats adjacent and in tap order. The products stay unsummed for SumColumns4.
template <class T>
inline __m128 WeightedTaps(const T* s, const CubicWeights& w) {
  return _mm_mul_ps(LoadTaps4(s), _mm_load_ps(&w.w0));
}

// (p0 + p1) + (p2 + p3) of four columns whose products are the lanes of c0..c3.
inline __m128 SumColumns4(__m128 c0, __m128 c1, __m128 c2, __m128 c3) {
  // Float addition is not associative, so this pairing must stay as it is for the vector columns
  // to give the same bits as the scalar ones.
  _MM_TRANSPOSE4_PS(c0, c1, c2, c3);  // now c_j holds p_j of the four columns
  return _mm_add_ps(_mm_add_ps(c0, c1), _mm_add_ps(c2, c3));
}

// (a w0 + b w1) + (c w2 + d w3) at four consecutive positions.
inline __m128 Blend4(const float* a, const float* b, const float* c, const float* d,
                     const __m128 w[4]) {
  // All four pointers must be 16-byte aligned, since _mm_load_ps faults otherwise.
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(a), w[0]), _mm_mul_ps(_mm_load_ps(b), w[1])),
                    _mm_add_ps(_mm_mul_ps(_mm_load_ps(c), w[2]), _mm_mul_ps(_mm_load_ps(d), w[3])));
}

inline void BroadcastWeights(const CubicWeights* w, __m128 out[4]) {
  out[0] = _mm_set1_ps(w->w0);
  out[1] = _mm_set1_ps(w->w1);
  out[2] = _mm_set1_ps(w->w2);
  out[3] = _mm_set1_ps(w->w3);
}

// Four blended values stored as destination samples.
inline void StoreSamples4(float* d, __m128 v) { StoreMaybeAligned(d, v); }
inline void StoreSamples4(uint8_t* d, __m128 v) {
  // The conversion truncates, so the rounding comes entirely from the addend. Cubic weights can be
  // negative, so v may fall outside 0..255; the two packs below clamp it, for example 300 to 255
  // and -20 to 0.
  const __m128i t = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(kRoundF)));
  const __m128i w = _mm_packs_epi32(t, t);  // saturated to int16, then to 0..255
  const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
  std::memcpy(d, &bytes, 4);
}
inline void StoreSamples4(uint16_t* d, __m128 v) {
  // SSE2 has no unsigned saturating pack from 32 to 16 bits, hence the detour through a biased
  // form. b fills both halves because only the low eight bytes are stored.
  const __m128i b = BiasedRound4(v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), UnbiasU16x8(b, b));
}

}  // namespace

template <class T>
void RowCubicSse2(const T* srcRow, int32_t n, const int32_t* xIdx, const CubicWeights* w,
                  float* out) {
  // Rounds down to a multiple of four: n = 10 gives 8 vector columns and 2 scalar ones, and n
  // below 4 skips the loop.
  const int32_t grouped = n & ~3;
  // With the base moved back one sample, xIdx[k] = 5 reads srcRow[4..7]. Each index therefore
  // needs one valid sample before it and two after it.
  const T* s = srcRow - 1;
  for (int32_t k = 0; k < grouped; k += 4) {
    const __m128 c0 = WeightedTaps(s + xIdx[k], w[k]);
    const __m128 c1 = WeightedTaps(s + xIdx[k + 1], w[k + 1]);
    const __m128 c2 = WeightedTaps(s + xIdx[k + 2], w[k + 2]);
    const __m128 c3 = WeightedTaps(s + xIdx[k + 3], w[k + 3]);
    // out must be 16-byte aligned; k advances by four floats, which keeps every store aligned.
    _mm_store_ps(out + k, SumColumns4(c0, c1, c2, c3));
  }
  // srcRow is passed unshifted because the indices are absolute source positions; only the
  // per-column arrays move on.
  RowCubicScalar(srcRow, n - grouped, xIdx + grouped, w + grouped, out + grouped);
}

void ColCubicSse2(float* dst, int32_t n, const CubicWeights* w, const float* r0, const float* r1,
                  const float* r2, const float* r3) {
  __m128 wv[4];
  // One weight set serves the whole row, so it is broadcast once, outside the loop.
  BroadcastWeights(w, wv);
  const int32_t grouped = n & ~3;
  for (int32_t k = 0; k < grouped; k += 4)
    _mm_store_ps(dst + k, Blend4(r0 + k, r1 + k, r2 + k, r3 + k, wv));
  ColCubicScalar(dst + grouped, n - grouped, w, r0 + grouped, r1 + grouped, r2 + grouped,
                 r3 + grouped);
}

template <class T>
void DepCubicSse2(T* dst, int32_t dstStep, int32_t width, int32_t height, const CubicWeights* w,
                  const float* plane0, const float* plane1, const float* plane2,
                  const float* plane3, int32_t interRowStep) {
  __m128 wv[4];
  BroadcastWeights(w, wv);
  const int32_t grouped = width & ~3;
  for (int32_t r = 0; r < height; ++r) {
    // Widening before the multiply keeps large offsets from overflowing int32. Both steps count
    // elements, not bytes. Rows with a full group need plane + o 16-byte aligned, so interRowStep
    // has to be a multiple of four floats when there are several such rows.
    const ptrdiff_t o = ptrdiff_t(r) * interRowStep;
    T* d = dst + ptrdiff_t(r) * dstStep;
    for (int32_t k = 0; k < grouped; k += 4)
      StoreSamples4(d + k, Blend4(plane0 + o + k, plane1 + o + k, plane2 + o + k, plane3 + o + k, wv));
    // The remainder is finished row by row with a height of 1, since this loop already advances
    // the rows.
    DepCubicScalar(d + grouped, dstStep, width - grouped, 1, w, plane0 + o + grouped,
                   plane1 + o + grouped, plane2 + o + grouped, plane3 + o + grouped, interRowStep);
  }
}

template void RowCubicSse2<uint8_t>(const uint8_t*, int32_t, const int32_t*, const CubicWeights*,
                                    float*);
template void RowCubicSse2<uint16_t>(const uint16_t*, int32_t, const int32_t*,
                                     const CubicWeights*, float*);
template void RowCubicSse2<float>(const float*, int32_t, const int32_t*, const CubicWeights*,
                                  float*);
template void DepCubicSse2<uint8_t>(uint8_t*, int32_t, int32_t, int32_t, const CubicWeights*,
                                    const float*, const float*, const float*, const float*,
                                    int32_t);
template void DepCubicSse2<uint16_t>(uint16_t*, int32_t, int32_t, int32_t, const CubicWeights*,
                                     const float*, const float*, const float*, const float*,
                                     int32_t);
template void DepCubicSse2<float>(float*, int32_t, int32_t, int32_t, const CubicWeights*,
                                  const float*, const float*, const float*, const float*,
                                  int32_t);
