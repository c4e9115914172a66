// SSE2 pieces of the bilinear warp kernels: the tap rules on a position pair
// (x, y) in one register, giving the same taps and fractions as the scalar
// rules of warp_walk.h, and the one-channel bodies that run four pixels at a
// time.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "planar/warp/warp.h"
#include "planar/warp/warp_walk.h"

namespace warp_sse2 {

template <class U>
inline U LoadUnaligned(const void* p) {
  U v;
  std::memcpy(&v, p, sizeof(U));
  return v;
}

// Bounds of one source plane for a position pair.
struct PairBounds {
  __m128d low, high;   // positions held within half a pixel of the plane
  __m128d lastTap;     // (xMax - 1, yMax - 1), the last first tap
  __m128i last;        // (xMax, yMax) as int32 in lanes 0, 1
  __m128i lastTapInt;  // (xMax - 1, yMax - 1) as int32

  PairBounds(int32_t xMax, int32_t yMax)
      : low(_mm_set1_pd(-warp::kBilinearMargin)),
        high(_mm_set_pd(yMax + warp::kBilinearMargin, xMax + warp::kBilinearMargin)),
        lastTap(_mm_set_pd(yMax - 1.0, xMax - 1.0)),
        last(_mm_setr_epi32(xMax, yMax, 0, 0)),
        lastTapInt(_mm_setr_epi32(xMax - 1, yMax - 1, 0, 0)) {}
};

// First taps (i, j) of a position pair and the fractions: lanes 0 and 1 of
// frac hold (fx, fy) as float; fracD holds them in double (rule T only).
struct PairTaps {
  int32_t i, j;
  __m128 frac;
  __m128d fracD;
};

inline PairTaps Extract(__m128i ij, __m128 frac, __m128d fracD) {
  return {_mm_cvtsi128_si32(ij), _mm_cvtsi128_si32(_mm_shuffle_epi32(ij, 1)), frac, fracD};
}

// Rule T: taps trunc(v) held in [0, last - 1], fractions held v - tap.
inline PairTaps TapsT(__m128d v, const PairBounds& b) {
  const __m128d held = _mm_min_pd(_mm_max_pd(v, b.low), b.high);
  const __m128i ij = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), b.lastTap));
  const __m128d frac = _mm_sub_pd(held, _mm_cvtepi32_pd(ij));
  return Extract(ij, _mm_cvtpd_ps(frac), frac);
}

// Rule E: taps trunc(held v + bias); below the last column (row) the fraction
// is (float)v - (float)tap, otherwise the tap is last - 1 and the fraction 1.
inline PairTaps TapsE(__m128d v, const PairBounds& b) {
  const __m128d held = _mm_min_pd(_mm_max_pd(v, b.low), b.high);
  const __m128i ij = _mm_cvttpd_epi32(_mm_add_pd(held, _mm_set1_pd(warp::kBiasE)));
  const __m128i inside = _mm_cmplt_epi32(ij, b.last);
  const __m128i taps =
      _mm_or_si128(_mm_and_si128(inside, ij), _mm_andnot_si128(inside, b.lastTapInt));
  const __m128 frac = _mm_sub_ps(_mm_cvtpd_ps(held), _mm_cvtepi32_ps(ij));
  const __m128 mask = _mm_castsi128_ps(inside);
  const __m128 held1 = _mm_or_ps(_mm_and_ps(mask, frac), _mm_andnot_ps(mask, _mm_set1_ps(1.0f)));
  return Extract(taps, held1, _mm_setzero_pd());
}

// Rule T on a position of warp::InteriorFinder's stretch: plain truncation.
inline PairTaps InteriorTapsT(__m128d v) {
  const __m128i ij = _mm_cvttpd_epi32(v);
  const __m128d frac = _mm_sub_pd(v, _mm_cvtepi32_pd(ij));
  return Extract(ij, _mm_cvtpd_ps(frac), frac);
}

// Fractions of four pixels: (fx, fy) of pixels 0..3 into one lane each.
struct Fractions4 {
  __m128 x, y;
};

inline Fractions4 Gather(const PairTaps* t) {
  const __m128 f01 = _mm_movelh_ps(t[0].frac, t[1].frac);  // fx0 fy0 fx1 fy1
  const __m128 f23 = _mm_movelh_ps(t[2].frac, t[3].frac);
  return {_mm_shuffle_ps(f01, f23, _MM_SHUFFLE(2, 0, 2, 0)),
          _mm_shuffle_ps(f01, f23, _MM_SHUFFLE(3, 1, 3, 1))};
}

// Rounded int32 lanes saturated to 0..65535 and packed into the low 8 bytes.
inline __m128i PackSaturate16(__m128i v) {
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_setzero_si128());
  return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

}  // namespace warp_sse2

// One-channel bilinear rows, four pixels per block; the rest of a span goes
// through warp::LinearPixel. T is uint8_t, uint16_t or float.
template <class T>
void WarpLinearC1Sse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                      int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                      int32_t yMax);
