// Linear x and y passes of interleaved 8u pixels. The x passes take two pixels
// per iteration: each pixel's channels interleaved with its right neighbour's,
// one multiply-add against the {w0, w1} pair, rounded to Q6 with CONST_05b. The
// y pass spreads three-sample Q6 pixels into four-lane groups so that two
// destination pixels come out as one 8-byte blend with CONST_6 / CONST_9.
// Single pixels use the same integer formula in scalar code.
#include "volume/resize/multichannel_linear8.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "volume/resize/linear_consts.h"
#include "volume/resize/linear_sse2_util.h"
#include "volume/resize/row_sse2.h"

namespace {

using namespace rowsse2;

// Three bytes of a pixel in the low lanes, byte 3 zero; reads exactly 3 bytes.
inline __m128i Load3(const uint8_t* p) {
  return _mm_cvtsi32_si128(static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16)));
}

inline int16_t SaturateInt16(int32_t v) { return static_cast<int16_t>(std::min(32767, std::max(-32768, v))); }

// Low and high int16 halves of a weight entry.
inline int32_t WeightLow(int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) & 0xFFFFu); }
inline int32_t WeightHigh(int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) >> 16); }

template <int Channels>
inline void RowPixelScalar(const uint8_t* left, const uint8_t* right, int32_t weight, int16_t* out) {
  const int32_t w0 = WeightLow(weight), w1 = WeightHigh(weight);
  for (int c = 0; c < Channels; ++c) out[c] = SaturateInt16((left[c] * w0 + right[c] * w1 + 128) >> 8);
}

// Four int32 lanes (left_c w0 + right_c w1 + 128) >> 8 of one pixel.
inline __m128i RowPixelSums(__m128i left, __m128i right, int32_t weight) {
  const __m128i pairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(left, right), _mm_setzero_si128());
  const __m128i sums = _mm_madd_epi16(pairs, _mm_set1_epi32(weight));
  return _mm_srai_epi32(_mm_add_epi32(sums, LoadConst(CONST_05b)), 8);
}

// Two pixels of four int16 lanes [a0 a1 a2 x b0 b1 b2 y] closed up to
// [a0 a1 a2 b0 b1 b2 y 0] and stored as 12 bytes.
inline void StoreThreeLanePairs(int16_t* out, __m128i v) {
  const __m128i firstThree = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  const __m128i joined = _mm_or_si128(_mm_and_si128(v, firstThree), _mm_slli_si128(_mm_srli_si128(v, 8), 6));
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  Store8(o, joined);
  Store4(o + 8, _mm_srli_si128(joined, 8));
}

// Three Q6 samples of each of two pixels (12 bytes) spread to [c0 c1 c2 0 c0' c1' c2' 0].
inline __m128i LoadSpreadPair(const int16_t* r) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
  const __m128i v = _mm_unpacklo_epi64(Load8(p), Load4(p + 8));
  const __m128i firstThree = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  const __m128i nextThree = _mm_set_epi32(0, -1, static_cast<int32_t>(0xFFFF0000u), 0);
  return _mm_or_si128(_mm_and_si128(v, firstThree), _mm_slli_si128(_mm_and_si128(v, nextThree), 2));
}

// Two destination pixels: the blend keeps byte 3 of each.
inline void ColPair(uint8_t* dst, const int16_t* r0, const int16_t* r1, __m128i weightPair) {
  const __m128i a = LoadSpreadPair(r0), b = LoadSpreadPair(r1);
  const __m128i half = LoadConst(CONST_05b1);
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), weightPair), half), 20);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), weightPair), half), 20);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
  Store8(dst, _mm_or_si128(_mm_and_si128(bytes, LoadConst(CONST_6)), _mm_and_si128(Load8(dst), LoadConst(CONST_9))));
}

inline void ColPixelScalar(uint8_t* dst, uint16_t w, const int16_t* r0, const int16_t* r1) {
  const int32_t w0 = 16384 - w, w1 = w;
  for (int c = 0; c < 3; ++c) {
    const int32_t v = (r0[c] * w0 + r1[c] * w1 + 0x80000) >> 20;
    dst[c] = static_cast<uint8_t>(std::min(255, std::max(0, v)));
  }
}

}  // namespace

void ownpi_RowLinear8px(const uint8_t* srcRow, int32_t n, int32_t pixelBytes, const int32_t* offsets,
                        const int32_t* weights, int16_t* out) {
  int32_t k = 0;
  for (; k + 2 <= n; k += 2, out += 6) {
    const uint8_t* l0 = srcRow + offsets[k];
    const uint8_t* l1 = srcRow + offsets[k + 1];
    const __m128i a = RowPixelSums(Load3(l0), Load3(l0 + pixelBytes), weights[k]);
    const __m128i b = RowPixelSums(Load3(l1), Load3(l1 + pixelBytes), weights[k + 1]);
    StoreThreeLanePairs(out, _mm_packs_epi32(a, b));
  }
  if (k < n) {
    const uint8_t* l = srcRow + offsets[k];
    RowPixelScalar<3>(l, l + pixelBytes, weights[k], out);
  }
}

void ownpi_RowLinear8px4(const uint8_t* srcRow, int32_t n, const int32_t* offsets, const int32_t* weights,
                         int16_t* out) {
  int32_t k = 0;
  for (; k + 2 <= n; k += 2, out += 8) {
    const uint8_t* l0 = srcRow + offsets[k];
    const uint8_t* l1 = srcRow + offsets[k + 1];
    const __m128i a = RowPixelSums(Load4(l0), Load4(l0 + 4), weights[k]);
    const __m128i b = RowPixelSums(Load4(l1), Load4(l1 + 4), weights[k + 1]);
    Store16(reinterpret_cast<uint8_t*>(out), _mm_packs_epi32(a, b));
  }
  if (k < n) {
    const uint8_t* l = srcRow + offsets[k];
    RowPixelScalar<4>(l, l + 4, weights[k], out);
  }
}

void ownpi_ColLinear8px(uint8_t* dst, int32_t n, uint16_t w, const int16_t* r0, const int16_t* r1) {
  // Lanes {16384 - w, w}: one multiply-add forms r0 (16384 - w) + r1 w.
  const __m128i weightPair = WeightPairs(w);
  for (; n >= 4; n -= 4, dst += 16, r0 += 12, r1 += 12) {
    ColPair(dst, r0, r1, weightPair);
    ColPair(dst + 8, r0 + 6, r1 + 6, weightPair);
  }
  if (n >= 2) {
    ColPair(dst, r0, r1, weightPair);
    n -= 2, dst += 8, r0 += 6, r1 += 6;
  }
  if (n >= 1) ColPixelScalar(dst, w, r0, r1);
}
