// Nearest-neighbour smooth-edge remap kernels: the thirty members of the family.
#include "planar/remap_smooth/smooth_nearest_linear.h"
#include "planar/remap_smooth/smooth_kernel.h"

// Generates the nearest-neighbour remap kernels, which copy one source pixel for a point inside
// the box. In the band the shared body still mixes source and destination, so even these members
// produce values found in neither image, and the destination must hold valid pixels beforehand.
template RemapKernelFn RemapSmooth<SmoothNearest, uint8_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint8_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint8_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint8_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint8_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint8_t, planar::P4>;
// The 0.5 is added in double because a float sum could round up: 0.49999997f + 0.5f becomes 1,
// whereas the double sum stays below 1 and truncates to column 0.
template RemapKernelFn RemapSmooth<SmoothNearest, uint16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothNearest, uint16_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothNearest, int16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothNearest, int16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothNearest, int16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothNearest, int16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothNearest, int16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothNearest, int16_t, planar::P4>;
// The inside copy keeps a NaN's bits, but the band does arithmetic: at distance exactly 1 the
// source weight is 0, yet a NaN or infinite source sample still turns the result into NaN.
template RemapKernelFn RemapSmooth<SmoothNearest, float, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothNearest, float, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothNearest, float, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothNearest, float, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothNearest, float, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothNearest, float, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothNearest, double, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothNearest, double, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothNearest, double, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothNearest, double, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothNearest, double, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothNearest, double, planar::P4>;
