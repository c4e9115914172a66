// Warp kernels for 64f planes, the 24 members of the 64f driver's table. They
// walk the spans by the stepping contract of every warp kernel (warp.h) and
// keep the positions in double throughout:
// - nearest (NN_64): steps the position itself and takes trunc(v + 0.5) per
//   pixel, the index held inside the plane; raw 64-bit copies;
// - bilinear (L): first tap trunc(v + 1e-7), at or past the last column the
//   last two columns with fraction 1, double lerps a + (b - a) fx, then in y;
// - cubic (C): the 4 x 4 window starting at trunc(v + 1e-7) - 1, held to
//   columns 0 .. srcW - 4, weights from the double Lagrange point
//   interpolator at the distance from the window's second tap;
// - Catmull-Rom (CR): the interior window at trunc(v + 1e-7) - 1, windows
//   crossing the edge through clamped tap lists, the double Catmull-Rom point
//   interpolators.
// None reads outside the source plane for any position. Cubic needs srcW and
// srcH of at least 4 (the drivers run bilinear on smaller planes); none reads
// the coordinate buffer. The nearest members come as scalar and SSE2 twins
// with the same pixels; the others compute per channel in double and call the
// SSE2 point interpolators.
#pragma once

#include <array>
#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_walk.h"

template <class L>
warp::KernelBody WarpNearest64Scalar;
template <class L>
warp::KernelBody WarpNearest64Sse2;
template <class L>
warp::KernelBody WarpLinear64f;
template <class L>
warp::KernelBody WarpCubic64f;
template <class L>
warp::KernelBody WarpCatmullRom64f;

constexpr WarpAffineKernel ownpi_WarpAffine_NN_64_C1 = &WarpNearest64Sse2<planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_64_C3 = &WarpNearest64Sse2<planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_64_AC4 = &WarpNearest64Sse2<planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_64_P3 = &WarpNearest64Sse2<planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_64_C4 = &WarpNearest64Sse2<planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_NN_64_P4 = &WarpNearest64Sse2<planar::P4>;

constexpr WarpAffineKernel ownpi_WarpAffine_L_64f_C1 = &WarpLinear64f<planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_64f_C3 = &WarpLinear64f<planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_64f_AC4 = &WarpLinear64f<planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_64f_P3 = &WarpLinear64f<planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_64f_C4 = &WarpLinear64f<planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_L_64f_P4 = &WarpLinear64f<planar::P4>;

constexpr WarpAffineKernel ownpi_WarpAffine_C_64f_C1 = &WarpCubic64f<planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_64f_C3 = &WarpCubic64f<planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_64f_AC4 = &WarpCubic64f<planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_64f_P3 = &WarpCubic64f<planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_64f_C4 = &WarpCubic64f<planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_64f_P4 = &WarpCubic64f<planar::P4>;

constexpr WarpAffineKernel ownpi_WarpAffine_CR_64f_C1 = &WarpCatmullRom64f<planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_64f_C3 = &WarpCatmullRom64f<planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_64f_AC4 = &WarpCatmullRom64f<planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_64f_P3 = &WarpCatmullRom64f<planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_64f_C4 = &WarpCatmullRom64f<planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_CR_64f_P4 = &WarpCatmullRom64f<planar::P4>;

// The 64f table: slot 4 layout + mode / 2 (mode 1, 2, 4, 6), layouts C1, C3,
// AC4, P3, C4, P4.
constexpr int32_t kWarpTable64fSize = kWarpLayoutCount * kWarpModeCount;
inline constexpr std::array<WarpAffineKernel, kWarpTable64fSize> ownpi_WarpAffineFuncD = {
    ownpi_WarpAffine_NN_64_C1,  ownpi_WarpAffine_L_64f_C1,  ownpi_WarpAffine_C_64f_C1,
    ownpi_WarpAffine_CR_64f_C1, ownpi_WarpAffine_NN_64_C3,  ownpi_WarpAffine_L_64f_C3,
    ownpi_WarpAffine_C_64f_C3,  ownpi_WarpAffine_CR_64f_C3, ownpi_WarpAffine_NN_64_AC4,
    ownpi_WarpAffine_L_64f_AC4, ownpi_WarpAffine_C_64f_AC4, ownpi_WarpAffine_CR_64f_AC4,
    ownpi_WarpAffine_NN_64_P3,  ownpi_WarpAffine_L_64f_P3,  ownpi_WarpAffine_C_64f_P3,
    ownpi_WarpAffine_CR_64f_P3, ownpi_WarpAffine_NN_64_C4,  ownpi_WarpAffine_L_64f_C4,
    ownpi_WarpAffine_C_64f_C4,  ownpi_WarpAffine_CR_64f_C4, ownpi_WarpAffine_NN_64_P4,
    ownpi_WarpAffine_L_64f_P4,  ownpi_WarpAffine_C_64f_P4,  ownpi_WarpAffine_CR_64f_P4};
static_assert(ownpi_WarpAffineFuncD.size() == 24);

// Slot of a 64f type code (24 + layout) and a mode.
constexpr int32_t WarpKernelSlot64f(int32_t typeCode, int32_t mode) {
  return 4 * (((typeCode - 24) & 7) + 6 * ((typeCode - 24) >> 3)) + mode / 2;
}
static_assert(WarpKernelSlot64f(WarpTypeCode(kWarpType64f, planar::P4::kWarpIndex), 6) == 23);

namespace warp64f {

// 1e-7 in double, the allowance of the 64f tap rules.
constexpr double kBias = 1e-7;

// trunc(v + 1e-7) with the processor's conversion: a NaN or a value beyond
// int32 gives INT32_MIN, which every window rule below holds inside the plane.
int32_t BiasedIndex(double v);

}  // namespace warp64f
