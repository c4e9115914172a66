// Inside path of the smooth-edge Lagrange cubic (C) kernels: a 4 x 4 window
// that slides inward at the image's edge instead of being clamped. Along each
// axis i = trunc(v + 1e-7) in double; the window starts one before i, held to
// [0, n - 4] (n the image's width or height); the fraction from the window's
// second tap is (v - 1) - start in the map's precision, so it lies in [-1, 2].
// Every type goes through its Lagrange point interpolator
// (ownpi_dInterPoint_C_Pixel_<T> / _Plane_<T>), which writes the pixel.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/interp/lagrange_point.h"
#include "planar/interp/tap_index.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap_smooth/smooth_point_call.h"

template <class T, class L>
class SmoothCubic {
 public:
  using M = RemapMapOf<T>;

  // The drivers guarantee xLast, yLast >= 3.
  SmoothCubic(planar::SrcArg<T, L> src, int32_t srcStep, int32_t xLast, int32_t yLast)
      : call_{src, srcStep}, xLast_(xLast), yLast_(yLast) {}

  void Write(M x, M y, T* const* dstRows, int32_t i) const {
    const int32_t cx = WindowStart(x, xLast_), cy = WindowStart(y, yLast_);
    const M fx = (x - M(1)) - M(cx), fy = (y - M(1)) - M(cy);
    call_.At(LagrangePointMembers<T>::kPixel, LagrangePointMembers<T>::kPlane, cx, cy, dstRows,
             i, fx, fy);
  }

 private:
  // From n - 2 = last - 1 on the window is the last four columns.
  static int32_t WindowStart(M v, int32_t last) {
    const int32_t i = planar::TapBase(double(v));
    if (i >= last - 1) return last - 3;
    return i <= 0 ? 0 : i - 1;
  }

  remap_smooth::PointCall<T, L> call_;
  int32_t xLast_, yLast_;
};
