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
  if (!src || !dst) return StatusNullPointer;
  if (!matrix) return StatusNullPointer;
  if (srcSize.width <= 0) return StatusBadSize;
  if (srcSize.height <= 0) return StatusBadSize;
  if (srcRoi.x < 0) return StatusBadSize;
  if (srcRoi.y < 0) return StatusBadSize;
  if (srcRoi.width <= 0) return StatusBadSize;
  if (srcRoi.height <= 0) return StatusBadSize;
  if (dstRoi.x < 0) return StatusBadSize;
  if (dstRoi.y < 0) return StatusBadSize;
  if (dstRoi.width <= 0) return StatusBadSize;
  if (dstRoi.height <= 0) return StatusBadSize;
  const int32_t requested = interpolation & INT32_MAX;
  if (requested != InterNearest && requested != InterLinear && requested != InterCubic &&
      requested != InterCatmullRom)
    return StatusBadInterpolation;
  const int32_t layout = typeCode & 7;
  if (IsPlanar(layout) && (PlanePointerMissing(src, layout) || PlanePointerMissing(dst, layout)))
    return StatusNullPointer;
  if (CoefficientsDegenerate(*matrix)) return StatusBadCoefficients;
  const bool smallPlane = srcSize.width < 4 || srcSize.height < 4;
  const int32_t mode = requested == InterCubic && smallPlane ? InterLinear : requested;
  if (srcRoi.x >= srcSize.width) return StatusRoiOutsideImage;
  if (srcRoi.y >= srcSize.height) return StatusRoiOutsideImage;
  const int32_t w = std::min(srcRoi.width, srcSize.width - srcRoi.x);
  const int32_t h = std::min(srcRoi.height, srcSize.height - srcRoi.y);
  if (w < 2 || h < 2) return StatusRoiTooSmall;

  WarpRun run;
  zyliGetAffineQuad(ImageRect{srcRoi.x, srcRoi.y, w, h}, &run.quad, matrix);
  if (ownpi_CheckQuad(&run.quad) < 0) return StatusBadCoefficients;
  if (!QuadWithinClipRange(run.quad)) return StatusBadCoefficients;

  run.src = src;
  run.srcStep = srcStep;
  run.dst = dst;
  run.dstStep = dstStep;
  run.layout = layout;
  run.dstRoi = dstRoi;
  run.back = BackMatrixOf(run.quad, srcRoi.x, srcRoi.y, w, h, &run.orientation);
  run.xMax = srcSize.width - 1;
  run.yMax = srcSize.height - 1;
  run.mode = mode;
  run.typeCode = typeCode;
  run.smoothEdge = (interpolation & InterSmoothEdge) != 0;
  run.cubicRows = false;  // the 64f cubic kernels take no coordinate buffer
  return WarpRunKernel(run, ownpi_WarpAffineFuncD[WarpKernelSlot64f(typeCode, mode)]);
}
