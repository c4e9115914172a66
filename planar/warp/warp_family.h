// One interpolation's kernels in the order of the warp kernel table, and the
// placeholder for the interpolations whose kernels are not built yet.
#pragma once

#include <array>
#include <cstdint>

#include "planar/warp/warp.h"

// 8u, 32f, 16u; within each C1, C3, AC4, P3, C4, P4.
using WarpFamily = std::array<WarpAffineKernel, kWarpTypeCount * kWarpLayoutCount>;

// Holds the slots of kernels until they are built.
// Never called: the driver answers a request that reaches it with
// StatusBadInterpolation before allocating or writing anything.
void ownpi_WarpAffine_Unserved(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                               int32_t yFirst, int32_t yLast, const RowSpan* spans,
                               const BackMatrix2x3* back, int32_t xMax, int32_t yMax,
                               float* coords);

constexpr WarpFamily UnservedFamily() {
  WarpFamily f{};
  for (auto& k : f) k = &ownpi_WarpAffine_Unserved;
  return f;
}
