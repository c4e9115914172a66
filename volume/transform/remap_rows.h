// Volume remap row kernels: one destination row from three map rows. For each
// voxel i the source position is (xRow[i], yRow[i], zRow[i]); the voxel is
// written only when the position lies inside the source box (bounds included,
// NaN outside), otherwise it keeps its value. One template per (sample type,
// mode family), scalar (remap_rows.cpp) and SSE2 (remap_rows_sse2.cpp) with
// the same bits; the named members are the SSE2 forms.
//
// Preconditions (the driver's): 0 <= x0 <= x1 < source width, and alike in y
// and z; planes holds every source plane; the map rows hold width values;
// trilinear runs on volumes at least 2 voxels long on every axis, tricubic at
// least 4. srcStep is in elements. A width of 0 or less does nothing.
#pragma once

#include <cstdint>

#include "volume/transform/remap_voxel.h"
#include "volume/transform/tricubic_tables.h"

template <class T>
using RemapRowSignature = void(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t x0,
                               int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1,
                               int32_t width, const float* xMapRow, const float* yMapRow,
                               const float* zMapRow);
template <class T>
using RemapRowKernel = RemapRowSignature<T>*;

template <class T, class Family>
void RemapRow(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t x0, int32_t x1, int32_t y0,
              int32_t y1, int32_t z0, int32_t z1, int32_t width, const float* xMapRow,
              const float* yMapRow, const float* zMapRow);

template <class T, class Family>
void RemapRowSse2(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t x0, int32_t x1,
                  int32_t y0, int32_t y1, int32_t z0, int32_t z1, int32_t width,
                  const float* xMapRow, const float* yMapRow, const float* zMapRow);

using TricubicRowsC0 = TricubicRows<tblC0>;  // InterCubic
using TricubicRowsC1 = TricubicRows<tblC1>;  // InterBSpline
using TricubicRowsC2 = TricubicRows<tblC2>;  // InterCatmullRom
using TricubicRowsC3 = TricubicRows<tblC3>;  // InterBCCubic

constexpr RemapRowKernel<uint8_t> ownpr_Remap8N = &RemapRowSse2<uint8_t, NearestRows>;
constexpr RemapRowKernel<uint8_t> ownpr_Remap8L = &RemapRowSse2<uint8_t, TrilinearRows>;
constexpr RemapRowKernel<uint8_t> ownpr_Remap8C0 = &RemapRowSse2<uint8_t, TricubicRowsC0>;
constexpr RemapRowKernel<uint8_t> ownpr_Remap8C1 = &RemapRowSse2<uint8_t, TricubicRowsC1>;
constexpr RemapRowKernel<uint8_t> ownpr_Remap8C2 = &RemapRowSse2<uint8_t, TricubicRowsC2>;
constexpr RemapRowKernel<uint8_t> ownpr_Remap8C3 = &RemapRowSse2<uint8_t, TricubicRowsC3>;

constexpr RemapRowKernel<uint16_t> ownpr_Remap16N = &RemapRowSse2<uint16_t, NearestRows>;
constexpr RemapRowKernel<uint16_t> ownpr_Remap16L = &RemapRowSse2<uint16_t, TrilinearRows>;
constexpr RemapRowKernel<uint16_t> ownpr_Remap16C0 = &RemapRowSse2<uint16_t, TricubicRowsC0>;
constexpr RemapRowKernel<uint16_t> ownpr_Remap16C1 = &RemapRowSse2<uint16_t, TricubicRowsC1>;
constexpr RemapRowKernel<uint16_t> ownpr_Remap16C2 = &RemapRowSse2<uint16_t, TricubicRowsC2>;
constexpr RemapRowKernel<uint16_t> ownpr_Remap16C3 = &RemapRowSse2<uint16_t, TricubicRowsC3>;

constexpr RemapRowKernel<float> ownpr_Remap32N = &RemapRowSse2<float, NearestRows>;
constexpr RemapRowKernel<float> ownpr_Remap32L = &RemapRowSse2<float, TrilinearRows>;
constexpr RemapRowKernel<float> ownpr_Remap32C0 = &RemapRowSse2<float, TricubicRowsC0>;
constexpr RemapRowKernel<float> ownpr_Remap32C1 = &RemapRowSse2<float, TricubicRowsC1>;
constexpr RemapRowKernel<float> ownpr_Remap32C2 = &RemapRowSse2<float, TricubicRowsC2>;
constexpr RemapRowKernel<float> ownpr_Remap32C3 = &RemapRowSse2<float, TricubicRowsC3>;
