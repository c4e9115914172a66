// Cubic remap kernels (InterCubic, four-point Lagrange over a 4 x 4 window),
// slot 5 block + 2 of ownpi_RemapFunc. They keep the RemapKernel contract of
// remap_kernel.h; the driver guarantees a source of at least 4 x 4 pixels.
//
// 8u, 16u, 32f: each destination row goes with its map rows to the row cubic
// interpolator of the type and layout, which tests the box, places the window
// and weighs. 16s, 64f: per pixel, the box test in the map's precision, the
// window from trunc(v + 1e-7) (the first band at column 0, from xLast - 1 on at
// xLast - 3), fractions from the window's second tap, and the double Lagrange
// point interpolator of the type.
#pragma once

#include "planar/remap/remap_kernel.h"

template <class T, class L>
void RemapCubic(const void* src, int32_t srcStep, void* dst, int32_t dstStep, const void* xMap,
                int32_t xMapStep, const void* yMap, int32_t yMapStep, int32_t width,
                int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xLast,
                int32_t yLast);

constexpr RemapKernel ownpi_Remap_C_8u_C1 = &RemapCubic<uint8_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_C_8u_C3 = &RemapCubic<uint8_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_C_8u_AC4 = &RemapCubic<uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_C_8u_P3 = &RemapCubic<uint8_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_C_8u_C4 = &RemapCubic<uint8_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_C_8u_P4 = &RemapCubic<uint8_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_C_32f_C1 = &RemapCubic<float, planar::C1>;
constexpr RemapKernel ownpi_Remap_C_32f_C3 = &RemapCubic<float, planar::C3>;
constexpr RemapKernel ownpi_Remap_C_32f_AC4 = &RemapCubic<float, planar::AC4>;
constexpr RemapKernel ownpi_Remap_C_32f_P3 = &RemapCubic<float, planar::P3>;
constexpr RemapKernel ownpi_Remap_C_32f_C4 = &RemapCubic<float, planar::C4>;
constexpr RemapKernel ownpi_Remap_C_32f_P4 = &RemapCubic<float, planar::P4>;

constexpr RemapKernel ownpi_Remap_C_16u_C1 = &RemapCubic<uint16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_C_16u_C3 = &RemapCubic<uint16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_C_16u_AC4 = &RemapCubic<uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_C_16u_P3 = &RemapCubic<uint16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_C_16u_C4 = &RemapCubic<uint16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_C_16u_P4 = &RemapCubic<uint16_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_C_64f_C1 = &RemapCubic<double, planar::C1>;
constexpr RemapKernel ownpi_Remap_C_64f_C3 = &RemapCubic<double, planar::C3>;
constexpr RemapKernel ownpi_Remap_C_64f_AC4 = &RemapCubic<double, planar::AC4>;
constexpr RemapKernel ownpi_Remap_C_64f_P3 = &RemapCubic<double, planar::P3>;
constexpr RemapKernel ownpi_Remap_C_64f_C4 = &RemapCubic<double, planar::C4>;
constexpr RemapKernel ownpi_Remap_C_64f_P4 = &RemapCubic<double, planar::P4>;

constexpr RemapKernel ownpi_Remap_C_16s_C1 = &RemapCubic<int16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_C_16s_C3 = &RemapCubic<int16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_C_16s_AC4 = &RemapCubic<int16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_C_16s_P3 = &RemapCubic<int16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_C_16s_C4 = &RemapCubic<int16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_C_16s_P4 = &RemapCubic<int16_t, planar::P4>;
