// Catmull-Rom (InterCatmullRom, 4 x 4) and Lanczos-3 (InterLanczos3, 6 x 6)
// remap kernels, slots 5 block + 3 and 5 block + 4 of ownpi_RemapFunc. They
// keep the RemapKernel contract of remap_kernel.h; the driver guarantees a
// source of at least 4 x 4 (Catmull-Rom) or 6 x 6 (Lanczos-3) pixels.
//
// Per pixel: the box test in the map's precision (NaN outside), the integer
// parts trunc(v + 1e-7) in double, the fractions in the map's precision
// (Catmull-Rom x - ix from tap 1; Lanczos-3 (ix - 2) - x, tap 0 relative to
// the point), then the point interpolator of the kernel: the plain form when
// the window lies inside the whole source image, the edge form with clamped
// tap lists otherwise (planar/interp/point_window.h). Windows may read image
// pixels outside the box; they never leave the image.
#pragma once

#include <cstdint>

#include "planar/remap/remap_kernel.h"

namespace planar {
struct CatmullRom;
struct Lanczos3;
struct PointFormsSse2;
}  // namespace planar

// One body for both families: K the weights (planar::CatmullRom or
// planar::Lanczos3), Forms the point interpolators' path (the members take
// the SSE2 forms; the scalar twins give the same bits).
template <class K, class T, class L, class Forms = planar::PointFormsSse2>
RemapKernelFn RemapPoint;

constexpr RemapKernel ownpi_Remap_CR_8u_C1 = &RemapPoint<planar::CatmullRom, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_CR_8u_C3 = &RemapPoint<planar::CatmullRom, uint8_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_CR_8u_AC4 = &RemapPoint<planar::CatmullRom, uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_CR_8u_P3 = &RemapPoint<planar::CatmullRom, uint8_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_CR_8u_C4 = &RemapPoint<planar::CatmullRom, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_CR_8u_P4 = &RemapPoint<planar::CatmullRom, uint8_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_CR_32f_C1 = &RemapPoint<planar::CatmullRom, float, planar::C1>;
constexpr RemapKernel ownpi_Remap_CR_32f_C3 = &RemapPoint<planar::CatmullRom, float, planar::C3>;
constexpr RemapKernel ownpi_Remap_CR_32f_AC4 = &RemapPoint<planar::CatmullRom, float, planar::AC4>;
constexpr RemapKernel ownpi_Remap_CR_32f_P3 = &RemapPoint<planar::CatmullRom, float, planar::P3>;
constexpr RemapKernel ownpi_Remap_CR_32f_C4 = &RemapPoint<planar::CatmullRom, float, planar::C4>;
constexpr RemapKernel ownpi_Remap_CR_32f_P4 = &RemapPoint<planar::CatmullRom, float, planar::P4>;

constexpr RemapKernel ownpi_Remap_CR_16u_C1 = &RemapPoint<planar::CatmullRom, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_CR_16u_C3 = &RemapPoint<planar::CatmullRom, uint16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_CR_16u_AC4 = &RemapPoint<planar::CatmullRom, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_CR_16u_P3 = &RemapPoint<planar::CatmullRom, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_CR_16u_C4 = &RemapPoint<planar::CatmullRom, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_CR_16u_P4 = &RemapPoint<planar::CatmullRom, uint16_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_CR_64f_C1 = &RemapPoint<planar::CatmullRom, double, planar::C1>;
constexpr RemapKernel ownpi_Remap_CR_64f_C3 = &RemapPoint<planar::CatmullRom, double, planar::C3>;
constexpr RemapKernel ownpi_Remap_CR_64f_AC4 = &RemapPoint<planar::CatmullRom, double, planar::AC4>;
constexpr RemapKernel ownpi_Remap_CR_64f_P3 = &RemapPoint<planar::CatmullRom, double, planar::P3>;
constexpr RemapKernel ownpi_Remap_CR_64f_C4 = &RemapPoint<planar::CatmullRom, double, planar::C4>;
constexpr RemapKernel ownpi_Remap_CR_64f_P4 = &RemapPoint<planar::CatmullRom, double, planar::P4>;

constexpr RemapKernel ownpi_Remap_CR_16s_C1 = &RemapPoint<planar::CatmullRom, int16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_CR_16s_C3 = &RemapPoint<planar::CatmullRom, int16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_CR_16s_AC4 = &RemapPoint<planar::CatmullRom, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_CR_16s_P3 = &RemapPoint<planar::CatmullRom, int16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_CR_16s_C4 = &RemapPoint<planar::CatmullRom, int16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_CR_16s_P4 = &RemapPoint<planar::CatmullRom, int16_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_L3_8u_C1 = &RemapPoint<planar::Lanczos3, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_L3_8u_C3 = &RemapPoint<planar::Lanczos3, uint8_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_L3_8u_AC4 = &RemapPoint<planar::Lanczos3, uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L3_8u_P3 = &RemapPoint<planar::Lanczos3, uint8_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_L3_8u_C4 = &RemapPoint<planar::Lanczos3, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_L3_8u_P4 = &RemapPoint<planar::Lanczos3, uint8_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_L3_32f_C1 = &RemapPoint<planar::Lanczos3, float, planar::C1>;
constexpr RemapKernel ownpi_Remap_L3_32f_C3 = &RemapPoint<planar::Lanczos3, float, planar::C3>;
constexpr RemapKernel ownpi_Remap_L3_32f_AC4 = &RemapPoint<planar::Lanczos3, float, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L3_32f_P3 = &RemapPoint<planar::Lanczos3, float, planar::P3>;
constexpr RemapKernel ownpi_Remap_L3_32f_C4 = &RemapPoint<planar::Lanczos3, float, planar::C4>;
constexpr RemapKernel ownpi_Remap_L3_32f_P4 = &RemapPoint<planar::Lanczos3, float, planar::P4>;

constexpr RemapKernel ownpi_Remap_L3_16u_C1 = &RemapPoint<planar::Lanczos3, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_L3_16u_C3 = &RemapPoint<planar::Lanczos3, uint16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_L3_16u_AC4 = &RemapPoint<planar::Lanczos3, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L3_16u_P3 = &RemapPoint<planar::Lanczos3, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_L3_16u_C4 = &RemapPoint<planar::Lanczos3, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_L3_16u_P4 = &RemapPoint<planar::Lanczos3, uint16_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_L3_64f_C1 = &RemapPoint<planar::Lanczos3, double, planar::C1>;
constexpr RemapKernel ownpi_Remap_L3_64f_C3 = &RemapPoint<planar::Lanczos3, double, planar::C3>;
constexpr RemapKernel ownpi_Remap_L3_64f_AC4 = &RemapPoint<planar::Lanczos3, double, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L3_64f_P3 = &RemapPoint<planar::Lanczos3, double, planar::P3>;
constexpr RemapKernel ownpi_Remap_L3_64f_C4 = &RemapPoint<planar::Lanczos3, double, planar::C4>;
constexpr RemapKernel ownpi_Remap_L3_64f_P4 = &RemapPoint<planar::Lanczos3, double, planar::P4>;

constexpr RemapKernel ownpi_Remap_L3_16s_C1 = &RemapPoint<planar::Lanczos3, int16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_L3_16s_C3 = &RemapPoint<planar::Lanczos3, int16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_L3_16s_AC4 = &RemapPoint<planar::Lanczos3, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_L3_16s_P3 = &RemapPoint<planar::Lanczos3, int16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_L3_16s_C4 = &RemapPoint<planar::Lanczos3, int16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_L3_16s_P4 = &RemapPoint<planar::Lanczos3, int16_t, planar::P4>;
