// The Catmull-Rom remap kernels: the members of remap_point.h.
#include "planar/remap/remap_point_body.h"

// Emits the compiled RemapPoint kernels for the CatmullRom interpolator, one for each pairing of
// five sample types with six layouts. The include brings in the template and the lines below
// instantiate it, so other sources can link to these kernels without compiling the body
// themselves. Each has the type RemapKernelFn, so the driver can call any of them through a plain
// RemapKernel pointer.
template RemapKernelFn RemapPoint<planar::CatmullRom, uint8_t, planar::C1>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint8_t, planar::C3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint8_t, planar::AC4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint8_t, planar::P3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint8_t, planar::C4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint8_t, planar::P4>;
// The order of the types is free here: the driver finds a kernel through RemapBlock, which puts
// 16u at blocks 12 to 17, behind both 8u and 32f.
template RemapKernelFn RemapPoint<planar::CatmullRom, uint16_t, planar::C1>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint16_t, planar::C3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint16_t, planar::AC4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint16_t, planar::P3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint16_t, planar::C4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, uint16_t, planar::P4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, int16_t, planar::C1>;
template RemapKernelFn RemapPoint<planar::CatmullRom, int16_t, planar::C3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, int16_t, planar::AC4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, int16_t, planar::P3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, int16_t, planar::C4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, int16_t, planar::P4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, float, planar::C1>;
template RemapKernelFn RemapPoint<planar::CatmullRom, float, planar::C3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, float, planar::AC4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, float, planar::P3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, float, planar::C4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, float, planar::P4>;
// Maps hold doubles for this sample type and floats for the ones above. For C1 the driver reads
// slot 5 * 18 + 3 = 93, as mode 6 gives index 6 / 2 = 3.
template RemapKernelFn RemapPoint<planar::CatmullRom, double, planar::C1>;
template RemapKernelFn RemapPoint<planar::CatmullRom, double, planar::C3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, double, planar::AC4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, double, planar::P3>;
template RemapKernelFn RemapPoint<planar::CatmullRom, double, planar::C4>;
template RemapKernelFn RemapPoint<planar::CatmullRom, double, planar::P4>;
