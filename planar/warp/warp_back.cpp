// The planar warp driver for coefficients given as the back map: the forward
// map is their inverse, the quad that of the clipped source box, the kernels
// those of the main table with the caller's coefficients unchanged.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_driver.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_further.h"
#include "planar/warp/warp_table.h"

using namespace warp_checks;

namespace {

// The forward map of the back map c: inv = 1 / (c00 c11 - c01 c10).
AffineMatrix2x3 InverseOfBack(const BackMatrix2x3& c) {
  const double inv = 1.0 / (c.b00 * c.b11 - c.b01 * c.b10);
  return {c.b11 * inv,  -c.b01 * inv, (c.b01 * c.b12 - c.b11 * c.b02) * inv,
          -c.b10 * inv, c.b00 * inv,  (c.b10 * c.b02 - c.b00 * c.b12) * inv};
}

// 1 when the turn at the fourth vertex, (q3 - q2) x (q0 - q3), is positive.
int32_t TurnAtFourth(const Quad& q) {
  const WarpVertex q0 = q.v[0], q2 = q.v[2], q3 = q.v[3];
  return (q3.x - q2.x) * (q0.y - q3.y) - (q0.x - q3.x) * (q3.y - q2.y) > 0 ? 1 : 0;
}

}  // namespace

Status ownpi_WarpAffineBack(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                            void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                            const BackMatrix2x3* back, int32_t interpolation) {
  assert((typeCode >> 3) < kWarpTypeCount);
  if (!src || !dst) return StatusNullPointer;
  if (!back) return StatusNullPointer;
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
  const int32_t requested = interpolation & INT32_MAX;  // the edge flag is ignored
  if (requested != InterNearest && requested != InterLinear && requested != InterCubic)
    return StatusBadInterpolation;
  const int32_t layout = typeCode & 7;
  if (IsPlanar(layout) && (PlanePointerMissing(src, layout) || PlanePointerMissing(dst, layout)))
    return StatusNullPointer;
  const AffineMatrix2x3 asForward{back->b00, back->b01, back->b02, back->b10, back->b11, back->b12};
  if (CoefficientsDegenerate(asForward)) return StatusBadCoefficients;
  const bool smallPlane = srcSize.width < 4 || srcSize.height < 4;
  const int32_t mode = requested == InterCubic && smallPlane ? InterLinear : requested;
  if (srcRoi.x >= srcSize.width) return StatusRoiOutsideImage;
  if (srcRoi.y >= srcSize.height) return StatusRoiOutsideImage;

  // The quad of the clipped source box under the forward map; a box one pixel
  // wide or high gives a degenerate quad.
  const int32_t x1 = srcRoi.x + std::min(srcSize.width - srcRoi.x, srcRoi.width) - 1;
  const int32_t y1 = srcRoi.y + std::min(srcSize.height - srcRoi.y, srcRoi.height) - 1;
  const AffineMatrix2x3 forward = InverseOfBack(*back);
  WarpRun run;
  ownpi_WarpAffineRect(&forward, srcRoi.x, srcRoi.y, x1, y1, &run.quad);
  if (ownpi_CheckQuad(&run.quad) < 0) return StatusBadCoefficients;
  if (!QuadWithinClipRange(run.quad)) return StatusBadCoefficients;
  const WarpAffineKernel kernel = ownpi_WarpAffineFunc[WarpKernelSlot(typeCode, mode)];
  if (kernel == &ownpi_WarpAffine_Unserved) return StatusBadInterpolation;

  run.src = src;
  run.srcStep = srcStep;
  run.dst = dst;
  run.dstStep = dstStep;
  run.layout = layout;
  run.dstRoi = dstRoi;
  run.back = *back;
  run.orientation = TurnAtFourth(run.quad);
  run.xMax = srcSize.width - 1;
  run.yMax = srcSize.height - 1;
  run.mode = mode;
  run.typeCode = typeCode;
  return WarpRunKernel(run, kernel);
}
