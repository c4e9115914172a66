// The trilinear sample of the volume remap and warp, four voxels at a time
// (trilinear_core.h holds the scalar form, with the same bits): each lane's
// eight voxels gathered as four pairs of neighbours, the four rows blended
// along x, then y, then z, each product formed first.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "volume/transform/trilinear_core.h"
#include "volume/transform/volume_sample.h"
#include "volume/transform/volume_sse2.h"

namespace trilinear_sse2 {

// Lane l of v0 and v1: the voxels p[l][0] and p[l][1].
static inline void GatherPairs(const float* const p[4], __m128& v0, __m128& v1) {
  const __m128 a = _mm_movelh_ps(volume_sse2::LoadPair(p[0]), volume_sse2::LoadPair(p[1]));
  const __m128 b = _mm_movelh_ps(volume_sse2::LoadPair(p[2]), volume_sse2::LoadPair(p[3]));
  v0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  v1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}
// Two neighbouring integer voxels as one word, p[0] | p[1] << bits.
static inline int32_t PairWord(const uint8_t* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}
static inline int32_t PairWord(const uint16_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return int32_t(w);
}
template <class T>
static inline void GatherPairs(const T* const p[4], __m128& v0, __m128& v1) {
  constexpr int kBits = 8 * int(sizeof(T));
  const __m128i lo =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(PairWord(p[0])), _mm_cvtsi32_si128(PairWord(p[1])));
  const __m128i hi =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(PairWord(p[2])), _mm_cvtsi32_si128(PairWord(p[3])));
  const __m128i all = _mm_unpacklo_epi64(lo, hi);
  v0 = _mm_cvtepi32_ps(_mm_and_si128(all, _mm_set1_epi32((1 << kBits) - 1)));
  v1 = _mm_cvtepi32_ps(_mm_srli_epi32(all, kBits));
}

// a * ga + b * fa, each product first.
static inline __m128 Blend(__m128 a, __m128 ga, __m128 b, __m128 fa) {
  return _mm_add_ps(_mm_mul_ps(a, ga), _mm_mul_ps(b, fa));
}

}  // namespace trilinear_sse2

// The corner's largest value on an axis: one below the upper bound, or the
// bound itself on an axis one voxel wide (the fraction is 0 there).
inline __m128i TrilinearCornerLimit(int32_t b0, int32_t b1) {
  return _mm_set1_epi32(b0 != b1 ? b1 - 1 : b1);
}

// Four lanes: corners (cx, cy, cz) inside the volume, whose x neighbour is the
// next element (the rows leave one-voxel-wide x ranges to scalar code), and
// the positions in single precision; the fraction of a lane is its position
// minus its corner.
template <class T>
class TrilinearGroupSse2 {
 public:
  TrilinearGroupSse2(const T* const* planes, int32_t step, TrilinearNeighbours n)
      : planes_(planes), rows_(step), n_(n) {}

  __m128 operator()(__m128i cx, __m128i cy, __m128i cz, __m128 x, __m128 y, __m128 z) const {
    using trilinear_sse2::Blend;
    using trilinear_sse2::GatherPairs;
    ptrdiff_t at[4];
    rows_.Of(cy, cx, at);
    const volume_sse2::Lanes32 iz = volume_sse2::ToLanes(cz);
    const T* const* next = planes_ + n_.nz;
    const T *a[4], *an[4], *b[4], *bn[4];  // rows (z, y), (z, y + 1), (z + 1, y), (z + 1, y + 1)
    for (int l = 0; l < 4; ++l) {
      a[l] = planes_[iz.v[l]] + at[l];
      b[l] = next[iz.v[l]] + at[l];
      an[l] = a[l] + n_.ny;
      bn[l] = b[l] + n_.ny;
    }
    __m128 a0, a1, an0, an1, b0, b1, bn0, bn1;
    GatherPairs(a, a0, a1);
    GatherPairs(an, an0, an1);
    GatherPairs(b, b0, b1);
    GatherPairs(bn, bn0, bn1);
    const __m128 one = _mm_set1_ps(1.0f);  // fc1
    const __m128 fx = _mm_sub_ps(x, _mm_cvtepi32_ps(cx)), gx = _mm_sub_ps(one, fx);
    const __m128 fy = _mm_sub_ps(y, _mm_cvtepi32_ps(cy)), gy = _mm_sub_ps(one, fy);
    const __m128 fz = _mm_sub_ps(z, _mm_cvtepi32_ps(cz)), gz = _mm_sub_ps(one, fz);
    const __m128 p0 = Blend(Blend(a0, gx, a1, fx), gy, Blend(an0, gx, an1, fx), fy);
    const __m128 p1 = Blend(Blend(b0, gx, b1, fx), gy, Blend(bn0, gx, bn1, fx), fy);
    return Blend(p0, gz, p1, fz);
  }

 private:
  const T* const* planes_;
  volume_sse2::RowOffsets rows_;
  TrilinearNeighbours n_;
};

// Stores the lanes whose bit is set in inside: integers rounded to the
// nearest, ties to even (a convex combination needs no saturation).
template <class T>
static inline void StoreTrilinearLanes(int inside, __m128 v, T* dst) {
  if constexpr (std::is_same_v<T, float>) {
    if (inside == 0xF) {
      _mm_storeu_ps(dst, v);
      return;
    }
    const volume_sse2::LanesF f = volume_sse2::ToLanes(v);
    for (int l = 0; l < 4; ++l)
      if ((inside >> l) & 1) dst[l] = f.v[l];
  } else {
    const volume_sse2::Lanes32 r = volume_sse2::ToLanes(_mm_cvtps_epi32(v));
    for (int l = 0; l < 4; ++l)
      if ((inside >> l) & 1) dst[l] = T(r.v[l]);
  }
}
