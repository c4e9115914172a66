// The kernel of one run of destination planes: the path by the kernel's
// shape, and the SSE2 row kernels by the taps' range, chosen once per call.
#include <cstdint>

#include "volume/transform/filter_kernel.h"

namespace {

// Indexed by FilterTapsNarrow: the wide form, then the pmaddwd form.
constexpr FilterGeneralRowKernel kGeneralRow[2] = {&FilterGeneralRowSse2Wide,
                                                   &FilterGeneralRowSse2Narrow};
constexpr FilterCubeKernels kCube3[2] = {{&FilterCubeRowSse2Wide<3>, &FilterCubeStoreSse2},
                                         {&FilterCubeRowSse2Narrow<3>, &FilterCubeStoreSse2}};
constexpr FilterCubeKernels kCube5[2] = {{&FilterCubeRowSse2Wide<5>, &FilterCubeStoreSse2},
                                         {&FilterCubeRowSse2Narrow<5>, &FilterCubeStoreSse2}};

}  // namespace

void ownrFilter_16s_C1PV(const int16_t* const* pSrc, int32_t srcStep, int16_t* const* pDst,
                         int32_t dstStep, int32_t width, int32_t height, int32_t nPlanes,
                         const int32_t* pKernel, VolumeSize kernelSize, VolumePoint anchor,
                         int32_t divisor, uint8_t* pBuffer) {
  if (nPlanes <= 0) return;
  const FilterJob job{pSrc,   srcStep,
                      pDst,   dstStep,
                      width,  height,
                      nPlanes, FilterTaps{pKernel, kernelSize.width, kernelSize.height,
                                          kernelSize.depth},
                      anchor, divisor,
                      pBuffer};
  const int64_t count = int64_t(kernelSize.width) * kernelSize.height * kernelSize.depth;
  const int narrow = FilterTapsNarrow(pKernel, count) ? 1 : 0;
  switch (FilterPathOf(kernelSize)) {
    case FilterPath::General:
      return FilterGeneralPlanes(job, kGeneralRow[narrow]);
    case FilterPath::Cube3:
      return FilterCubePlanes<3>(job, kCube3[narrow]);
    case FilterPath::Cube5:
      return FilterCubePlanes<5>(job, kCube5[narrow]);
  }
}
