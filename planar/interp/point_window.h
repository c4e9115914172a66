// One point sampled the way the per-pixel remap and warp kernels do it: the
// plain form of the point interpolator when the window around the point's
// integer parts lies inside the source plane, otherwise clamped tap lists
// (setIndexCR / setIndexL3) rewritten into relative form and the edge form,
// which repeats the edge pixels. The caller forms the integer parts and the
// fractions by its own rule; they are the same on both paths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "planar/image.h"
#include "planar/interp/point_interp.h"
#include "planar/interp/point_interp_sse2.h"
#include "planar/interp/tap_index.h"

namespace planar {

// The point interpolators of one path, called as templates so that they
// inline into the kernel: the SSE2 forms (the named members) and their scalar
// twins, which give the same bits.
struct PointFormsSse2 {
  template <class K, class T, class... A>
  static void Pixel(A... a) { InterPointPixelSse2<K, T>(a...); }
  template <class K, class T, class... A>
  static void PixelB(A... a) { InterPointPixelBSse2<K, T>(a...); }
  template <class K, class T, class... A>
  static void Plane(A... a) { InterPointPlaneSse2<K, T>(a...); }
  template <class K, class T, class... A>
  static void PlaneB(A... a) { InterPointPlaneBSse2<K, T>(a...); }
};

struct PointFormsScalar {
  template <class K, class T, class... A>
  static void Pixel(A... a) { InterPointPixel<K, T>(a...); }
  template <class K, class T, class... A>
  static void PixelB(A... a) { InterPointPixelB<K, T>(a...); }
  template <class K, class T, class... A>
  static void Plane(A... a) { InterPointPlane<K, T>(a...); }
  template <class K, class T, class... A>
  static void PlaneB(A... a) { InterPointPlaneB<K, T>(a...); }
};

// Taps of a window before the point's integer part: 1 of 4, 2 of 6; the
// window covers i - kTapsBefore .. i - kTapsBefore + N - 1.
template <class K>
constexpr int32_t kTapsBefore = (K::kTaps - 2) / 2;

// Whether the window of integer part i lies in 0..last.
template <class K>
inline bool WindowInside(int32_t i, int32_t last) {
  return i >= kTapsBefore<K> && i <= last - (K::kTaps - 1 - kTapsBefore<K>);
}

// The clamped absolute tap list of N entries for coordinate v on an axis of n
// pixels.
template <int N>
inline void TapIndexList(double v, int32_t n, int32_t* list) {
  static_assert(N == 4 || N == 6);
  if constexpr (N == 4)
    setIndexCR(v, n, list);
  else
    setIndexL3(v, n, list);
}

// Samples (x, y) of src (pixel (0, 0), or the plane pointers of P3 / P4) into
// column col of the destination rows dstRows (one row pointer, or one per
// plane). ix, iy are the integer parts trunc(v + 1e-7), fx, fy the fractions
// kernel K expects; xLast, yLast the last column and row of the whole plane.
// Plane windows are addressed from plane pointers moved to the window's first
// row, so the int32 tap offset holds only the column's bytes, however large
// the plane.
template <class K, class Forms, class T, class L>
inline void SamplePoint(SrcArg<T, L> src, int32_t srcStep, int32_t xLast, int32_t yLast, double x,
                        double y, int32_t ix, int32_t iy, PointFrac<T> fx, PointFrac<T> fy,
                        T* const* dstRows, int32_t col) {
  constexpr int N = K::kTaps;
  constexpr int32_t kSize = int32_t(sizeof(T));
  if (WindowInside<K>(ix, xLast) && WindowInside<K>(iy, yLast)) {
    const int32_t c0 = ix - kTapsBefore<K>, r0 = iy - kTapsBefore<K>;
    if constexpr (L::kPlanar) {
      const T* planes[L::kPlanes];
      for (int p = 0; p < L::kPlanes; ++p) planes[p] = RowAt(src[p], srcStep, r0);
      Forms::template Plane<K, T>(static_cast<const T* const*>(planes), srcStep, c0 * kSize,
                                  dstRows, col, int32_t(L::kPlanes), fx, fy);
    } else {
      Forms::template Pixel<K, T>(RowAt(src, srcStep, r0) + ptrdiff_t(c0) * L::kStride, srcStep,
                                  int32_t(L::kStride), dstRows[0] + ptrdiff_t(col) * L::kStride,
                                  int32_t(L::kWritten), fx, fy);
    }
    return;
  }
  int32_t xList[N], yList[N];
  TapIndexList<N>(x, xLast + 1, xList);
  TapIndexList<N>(y, yLast + 1, yList);
  const int32_t c0 = xList[0], r0 = yList[0];
  ToRelativeLists<N>(xList, yList);
  const int32_t* xl = xList;
  const int32_t* yl = yList;
  if constexpr (L::kPlanar) {
    const T* planes[L::kPlanes];
    for (int p = 0; p < L::kPlanes; ++p) planes[p] = RowAt(src[p], srcStep, r0);
    Forms::template PlaneB<K, T>(static_cast<const T* const*>(planes), srcStep, c0 * kSize,
                                 dstRows, col, int32_t(L::kPlanes), fx, fy, xl, yl);
  } else {
    Forms::template PixelB<K, T>(RowAt(src, srcStep, r0) + ptrdiff_t(c0) * L::kStride, srcStep,
                                 int32_t(L::kStride), dstRows[0] + ptrdiff_t(col) * L::kStride,
                                 int32_t(L::kWritten), fx, fy, xl, yl);
  }
}

}  // namespace planar
