// Bilinear warp kernels: each pixel of a span interpolates the four source
// pixels around its accumulated position. The first tap is held inside the
// plane (warp_walk.h); the members differ in the index rule, the precision of
// the fractions and the arithmetic:
// - 8u C1: rule E (bias 1e-7f), float fractions, top = a + (b - a) fx,
//   bottom = c + fx (d - c), trunc((0.5 + top) + (bottom - top) fy);
// - 8u other layouts: rule T, Q14 fractions, rows (a (16384 - Fx) + b Fx) >> 8,
//   result (top (16384 - Fy) + bottom Fy + 0x80000) >> 20;
// - 16u C1: rule T, float, columns first: (a (1 - fy) + c fy) (1 - fx) +
//   (b (1 - fy) + d fy) fx, rounded half to even;
// - 32f C1: rule T, float, rows first: (a (1 - fx) + b fx) (1 - fy) +
//   (c (1 - fx) + d fx) fy;
// - 16u and 32f other layouts: rule T, float lerps a + (b - a) fx, then in y
//   (16u rounded half to even).
// The SSE2 members give the scalar members' results to the bit.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_walk.h"

// Function templates with the kernel signature (warp::KernelBody).
template <class T, class L>
warp::KernelBody WarpLinearScalar;
template <class T, class L>
warp::KernelBody WarpLinearSse2;

constexpr WarpAffineKernel ownpi_WarpAffine_L_8u_C1 = &WarpLinearSse2<uint8_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_8u_C3 = &WarpLinearSse2<uint8_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_8u_AC4 = &WarpLinearSse2<uint8_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_8u_P3 = &WarpLinearSse2<uint8_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_8u_C4 = &WarpLinearSse2<uint8_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_8u_P4 = &WarpLinearSse2<uint8_t, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_32f_C1 = &WarpLinearSse2<float, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_32f_C3 = &WarpLinearSse2<float, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_32f_AC4 = &WarpLinearSse2<float, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_32f_P3 = &WarpLinearSse2<float, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_32f_C4 = &WarpLinearSse2<float, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_32f_P4 = &WarpLinearSse2<float, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_16u_C1 = &WarpLinearSse2<uint16_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_16u_C3 = &WarpLinearSse2<uint16_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_16u_AC4 = &WarpLinearSse2<uint16_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_16u_P3 = &WarpLinearSse2<uint16_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_16u_C4 = &WarpLinearSse2<uint16_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_16u_P4 = &WarpLinearSse2<uint16_t, planar::P4>;

// The family in table order (8u, 32f, 16u; C1, C3, AC4, P3, C4, P4).
constexpr WarpFamily kWarpLinearKernels = {
    ownpi_WarpAffine_L_8u_C1,  ownpi_WarpAffine_L_8u_C3,  ownpi_WarpAffine_L_8u_AC4,
    ownpi_WarpAffine_L_8u_P3,  ownpi_WarpAffine_L_8u_C4,  ownpi_WarpAffine_L_8u_P4,
    ownpi_WarpAffine_L_32f_C1, ownpi_WarpAffine_L_32f_C3, ownpi_WarpAffine_L_32f_AC4,
    ownpi_WarpAffine_L_32f_P3, ownpi_WarpAffine_L_32f_C4, ownpi_WarpAffine_L_32f_P4,
    ownpi_WarpAffine_L_16u_C1, ownpi_WarpAffine_L_16u_C3, ownpi_WarpAffine_L_16u_AC4,
    ownpi_WarpAffine_L_16u_P3, ownpi_WarpAffine_L_16u_C4, ownpi_WarpAffine_L_16u_P4};
