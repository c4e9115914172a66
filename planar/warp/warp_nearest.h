// Nearest-neighbour warp kernels: each pixel of a span copies the source pixel
// at (trunc(x + 0.5), trunc(y + 0.5)) of its accumulated position, the indices
// held inside the source plane. Named by element width: the copy is raw bits,
// so the 32-bit members serve 32f and a NaN payload arrives unchanged. The
// scalar members step x and y apart, the SSE2 ones as one pair converted at
// once; both give the same pixels.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_walk.h"

// Function templates with the kernel signature (warp::KernelBody).
template <class T, class L>
warp::KernelBody WarpNearestScalar;
template <class T, class L>
warp::KernelBody WarpNearestSse2;

constexpr WarpAffineKernel ownpi_WarpAffine_NN_8_C1 = &WarpNearestSse2<uint8_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_8_C3 = &WarpNearestSse2<uint8_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_8_AC4 = &WarpNearestSse2<uint8_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_8_P3 = &WarpNearestSse2<uint8_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_8_C4 = &WarpNearestSse2<uint8_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_8_P4 = &WarpNearestSse2<uint8_t, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_32_C1 = &WarpNearestSse2<uint32_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_32_C3 = &WarpNearestSse2<uint32_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_32_AC4 = &WarpNearestSse2<uint32_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_32_P3 = &WarpNearestSse2<uint32_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_32_C4 = &WarpNearestSse2<uint32_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_32_P4 = &WarpNearestSse2<uint32_t, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_16_C1 = &WarpNearestSse2<uint16_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_16_C3 = &WarpNearestSse2<uint16_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_16_AC4 = &WarpNearestSse2<uint16_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_16_P3 = &WarpNearestSse2<uint16_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_16_C4 = &WarpNearestSse2<uint16_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_16_P4 = &WarpNearestSse2<uint16_t, planar::P4>;

// The family in table order (8u, 32f, 16u; C1, C3, AC4, P3, C4, P4).
constexpr WarpFamily kWarpNearestKernels = {
    ownpi_WarpAffine_NN_8_C1,  ownpi_WarpAffine_NN_8_C3,  ownpi_WarpAffine_NN_8_AC4,
    ownpi_WarpAffine_NN_8_P3,  ownpi_WarpAffine_NN_8_C4,  ownpi_WarpAffine_NN_8_P4,
    ownpi_WarpAffine_NN_32_C1, ownpi_WarpAffine_NN_32_C3, ownpi_WarpAffine_NN_32_AC4,
    ownpi_WarpAffine_NN_32_P3, ownpi_WarpAffine_NN_32_C4, ownpi_WarpAffine_NN_32_P4,
    ownpi_WarpAffine_NN_16_C1, ownpi_WarpAffine_NN_16_C3, ownpi_WarpAffine_NN_16_AC4,
    ownpi_WarpAffine_NN_16_P3, ownpi_WarpAffine_NN_16_C4, ownpi_WarpAffine_NN_16_P4};
