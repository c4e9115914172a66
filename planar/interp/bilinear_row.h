// Row bilinear interpolators with a region test: point k of a coordinate row
// (xRow[k], yRow[k], absolute source positions) writes destination pixel k
// with the bilinear value there when x0 <= x <= x1 and y0 <= y <= y1; any other
// point (NaN and infinities included) leaves its pixel as it is.
//
// Taps: columns i, i + 1 with i = trunc(x), stepped back to x1 - 1 when it
// equals x1 (so fx = 1 on the last column); rows likewise with y1. A box one
// column wide reads column x1 - 1 with weight 0, or column 0 again at x0 = 0;
// one row high alike. Arithmetic by type and layout:
//   8u        Q14 weights (fractions rounded to even), horizontal sums >> 8,
//             (sum + 33) >> 20: the fixed-point value rounded down;
//   16u, 32f  C1: top = a (1 - fx) + b fx, ..., then top (1 - fy) + bottom fy;
//             other layouts: a + (b - a) fx, ..., top + (bottom - top) fy;
//             16u stored rounded to nearest even, 32f as computed.
//
// Arguments: src is pixel (0, 0) (P3 / P4: the array of plane origins), dst
// the pixel of point 0 (P3 / P4: an array of pointers to element 0 of each
// plane row), both arrays only read. Preconditions (nothing is checked): the
// box lies inside the source plane, srcStep > 0; count <= 0 does nothing.
// The SSE2 members give the scalar members' bits.
#pragma once

#include <cstdint>

#include "planar/image.h"

template <class T, class L>
using RowBilinearFn = void(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                           const float* xRow, const float* yRow, int32_t count, int32_t x0,
                           int32_t y0, int32_t x1, int32_t y1);
template <class T, class L>
using RowBilinear = RowBilinearFn<T, L>*;

template <class T, class L>
void InterVectorClipLScalar(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                            const float* xRow, const float* yRow, int32_t count, int32_t x0,
                            int32_t y0, int32_t x1, int32_t y1);

// Four points per step: one four-lane test, paired conversions of the indices
// and the fractions; C1 blends the four points side by side, the other layouts
// blend the channels (planes) of one point side by side. Points past the last
// group of four, and boxes one column wide or one row high, take the scalar
// steps.
template <class T, class L>
void InterVectorClipLSse2(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                          const float* xRow, const float* yRow, int32_t count, int32_t x0,
                          int32_t y0, int32_t x1, int32_t y1);

constexpr RowBilinear<uint8_t, planar::C1> ownpi_dInterVectorClip_L_8u_C1 =
    &InterVectorClipLSse2<uint8_t, planar::C1>;
constexpr RowBilinear<uint8_t, planar::C3> ownpi_dInterVectorClip_L_8u_C3 =
    &InterVectorClipLSse2<uint8_t, planar::C3>;
constexpr RowBilinear<uint8_t, planar::C4> ownpi_dInterVectorClip_L_8u_C4 =
    &InterVectorClipLSse2<uint8_t, planar::C4>;
constexpr RowBilinear<uint8_t, planar::AC4> ownpi_dInterVectorClip_L_8u_AC4 =
    &InterVectorClipLSse2<uint8_t, planar::AC4>;
constexpr RowBilinear<uint8_t, planar::P3> ownpi_dInterVectorClip_L_8u_P3 =
    &InterVectorClipLSse2<uint8_t, planar::P3>;
constexpr RowBilinear<uint8_t, planar::P4> ownpi_dInterVectorClip_L_8u_P4 =
    &InterVectorClipLSse2<uint8_t, planar::P4>;

constexpr RowBilinear<float, planar::C1> ownpi_dInterVectorClip_L_32f_C1 =
    &InterVectorClipLSse2<float, planar::C1>;
constexpr RowBilinear<float, planar::C3> ownpi_dInterVectorClip_L_32f_C3 =
    &InterVectorClipLSse2<float, planar::C3>;
constexpr RowBilinear<float, planar::C4> ownpi_dInterVectorClip_L_32f_C4 =
    &InterVectorClipLSse2<float, planar::C4>;
constexpr RowBilinear<float, planar::AC4> ownpi_dInterVectorClip_L_32f_AC4 =
    &InterVectorClipLSse2<float, planar::AC4>;
constexpr RowBilinear<float, planar::P3> ownpi_dInterVectorClip_L_32f_P3 =
    &InterVectorClipLSse2<float, planar::P3>;
constexpr RowBilinear<float, planar::P4> ownpi_dInterVectorClip_L_32f_P4 =
    &InterVectorClipLSse2<float, planar::P4>;

constexpr RowBilinear<uint16_t, planar::C1> ownpi_dInterVectorClip_L_16u_C1 =
    &InterVectorClipLSse2<uint16_t, planar::C1>;
constexpr RowBilinear<uint16_t, planar::C3> ownpi_dInterVectorClip_L_16u_C3 =
    &InterVectorClipLSse2<uint16_t, planar::C3>;
constexpr RowBilinear<uint16_t, planar::C4> ownpi_dInterVectorClip_L_16u_C4 =
    &InterVectorClipLSse2<uint16_t, planar::C4>;
constexpr RowBilinear<uint16_t, planar::AC4> ownpi_dInterVectorClip_L_16u_AC4 =
    &InterVectorClipLSse2<uint16_t, planar::AC4>;
constexpr RowBilinear<uint16_t, planar::P3> ownpi_dInterVectorClip_L_16u_P3 =
    &InterVectorClipLSse2<uint16_t, planar::P3>;
constexpr RowBilinear<uint16_t, planar::P4> ownpi_dInterVectorClip_L_16u_P4 =
    &InterVectorClipLSse2<uint16_t, planar::P4>;
