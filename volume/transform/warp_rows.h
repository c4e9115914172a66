// Volume warp row kernels: one destination row segment, columns dx0..dx1 of a
// row pointer that addresses column 0. The source position of column dx0 is
// (xs, ys, zs); each further column adds (dxs, dys, dzs) in double, so the
// position of column x is the start plus x - dx0 successive additions, never
// a product. A voxel is written only when its position lies inside the source
// box (bounds included, NaN and infinities outside); otherwise it keeps its
// value and nothing is read for it. One template per (sample type, mode
// family), scalar (warp_rows.cpp) and SSE2 (warp_rows_sse2.cpp) with the same
// bits; the named members are the SSE2 forms.
//
// Preconditions (the driver's): 0 <= sx0 <= sx1 < source width, and alike in
// y and z; pSrc holds every source plane; trilinear runs on volumes at least 2
// voxels long on every axis, tricubic at least 4; dstRow[dx0..dx1] writable.
// srcStep is in elements. dx0 > dx1 reads and writes nothing.
#pragma once

#include <cstdint>

#include "volume/transform/warp_voxel.h"

template <class T>
using WarpRowSignature = void(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t sx0,
                              int32_t sx1, int32_t sy0, int32_t sy1, int32_t sz0, int32_t sz1,
                              int32_t dx0, int32_t dx1, double xs, double ys, double zs, double dxs,
                              double dys, double dzs);
template <class T>
using WarpRowKernel = WarpRowSignature<T>*;

template <class T, class Family>
void WarpRow(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t sx0, int32_t sx1,
             int32_t sy0, int32_t sy1, int32_t sz0, int32_t sz1, int32_t dx0, int32_t dx1,
             double xs, double ys, double zs, double dxs, double dys, double dzs);

template <class T, class Family>
void WarpRowSse2(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t sx0, int32_t sx1,
                 int32_t sy0, int32_t sy1, int32_t sz0, int32_t sz1, int32_t dx0, int32_t dx1,
                 double xs, double ys, double zs, double dxs, double dys, double dzs);

constexpr WarpRowKernel<uint8_t> ownpr_WarpAffine8N = &WarpRowSse2<uint8_t, WarpNearest>;
constexpr WarpRowKernel<uint8_t> ownpr_WarpAffine8L = &WarpRowSse2<uint8_t, WarpTrilinear>;
constexpr WarpRowKernel<uint8_t> ownpr_WarpAffine8C0 = &WarpRowSse2<uint8_t, WarpTricubicC0>;
constexpr WarpRowKernel<uint8_t> ownpr_WarpAffine8C1 = &WarpRowSse2<uint8_t, WarpTricubicC1>;
constexpr WarpRowKernel<uint8_t> ownpr_WarpAffine8C2 = &WarpRowSse2<uint8_t, WarpTricubicC2>;
constexpr WarpRowKernel<uint8_t> ownpr_WarpAffine8C3 = &WarpRowSse2<uint8_t, WarpTricubicC3>;

constexpr WarpRowKernel<uint16_t> ownpr_WarpAffine16N = &WarpRowSse2<uint16_t, WarpNearest>;
constexpr WarpRowKernel<uint16_t> ownpr_WarpAffine16L = &WarpRowSse2<uint16_t, WarpTrilinear>;
constexpr WarpRowKernel<uint16_t> ownpr_WarpAffine16C0 = &WarpRowSse2<uint16_t, WarpTricubicC0>;
constexpr WarpRowKernel<uint16_t> ownpr_WarpAffine16C1 = &WarpRowSse2<uint16_t, WarpTricubicC1>;
constexpr WarpRowKernel<uint16_t> ownpr_WarpAffine16C2 = &WarpRowSse2<uint16_t, WarpTricubicC2>;
constexpr WarpRowKernel<uint16_t> ownpr_WarpAffine16C3 = &WarpRowSse2<uint16_t, WarpTricubicC3>;

constexpr WarpRowKernel<float> ownpr_WarpAffine32N = &WarpRowSse2<float, WarpNearest>;
constexpr WarpRowKernel<float> ownpr_WarpAffine32L = &WarpRowSse2<float, WarpTrilinear>;
constexpr WarpRowKernel<float> ownpr_WarpAffine32C0 = &WarpRowSse2<float, WarpTricubicC0>;
constexpr WarpRowKernel<float> ownpr_WarpAffine32C1 = &WarpRowSse2<float, WarpTricubicC1>;
constexpr WarpRowKernel<float> ownpr_WarpAffine32C2 = &WarpRowSse2<float, WarpTricubicC2>;
constexpr WarpRowKernel<float> ownpr_WarpAffine32C3 = &WarpRowSse2<float, WarpTricubicC3>;
