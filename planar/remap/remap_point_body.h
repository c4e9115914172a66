// The body of the Catmull-Rom and Lanczos-3 remap kernels (remap_point.h).
// Included by the files that instantiate the members, and by tests that
// instantiate the scalar twins.
#pragma once

#include <cstdint>
#include <type_traits>

#include "planar/interp/catmull_rom.h"
#include "planar/interp/lanczos3.h"
#include "planar/interp/point_window.h"
#include "planar/interp/tap_index.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap/remap_point.h"

namespace remap_detail {

// The fraction the point interpolators of K expect, in the map's precision:
// from tap 1 for Catmull-Rom, the first tap relative to the point for
// Lanczos-3. Both differences are exact for coordinates below 2^24.
template <class K, class M>
inline M PointFraction(M v, int32_t i) {
  if constexpr (K::kTaps == 4)
    return v - M(i);
  else
    return (M(i) - M(2)) - v;
}

}  // namespace remap_detail

template <class K, class T, class L, class Forms>
void RemapPoint(const void* src, int32_t srcStep, void* dst, int32_t dstStep, const void* xMap,
                int32_t xMapStep, const void* yMap, int32_t yMapStep, int32_t width,
                int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xLast,
                int32_t yLast) {
  using namespace remap_detail;
  using M = RemapMapOf<T>;
  static_assert(std::is_same_v<M, planar::PointFrac<T>>);
  if (width < 1 || height < 1) return;
  const auto s = SrcOf<T, L>(src);
  const MapBox<M> box = MapBoxOf<M>(x0, y0, x1, y1);
  KernelRows<T, L, M> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next()) {
    for (int32_t i = 0; i < width; ++i) {
      const M x = rows.x[i], y = rows.y[i];
      if (!box.Inside(x, y)) continue;
      // Inside the box both coordinates are finite and within the image.
      const int32_t ix = planar::TapBase(double(x)), iy = planar::TapBase(double(y));
      planar::SamplePoint<K, Forms, T, L>(s, srcStep, xLast, yLast, double(x), double(y), ix, iy,
                                          PointFraction<K>(x, ix), PointFraction<K>(y, iy),
                                          rows.dst, i);
    }
  }
}
