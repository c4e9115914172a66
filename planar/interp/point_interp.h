// Point interpolators: one destination pixel from an N x N window of source
// taps with separable weights, in double precision. One template body serves
// every kernel (a weight policy), sample type and argument form:
//
//   Pixel   channels of one interleaved pixel; dense window at pTap
//   PixelB  as Pixel, taps addressed through relative tap lists (edge windows)
//   Plane   one element in each of several planes; dense window at tapOffset
//   PlaneB  as Plane, taps addressed through relative tap lists
//
// A weight policy K provides kTaps (N) and Weights(t, w) for a float and a
// double fraction t, writing N double weights; the same rule gives the x
// weights from fx and the y weights from fy. The weights are computed once per
// call and reused for every channel or plane.
//
// Relative lists (see tap_index.h): x list entry k (k >= 1) is the column of
// tap k minus that of tap 0; y list entry k (k >= 1) is the row of tap k minus
// that of tap k - 1. Entry 0 of either list is not read: each channel's window
// is addressed from its own row 0, so no walk back over the rows is needed.
//
// Sums run in tap order along each row; the vertical pass of the pixel forms
// starts with the last row (r[N-1] w[N-1] + r0 w0 + .. + r[N-2] w[N-2]), that of
// the plane forms runs from row 0. Nothing is validated; a count below 1 reads
// and writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "planar/interp/convert.h"

namespace planar {

// Fractions are double for 64f samples and single precision otherwise.
template <class T>
using PointFrac = std::conditional_t<std::is_same_v<T, double>, double, float>;

// Function types of the four argument forms.
template <class T>
using PointPixelFn = void (*)(const T* pTap, int32_t srcStep, int32_t pixelStride, T* pDst,
                              int32_t nChannels, PointFrac<T> fx, PointFrac<T> fy);
template <class T>
using PointPixelBFn = void (*)(const T* pTap, int32_t srcStep, int32_t pixelStride, T* pDst,
                               int32_t nChannels, PointFrac<T> fx, PointFrac<T> fy,
                               const int32_t* xList, const int32_t* yList);
template <class T>
using PointPlaneFn = void (*)(const T* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                              T* const* pDstRow, int32_t dstX, int32_t nPlanes,
                              PointFrac<T> fx, PointFrac<T> fy);
template <class T>
using PointPlaneBFn = void (*)(const T* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                               T* const* pDstRow, int32_t dstX, int32_t nPlanes,
                               PointFrac<T> fx, PointFrac<T> fy, const int32_t* xList,
                               const int32_t* yList);

// Where the taps of one window lie: row j starts row[j] bytes after row 0, tap
// k of a row lies col[k] elements after tap 0.
template <int N>
struct TapWindow {
  ptrdiff_t row[N];
  ptrdiff_t col[N];
};

template <int N>
inline TapWindow<N> DenseWindow(int32_t srcStep, int32_t pixelStride) {
  TapWindow<N> w;
  for (int j = 0; j < N; ++j) w.row[j] = ptrdiff_t(j) * srcStep;
  for (int k = 0; k < N; ++k) w.col[k] = ptrdiff_t(k) * pixelStride;
  return w;
}

template <int N>
inline TapWindow<N> ListWindow(int32_t srcStep, int32_t pixelStride, const int32_t* xList,
                               const int32_t* yList) {
  TapWindow<N> w;
  w.row[0] = 0;
  w.col[0] = 0;
  for (int j = 1; j < N; ++j) w.row[j] = w.row[j - 1] + ptrdiff_t(yList[j]) * srcStep;
  for (int k = 1; k < N; ++k) w.col[k] = ptrdiff_t(xList[k]) * pixelStride;
  return w;
}

template <class T>
inline const T* ByteOffset(const T* p, ptrdiff_t bytes) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(p) + bytes);
}

// Order of the vertical pass.
enum class RowOrder { kLastFirst, kInOrder };

// The interpolated value of the window whose tap (0, 0) is at tap0.
template <int N, RowOrder Order, class T>
inline double WindowValue(const T* tap0, const TapWindow<N>& win, const double* wx,
                          const double* wy) {
  double r[N];
  for (int j = 0; j < N; ++j) {
    const T* row = ByteOffset(tap0, win.row[j]);
    double acc = double(row[win.col[0]]) * wx[0];
    for (int k = 1; k < N; ++k) acc = acc + double(row[win.col[k]]) * wx[k];
    r[j] = acc;
  }
  double v;
  if constexpr (Order == RowOrder::kLastFirst) {
    v = r[N - 1] * wy[N - 1];
    for (int j = 0; j < N - 1; ++j) v = v + r[j] * wy[j];
  } else {
    v = r[0] * wy[0];
    for (int j = 1; j < N; ++j) v = v + r[j] * wy[j];
  }
  return v;
}

// ---- The four argument forms -------------------------------------------------

template <class K, class T>
inline void InterPointPixel(const T* pTap, int32_t srcStep, int32_t pixelStride, T* pDst,
                            int32_t nChannels, PointFrac<T> fx, PointFrac<T> fy) {
  constexpr int N = K::kTaps;
  double wx[N], wy[N];
  K::Weights(fx, wx);
  K::Weights(fy, wy);
  const TapWindow<N> win = DenseWindow<N>(srcStep, pixelStride);
  for (int32_t c = 0; c < nChannels; ++c)
    pDst[c] = ConvertPoint<T>(WindowValue<N, RowOrder::kLastFirst>(pTap + c, win, wx, wy));
}

template <class K, class T>
inline void InterPointPixelB(const T* pTap, int32_t srcStep, int32_t pixelStride, T* pDst,
                             int32_t nChannels, PointFrac<T> fx, PointFrac<T> fy,
                             const int32_t* xList, const int32_t* yList) {
  constexpr int N = K::kTaps;
  double wx[N], wy[N];
  K::Weights(fx, wx);
  K::Weights(fy, wy);
  if (nChannels <= 0) return;
  const TapWindow<N> win = ListWindow<N>(srcStep, pixelStride, xList, yList);
  for (int32_t c = 0; c < nChannels; ++c)
    pDst[c] = ConvertPoint<T>(WindowValue<N, RowOrder::kLastFirst>(pTap + c, win, wx, wy));
}

template <class K, class T>
inline void InterPointPlane(const T* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                            T* const* pDstRow, int32_t dstX, int32_t nPlanes, PointFrac<T> fx,
                            PointFrac<T> fy) {
  constexpr int N = K::kTaps;
  double wx[N], wy[N];
  K::Weights(fx, wx);
  K::Weights(fy, wy);
  const TapWindow<N> win = DenseWindow<N>(srcStep, 1);
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] = ConvertPoint<T>(
        WindowValue<N, RowOrder::kInOrder>(ByteOffset(pSrcPlane[p], tapOffset), win, wx, wy));
}

template <class K, class T>
inline void InterPointPlaneB(const T* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                             T* const* pDstRow, int32_t dstX, int32_t nPlanes, PointFrac<T> fx,
                             PointFrac<T> fy, const int32_t* xList, const int32_t* yList) {
  constexpr int N = K::kTaps;
  double wx[N], wy[N];
  K::Weights(fx, wx);
  K::Weights(fy, wy);
  if (nPlanes <= 0) return;
  const TapWindow<N> win = ListWindow<N>(srcStep, 1, xList, yList);
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] = ConvertPoint<T>(
        WindowValue<N, RowOrder::kInOrder>(ByteOffset(pSrcPlane[p], tapOffset), win, wx, wy));
}

}  // namespace planar
