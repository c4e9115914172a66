// Catmull-Rom warp kernels (InterCatmullRom): each pixel of a span samples
// the 4 x 4 Catmull-Rom window at its accumulated source position (x, y):
// integer parts trunc(v + 1e-7) in double, fractions v - i in double rounded
// to single, then the plain point interpolator where the window lies inside
// the whole source plane and clamped tap lists (edge pixels repeated) where
// it crosses the edge (planar/interp/point_window.h). Positions off the plane,
// NaN included, take the edge path, so no tap leaves the plane. Planes under
// 4 pixels a side are served too: every window is an edge window there.
// The scalar members weigh with the scalar point interpolators, the SSE2
// ones with their SSE2 twins; both give the same bits.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_walk.h"

// Function templates with the kernel signature (warp::KernelBody).
template <class T, class L>
warp::KernelBody WarpCatmullRomScalar;
template <class T, class L>
warp::KernelBody WarpCatmullRomSse2;

constexpr WarpAffineKernel ownpi_WarpAffine_CR_8u_C1 = &WarpCatmullRomSse2<uint8_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_8u_C3 = &WarpCatmullRomSse2<uint8_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_8u_AC4 = &WarpCatmullRomSse2<uint8_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_8u_P3 = &WarpCatmullRomSse2<uint8_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_8u_C4 = &WarpCatmullRomSse2<uint8_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_8u_P4 = &WarpCatmullRomSse2<uint8_t, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_32f_C1 = &WarpCatmullRomSse2<float, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_32f_C3 = &WarpCatmullRomSse2<float, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_32f_AC4 = &WarpCatmullRomSse2<float, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_32f_P3 = &WarpCatmullRomSse2<float, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_32f_C4 = &WarpCatmullRomSse2<float, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_32f_P4 = &WarpCatmullRomSse2<float, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_16u_C1 = &WarpCatmullRomSse2<uint16_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_16u_C3 = &WarpCatmullRomSse2<uint16_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_16u_AC4 = &WarpCatmullRomSse2<uint16_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_16u_P3 = &WarpCatmullRomSse2<uint16_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_16u_C4 = &WarpCatmullRomSse2<uint16_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_16u_P4 = &WarpCatmullRomSse2<uint16_t, planar::P4>;

// The family in table order (8u, 32f, 16u; C1, C3, AC4, P3, C4, P4).
constexpr WarpFamily kWarpCatmullRomKernels = {
    ownpi_WarpAffine_CR_8u_C1, ownpi_WarpAffine_CR_8u_C3, ownpi_WarpAffine_CR_8u_AC4,
    ownpi_WarpAffine_CR_8u_P3, ownpi_WarpAffine_CR_8u_C4, ownpi_WarpAffine_CR_8u_P4,
    ownpi_WarpAffine_CR_32f_C1, ownpi_WarpAffine_CR_32f_C3, ownpi_WarpAffine_CR_32f_AC4,
    ownpi_WarpAffine_CR_32f_P3, ownpi_WarpAffine_CR_32f_C4, ownpi_WarpAffine_CR_32f_P4,
    ownpi_WarpAffine_CR_16u_C1, ownpi_WarpAffine_CR_16u_C3, ownpi_WarpAffine_CR_16u_AC4,
    ownpi_WarpAffine_CR_16u_P3, ownpi_WarpAffine_CR_16u_C4, ownpi_WarpAffine_CR_16u_P4};
