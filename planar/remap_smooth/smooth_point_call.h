// How the smooth-edge inside paths hand a window to a point interpolator: the
// interleaved layouts pass the window's first tap and the destination pixel,
// the planar ones the planes moved to the window's first tap (offset 0, so no
// byte offset is formed in 32 bits whatever the plane size) and the
// destination row pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "planar/image.h"

namespace remap_smooth {

template <class T, class L>
struct PointCall {
  planar::SrcArg<T, L> src;
  int32_t srcStep;

  // pixel(pTap, srcStep, stride, pDst, n, fx, fy, lists...) or plane(planes,
  // srcStep, 0, dstRows, i, n, fx, fy, lists...) with the window's first tap
  // at column cx, row cy.
  template <class PixelFn, class PlaneFn, class F, class... Lists>
  void At(PixelFn pixel, PlaneFn plane, int32_t cx, int32_t cy, T* const* dstRows, int32_t i,
          F fx, F fy, Lists... lists) const {
    if constexpr (L::kPlanar) {
      const T* planes[L::kPlanes];
      for (int p = 0; p < L::kPlanes; ++p) planes[p] = planar::RowAt(src[p], srcStep, cy) + cx;
      plane(planes, srcStep, 0, dstRows, i, L::kPlanes, fx, fy, lists...);
    } else {
      const T* tap = planar::RowAt(src, srcStep, cy) + ptrdiff_t(cx) * L::kStride;
      pixel(tap, srcStep, L::kStride, dstRows[0] + ptrdiff_t(i) * L::kStride,
            planar::kChannels<L>, fx, fy, lists...);
    }
  }
};

}  // namespace remap_smooth
