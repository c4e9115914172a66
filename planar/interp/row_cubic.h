// Row cubic interpolators: a whole row of points, given as single-precision x
// and y rows of absolute source coordinates, sampled with the four-point
// Lagrange cubic over a 4 x 4 window; point i writes destination pixel i.
//
// Per point: skipped (destination kept) unless xMin <= x <= xMax and
// yMin <= y <= yMax in single precision (NaN fails). The window starts at
// s = trunc(v), held to last - 2, then one column (row) back when above 0, so
// [0, 1) starts at 0, [1, last - 1) at trunc(v) - 1 and [last - 1, last] at
// last - 3. 8u weighs by CUB_TABLE at the distance from the window's first tap
// (Q14, rows cut to Q6, (V + 0x80000) >> 20 saturated); 16u and 32f by the
// CUBC polynomial in single precision (16u rounded to nearest, saturated).
//
// Preconditions (callers guarantee, nothing is checked): xLast >= 3 and
// yLast >= 3; srcStep > 0; every point that passes the box lies within
// [-1, xLast + 1] x [-1, yLast + 1]. Points outside [0, xLast] x [0, yLast]
// are weighed at the nearest table position (8u) and never start a window
// before the first column or row, so nothing outside the source is read.
// count <= 0 does nothing.
//
// The interleaved 16u and 32f members take the pixel stride (source and
// destination alike) and the number of leading channels written; the planar
// ones the plane count. Each SSE2 member has a scalar twin with the same
// signature and the same bits.
#pragma once

#include <cstdint>
#include <type_traits>

#include "planar/image.h"

// Fixed layouts (the 8u members).
template <class T, class L>
using RowCubicKernel = void (*)(planar::SrcArg<T, L> src, int32_t srcStep,
                                planar::DstArg<T, L> dst, const float* xs,
                                const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                                int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast);

// Interleaved pixels of `stride` elements, the first `channels` computed.
template <class T>
using RowCubicPixelKernel = void (*)(const T* src, int32_t srcStep, T* dst, const float* xs,
                                     const float* ys, int32_t count, int32_t xMin,
                                     int32_t yMin, int32_t xMax, int32_t yMax, int32_t xLast,
                                     int32_t yLast, int32_t stride, int32_t channels);

// `planes` planes sharing srcStep; dst[p] addresses point 0 in plane p.
template <class T>
using RowCubicPlaneKernel = void (*)(const T* const* src, int32_t srcStep, T* const* dst,
                                     const float* xs, const float* ys, int32_t count,
                                     int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                                     int32_t xLast, int32_t yLast, int32_t planes);

template <class T, class L>
void RowCubicScalar(planar::SrcArg<T, L> src, int32_t srcStep,
                    planar::DstArg<T, L> dst, const float* xs, const float* ys,
                    int32_t count, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                    int32_t xLast, int32_t yLast);
template <class T, class L>
void RowCubicSse2(planar::SrcArg<T, L> src, int32_t srcStep,
                  planar::DstArg<T, L> dst, const float* xs, const float* ys,
                  int32_t count, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                  int32_t xLast, int32_t yLast);

template <class T>
void RowCubicPixelScalar(const T* src, int32_t srcStep, T* dst, const float* xs,
                         const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                         int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                         int32_t stride, int32_t channels);
template <class T>
void RowCubicPixelSse2(const T* src, int32_t srcStep, T* dst, const float* xs,
                       const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                       int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                       int32_t stride, int32_t channels);

template <class T>
void RowCubicPlaneScalar(const T* const* src, int32_t srcStep, T* const* dst, const float* xs,
                         const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                         int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                         int32_t planes);
template <class T>
void RowCubicPlaneSse2(const T* const* src, int32_t srcStep, T* const* dst, const float* xs,
                       const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                       int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                       int32_t planes);

// The SSE2 pixel kernels vectorise (stride, channels) = (1, 1), (3, 3), (4, 4)
// and (4, 3), the plane kernels 3 and 4 planes; other shapes run the scalar twin.

constexpr RowCubicKernel<uint8_t, planar::C1> ownpi_dInterVectorClip_C_8u_C1 =
    &RowCubicSse2<uint8_t, planar::C1>;
constexpr RowCubicKernel<uint8_t, planar::C3> ownpi_dInterVectorClip_C_8u_C3 =
    &RowCubicSse2<uint8_t, planar::C3>;
constexpr RowCubicKernel<uint8_t, planar::C4> ownpi_dInterVectorClip_C_8u_C4 =
    &RowCubicSse2<uint8_t, planar::C4>;
constexpr RowCubicKernel<uint8_t, planar::AC4> ownpi_dInterVectorClip_C_8u_AC4 =
    &RowCubicSse2<uint8_t, planar::AC4>;
constexpr RowCubicKernel<uint8_t, planar::P3> ownpi_dInterVectorClip_C_8u_P3 =
    &RowCubicSse2<uint8_t, planar::P3>;
constexpr RowCubicKernel<uint8_t, planar::P4> ownpi_dInterVectorClip_C_8u_P4 =
    &RowCubicSse2<uint8_t, planar::P4>;
constexpr RowCubicPixelKernel<uint16_t> ownpi_dInterVectorClip_C_16u_C =
    &RowCubicPixelSse2<uint16_t>;
constexpr RowCubicPlaneKernel<uint16_t> ownpi_dInterVectorClip_C_16u_P =
    &RowCubicPlaneSse2<uint16_t>;
constexpr RowCubicPixelKernel<float> ownpi_dInterVectorClip_C_32f_C = &RowCubicPixelSse2<float>;
constexpr RowCubicPlaneKernel<float> ownpi_dInterVectorClip_C_32f_P = &RowCubicPlaneSse2<float>;

// The interleaved and planar members of the 16u and 32f interpolators.
template <class T>
struct RowCubicShapeMembers;
template <>
struct RowCubicShapeMembers<uint16_t> {
  static constexpr RowCubicPixelKernel<uint16_t> kPixel = ownpi_dInterVectorClip_C_16u_C;
  static constexpr RowCubicPlaneKernel<uint16_t> kPlane = ownpi_dInterVectorClip_C_16u_P;
};
template <>
struct RowCubicShapeMembers<float> {
  static constexpr RowCubicPixelKernel<float> kPixel = ownpi_dInterVectorClip_C_32f_C;
  static constexpr RowCubicPlaneKernel<float> kPlane = ownpi_dInterVectorClip_C_32f_P;
};

// The member a kernel of sample type T and layout L calls, with the trailing
// arguments of its layout.
template <class T, class L>
inline void InterVectorClipC(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                             const float* xs, const float* ys, int32_t count, int32_t xMin,
                             int32_t yMin, int32_t xMax, int32_t yMax, int32_t xLast,
                             int32_t yLast) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    RowCubicKernel<uint8_t, L> member = nullptr;
    if constexpr (std::is_same_v<L, planar::C1>) member = ownpi_dInterVectorClip_C_8u_C1;
    if constexpr (std::is_same_v<L, planar::C3>) member = ownpi_dInterVectorClip_C_8u_C3;
    if constexpr (std::is_same_v<L, planar::C4>) member = ownpi_dInterVectorClip_C_8u_C4;
    if constexpr (std::is_same_v<L, planar::AC4>) member = ownpi_dInterVectorClip_C_8u_AC4;
    if constexpr (std::is_same_v<L, planar::P3>) member = ownpi_dInterVectorClip_C_8u_P3;
    if constexpr (std::is_same_v<L, planar::P4>) member = ownpi_dInterVectorClip_C_8u_P4;
    member(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast, yLast);
  } else if constexpr (L::kPlanar) {
    RowCubicShapeMembers<T>::kPlane(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax,
                                    xLast, yLast, L::kPlanes);
  } else {
    RowCubicShapeMembers<T>::kPixel(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax,
                                    xLast, yLast, L::kStride, L::kWritten);
  }
}

// The scalar twin of the member InterVectorClipC calls, with the same
// trailing arguments.
template <class T, class L>
inline void InterVectorClipCScalar(planar::SrcArg<T, L> src, int32_t srcStep,
                                   planar::DstArg<T, L> dst, const float* xs, const float* ys,
                                   int32_t count, int32_t xMin, int32_t yMin, int32_t xMax,
                                   int32_t yMax, int32_t xLast, int32_t yLast) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    RowCubicScalar<T, L>(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast, yLast);
  } else if constexpr (L::kPlanar) {
    RowCubicPlaneScalar<T>(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast,
                           yLast, L::kPlanes);
  } else {
    RowCubicPixelScalar<T>(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast,
                           yLast, L::kStride, L::kWritten);
  }
}
