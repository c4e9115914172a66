// The two kernel tables of the planar remap: 30 blocks (one per sample type and
// layout, the drivers' numbers) of five modes each, slot = 5 * block + mode
// index. ownpi_RemapFunc holds the plain kernels, ownpi_RemapSFunc the
// smooth-edge ones. Each family is one row of 30 kernels in block order; a
// family not built yet is a row of ownpi_RemapNotBuilt, replaced here by the
// list of its kernels when they come.
#pragma once

#include <array>

#include "planar/remap/remap_cubic.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap/remap_linear.h"
#include "planar/remap/remap_nearest.h"
#include "planar/remap/remap_point.h"
#include "planar/remap_smooth/remap_smooth.h"

// Builds two compile-time lookup tables that turn a sample type, a layout and an interpolation
// mode into a kernel pointer. Ten rows, five plain and five smooth-edge, share one block order;
// InterleaveFamilies merges five rows at a time into a flat table where the five modes of a block
// lie side by side. Both tables use the same slot numbers, so changing from plain to smooth edges
// means changing the table and keeping the index. The static_asserts at the end check sizes, the
// zero tail and sample slots during compilation.
constexpr int kRemapBlocks = 30;
// The mode index is a row's position in the lists handed to InterleaveFamilies, and also the slot
// modulo 5. Slot 48 splits into block 48 / 5 = 9 and mode 48 % 5 = 3, the Catmull-Rom kernel for
// 8u P4.
constexpr int kRemapModes = 5;  // mode index: nearest, linear, cubic, Catmull-Rom, Lanczos-3
constexpr int kRemapSlots = kRemapBlocks * kRemapModes;

using RemapFamily = std::array<RemapKernel, kRemapBlocks>;
// The slots, then two zero words.
using RemapTable = std::array<RemapKernel, kRemapSlots + 2>;

constexpr RemapFamily NotBuiltFamily() {
  RemapFamily f{};
  for (RemapKernel& k : f) k = &ownpi_RemapNotBuilt;
  return f;
}

// Block order of every family:
//   0-3 8u C1 C3 AC4 P3 | 4-7 32f C1 C3 AC4 P3 | 8-9 8u C4 P4 | 10-11 32f C4 P4
//   12-17 16u C1 C3 AC4 P3 C4 P4 | 18-23 64f (same) | 24-29 16s (same)
constexpr RemapFamily kRemapNearest = {
    ownpi_Remap_NN_8_C1,   ownpi_Remap_NN_8_C3,   ownpi_Remap_NN_8_AC4,  ownpi_Remap_NN_8_P3,
    ownpi_Remap_NN_32_C1,  ownpi_Remap_NN_32_C3,  ownpi_Remap_NN_32_AC4, ownpi_Remap_NN_32_P3,
    ownpi_Remap_NN_8_C4,   ownpi_Remap_NN_8_P4,   ownpi_Remap_NN_32_C4,  ownpi_Remap_NN_32_P4,
    ownpi_Remap_NN_16_C1,  ownpi_Remap_NN_16_C3,  ownpi_Remap_NN_16_AC4, ownpi_Remap_NN_16_P3,
    ownpi_Remap_NN_16_C4,  ownpi_Remap_NN_16_P4,  ownpi_Remap_NN_64_C1,  ownpi_Remap_NN_64_C3,
    ownpi_Remap_NN_64_AC4, ownpi_Remap_NN_64_P3,  ownpi_Remap_NN_64_C4,  ownpi_Remap_NN_64_P4,
    ownpi_Remap_NN_16_C1,  ownpi_Remap_NN_16_C3,  ownpi_Remap_NN_16_AC4, ownpi_Remap_NN_16_P3,
    ownpi_Remap_NN_16_C4,  ownpi_Remap_NN_16_P4,
};
// Position is the only link between a kernel and its block. Blocks 24-29 have signed kernels of
// their own here, while the nearest row repeats its six 16-bit kernels for 16u and 16s:
// interpolation computes with sample values, and the same 16 bits can mean 65535 unsigned but -1
// signed.
constexpr RemapFamily kRemapLinear = {
    ownpi_Remap_L_8u_C1,   ownpi_Remap_L_8u_C3,   ownpi_Remap_L_8u_AC4,  ownpi_Remap_L_8u_P3,
    ownpi_Remap_L_32f_C1,  ownpi_Remap_L_32f_C3,  ownpi_Remap_L_32f_AC4, ownpi_Remap_L_32f_P3,
    ownpi_Remap_L_8u_C4,   ownpi_Remap_L_8u_P4,   ownpi_Remap_L_32f_C4,  ownpi_Remap_L_32f_P4,
    ownpi_Remap_L_16u_C1,  ownpi_Remap_L_16u_C3,  ownpi_Remap_L_16u_AC4, ownpi_Remap_L_16u_P3,
    ownpi_Remap_L_16u_C4,  ownpi_Remap_L_16u_P4,  ownpi_Remap_L_64f_C1,  ownpi_Remap_L_64f_C3,
    ownpi_Remap_L_64f_AC4, ownpi_Remap_L_64f_P3,  ownpi_Remap_L_64f_C4,  ownpi_Remap_L_64f_P4,
    ownpi_Remap_L_16s_C1,  ownpi_Remap_L_16s_C3,  ownpi_Remap_L_16s_AC4, ownpi_Remap_L_16s_P3,
    ownpi_Remap_L_16s_C4,  ownpi_Remap_L_16s_P4,
};
// The 8u and 32f layouts are split, with C4 and P4 in blocks 8-11, whereas 16u, 64f and 16s keep
// their six layouts together. An entry left out moves the later ones down a block and leaves block
// 29 null, because std::array accepts a short list and zeroes the rest.
constexpr RemapFamily kRemapCubic = {
    ownpi_Remap_C_8u_C1,   ownpi_Remap_C_8u_C3,   ownpi_Remap_C_8u_AC4,  ownpi_Remap_C_8u_P3,
    ownpi_Remap_C_32f_C1,  ownpi_Remap_C_32f_C3,  ownpi_Remap_C_32f_AC4, ownpi_Remap_C_32f_P3,
    ownpi_Remap_C_8u_C4,   ownpi_Remap_C_8u_P4,   ownpi_Remap_C_32f_C4,  ownpi_Remap_C_32f_P4,
    ownpi_Remap_C_16u_C1,  ownpi_Remap_C_16u_C3,  ownpi_Remap_C_16u_AC4, ownpi_Remap_C_16u_P3,
    ownpi_Remap_C_16u_C4,  ownpi_Remap_C_16u_P4,  ownpi_Remap_C_64f_C1,  ownpi_Remap_C_64f_C3,
    ownpi_Remap_C_64f_AC4, ownpi_Remap_C_64f_P3,  ownpi_Remap_C_64f_C4,  ownpi_Remap_C_64f_P4,
    ownpi_Remap_C_16s_C1,  ownpi_Remap_C_16s_C3,  ownpi_Remap_C_16s_AC4, ownpi_Remap_C_16s_P3,
    ownpi_Remap_C_16s_C4,  ownpi_Remap_C_16s_P4,
};
constexpr RemapFamily kRemapCatmullRom = {
    ownpi_Remap_CR_8u_C1, ownpi_Remap_CR_8u_C3, ownpi_Remap_CR_8u_AC4, ownpi_Remap_CR_8u_P3,
    ownpi_Remap_CR_32f_C1, ownpi_Remap_CR_32f_C3, ownpi_Remap_CR_32f_AC4, ownpi_Remap_CR_32f_P3,
    ownpi_Remap_CR_8u_C4, ownpi_Remap_CR_8u_P4, ownpi_Remap_CR_32f_C4, ownpi_Remap_CR_32f_P4,
    ownpi_Remap_CR_16u_C1, ownpi_Remap_CR_16u_C3, ownpi_Remap_CR_16u_AC4, ownpi_Remap_CR_16u_P3,
    ownpi_Remap_CR_16u_C4, ownpi_Remap_CR_16u_P4, ownpi_Remap_CR_64f_C1, ownpi_Remap_CR_64f_C3,
    ownpi_Remap_CR_64f_AC4, ownpi_Remap_CR_64f_P3, ownpi_Remap_CR_64f_C4, ownpi_Remap_CR_64f_P4,
    ownpi_Remap_CR_16s_C1, ownpi_Remap_CR_16s_C3, ownpi_Remap_CR_16s_AC4, ownpi_Remap_CR_16s_P3,
    ownpi_Remap_CR_16s_C4, ownpi_Remap_CR_16s_P4,
};
// Mode 4 is the last of a block, so the entry for block 29 fills slot 5 * 29 + 4 = 149, the final
// kernel slot before the zero words.
constexpr RemapFamily kRemapLanczos3 = {
    ownpi_Remap_L3_8u_C1, ownpi_Remap_L3_8u_C3, ownpi_Remap_L3_8u_AC4, ownpi_Remap_L3_8u_P3,
    ownpi_Remap_L3_32f_C1, ownpi_Remap_L3_32f_C3, ownpi_Remap_L3_32f_AC4, ownpi_Remap_L3_32f_P3,
    ownpi_Remap_L3_8u_C4, ownpi_Remap_L3_8u_P4, ownpi_Remap_L3_32f_C4, ownpi_Remap_L3_32f_P4,
    ownpi_Remap_L3_16u_C1, ownpi_Remap_L3_16u_C3, ownpi_Remap_L3_16u_AC4, ownpi_Remap_L3_16u_P3,
    ownpi_Remap_L3_16u_C4, ownpi_Remap_L3_16u_P4, ownpi_Remap_L3_64f_C1, ownpi_Remap_L3_64f_C3,
    ownpi_Remap_L3_64f_AC4, ownpi_Remap_L3_64f_P3, ownpi_Remap_L3_64f_C4, ownpi_Remap_L3_64f_P4,
    ownpi_Remap_L3_16s_C1, ownpi_Remap_L3_16s_C3, ownpi_Remap_L3_16s_AC4, ownpi_Remap_L3_16s_P3,
    ownpi_Remap_L3_16s_C4, ownpi_Remap_L3_16s_P4,
};

// The smooth-edge families, in the same block order.
constexpr RemapFamily kRemapSmoothNearest = {
    ownpi_RemapS_NN_8u_C1, ownpi_RemapS_NN_8u_C3, ownpi_RemapS_NN_8u_AC4, ownpi_RemapS_NN_8u_P3,
    ownpi_RemapS_NN_32f_C1, ownpi_RemapS_NN_32f_C3, ownpi_RemapS_NN_32f_AC4, ownpi_RemapS_NN_32f_P3,
    ownpi_RemapS_NN_8u_C4, ownpi_RemapS_NN_8u_P4, ownpi_RemapS_NN_32f_C4, ownpi_RemapS_NN_32f_P4,
    ownpi_RemapS_NN_16u_C1, ownpi_RemapS_NN_16u_C3, ownpi_RemapS_NN_16u_AC4, ownpi_RemapS_NN_16u_P3,
    ownpi_RemapS_NN_16u_C4, ownpi_RemapS_NN_16u_P4, ownpi_RemapS_NN_64f_C1, ownpi_RemapS_NN_64f_C3,
    ownpi_RemapS_NN_64f_AC4, ownpi_RemapS_NN_64f_P3, ownpi_RemapS_NN_64f_C4, ownpi_RemapS_NN_64f_P4,
    ownpi_RemapS_NN_16s_C1, ownpi_RemapS_NN_16s_C3, ownpi_RemapS_NN_16s_AC4, ownpi_RemapS_NN_16s_P3,
    ownpi_RemapS_NN_16s_C4, ownpi_RemapS_NN_16s_P4,
};
// Slot 5 * 13 + 1 = 66 takes ownpi_RemapS_L_16u_C3 from this row and ownpi_Remap_L_16u_C3 from the
// plain linear row. That match holds only while both rows keep the same order.
constexpr RemapFamily kRemapSmoothLinear = {
    ownpi_RemapS_L_8u_C1, ownpi_RemapS_L_8u_C3, ownpi_RemapS_L_8u_AC4, ownpi_RemapS_L_8u_P3,
    ownpi_RemapS_L_32f_C1, ownpi_RemapS_L_32f_C3, ownpi_RemapS_L_32f_AC4, ownpi_RemapS_L_32f_P3,
    ownpi_RemapS_L_8u_C4, ownpi_RemapS_L_8u_P4, ownpi_RemapS_L_32f_C4, ownpi_RemapS_L_32f_P4,
    ownpi_RemapS_L_16u_C1, ownpi_RemapS_L_16u_C3, ownpi_RemapS_L_16u_AC4, ownpi_RemapS_L_16u_P3,
    ownpi_RemapS_L_16u_C4, ownpi_RemapS_L_16u_P4, ownpi_RemapS_L_64f_C1, ownpi_RemapS_L_64f_C3,
    ownpi_RemapS_L_64f_AC4, ownpi_RemapS_L_64f_P3, ownpi_RemapS_L_64f_C4, ownpi_RemapS_L_64f_P4,
    ownpi_RemapS_L_16s_C1, ownpi_RemapS_L_16s_C3, ownpi_RemapS_L_16s_AC4, ownpi_RemapS_L_16s_P3,
    ownpi_RemapS_L_16s_C4, ownpi_RemapS_L_16s_P4,
};
// The order differs from remap_smooth.h, which groups names by type with six layouts together.
// Copying its sequence would put the 8u C4 kernel in block 4, the place of 32f C1.
constexpr RemapFamily kRemapSmoothCubic = {
    ownpi_RemapS_C_8u_C1, ownpi_RemapS_C_8u_C3, ownpi_RemapS_C_8u_AC4, ownpi_RemapS_C_8u_P3,
    ownpi_RemapS_C_32f_C1, ownpi_RemapS_C_32f_C3, ownpi_RemapS_C_32f_AC4, ownpi_RemapS_C_32f_P3,
    ownpi_RemapS_C_8u_C4, ownpi_RemapS_C_8u_P4, ownpi_RemapS_C_32f_C4, ownpi_RemapS_C_32f_P4,
    ownpi_RemapS_C_16u_C1, ownpi_RemapS_C_16u_C3, ownpi_RemapS_C_16u_AC4, ownpi_RemapS_C_16u_P3,
    ownpi_RemapS_C_16u_C4, ownpi_RemapS_C_16u_P4, ownpi_RemapS_C_64f_C1, ownpi_RemapS_C_64f_C3,
    ownpi_RemapS_C_64f_AC4, ownpi_RemapS_C_64f_P3, ownpi_RemapS_C_64f_C4, ownpi_RemapS_C_64f_P4,
    ownpi_RemapS_C_16s_C1, ownpi_RemapS_C_16s_C3, ownpi_RemapS_C_16s_AC4, ownpi_RemapS_C_16s_P3,
    ownpi_RemapS_C_16s_C4, ownpi_RemapS_C_16s_P4,
};
constexpr RemapFamily kRemapSmoothCatmullRom = {
    ownpi_RemapS_CR_8u_C1, ownpi_RemapS_CR_8u_C3, ownpi_RemapS_CR_8u_AC4, ownpi_RemapS_CR_8u_P3,
    ownpi_RemapS_CR_32f_C1, ownpi_RemapS_CR_32f_C3, ownpi_RemapS_CR_32f_AC4, ownpi_RemapS_CR_32f_P3,
    ownpi_RemapS_CR_8u_C4, ownpi_RemapS_CR_8u_P4, ownpi_RemapS_CR_32f_C4, ownpi_RemapS_CR_32f_P4,
    ownpi_RemapS_CR_16u_C1, ownpi_RemapS_CR_16u_C3, ownpi_RemapS_CR_16u_AC4, ownpi_RemapS_CR_16u_P3,
    ownpi_RemapS_CR_16u_C4, ownpi_RemapS_CR_16u_P4, ownpi_RemapS_CR_64f_C1, ownpi_RemapS_CR_64f_C3,
    ownpi_RemapS_CR_64f_AC4, ownpi_RemapS_CR_64f_P3, ownpi_RemapS_CR_64f_C4, ownpi_RemapS_CR_64f_P4,
    ownpi_RemapS_CR_16s_C1, ownpi_RemapS_CR_16s_C3, ownpi_RemapS_CR_16s_AC4, ownpi_RemapS_CR_16s_P3,
    ownpi_RemapS_CR_16s_C4, ownpi_RemapS_CR_16s_P4,
};
// The asserts below compare kernels in the plain table only, so after an edit the order of the
// smooth rows has to be checked by hand. Block 26 (16s AC4), for example, must reach slot 5 * 26 +
// 4 = 134.
constexpr RemapFamily kRemapSmoothLanczos3 = {
    ownpi_RemapS_L3_8u_C1, ownpi_RemapS_L3_8u_C3, ownpi_RemapS_L3_8u_AC4, ownpi_RemapS_L3_8u_P3,
    ownpi_RemapS_L3_32f_C1, ownpi_RemapS_L3_32f_C3, ownpi_RemapS_L3_32f_AC4, ownpi_RemapS_L3_32f_P3,
    ownpi_RemapS_L3_8u_C4, ownpi_RemapS_L3_8u_P4, ownpi_RemapS_L3_32f_C4, ownpi_RemapS_L3_32f_P4,
    ownpi_RemapS_L3_16u_C1, ownpi_RemapS_L3_16u_C3, ownpi_RemapS_L3_16u_AC4, ownpi_RemapS_L3_16u_P3,
    ownpi_RemapS_L3_16u_C4, ownpi_RemapS_L3_16u_P4, ownpi_RemapS_L3_64f_C1, ownpi_RemapS_L3_64f_C3,
    ownpi_RemapS_L3_64f_AC4, ownpi_RemapS_L3_64f_P3, ownpi_RemapS_L3_64f_C4, ownpi_RemapS_L3_64f_P4,
    ownpi_RemapS_L3_16s_C1, ownpi_RemapS_L3_16s_C3, ownpi_RemapS_L3_16s_AC4, ownpi_RemapS_L3_16s_P3,
    ownpi_RemapS_L3_16s_C4, ownpi_RemapS_L3_16s_P4,
};

// Five families, one per mode index, into slot = 5 * block + mode index.
constexpr RemapTable InterleaveFamilies(const std::array<RemapFamily, kRemapModes>& byMode) {
  // Sets the 152 pointers to null. The loops write slots 0 to 149 only, so this is what makes the
  // two trailing words zero.
  RemapTable t{};
  // Turns the [mode][block] order of the rows into [block][mode]. With block 8 and m 3, t[43]
  // receives byMode[3][8], which for the plain rows is ownpi_Remap_CR_8u_C4.
  for (int block = 0; block < kRemapBlocks; ++block)
    for (int m = 0; m < kRemapModes; ++m) t[kRemapModes * block + m] = byMode[m][block];
  return t;
}

// The order of this list is the mode index. The rows have one type, so two swapped rows are still
// a valid argument; the asserts on slots 0, 1, 3 and 4 are what stop the build in that case.
inline constexpr RemapTable ownpi_RemapFunc = InterleaveFamilies(
    {kRemapNearest, kRemapLinear, kRemapCubic, kRemapCatmullRom, kRemapLanczos3});
// Must list the modes in the same order as ownpi_RemapFunc, so that one slot number means the same
// type, layout and mode in both tables.
inline constexpr RemapTable ownpi_RemapSFunc =
    InterleaveFamilies({kRemapSmoothNearest, kRemapSmoothLinear, kRemapSmoothCubic,
                        kRemapSmoothCatmullRom, kRemapSmoothLanczos3});

static_assert(ownpi_RemapFunc.size() == 152 && ownpi_RemapSFunc.size() == 152);
// Holds as long as InterleaveFamilies starts from a zeroed table and stops at slot 149.
static_assert(ownpi_RemapFunc[150] == nullptr && ownpi_RemapFunc[151] == nullptr &&
              ownpi_RemapSFunc[150] == nullptr && ownpi_RemapSFunc[151] == nullptr);
// Nearest slots are multiples of 5: 40 is block 8, 60 block 12, 115 block 23 and 120 block 24.
// Slots 60 and 120 hold the same kernel because 16u and 16s share the nearest kernels.
static_assert(ownpi_RemapFunc[0] == ownpi_Remap_NN_8_C1 && ownpi_RemapFunc[40] == ownpi_Remap_NN_8_C4 &&
              ownpi_RemapFunc[60] == ownpi_Remap_NN_16_C1 &&
              ownpi_RemapFunc[120] == ownpi_Remap_NN_16_C1 &&
              ownpi_RemapFunc[115] == ownpi_Remap_NN_64_P4);
static_assert(ownpi_RemapFunc[1] == ownpi_Remap_L_8u_C1 && ownpi_RemapFunc[21] == ownpi_Remap_L_32f_C1 &&
              ownpi_RemapFunc[46] == ownpi_Remap_L_8u_P4 && ownpi_RemapFunc[61] == ownpi_Remap_L_16u_C1 &&
              ownpi_RemapFunc[116] == ownpi_Remap_L_64f_P4 &&
              ownpi_RemapFunc[121] == ownpi_Remap_L_16s_C1);
// Slots 48, 118 and 123 are blocks 9, 23 and 24. An entry dropped from the row before block 9
// would shift all three and stop the build.
static_assert(ownpi_RemapFunc[3] == ownpi_Remap_CR_8u_C1 && ownpi_RemapFunc[48] == ownpi_Remap_CR_8u_P4 &&
              ownpi_RemapFunc[118] == ownpi_Remap_CR_64f_P4 &&
              ownpi_RemapFunc[123] == ownpi_Remap_CR_16s_C1);
// Slot 59 is block 11, the last 32f layout, and 64 is block 12, the first 16u one, so that border
// is checked from both sides. Slot 149 would be null if the row were one entry short.
static_assert(ownpi_RemapFunc[4] == ownpi_Remap_L3_8u_C1 && ownpi_RemapFunc[59] == ownpi_Remap_L3_32f_P4 &&
              ownpi_RemapFunc[64] == ownpi_Remap_L3_16u_C1 &&
              ownpi_RemapFunc[149] == ownpi_Remap_L3_16s_P4);
