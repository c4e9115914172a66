// Lanczos-3 smooth-edge remap kernels: the thirty members of the family.
#include "planar/remap_smooth/smooth_window.h"
#include "planar/remap_smooth/smooth_kernel.h"

// Generates the Lanczos-3 remap kernels by explicitly instantiating RemapSmooth for five sample
// types in six layouts. The declaration header carries no body, so a member dropped from this list
// fails to link wherever it is named. The shared body skips a pixel, blends in the box's edge
// pixel, or calls SmoothLanczos3::Write, which samples six taps along each axis.
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint8_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint8_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint8_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint8_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint8_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint8_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, uint16_t, planar::P4>;
// Signed samples round away from zero in the band: -100 and -50 weighted 0.75 and 0.25 give -87.5,
// and subtracting 0.5 before truncation stores -88.
template RemapKernelFn RemapSmooth<SmoothLanczos3, int16_t, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, int16_t, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, int16_t, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, int16_t, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, int16_t, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, int16_t, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, float, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, float, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, float, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, float, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, float, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, float, planar::P4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, double, planar::C1>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, double, planar::C3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, double, planar::AC4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, double, planar::P3>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, double, planar::C4>;
template RemapKernelFn RemapSmooth<SmoothLanczos3, double, planar::P4>;
