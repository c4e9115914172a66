// The planar warp driver for 64f planes: the main driver's checks in the main
// driver's order, kernels from the 64f table.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_64f_kernels.h"
#include "planar/warp/warp_driver.h"
#include "planar/warp/warp_further.h"

using namespace warp_checks;

Status ownpi_WarpAffine_64f(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                            void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                            const AffineMatrix2x3* matrix, int32_t interpolation) {
  assert((typeCode >> 3) == kWarpType64f);
  WarpRun run;
  const Status st = PrepareForwardWarp(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi,
                                       typeCode, matrix, interpolation, &run);
  if (st != StatusOk) return st;
  run.cubicRows = false;  // the 64f cubic kernels take no coordinate buffer
  return WarpRunKernel(run, ownpi_WarpAffineFuncD[WarpKernelSlot64f(typeCode, run.mode)]);
}
