// The Lanczos-3 remap kernels: the members of remap_point.h.
#include "planar/remap/remap_point_body.h"

// Instantiates RemapPoint for the Lanczos3 interpolator over the thirty sample type and layout
// pairs that the driver serves. The driver asks for this mode only when the whole source is at
// least 6 pixels wide and high, since RemapFallbackMode replaces it on smaller images. A pair left
// out here would show up as an unresolved symbol where its address is used, not as an error in
// this source.
template RemapKernelFn RemapPoint<planar::Lanczos3, uint8_t, planar::C1>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint8_t, planar::C3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint8_t, planar::AC4>;
// For P3 and P4 the untyped source and destination arguments are arrays of plane pointers, which a
// kernel may read but not change.
template RemapKernelFn RemapPoint<planar::Lanczos3, uint8_t, planar::P3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint8_t, planar::C4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint8_t, planar::P4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint16_t, planar::C1>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint16_t, planar::C3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint16_t, planar::AC4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint16_t, planar::P3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint16_t, planar::C4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, uint16_t, planar::P4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, int16_t, planar::C1>;
template RemapKernelFn RemapPoint<planar::Lanczos3, int16_t, planar::C3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, int16_t, planar::AC4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, int16_t, planar::P3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, int16_t, planar::C4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, int16_t, planar::P4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, float, planar::C1>;
template RemapKernelFn RemapPoint<planar::Lanczos3, float, planar::C3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, float, planar::AC4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, float, planar::P3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, float, planar::C4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, float, planar::P4>;
// For C1 the driver reads slot 5 * 18 + 4 = 94. Index 4 is set by hand, because halving mode 16
// would give 8, outside the block.
template RemapKernelFn RemapPoint<planar::Lanczos3, double, planar::C1>;
template RemapKernelFn RemapPoint<planar::Lanczos3, double, planar::C3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, double, planar::AC4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, double, planar::P3>;
template RemapKernelFn RemapPoint<planar::Lanczos3, double, planar::C4>;
template RemapKernelFn RemapPoint<planar::Lanczos3, double, planar::P4>;
