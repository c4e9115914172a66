// SSE2 row and column kernels of the linear resize. Groups of 8 (row, column)
// or 16 (8u levels) values per iteration; the remainder goes to the scalar
// steps, which give the same bits.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "volume/resize/linear_consts.h"
#include "volume/resize/linear_kernels.h"
#include "volume/resize/linear_sse2_util.h"

namespace {

// The two taps of one column as one 16-bit word: p0 in the low byte.
inline int LoadTapPair(const uint8_t* row, int32_t x) {
  uint16_t v;
  // memcpy allows an odd address. Exactly two bytes are read, so a tap at size - 2 stays inside
  // the row.
  std::memcpy(&v, row + x, 2);
  return v;
}

// Eight tap pairs, widened to {p0, p1} int16 pairs: columns k .. k + 3 in lo,
// k + 4 .. k + 7 in hi.
inline void GatherPairs8(const uint8_t* row, const int32_t* x, __m128i* lo, __m128i* hi) {
  // The casts to short only reinterpret the bits; a pair above 0x7FFF keeps both of its bytes.
  const __m128i pairs = _mm_setr_epi16(
      short(LoadTapPair(row, x[0])), short(LoadTapPair(row, x[1])),
      short(LoadTapPair(row, x[2])), short(LoadTapPair(row, x[3])),
      short(LoadTapPair(row, x[4])), short(LoadTapPair(row, x[5])),
      short(LoadTapPair(row, x[6])), short(LoadTapPair(row, x[7])));
  // Interleaving with zero widens the bytes without sign, so 255 stays 255 in the int16 lanes that
  // the multiply-add expects.
  const __m128i zero = _mm_setzero_si128();
  *lo = _mm_unpacklo_epi8(pairs, zero);
  *hi = _mm_unpackhi_epi8(pairs, zero);
}

// Four left taps and four right taps as floats.
inline void GatherTaps4(const float* row, const int32_t* x, __m128* s0, __m128* s1) {
  *s0 = _mm_setr_ps(row[x[0]], row[x[1]], row[x[2]], row[x[3]]);
  *s1 = _mm_setr_ps(row[x[0] + 1], row[x[1] + 1], row[x[2] + 1], row[x[3] + 1]);
}
// The samples are widened to int32 first; 0..65535 then converts to float exactly, like the scalar
// cast.
inline void GatherTaps4(const uint16_t* row, const int32_t* x, __m128* s0, __m128* s1) {
  *s0 = _mm_cvtepi32_ps(_mm_setr_epi32(row[x[0]], row[x[1]], row[x[2]], row[x[3]]));
  *s1 = _mm_cvtepi32_ps(
      _mm_setr_epi32(row[x[0] + 1], row[x[1] + 1], row[x[2] + 1], row[x[3] + 1]));
}

// a + (b - a) f, four lanes.
inline __m128 Lerp4(__m128 a, __m128 b, __m128 f) {
  // Same order of operations as LerpInPlane. Regrouping it as a (1 - f) + b f would round
  // differently and break the match with the scalar tail.
  return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
}

// Eight Q6 values blended as unsigned 16 x 16 products, (sum + 8192) >> 14,
// low 16 bits of each result.
inline __m128i Q6Blend8(__m128i r0, __m128i r1, __m128i a, __m128i b) {
  // SSE2 has no widening 16-bit multiply, so the low and high halves of each product are computed
  // apart and interleaved into 32 bits below.
  const __m128i p0lo = _mm_mullo_epi16(r0, a), p0hi = _mm_mulhi_epu16(r0, a);
  const __m128i p1lo = _mm_mullo_epi16(r1, b), p1hi = _mm_mulhi_epu16(r1, b);
  const __m128i half = LoadConst(CONST_05w);
  __m128i lo = _mm_add_epi32(_mm_unpacklo_epi16(p0lo, p0hi), _mm_unpacklo_epi16(p1lo, p1hi));
  __m128i hi = _mm_add_epi32(_mm_unpackhi_epi16(p0lo, p0hi), _mm_unpackhi_epi16(p1lo, p1hi));
  // For 8000 and 8064 (125.0 and 126.0 in Q6) with w = 4096, the sum is 131334144; adding 8192 and
  // shifting by 14 gives 8016, which is 125.25.
  lo = _mm_srai_epi32(_mm_add_epi32(lo, half), 14);
  hi = _mm_srai_epi32(_mm_add_epi32(hi, half), 14);
  // Keep the low halves: sign-extend them so the saturating pack is lossless.
  lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
  // Without this, a result with bit 15 set would be clamped to 32767 by the signed pack, while
  // Q6Blend keeps its bits. SSE2 has no unsigned 32-to-16 pack.
  hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
  return _mm_packs_epi32(lo, hi);
}

// Eight Q6 pairs to eight int16 levels: (madd + 0x80000) >> 20, saturated.
inline __m128i LevelsFromQ6x8(__m128i r0, __m128i r1, __m128i pairs) {
  // Half of 1 << 20. The shift removes the 14 weight bits and the 6 value bits together, so there
  // is one rounding: 8000 and 8064 with w = 4096 give 125.75 before truncation, hence 125.
  const __m128i half = LoadConst(CONST_05b1);
  __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(r0, r1), pairs);
  __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(r0, r1), pairs);
  lo = _mm_srai_epi32(_mm_add_epi32(lo, half), 20);
  hi = _mm_srai_epi32(_mm_add_epi32(hi, half), 20);
  return _mm_packs_epi32(lo, hi);
}

// ---- Row kernels ------------------------------------------------------------

void RowBody(const uint8_t* srcRow, int32_t n, const int32_t* xIdx,
                            const ResizeWeightQ14Pair* w, int16_t* out) {
  // The vector form of the 128 added in Q6FromSamples, half of the 8 bits shifted out.
  const __m128i half = LoadConst(CONST_05b);
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    __m128i lo, hi;
    GatherPairs8(srcRow, xIdx + k, &lo, &hi);
    // Four {w0, w1} pairs fill one register in the same order as the sample pairs, so each 32-bit
    // lane belongs to one column. The weight table may be unaligned.
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
    const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k + 4));
    // For samples 100 and 200 with w = 4096: 100 * 12288 + 200 * 4096 = 2048000, plus 128 and
    // shifted by 8 gives 8000, which is 125 in Q6.
    lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(lo, w0), half), 8);
    hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(hi, w1), half), 8);
    // The aligned store relies on out being 16-byte aligned; k moves by 8 int16 values, so it
    // stays so. The pack saturates as the scalar step does.
    _mm_store_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(lo, hi));
  }
  // k carries on from the vector loop, so the last n % 8 columns are done one by one.
  for (; k < n; ++k) out[k] = RowStep(srcRow + xIdx[k], w[k]);
}

// Shared by 16u and 32f; only the GatherTaps4 overload differs, and from there on both are float.
template <class T>
void RowBody(const T* srcRow, int32_t n, const int32_t* xIdx, const float* f, float* out) {
  int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    __m128 s0, s1;
    GatherTaps4(srcRow, xIdx + k, &s0, &s1);
    _mm_store_ps(out + k, Lerp4(s0, s1, _mm_loadu_ps(f + k)));
  }
  for (; k < n; ++k) out[k] = RowStep(srcRow + xIdx[k], f[k]);
}

// ---- Column kernels ---------------------------------------------------------

void ColBody(int16_t* dst, int32_t n, uint16_t w, const int16_t* r0,
                            const int16_t* r1) {
  // The weights go through unsigned multiplies, so the cast to short merely carries the bits.
  const __m128i a = _mm_set1_epi16(short(uint16_t(16384 - w)));
  const __m128i b = _mm_set1_epi16(short(w));
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128i v0 = _mm_load_si128(reinterpret_cast<const __m128i*>(r0 + k));
    const __m128i v1 = _mm_load_si128(reinterpret_cast<const __m128i*>(r1 + k));
    // r0 and r1 are aligned by contract, but dst may be a row of any alignment, so only the store
    // tests its address.
    StoreMaybeAligned(dst + k, Q6Blend8(v0, v1, a, b));
  }
  for (; k < n; ++k) ColStep(dst + k, r0[k], r1[k], w);
}

void ColBody(uint8_t* dst, int32_t n, uint16_t w, const int16_t* r0,
                            const int16_t* r1) {
  // One multiply-add per interleaved {r0, r1} pair then yields r0 (16384 - w) + r1 w.
  const __m128i pairs = WeightPairs(w);
  int32_t k = 0;
  // Sixteen values, because one register holds 16 byte results; they take two registers from each
  // input row.
  for (; k + 16 <= n; k += 16) {
    const __m128i a0 = _mm_load_si128(reinterpret_cast<const __m128i*>(r0 + k));
    const __m128i a1 = _mm_load_si128(reinterpret_cast<const __m128i*>(r0 + k + 8));
    const __m128i b0 = _mm_load_si128(reinterpret_cast<const __m128i*>(r1 + k));
    const __m128i b1 = _mm_load_si128(reinterpret_cast<const __m128i*>(r1 + k + 8));
    const __m128i l0 = LevelsFromQ6x8(a0, b0, pairs);
    const __m128i l1 = LevelsFromQ6x8(a1, b1, pairs);
    // The second pack clamps to 0..255. Together with the int16 saturation before it, this gives
    // the clamp of LevelFromQ6.
    StoreMaybeAligned(dst + k, _mm_packus_epi16(l0, l1));
  }
  for (; k < n; ++k) ColStep(dst + k, r0[k], r1[k], w);
}

void ColBody(uint16_t* dst, int32_t n, float f, const float* r0,
                             const float* r1) {
  const __m128 vf = _mm_set1_ps(f);
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128 lo = Lerp4(_mm_load_ps(r0 + k), _mm_load_ps(r1 + k), vf);
    const __m128 hi = Lerp4(_mm_load_ps(r0 + k + 4), _mm_load_ps(r1 + k + 4), vf);
    // The bias makes the signed pack act as a clamp: 70000 becomes 37232, saturates to 32767 and
    // returns as 65535, while -5 ends at 0.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                     UnbiasU16x8(BiasedRound4(lo), BiasedRound4(hi)));
  }
  for (; k < n; ++k) ColStep(dst + k, r0[k], r1[k], f);
}

// No rounding step here: the blended floats are stored as they are, four per register.
void ColBody(float* dst, int32_t n, float f, const float* r0, const float* r1) {
  const __m128 vf = _mm_set1_ps(f);
  int32_t k = 0;
  for (; k + 4 <= n; k += 4)
    StoreMaybeAligned(dst + k, Lerp4(_mm_load_ps(r0 + k), _mm_load_ps(r1 + k), vf));
  for (; k < n; ++k) ColStep(dst + k, r0[k], r1[k], f);
}

}  // namespace

// Overload resolution picks the body: the 8u one takes weight pairs, the template takes float
// fractions.
template <class T>
void RowLinearSse2(const T* srcRow, int32_t n, const int32_t* xIdx, const LinearXWeight<T>* w,
                   LinearInter<T>* out) {
  RowBody(srcRow, n, xIdx, w, out);
}

// The type of dst selects the body, so the two int16-input kernels stay distinct although their
// rows and weights have the same types.
template <class D>
void ColLinearSse2(D* dst, int32_t n, ColWeight<D> w, const ColInput<D>* r0,
                   const ColInput<D>* r1) {
  ColBody(dst, n, w, r0, r1);
}

// These instantiations supply the functions whose addresses the named kernel constants in the
// header take.
template void RowLinearSse2<uint8_t>(const uint8_t*, int32_t, const int32_t*,
                                     const ResizeWeightQ14Pair*, int16_t*);
template void RowLinearSse2<uint16_t>(const uint16_t*, int32_t, const int32_t*, const float*,
                                      float*);
template void RowLinearSse2<float>(const float*, int32_t, const int32_t*, const float*, float*);
template void ColLinearSse2<int16_t>(int16_t*, int32_t, uint16_t, const int16_t*,
                                     const int16_t*);
template void ColLinearSse2<uint8_t>(uint8_t*, int32_t, uint16_t, const int16_t*,
                                     const int16_t*);
template void ColLinearSse2<uint16_t>(uint16_t*, int32_t, float, const float*, const float*);
template void ColLinearSse2<float>(float*, int32_t, float, const float*, const float*);
