// Bilinear remap kernels, two families with different borders.
//
// Row-loop kernels (8u, 16u, 32f): each destination row goes to the row
// bilinear interpolator of the same type and layout (planar/interp/
// bilinear_row.h), so the 2 x 2 window stays inside the box (a box one column
// wide or one row high reads its weight-0 neighbour, or column / row 0 again).
//
// Inline kernels (64f with double maps, 16s with float maps): per pixel, in
// double. ix = trunc(x + 1e-7) (the double 1e-7; 16s widens x first), then
// fx = x - ix, or ix = srcW - 2 and fx = 1 when ix >= srcW - 1; rows alike.
// The window stays inside the image, not the box, so it may read the column
// after x1 with weight x - x1. Value: top = (p01 - p00) fx + p00, bottom alike,
// top + (bottom - top) fy; 64f stores it, 16s truncates it toward zero.
//
// Contract and preconditions: planar/remap/remap_kernel.h; the source has at
// least 2 x 2 pixels.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/remap/remap_kernel.h"

template <class T, class L>
void RemapLinearRows(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                     const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                     int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t xLast, int32_t yLast);

template <class T, class L>
void RemapLinearInline(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                       const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                       int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, int32_t xLast, int32_t yLast);

constexpr RemapKernel ownpi_Remap_L_8u_C1 = &RemapLinearRows<uint8_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_L_8u_C3 = &RemapLinearRows<uint8_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_L_8u_AC4 = &RemapLinearRows<uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L_8u_P3 = &RemapLinearRows<uint8_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_L_8u_C4 = &RemapLinearRows<uint8_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_L_8u_P4 = &RemapLinearRows<uint8_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_L_32f_C1 = &RemapLinearRows<float, planar::C1>;
constexpr RemapKernel ownpi_Remap_L_32f_C3 = &RemapLinearRows<float, planar::C3>;
constexpr RemapKernel ownpi_Remap_L_32f_AC4 = &RemapLinearRows<float, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L_32f_P3 = &RemapLinearRows<float, planar::P3>;
constexpr RemapKernel ownpi_Remap_L_32f_C4 = &RemapLinearRows<float, planar::C4>;
constexpr RemapKernel ownpi_Remap_L_32f_P4 = &RemapLinearRows<float, planar::P4>;

constexpr RemapKernel ownpi_Remap_L_16u_C1 = &RemapLinearRows<uint16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_L_16u_C3 = &RemapLinearRows<uint16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_L_16u_AC4 = &RemapLinearRows<uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L_16u_P3 = &RemapLinearRows<uint16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_L_16u_C4 = &RemapLinearRows<uint16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_L_16u_P4 = &RemapLinearRows<uint16_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_L_64f_C1 = &RemapLinearInline<double, planar::C1>;
constexpr RemapKernel ownpi_Remap_L_64f_C3 = &RemapLinearInline<double, planar::C3>;
constexpr RemapKernel ownpi_Remap_L_64f_AC4 = &RemapLinearInline<double, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L_64f_P3 = &RemapLinearInline<double, planar::P3>;
constexpr RemapKernel ownpi_Remap_L_64f_C4 = &RemapLinearInline<double, planar::C4>;
constexpr RemapKernel ownpi_Remap_L_64f_P4 = &RemapLinearInline<double, planar::P4>;

constexpr RemapKernel ownpi_Remap_L_16s_C1 = &RemapLinearInline<int16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_L_16s_C3 = &RemapLinearInline<int16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_L_16s_AC4 = &RemapLinearInline<int16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L_16s_P3 = &RemapLinearInline<int16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_L_16s_C4 = &RemapLinearInline<int16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_L_16s_P4 = &RemapLinearInline<int16_t, planar::P4>;
