// Vector forms of the tricubic rule (tricubic_core.h holds the scalar twins):
// the four weights of one axis in one vector, and the interior sum read as 16
// groups of four neighbouring voxels with transposed pairwise sums. Both give
// the bits of their scalar twins.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "volume/transform/tricubic_core.h"
#include "volume/transform/tricubic_tables.h"
#include "volume/transform/volume_sse2.h"

namespace tricubic_sse2 {

static inline __m128 SignBits() { return _mm_castsi128_ps(_mm_set1_epi32(int32_t(0x80000000u))); }
static inline __m128 MagnitudeBits() { return _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)); }

// Four taps' weights (lane k: tap i - 1 + k) for the fraction f.
static inline __m128 Weights(const TricubicTable& t, float f) {
  const __m128 offsets = _mm_setr_ps(-1.0f, 0.0f, 1.0f, 2.0f);  // fccub
  const __m128 negF = _mm_xor_ps(_mm_set1_ps(f), SignBits());
  __m128 d = _mm_and_ps(_mm_add_ps(negF, offsets), MagnitudeBits());
  d = _mm_min_ps(d, _mm_set1_ps(2.0f));
  const __m128 p = _mm_mul_ps(d, _mm_set1_ps(kTricubicTableScale));
  const __m128i j = _mm_cvttps_epi32(p);
  const __m128 frac = _mm_sub_ps(p, _mm_cvtepi32_ps(j));
  // Each pair t[j], t[j + 1] from one 8-byte load.
  const volume_sse2::Lanes32 idx = volume_sse2::ToLanes(j);
  const __m128 p01 =
      _mm_movelh_ps(volume_sse2::LoadPair(t.v + idx.v[0]), volume_sse2::LoadPair(t.v + idx.v[1]));
  const __m128 p23 =
      _mm_movelh_ps(volume_sse2::LoadPair(t.v + idx.v[2]), volume_sse2::LoadPair(t.v + idx.v[3]));
  const __m128 lo = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));  // t[j]
  const __m128 hi = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));  // t[j + 1]
  return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), frac));
}

// Four rows of four neighbouring samples, rows step elements apart, as floats.
static inline void LoadRows(const float* p, int32_t step, __m128 r[4]) {
  for (int k = 0; k < 4; ++k) r[k] = _mm_loadu_ps(p + ptrdiff_t(k) * step);
}
static inline void LoadRows(const uint16_t* p, int32_t step, __m128 r[4]) {
  const __m128i z = _mm_setzero_si128();
  for (int k = 0; k < 4; k += 2) {
    const __m128i two = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + ptrdiff_t(k) * step)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + ptrdiff_t(k + 1) * step)));
    r[k] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(two, z));
    r[k + 1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(two, z));
  }
}
static inline void LoadRows(const uint8_t* p, int32_t step, __m128 r[4]) {
  int32_t w[4];
  for (int k = 0; k < 4; ++k) std::memcpy(&w[k], p + ptrdiff_t(k) * step, 4);
  const __m128i all =
      _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(w[0]), _mm_cvtsi32_si128(w[1])),
                         _mm_unpacklo_epi32(_mm_cvtsi32_si128(w[2]), _mm_cvtsi32_si128(w[3])));
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(all, z), hi = _mm_unpackhi_epi8(all, z);
  r[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, z));
  r[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, z));
  r[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, z));
  r[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, z));
}

// Lane r: (a_r0 + a_r1) + (a_r2 + a_r3) of the four vectors a0..a3.
static inline __m128 PairwiseSums(__m128 a0, __m128 a1, __m128 a2, __m128 a3) {
  const __m128 s01 = _mm_add_ps(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)),
                                _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128 s23 = _mm_add_ps(_mm_shuffle_ps(a2, a3, _MM_SHUFFLE(2, 0, 2, 0)),
                                _mm_shuffle_ps(a2, a3, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm_add_ps(_mm_shuffle_ps(s01, s23, _MM_SHUFFLE(2, 0, 2, 0)),
                    _mm_shuffle_ps(s01, s23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Interior sum of TricubicInteriorSum, in lane 0.
template <class T>
static inline __m128 InteriorSum(const T* const* planes, int32_t step, int32_t ix, int32_t iy,
                                 int32_t iz, __m128 wx, __m128 wy, __m128 wz) {
  const ptrdiff_t at = ptrdiff_t(iy - 1) * step + (ix - 1);
  __m128 a[4];
  for (int k = 0; k < 4; ++k) {
    __m128 r[4];
    LoadRows(planes[iz - 1 + k] + at, step, r);
    a[k] = _mm_mul_ps(PairwiseSums(_mm_mul_ps(r[0], wx), _mm_mul_ps(r[1], wx),
                                   _mm_mul_ps(r[2], wx), _mm_mul_ps(r[3], wx)),
                      wy);
  }
  const __m128 b = _mm_mul_ps(PairwiseSums(a[0], a[1], a[2], a[3]), wz);
  const __m128 h = _mm_add_ps(b, _mm_movehl_ps(b, b));  // B0 + B2, B1 + B3
  return _mm_add_ss(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Interior conversion: round to nearest even, then saturate by packing (16u:
// biased by -32768 through the signed pack and back).
template <class T>
static inline T InteriorValue(__m128 sum) {
  if constexpr (sizeof(T) == 1) {
    const __m128i i = _mm_cvtps_epi32(sum);
    const __m128i w = _mm_packs_epi32(i, i);
    return uint8_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
  } else if constexpr (sizeof(T) == 2) {
    const __m128i i = _mm_add_epi32(_mm_cvtps_epi32(sum), _mm_set1_epi32(-32768));  // satD
    const __m128i w = _mm_packs_epi32(i, i);
    return uint16_t(_mm_cvtsi128_si32(_mm_sub_epi16(w, _mm_set1_epi16(int16_t(0x8000)))));  // satW
  } else {
    return _mm_cvtss_f32(sum);
  }
}

// One tricubic sample from the split coordinates: the vector weights, then
// the interior sum when no axis is clamped, else the scalar border sum over
// the clamped taps. x1, y1, z1 are the box's upper bounds.
template <class T>
static inline T Sample(const TricubicTable& table, const T* const* planes, int32_t step, int32_t x,
                       float fx, int32_t y, float fy, int32_t z, float fz, int32_t x1, int32_t y1,
                       int32_t z1) {
  const __m128 wx = Weights(table, fx), wy = Weights(table, fy), wz = Weights(table, fz);
  if (TricubicAxisInterior(x, x1) && TricubicAxisInterior(y, y1) && TricubicAxisInterior(z, z1))
    return InteriorValue<T>(InteriorSum(planes, step, x, y, z, wx, wy, wz));
  const volume_sse2::LanesF w[3] = {volume_sse2::ToLanes(wx), volume_sse2::ToLanes(wy),
                                    volume_sse2::ToLanes(wz)};
  int32_t tx[4], ty[4], tz[4];
  TricubicTaps(x, x1, tx);
  TricubicTaps(y, y1, ty);
  TricubicTaps(z, z1, tz);
  return TricubicBorderValue<T>(
      TricubicBorderSum(planes, step, tx, ty, tz, w[0].v, w[1].v, w[2].v));
}

}  // namespace tricubic_sse2
