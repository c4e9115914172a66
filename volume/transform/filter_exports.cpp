// zylrFilter_16s_C1PV and zylrFilterGetBufSize: the argument checks, the
// buffer size and the split of destination planes and buffer slices over
// threads.
#include <climits>
#include <cstdint>

#include "volume/transform/filter_kernel.h"
#include "volume/transform/plane_split.h"
#include "zylr.h"

namespace {

bool BadExtent(VolumeSize s) { return s.width <= 0 || s.height <= 0 || s.depth <= 0; }

// A byte step used as whole int16 elements, rounded toward minus infinity
// (201 acts as 100, -201 as -101), without shifting a negative value.
int32_t ElementStep(int32_t byteStep) {
  return byteStep >= 0 ? byteStep / 2 : int32_t(-((1 - int64_t(byteStep)) / 2));
}

}  // namespace

extern "C" ZYLR_API Status zylrFilterGetBufSize(VolumeSize dstSize, VolumeSize kernelSize,
                                                int32_t nChannels, int32_t* pSize) {
  if (pSize == nullptr) return StatusNullPointer;
  if (BadExtent(dstSize)) return StatusBadSize;
  if (BadExtent(kernelSize)) return StatusBadSize;
  if (nChannels != 1) return StatusBadChannelCount;

  const int64_t size = FilterBufferBytes(dstSize.width, PlaneSplitThreads());
  if (size > INT32_MAX) return StatusBadSize;  // would not fit the int32 the caller gets
  *pSize = int32_t(size);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrFilter_16s_C1PV(const int16_t* const pSrc[], int32_t srcStep,
                                               int16_t* const pDst[], int32_t dstStep,
                                               VolumeSize dstSize, const int32_t* pKernel,
                                               VolumeSize kernelSize, VolumePoint anchor,
                                               int32_t divisor, uint8_t* pBuffer) {
  if (pSrc == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (pKernel == nullptr) return StatusNullPointer;
  if (pBuffer == nullptr && FilterUsesBuffer(kernelSize)) return StatusNullPointer;
  if (BadExtent(dstSize)) return StatusBadSize;
  if (BadExtent(kernelSize)) return StatusBadSize;
  if (divisor == 0) return StatusBadSize;
  // The one read of the thread count: fork test, team, buffer size and slices.
  const int32_t threads = PlaneSplitThreads();
  const int64_t bufSize = FilterBufferBytes(dstSize.width, threads);
  if (bufSize > INT32_MAX) return StatusBadSize;  // the buffer query refuses it too

  const int32_t srcStepE = ElementStep(srcStep), dstStepE = ElementStep(dstStep);
  RunPlaneShares(dstSize.width, dstSize.height, dstSize.depth, threads,
                 [&](const PlaneShare& s) {
                   // A null buffer (kernels that never touch it) gets no offset.
                   uint8_t* slice = pBuffer ? pBuffer + PlaneSliceOffset(bufSize, s) : nullptr;
                   ownrFilter_16s_C1PV(pSrc + s.start, srcStepE, pDst + s.start, dstStepE,
                                       dstSize.width, dstSize.height, s.count, pKernel,
                                       kernelSize, anchor, divisor, slice);
                 });
  return StatusOk;
}
