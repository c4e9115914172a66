// Row bilinear interpolators without a region test: every point k of a
// coordinate row (xRow[k], yRow[k], absolute source positions) writes
// destination pixel k. Only the last column xLast and row yLast bound the
// taps: an index equal to xLast steps back to xLast - 1, so a point in
// [xLast, xLast + 1) has fx in [1, 2). There the members differ from the
// region-test members (bilinear_row.h) they share their template with:
//   8u        the Q14 fractions are capped at 1 (such a point reads column
//             xLast alone);
//   16u, 32f  the fractions are not capped, so those points extrapolate from
//             the last two columns; 16u results are saturated to 0 .. 65535;
//             C1 blends the last point of the row columns first
//             (left = a wy + c fy, right = b wy + d fy, left wx + right fx),
//             every other point rows first, as the region-test member.
// xLast = 0 reads both x taps from column 0; yLast = 0 alike.
//
// Domain (the caller's guarantee, not tested): 0 <= x < xLast + 1 and
// 0 <= y < yLast + 1, with 0 <= xLast, yLast inside the source plane. A point
// outside it (NaN included) gets no defined value, but its taps stay inside
// columns 0 .. xLast and rows 0 .. yLast. count <= 0 does nothing. Arguments
// as in bilinear_row.h. The SSE2 members give the scalar members' bits.
#pragma once

#include <cstdint>

#include "planar/image.h"

template <class T, class L>
using RowBilinearLastFn = void(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                               const float* xRow, const float* yRow, int32_t count, int32_t xLast,
                               int32_t yLast);
template <class T, class L>
using RowBilinearLast = RowBilinearLastFn<T, L>*;

template <class T, class L>
void InterVectorLScalar(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                        const float* xRow, const float* yRow, int32_t count, int32_t xLast,
                        int32_t yLast);

// Groups of four points as in the region-test members; last indices of 0 and
// the last point of a 16u or 32f C1 row take the scalar step.
template <class T, class L>
void InterVectorLSse2(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                      const float* xRow, const float* yRow, int32_t count, int32_t xLast,
                      int32_t yLast);

constexpr RowBilinearLast<uint8_t, planar::C1> ownpi_dInterVector_L_8u_C1 =
    &InterVectorLSse2<uint8_t, planar::C1>;
constexpr RowBilinearLast<uint8_t, planar::C3> ownpi_dInterVector_L_8u_C3 =
    &InterVectorLSse2<uint8_t, planar::C3>;
constexpr RowBilinearLast<uint8_t, planar::C4> ownpi_dInterVector_L_8u_C4 =
    &InterVectorLSse2<uint8_t, planar::C4>;
constexpr RowBilinearLast<uint8_t, planar::AC4> ownpi_dInterVector_L_8u_AC4 =
    &InterVectorLSse2<uint8_t, planar::AC4>;
constexpr RowBilinearLast<uint8_t, planar::P3> ownpi_dInterVector_L_8u_P3 =
    &InterVectorLSse2<uint8_t, planar::P3>;
constexpr RowBilinearLast<uint8_t, planar::P4> ownpi_dInterVector_L_8u_P4 =
    &InterVectorLSse2<uint8_t, planar::P4>;

constexpr RowBilinearLast<float, planar::C1> ownpi_dInterVector_L_32f_C1 =
    &InterVectorLSse2<float, planar::C1>;
constexpr RowBilinearLast<float, planar::C3> ownpi_dInterVector_L_32f_C3 =
    &InterVectorLSse2<float, planar::C3>;
constexpr RowBilinearLast<float, planar::C4> ownpi_dInterVector_L_32f_C4 =
    &InterVectorLSse2<float, planar::C4>;
constexpr RowBilinearLast<float, planar::AC4> ownpi_dInterVector_L_32f_AC4 =
    &InterVectorLSse2<float, planar::AC4>;
constexpr RowBilinearLast<float, planar::P3> ownpi_dInterVector_L_32f_P3 =
    &InterVectorLSse2<float, planar::P3>;
constexpr RowBilinearLast<float, planar::P4> ownpi_dInterVector_L_32f_P4 =
    &InterVectorLSse2<float, planar::P4>;

constexpr RowBilinearLast<uint16_t, planar::C1> ownpi_dInterVector_L_16u_C1 =
    &InterVectorLSse2<uint16_t, planar::C1>;
constexpr RowBilinearLast<uint16_t, planar::C3> ownpi_dInterVector_L_16u_C3 =
    &InterVectorLSse2<uint16_t, planar::C3>;
constexpr RowBilinearLast<uint16_t, planar::C4> ownpi_dInterVector_L_16u_C4 =
    &InterVectorLSse2<uint16_t, planar::C4>;
constexpr RowBilinearLast<uint16_t, planar::AC4> ownpi_dInterVector_L_16u_AC4 =
    &InterVectorLSse2<uint16_t, planar::AC4>;
constexpr RowBilinearLast<uint16_t, planar::P3> ownpi_dInterVector_L_16u_P3 =
    &InterVectorLSse2<uint16_t, planar::P3>;
constexpr RowBilinearLast<uint16_t, planar::P4> ownpi_dInterVector_L_16u_P4 =
    &InterVectorLSse2<uint16_t, planar::P4>;
