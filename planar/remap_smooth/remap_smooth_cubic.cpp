// Lagrange cubic smooth-edge remap kernels: the thirty members of the family.
#include "planar/remap_smooth/smooth_cubic.h"
#include "planar/remap_smooth/smooth_kernel.h"

// Emits the Lagrange cubic kernels for five sample types and six layouts, the functions behind the
// ownpi_RemapS_C names and mode 2 of the smooth table. smooth_kernel.h is included here and not in
// remap_smooth.h, so sources that only need the pointers do not pull it in through that header.
// The family's own header, smooth_cubic.h, comes in beside it.
template RemapKernelFn RemapSmooth<SmoothCubic, uint8_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint8_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint8_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint8_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint8_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint8_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCubic, uint16_t, planar::P4>;
// The order of types is that of remap_smooth.h, not the block order of the tables. Order has no
// effect on instantiation; it only keeps the two lists easy to compare.
template RemapKernelFn RemapSmooth<SmoothCubic, int16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCubic, int16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCubic, int16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCubic, int16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCubic, int16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCubic, int16_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothCubic, float, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCubic, float, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCubic, float, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCubic, float, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCubic, float, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCubic, float, planar::P4>;
// A combination may be explicitly instantiated only once in the program, so these lines must not
// be repeated in another source file.
template RemapKernelFn RemapSmooth<SmoothCubic, double, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCubic, double, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCubic, double, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCubic, double, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCubic, double, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCubic, double, planar::P4>;
