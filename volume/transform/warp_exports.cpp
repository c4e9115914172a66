// zylrWarpAffine_{8u,16u,32f}_C1PV and zylrWarpAffineGetBufSize: the driver
// with the planar warp of each sample type, and the buffer query (the warp
// needs no work buffer).
#include <cstdint>

#include "planar/warp/warp.h"
#include "volume/transform/volume_box.h"
#include "volume/transform/warp_driver.h"
#include "zylr.h"

// The trailing work buffer is left unnamed and never read, so a null pointer is as good as any.
// Both steps count bytes, whatever the sample type.
extern "C" ZYLR_API Status zylrWarpAffine_8u_C1PV(const uint8_t* const pSrc[], VolumeSize srcSize,
                                                  int32_t srcStep, Cuboid srcVoi,
                                                  uint8_t* const pDst[], int32_t dstStep,
                                                  Cuboid dstVoi, const AffineMatrix3x4* coeffs,
                                                  int32_t interpolation, uint8_t* /*pBuffer*/) {
  // The planar function is called only when srcSize.depth is 1; deeper volumes run through the row
  // kernels instead.
  return ownrWarpAffineVolume<uint8_t>(&zyliWarpAffine_8u_C1R, pSrc, srcSize, srcStep, srcVoi, pDst,
                                       dstStep, dstVoi, coeffs, interpolation);
}

// For deeper volumes the driver turns srcStep into elements by floor division, so 201 bytes
// becomes 100 samples, while dstStep reaches the kernel still in bytes.
extern "C" ZYLR_API Status zylrWarpAffine_16u_C1PV(const uint16_t* const pSrc[], VolumeSize srcSize,
                                                   int32_t srcStep, Cuboid srcVoi,
                                                   uint16_t* const pDst[], int32_t dstStep,
                                                   Cuboid dstVoi, const AffineMatrix3x4* coeffs,
                                                   int32_t interpolation, uint8_t* /*pBuffer*/) {
  return ownrWarpAffineVolume<uint16_t>(&zyliWarpAffine_16u_C1R, pSrc, srcSize, srcStep, srcVoi,
                                        pDst, dstStep, dstVoi, coeffs, interpolation);
}

// Float voxels outside the source box keep their old destination value, as in the integer forms;
// no border value is written.
extern "C" ZYLR_API Status zylrWarpAffine_32f_C1PV(const float* const pSrc[], VolumeSize srcSize,
                                                   int32_t srcStep, Cuboid srcVoi,
                                                   float* const pDst[], int32_t dstStep,
                                                   Cuboid dstVoi, const AffineMatrix3x4* coeffs,
                                                   int32_t interpolation, uint8_t* /*pBuffer*/) {
  return ownrWarpAffineVolume<float>(&zyliWarpAffine_32f_C1R, pSrc, srcSize, srcStep, srcVoi, pDst,
                                     dstStep, dstVoi, coeffs, interpolation);
}

// The checks run in a fixed order and the first failure decides the status. pSize is written only
// on success, so after an error the caller's value is unchanged.
extern "C" ZYLR_API Status zylrWarpAffineGetBufSize(Cuboid srcVoi, Cuboid dstVoi, int32_t nChannels,
                                                    int32_t interpolation, int32_t* pSize) {
  if (pSize == nullptr) return StatusNullPointer;
  if (RegionIsEmptyOrNegative(srcVoi)) return StatusBadSize;
  if (RegionIsEmptyOrNegative(dstVoi)) return StatusBadSize;
  // Tested after both regions: three channels together with an empty region return StatusBadSize,
  // not StatusBadChannelCount.
  if (nChannels != 1) return StatusBadChannelCount;
  if (!IsVolumeMode(interpolation)) return StatusBadInterpolation;
  *pSize = 0;
  return StatusOk;
}
