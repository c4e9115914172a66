// The warp kernel table: slot 24 type + 4 layout + mode / 2, with type and
// layout from the warp type code and mode 1 nearest, 2 linear, 4 cubic,
// 6 Catmull-Rom. Each interpolation's kernels come as one family.
#pragma once

#include <array>
#include <cstdint>

#include "planar/warp/warp.h"
#include "planar/warp/warp_catmull_rom.h"
#include "planar/warp/warp_cubic.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_linear.h"
#include "planar/warp/warp_nearest.h"

constexpr int32_t kWarpTableSize = kWarpTypeCount * kWarpLayoutCount * kWarpModeCount;

constexpr int32_t WarpKernelSlot(int32_t typeCode, int32_t mode) {
  return 24 * (typeCode >> 3) + 4 * (typeCode & 7) + mode / 2;
}

constexpr std::array<WarpAffineKernel, kWarpTableSize> BuildWarpTable() {
  const WarpFamily* families[kWarpModeCount] = {&kWarpNearestKernels, &kWarpLinearKernels,
                                                &kWarpCubicKernels, &kWarpCatmullRomKernels};
  std::array<WarpAffineKernel, kWarpTableSize> table{};
  for (int32_t f = 0; f < kWarpTypeCount * kWarpLayoutCount; ++f)
    for (int32_t m = 0; m < kWarpModeCount; ++m) table[4 * f + m] = (*families[m])[f];
  return table;
}

inline constexpr std::array<WarpAffineKernel, kWarpTableSize> ownpi_WarpAffineFunc =
    BuildWarpTable();
static_assert(ownpi_WarpAffineFunc.size() == 72);
static_assert(WarpKernelSlot(WarpTypeCode(kWarpType16u, planar::P4::kWarpIndex), 6) == 71);
