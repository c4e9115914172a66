// One-channel warp entries: the driver with the type code of each sample type.
#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp.h"

// The samples reach the driver as void pointers, so the type code is all that tells it their type;
// a code that disagrees with the pointer type would pick the wrong kernel.
Status zyliWarpAffine_8u_C1R(const uint8_t* src, ImageSize srcSize, int32_t srcStep,
                             ImageRect srcRoi, uint8_t* dst, int32_t dstStep, ImageRect dstRoi,
                             const AffineMatrix2x3* matrix, int32_t interpolation) {
  return ownpi_WarpAffine(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi,
                          WarpTypeCode(kWarpType8u, planar::C1::kWarpIndex), matrix, interpolation);
}

// Steps count bytes, not samples: a tightly packed row of 100 pixels has a step of 200 here.
Status zyliWarpAffine_16u_C1R(const uint16_t* src, ImageSize srcSize, int32_t srcStep,
                              ImageRect srcRoi, uint16_t* dst, int32_t dstStep, ImageRect dstRoi,
                              const AffineMatrix2x3* matrix, int32_t interpolation) {
  return ownpi_WarpAffine(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi,
                          WarpTypeCode(kWarpType16u, planar::C1::kWarpIndex), matrix,
                          interpolation);
}

// The same 100 pixels need a step of 400 here. The driver's status goes back unchanged.
Status zyliWarpAffine_32f_C1R(const float* src, ImageSize srcSize, int32_t srcStep,
                              ImageRect srcRoi, float* dst, int32_t dstStep, ImageRect dstRoi,
                              const AffineMatrix2x3* matrix, int32_t interpolation) {
  return ownpi_WarpAffine(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi,
                          WarpTypeCode(kWarpType32f, planar::C1::kWarpIndex), matrix,
                          interpolation);
}
