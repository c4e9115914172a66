// The function type of every planar remap kernel, the contract it keeps, and
// the small helpers the kernel families share.
#pragma once

#include <cstdint>
#include <type_traits>

#include "planar/image.h"

// One call remaps a width x height destination block. Pixel (i, j) is written
// from the source sampled at (xMap row j [i], yMap row j [i]) when that position
// lies in the box x0 <= x <= x1, y0 <= y <= y1 (a NaN is outside) and keeps its
// value otherwise; only the layout's written elements of the block are touched.
// src and dst point at pixel (0, 0) or, for P3 and P4, at the caller's arrays of
// plane pointers, which are only read. Maps hold floats, doubles for 64f. xLast
// and yLast are the last column and row of the whole source image.
// Preconditions (the driver guarantees them; kernels check nothing): non-null
// pointers, positive steps, 0 <= x0 <= x1 <= xLast, 0 <= y0 <= y1 <= yLast, and
// a source of at least 2 x 2 pixels for the interpolating modes.
using RemapKernelFn = void(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                           const void* xMap, int32_t xMapStep, const void* yMap,
                           int32_t yMapStep, int32_t width, int32_t height, int32_t x0,
                           int32_t y0, int32_t x1, int32_t y1, int32_t xLast, int32_t yLast);
using RemapKernel = RemapKernelFn*;

// Fills the slots of kernels that are not built yet. The driver answers a slot
// that holds it with StatusBadInterpolation and never calls it.
RemapKernelFn ownpi_RemapNotBuilt;

// Map element of a sample type or element width: double for 8-byte samples.
template <class T>
using RemapMapOf = std::conditional_t<sizeof(T) == 8, double, float>;

namespace remap_detail {

// The kernels' typed views of the erased source and destination arguments.
template <class T, class L>
inline planar::SrcArg<T, L> SrcOf(const void* src) {
  return static_cast<planar::SrcArg<T, L>>(src);
}
template <class T, class L>
inline planar::DstArg<T, L> DstOf(void* dst) {
  return static_cast<planar::DstArg<T, L>>(dst);
}

// The rows a kernel works on: destination row j (the pointer of an interleaved
// layout, or a private copy of the plane pointers: the caller's array is only
// read) and map row j, moved on by their steps after each row.
template <class T, class L, class M>
struct KernelRows {
  T* dst[L::kPlanes];
  const M* x;
  const M* y;
  int32_t dstStep, xStep, yStep;

  KernelRows(void* d, int32_t dStep, const void* xMap, int32_t xMapStep, const void* yMap,
             int32_t yMapStep)
      : x(static_cast<const M*>(xMap)),
        y(static_cast<const M*>(yMap)),
        dstStep(dStep),
        xStep(xMapStep),
        yStep(yMapStep) {
    if constexpr (L::kPlanar) {
      T* const* planes = DstOf<T, L>(d);
      for (int p = 0; p < L::kPlanes; ++p) dst[p] = planes[p];
    } else {
      dst[0] = DstOf<T, L>(d);
    }
  }
  void Next() {
    for (int p = 0; p < L::kPlanes; ++p) dst[p] = planar::RowAt(dst[p], dstStep, 1);
    x = planar::RowAt(x, xStep, 1);
    y = planar::RowAt(y, yStep, 1);
  }
  // What a row interpolator takes: the row pointer or the array of them.
  planar::DstArg<T, L> DstArg() {
    if constexpr (L::kPlanar) {
      return dst;
    } else {
      return dst[0];
    }
  }
};

// The box in the map's precision: floats rounded inward (planar/image.h),
// doubles exact. Inside() is false for a NaN coordinate.
template <class M>
struct MapBox {
  M x0, y0, x1, y1;

  bool InsideX(M x) const { return x >= x0 && x <= x1; }
  bool InsideY(M y) const { return y >= y0 && y <= y1; }
  bool Inside(M x, M y) const { return InsideX(x) && InsideY(y); }
};

template <class M>
inline MapBox<M> MapBoxOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if constexpr (std::is_same_v<M, float>) {
    const planar::FloatBox b = planar::InwardFloatBox(x0, y0, x1, y1);
    return {b.x0, b.y0, b.x1, b.y1};
  } else {
    return {M(x0), M(y0), M(x1), M(y1)};
  }
}

}  // namespace remap_detail
