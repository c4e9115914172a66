// Catmull-Rom smooth-edge remap kernels: the thirty members of the family.
#include "planar/remap_smooth/smooth_window.h"
#include "planar/remap_smooth/smooth_kernel.h"

// Makes the compiler emit the thirty Catmull-Rom kernels, five sample types by six layouts, whose
// addresses remap_smooth.h takes and remap_tables.h stores as mode 3. The instantiations are
// explicit because nothing in this source calls the kernels. RemapKernelFn is used as a function
// type, so the signature is not spelled out and must match the template's own declaration.
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint8_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint8_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint8_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint8_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint8_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint8_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, uint16_t, planar::P4>;
// Signed 16-bit samples get code separate from the uint16_t group, since the weighted sums depend
// on the sign.
template RemapKernelFn RemapSmooth<SmoothCatmullRom, int16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, int16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, int16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, int16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, int16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, int16_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, float, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, float, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, float, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, float, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, float, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, float, planar::P4>;
// With double the list is complete. Removing a line here leaves the matching ownpi_RemapS_CR_64f
// name without a body, which shows up at link time, not while compiling the header.
template RemapKernelFn RemapSmooth<SmoothCatmullRom, double, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, double, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, double, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, double, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, double, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothCatmullRom, double, planar::P4>;
