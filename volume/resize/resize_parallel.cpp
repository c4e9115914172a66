// zylrResize_32f_C1V: the only resize that divides its destination planes among
// threads. Each thread runs the worker over its own run of planes with its own
// slice of the work buffer; the worker rebuilds its tables for that run.
#include <cstdint>

#include "volume/resize/resize_driver.h"
#include "volume/transform/plane_split.h"

extern "C" ZYLR_API Status zylrResize_32f_C1V(const float* pSrc, VolumeSize srcSize,
                                              int32_t srcStep, int32_t srcPlaneStep,
                                              Cuboid srcVoi, float* pDst, int32_t dstStep,
                                              int32_t dstPlaneStep, Cuboid dstVoi, double xFactor,
                                              double yFactor, double zFactor, double xShift,
                                              double yShift, double zShift, int32_t interpolation,
                                              uint8_t* pBuffer) {
  ResizeContext ctx;
  const Status status =
      ownrPreludeToResize(pSrc, srcSize, srcVoi, pDst, dstVoi, xFactor, yFactor, zFactor, xShift,
                          yShift, zShift, interpolation, pBuffer, &ctx);
  if (status != StatusOk) return status;
  const int32_t srcStepE = ResizeElementStep<float>(srcStep);
  const int32_t srcPlaneStepE = ResizeElementStep<float>(srcPlaneStep);
  const int32_t dstStepE = ResizeElementStep<float>(dstStep);
  const int32_t dstPlaneStepE = ResizeElementStep<float>(dstPlaneStep);
  auto run = [&](int32_t zStart, int32_t planeCount, uint8_t* buffer) {
    return ownrResize_32f_C1V(pSrc, srcSize.width, srcSize.height, srcSize.depth, srcStepE,
                              srcPlaneStepE, pDst, dstStepE, dstPlaneStepE, ctx.x0, ctx.y0, zStart,
                              ctx.width, ctx.height, planeCount, ctx.invX, ctx.invY, ctx.invZ,
                              ctx.offX, ctx.offY, ctx.offZ, interpolation, buffer);
  };

  // The count is read once: the fork, the team size and the slices all follow
  // it, so a count changed meanwhile cannot push a slice past the buffer.
  const int threads = PlaneSplitThreads();
  if (!PlaneSplitForks(ctx.width, ctx.height, ctx.depth, threads))
    return run(ctx.z0, ctx.depth, pBuffer);

  // One slice per configured thread, as zylrResizeGetBufSize sized the buffer.
  // A region that query refuses has no valid buffer to divide.
  const int64_t bufSize =
      ResizeBufferBytes(dstVoi.width, dstVoi.height, dstVoi.depth, interpolation, threads);
  if (bufSize < 0) return run(ctx.z0, ctx.depth, pBuffer);
  int32_t result = StatusOk;
  RunPlaneShares(ctx.width, ctx.height, ctx.depth, threads, [&](const PlaneShare& share) {
    if (share.count <= 0) return;
    const Status s =
        run(ctx.z0 + share.start, share.count, pBuffer + PlaneSliceOffset(bufSize, share));
#pragma omp atomic write
    result = s;
  });
  return Status(result);
}
