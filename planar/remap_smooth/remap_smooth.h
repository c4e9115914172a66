// Smooth-edge planar remap kernels ownpi_RemapS_<K>_<T>_<L>: the second
// kernel set of the planar remap, taken when the interpolation carries
// InterSmoothEdge. A map point inside the box is interpolated by the family K
// (NN nearest, L bilinear, C Lagrange cubic, CR Catmull-Rom, L3 Lanczos-3); a
// point up to one pixel outside it blends the box's nearest edge pixel into
// the destination pixel, with a weight falling from 1 at the box's edge to 0
// one pixel away; every other point (NaN included) leaves the pixel alone.
//
// RemapKernel contract and preconditions: planar/remap/remap_kernel.h. The
// driver's fallback guarantees a source of at least 2 x 2 pixels for L, 4 x 4
// for C and CR, 6 x 6 for L3. The kernels are scalar, one pixel at a time,
// and write only the layout's elements (never AC4 alpha).
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap_smooth/smooth_decl.h"

// Gives a flat name to each smooth-edge kernel, so that the rows in remap_tables.h can list them
// like the plain ones. A name is a compile-time pointer to one instantiation of the RemapSmooth
// template, chosen by an interpolation family, a sample type and a layout: 5 * 5 * 6 = 150 names.
// The pointers share the type RemapKernel whatever the template arguments, which lets them sit in
// one table. The function bodies are instantiated in the source file of a family, as
// remap_smooth_cubic.cpp does for SmoothCubic, so a name here needs its matching instantiation
// there to link.
constexpr RemapKernel ownpi_RemapS_NN_8u_C1 = &RemapSmooth<SmoothNearest, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_NN_8u_C3 = &RemapSmooth<SmoothNearest, uint8_t, planar::C3>;
// AC4 and C4 differ only in the layout tag, and both convert to RemapKernel. Exchanging the tags
// would still compile, but it would decide differently whether the fourth element, the alpha, is
// written.
constexpr RemapKernel ownpi_RemapS_NN_8u_AC4 = &RemapSmooth<SmoothNearest, uint8_t, planar::AC4>;
// Planar layouts keep their channels in separate planes, yet these kernels have the same function
// type as the interleaved ones. The layout tag is therefore the only thing that tells the
// instantiation how to reach its samples.
constexpr RemapKernel ownpi_RemapS_NN_8u_P3 = &RemapSmooth<SmoothNearest, uint8_t, planar::P3>;
// C4 and P4 follow P3 directly here, but in the tables 8u C4 and P4 are blocks 8 and 9. These two
// nearest kernels land in slots 40 and 45, after the first four 32f blocks.
constexpr RemapKernel ownpi_RemapS_NN_8u_C4 = &RemapSmooth<SmoothNearest, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_NN_8u_P4 = &RemapSmooth<SmoothNearest, uint8_t, planar::P4>;
// The 16u group is contiguous in the tables as well: blocks 12 to 17, which for nearest (mode 0)
// means slots 60, 65, 70, 75, 80 and 85.
constexpr RemapKernel ownpi_RemapS_NN_16u_C1 = &RemapSmooth<SmoothNearest, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_NN_16u_C3 = &RemapSmooth<SmoothNearest, uint16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_NN_16u_AC4 = &RemapSmooth<SmoothNearest, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_NN_16u_P3 = &RemapSmooth<SmoothNearest, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_NN_16u_C4 = &RemapSmooth<SmoothNearest, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_NN_16u_P4 = &RemapSmooth<SmoothNearest, uint16_t, planar::P4>;
// Signed samples need their own nearest kernels here, although the plain nearest row shares one
// set for 16u and 16s. Plain nearest can copy bits, but the edge blend computes with values:
// 0xFFFF mixed half and half with 1 gives 32768 as uint16_t and 0 as int16_t.
constexpr RemapKernel ownpi_RemapS_NN_16s_C1 = &RemapSmooth<SmoothNearest, int16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_NN_16s_C3 = &RemapSmooth<SmoothNearest, int16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_NN_16s_AC4 = &RemapSmooth<SmoothNearest, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_NN_16s_P3 = &RemapSmooth<SmoothNearest, int16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_NN_16s_C4 = &RemapSmooth<SmoothNearest, int16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_NN_16s_P4 = &RemapSmooth<SmoothNearest, int16_t, planar::P4>;
// The name suffix and the template argument have to agree by hand: 32f stands for float. In the
// tables these six are split over blocks 4-7 and 10-11, so nearest uses slots 20, 25, 30, 35, 50
// and 55.
constexpr RemapKernel ownpi_RemapS_NN_32f_C1 = &RemapSmooth<SmoothNearest, float, planar::C1>;
constexpr RemapKernel ownpi_RemapS_NN_32f_C3 = &RemapSmooth<SmoothNearest, float, planar::C3>;
constexpr RemapKernel ownpi_RemapS_NN_32f_AC4 = &RemapSmooth<SmoothNearest, float, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_NN_32f_P3 = &RemapSmooth<SmoothNearest, float, planar::P3>;
constexpr RemapKernel ownpi_RemapS_NN_32f_C4 = &RemapSmooth<SmoothNearest, float, planar::C4>;
constexpr RemapKernel ownpi_RemapS_NN_32f_P4 = &RemapSmooth<SmoothNearest, float, planar::P4>;
// 64f stands for double. Blocks 18 to 23 put the nearest kernels in slots 90 to 115, in steps of
// 5.
constexpr RemapKernel ownpi_RemapS_NN_64f_C1 = &RemapSmooth<SmoothNearest, double, planar::C1>;
constexpr RemapKernel ownpi_RemapS_NN_64f_C3 = &RemapSmooth<SmoothNearest, double, planar::C3>;
constexpr RemapKernel ownpi_RemapS_NN_64f_AC4 = &RemapSmooth<SmoothNearest, double, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_NN_64f_P3 = &RemapSmooth<SmoothNearest, double, planar::P3>;
constexpr RemapKernel ownpi_RemapS_NN_64f_C4 = &RemapSmooth<SmoothNearest, double, planar::C4>;
constexpr RemapKernel ownpi_RemapS_NN_64f_P4 = &RemapSmooth<SmoothNearest, double, planar::P4>;

// From one family to the next only the first template argument changes; types and layouts repeat
// in the same order. Bilinear reads two neighbours along each axis, which is why this family needs
// the 2 x 2 source.
constexpr RemapKernel ownpi_RemapS_L_8u_C1 = &RemapSmooth<SmoothLinear, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L_8u_C3 = &RemapSmooth<SmoothLinear, uint8_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L_8u_AC4 = &RemapSmooth<SmoothLinear, uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L_8u_P3 = &RemapSmooth<SmoothLinear, uint8_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L_8u_C4 = &RemapSmooth<SmoothLinear, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L_8u_P4 = &RemapSmooth<SmoothLinear, uint8_t, planar::P4>;
// Mode 1 shifts the 16u slots by one against nearest: 61, 66, 71, 76, 81 and 86.
constexpr RemapKernel ownpi_RemapS_L_16u_C1 = &RemapSmooth<SmoothLinear, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L_16u_C3 = &RemapSmooth<SmoothLinear, uint16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L_16u_AC4 = &RemapSmooth<SmoothLinear, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L_16u_P3 = &RemapSmooth<SmoothLinear, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L_16u_C4 = &RemapSmooth<SmoothLinear, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L_16u_P4 = &RemapSmooth<SmoothLinear, uint16_t, planar::P4>;
// Here the plain table has separate 16s kernels too, so the linear rows of both tables match entry
// for entry. These go to slots 121 to 146, in steps of 5.
constexpr RemapKernel ownpi_RemapS_L_16s_C1 = &RemapSmooth<SmoothLinear, int16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L_16s_C3 = &RemapSmooth<SmoothLinear, int16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L_16s_AC4 = &RemapSmooth<SmoothLinear, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L_16s_P3 = &RemapSmooth<SmoothLinear, int16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L_16s_C4 = &RemapSmooth<SmoothLinear, int16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L_16s_P4 = &RemapSmooth<SmoothLinear, int16_t, planar::P4>;
// A float result can keep the fraction that interpolation produces: halfway between 10 and 11 it
// is 10.5, which an integer sample type cannot hold.
constexpr RemapKernel ownpi_RemapS_L_32f_C1 = &RemapSmooth<SmoothLinear, float, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L_32f_C3 = &RemapSmooth<SmoothLinear, float, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L_32f_AC4 = &RemapSmooth<SmoothLinear, float, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L_32f_P3 = &RemapSmooth<SmoothLinear, float, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L_32f_C4 = &RemapSmooth<SmoothLinear, float, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L_32f_P4 = &RemapSmooth<SmoothLinear, float, planar::P4>;
// Double has its own instantiations instead of passing through the float ones, since float carries
// 24 significant bits and double 53. A sample such as 16777217 would already lose its last digit
// in float.
constexpr RemapKernel ownpi_RemapS_L_64f_C1 = &RemapSmooth<SmoothLinear, double, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L_64f_C3 = &RemapSmooth<SmoothLinear, double, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L_64f_AC4 = &RemapSmooth<SmoothLinear, double, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L_64f_P3 = &RemapSmooth<SmoothLinear, double, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L_64f_C4 = &RemapSmooth<SmoothLinear, double, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L_64f_P4 = &RemapSmooth<SmoothLinear, double, planar::P4>;

// The letter C has two meanings in these names. In ownpi_RemapS_C_8u_C4 the first C is the cubic
// family and the final C4 is the layout, so both places need checking when a name is edited.
constexpr RemapKernel ownpi_RemapS_C_8u_C1 = &RemapSmooth<SmoothCubic, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_C_8u_C3 = &RemapSmooth<SmoothCubic, uint8_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_C_8u_AC4 = &RemapSmooth<SmoothCubic, uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_C_8u_P3 = &RemapSmooth<SmoothCubic, uint8_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_C_8u_C4 = &RemapSmooth<SmoothCubic, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_C_8u_P4 = &RemapSmooth<SmoothCubic, uint8_t, planar::P4>;
// Four samples per axis make 16 per channel for one destination pixel, against four in the linear
// family; this is the reason for the 4 x 4 minimum.
constexpr RemapKernel ownpi_RemapS_C_16u_C1 = &RemapSmooth<SmoothCubic, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_C_16u_C3 = &RemapSmooth<SmoothCubic, uint16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_C_16u_AC4 = &RemapSmooth<SmoothCubic, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_C_16u_P3 = &RemapSmooth<SmoothCubic, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_C_16u_C4 = &RemapSmooth<SmoothCubic, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_C_16u_P4 = &RemapSmooth<SmoothCubic, uint16_t, planar::P4>;
// Lagrange cubic weights can be negative. Halfway between two samples they are -1/16, 9/16, 9/16
// and -1/16, so the samples 0, 100, 100, 0 give 112.5. The sum can leave the range of its inputs,
// and near the limits of int16_t that matters in both directions.
constexpr RemapKernel ownpi_RemapS_C_16s_C1 = &RemapSmooth<SmoothCubic, int16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_C_16s_C3 = &RemapSmooth<SmoothCubic, int16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_C_16s_AC4 = &RemapSmooth<SmoothCubic, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_C_16s_P3 = &RemapSmooth<SmoothCubic, int16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_C_16s_C4 = &RemapSmooth<SmoothCubic, int16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_C_16s_P4 = &RemapSmooth<SmoothCubic, int16_t, planar::P4>;
// The float cubic kernels go to slots 22, 27, 32, 37, 52 and 57; the jump from 37 to 52 is where
// the 8u C4 and P4 blocks lie.
constexpr RemapKernel ownpi_RemapS_C_32f_C1 = &RemapSmooth<SmoothCubic, float, planar::C1>;
constexpr RemapKernel ownpi_RemapS_C_32f_C3 = &RemapSmooth<SmoothCubic, float, planar::C3>;
constexpr RemapKernel ownpi_RemapS_C_32f_AC4 = &RemapSmooth<SmoothCubic, float, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_C_32f_P3 = &RemapSmooth<SmoothCubic, float, planar::P3>;
constexpr RemapKernel ownpi_RemapS_C_32f_C4 = &RemapSmooth<SmoothCubic, float, planar::C4>;
constexpr RemapKernel ownpi_RemapS_C_32f_P4 = &RemapSmooth<SmoothCubic, float, planar::P4>;
// Slots 92 to 117 in steps of 5, the mode 2 entries of blocks 18 to 23.
constexpr RemapKernel ownpi_RemapS_C_64f_C1 = &RemapSmooth<SmoothCubic, double, planar::C1>;
constexpr RemapKernel ownpi_RemapS_C_64f_C3 = &RemapSmooth<SmoothCubic, double, planar::C3>;
constexpr RemapKernel ownpi_RemapS_C_64f_AC4 = &RemapSmooth<SmoothCubic, double, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_C_64f_P3 = &RemapSmooth<SmoothCubic, double, planar::P3>;
constexpr RemapKernel ownpi_RemapS_C_64f_C4 = &RemapSmooth<SmoothCubic, double, planar::C4>;
constexpr RemapKernel ownpi_RemapS_C_64f_P4 = &RemapSmooth<SmoothCubic, double, planar::P4>;

constexpr RemapKernel ownpi_RemapS_CR_8u_C1 = &RemapSmooth<SmoothCatmullRom, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_CR_8u_C3 = &RemapSmooth<SmoothCatmullRom, uint8_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_CR_8u_AC4 = &RemapSmooth<SmoothCatmullRom, uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_CR_8u_P3 = &RemapSmooth<SmoothCatmullRom, uint8_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_CR_8u_C4 = &RemapSmooth<SmoothCatmullRom, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_CR_8u_P4 = &RemapSmooth<SmoothCatmullRom, uint8_t, planar::P4>;
constexpr RemapKernel ownpi_RemapS_CR_16u_C1 = &RemapSmooth<SmoothCatmullRom, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_CR_16u_C3 = &RemapSmooth<SmoothCatmullRom, uint16_t, planar::C3>;
// Block 14 with mode 3, so slot 5 * 14 + 3 = 73.
constexpr RemapKernel ownpi_RemapS_CR_16u_AC4 =
    &RemapSmooth<SmoothCatmullRom, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_CR_16u_P3 = &RemapSmooth<SmoothCatmullRom, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_CR_16u_C4 = &RemapSmooth<SmoothCatmullRom, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_CR_16u_P4 = &RemapSmooth<SmoothCatmullRom, uint16_t, planar::P4>;
// The bodies behind the Catmull-Rom names are instantiated in remap_smooth_catmull_rom.cpp, which
// follows the same order of types and layouts. The two lists can be compared line by line.
constexpr RemapKernel ownpi_RemapS_CR_16s_C1 = &RemapSmooth<SmoothCatmullRom, int16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_CR_16s_C3 = &RemapSmooth<SmoothCatmullRom, int16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_CR_16s_AC4 =
    &RemapSmooth<SmoothCatmullRom, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_CR_16s_P3 = &RemapSmooth<SmoothCatmullRom, int16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_CR_16s_C4 = &RemapSmooth<SmoothCatmullRom, int16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_CR_16s_P4 = &RemapSmooth<SmoothCatmullRom, int16_t, planar::P4>;
constexpr RemapKernel ownpi_RemapS_CR_32f_C1 = &RemapSmooth<SmoothCatmullRom, float, planar::C1>;
constexpr RemapKernel ownpi_RemapS_CR_32f_C3 = &RemapSmooth<SmoothCatmullRom, float, planar::C3>;
constexpr RemapKernel ownpi_RemapS_CR_32f_AC4 = &RemapSmooth<SmoothCatmullRom, float, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_CR_32f_P3 = &RemapSmooth<SmoothCatmullRom, float, planar::P3>;
constexpr RemapKernel ownpi_RemapS_CR_32f_C4 = &RemapSmooth<SmoothCatmullRom, float, planar::C4>;
constexpr RemapKernel ownpi_RemapS_CR_32f_P4 = &RemapSmooth<SmoothCatmullRom, float, planar::P4>;
// The last type of the family; block 23 puts its P4 kernel in slot 5 * 23 + 3 = 118.
constexpr RemapKernel ownpi_RemapS_CR_64f_C1 = &RemapSmooth<SmoothCatmullRom, double, planar::C1>;
constexpr RemapKernel ownpi_RemapS_CR_64f_C3 = &RemapSmooth<SmoothCatmullRom, double, planar::C3>;
constexpr RemapKernel ownpi_RemapS_CR_64f_AC4 = &RemapSmooth<SmoothCatmullRom, double, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_CR_64f_P3 = &RemapSmooth<SmoothCatmullRom, double, planar::P3>;
constexpr RemapKernel ownpi_RemapS_CR_64f_C4 = &RemapSmooth<SmoothCatmullRom, double, planar::C4>;
constexpr RemapKernel ownpi_RemapS_CR_64f_P4 = &RemapSmooth<SmoothCatmullRom, double, planar::P4>;

// Lanczos-3 reaches three pixels to either side, so it reads six samples per axis and 36 per
// channel. That explains the 6 x 6 minimum, the largest of the five families.
constexpr RemapKernel ownpi_RemapS_L3_8u_C1 = &RemapSmooth<SmoothLanczos3, uint8_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L3_8u_C3 = &RemapSmooth<SmoothLanczos3, uint8_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L3_8u_AC4 = &RemapSmooth<SmoothLanczos3, uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L3_8u_P3 = &RemapSmooth<SmoothLanczos3, uint8_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L3_8u_C4 = &RemapSmooth<SmoothLanczos3, uint8_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L3_8u_P4 = &RemapSmooth<SmoothLanczos3, uint8_t, planar::P4>;
constexpr RemapKernel ownpi_RemapS_L3_16u_C1 = &RemapSmooth<SmoothLanczos3, uint16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L3_16u_C3 = &RemapSmooth<SmoothLanczos3, uint16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L3_16u_AC4 = &RemapSmooth<SmoothLanczos3, uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L3_16u_P3 = &RemapSmooth<SmoothLanczos3, uint16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L3_16u_C4 = &RemapSmooth<SmoothLanczos3, uint16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L3_16u_P4 = &RemapSmooth<SmoothLanczos3, uint16_t, planar::P4>;
// The Lanczos weights also have negative lobes, so the overshoot described for the cubic family
// applies here too. The P4 member of this group is the last kernel of the smooth table, in slot
// 149.
constexpr RemapKernel ownpi_RemapS_L3_16s_C1 = &RemapSmooth<SmoothLanczos3, int16_t, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L3_16s_C3 = &RemapSmooth<SmoothLanczos3, int16_t, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L3_16s_AC4 = &RemapSmooth<SmoothLanczos3, int16_t, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L3_16s_P3 = &RemapSmooth<SmoothLanczos3, int16_t, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L3_16s_C4 = &RemapSmooth<SmoothLanczos3, int16_t, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L3_16s_P4 = &RemapSmooth<SmoothLanczos3, int16_t, planar::P4>;
constexpr RemapKernel ownpi_RemapS_L3_32f_C1 = &RemapSmooth<SmoothLanczos3, float, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L3_32f_C3 = &RemapSmooth<SmoothLanczos3, float, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L3_32f_AC4 = &RemapSmooth<SmoothLanczos3, float, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L3_32f_P3 = &RemapSmooth<SmoothLanczos3, float, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L3_32f_C4 = &RemapSmooth<SmoothLanczos3, float, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L3_32f_P4 = &RemapSmooth<SmoothLanczos3, float, planar::P4>;
// Slots 94 to 119 in steps of 5. A further sample type would need six names in each family,
// matching instantiations, and new blocks in the rows of remap_tables.h.
constexpr RemapKernel ownpi_RemapS_L3_64f_C1 = &RemapSmooth<SmoothLanczos3, double, planar::C1>;
constexpr RemapKernel ownpi_RemapS_L3_64f_C3 = &RemapSmooth<SmoothLanczos3, double, planar::C3>;
constexpr RemapKernel ownpi_RemapS_L3_64f_AC4 = &RemapSmooth<SmoothLanczos3, double, planar::AC4>;
constexpr RemapKernel ownpi_RemapS_L3_64f_P3 = &RemapSmooth<SmoothLanczos3, double, planar::P3>;
constexpr RemapKernel ownpi_RemapS_L3_64f_C4 = &RemapSmooth<SmoothLanczos3, double, planar::C4>;
constexpr RemapKernel ownpi_RemapS_L3_64f_P4 = &RemapSmooth<SmoothLanczos3, double, planar::P4>;
