// The value a per-pixel Catmull-Rom or Lanczos-3 kernel should give at a
// point, from the mathematics: the window of N taps around the point's
// integer part with every tap index clamped into the image (the image
// extended by copies of its edge pixels), weighed by the independent weights
// of point_reference.h at the kernel's fraction.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tests/planar/support/point_reference.h"

namespace window_reference {

using point_reference::Kernel;

// trunc(v + 1e-7), the sum in double.
inline int64_t IntegerPart(double v) { return int64_t(std::trunc(v + 1e-7)); }

inline int32_t Clamped(int64_t v, int32_t last) {
  return int32_t(std::min<int64_t>(std::max<int64_t>(v, 0), last));
}

// The window of integer parts (ix, iy) and fractions (fx, fy) of type F;
// sample(column, row) reads the image.
template <class F, class Sample>
point_reference::Value ClampedWindow(Kernel kernel, int64_t ix, int64_t iy, F fx, F fy,
                                     int32_t xLast, int32_t yLast, Sample sample) {
  const int before = kernel == Kernel::kLanczos3 ? 2 : 1;
  return point_reference::Interpolate(kernel, fx, fy, [&](int j, int k) {
    return sample(Clamped(ix - before + k, xLast), Clamped(iy - before + j, yLast));
  });
}

// The remap kernels' fractions in the map's precision M: Catmull-Rom from tap
// 1, v - i; Lanczos-3 the first tap relative to the point, (i - 2) - v.
template <class M>
M RemapFraction(Kernel kernel, M v, int64_t i) {
  return kernel == Kernel::kLanczos3 ? (M(i) - M(2)) - v : v - M(i);
}

// The expected remap value at map position (x, y).
template <class M, class Sample>
point_reference::Value RemapExpected(Kernel kernel, M x, M y, int32_t xLast, int32_t yLast,
                                     Sample sample) {
  const int64_t ix = IntegerPart(double(x)), iy = IntegerPart(double(y));
  return ClampedWindow(kernel, ix, iy, RemapFraction(kernel, x, ix), RemapFraction(kernel, y, iy),
                       xLast, yLast, sample);
}

}  // namespace window_reference
