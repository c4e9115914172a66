// Bilinear smooth-edge remap kernels: the thirty members of the family.
#include "planar/remap_smooth/smooth_nearest_linear.h"
#include "planar/remap_smooth/smooth_kernel.h"

// Generates the bilinear remap kernels, with the sample type choosing the arithmetic at compile
// time. The uint8_t members interpolate in fixed point through WriteFixed, the others in double
// through WriteDouble. Both read two columns and two rows, so xLast and yLast must be at least 1;
// points in the band bypass them and blend one edge pixel.
template RemapKernelFn RemapSmooth<SmoothLinear, uint8_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint8_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint8_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint8_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint8_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint8_t, planar::P4>;
// Truncation makes these differ from the 8-bit members: a quarter of the way from 10 to 13 is
// 10.75, stored here as 10, while the fixed-point path gives (688 + 32) >> 6 = 11.
template RemapKernelFn RemapSmooth<SmoothLinear, uint16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLinear, uint16_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothLinear, int16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLinear, int16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLinear, int16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLinear, int16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLinear, int16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLinear, int16_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothLinear, float, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLinear, float, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLinear, float, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLinear, float, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLinear, float, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLinear, float, planar::P4>;
// The 1e-7 added before truncation can leave a slightly negative fraction: 2.99999995 takes index
// 3 and a fraction near -5e-8, a tiny extrapolation rather than a jump.
template RemapKernelFn RemapSmooth<SmoothLinear, double, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLinear, double, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLinear, double, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLinear, double, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLinear, double, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLinear, double, planar::P4>;
