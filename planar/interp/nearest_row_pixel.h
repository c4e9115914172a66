// One pixel of the row nearest-neighbour fetch (nearest_row.h): the rounding
// and the copy that the scalar members run for every point and the SSE2
// members after their four-lane conversions.
#pragma once

#include <emmintrin.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "planar/image.h"

namespace nearest_detail {

// Rounded to nearest, ties to even; NaN and values beyond int32 give INT32_MIN.
inline int32_t RoundIndex(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

inline bool InsideBox(float x, float y, const planar::FloatBox& b) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

// Copies source pixel (ix, iy) to destination pixel k: C4 as one block of four
// elements, AC4 its first three, planar layouts one element per plane.
template <class E, class L>
inline void CopyNearest(planar::SrcArg<E, L> src, int32_t step, planar::DstArg<E, L> dst, int32_t k,
                        int32_t ix, int32_t iy) {
  assert(ix >= 0 && iy >= 0);  // the plain members' callers keep points inside
  if constexpr (L::kPlanar) {
    for (int p = 0; p < L::kPlanes; ++p) dst[p][k] = planar::RowAt(src[p], step, iy)[ix];
  } else {
    const E* from = planar::RowAt(src, step, iy) + ptrdiff_t(ix) * L::kStride;
    E* to = dst + ptrdiff_t(k) * L::kStride;
    std::memcpy(to, from, sizeof(E) * L::kWritten);
  }
}

}  // namespace nearest_detail
