// zylrRemap_8u_C1PV, zylrRemap_16u_C1PV and zylrRemap_32f_C1PV: the volume
// remap driver of their sample type, with the one-channel planar remap of the
// same type for sources of one plane.
#include <cstdint>

#include "planar/remap/remap.h"
#include "volume/transform/remap_driver.h"
#include "zylr.h"

// C linkage keeps the exported name unmangled, which also rules out overloading: each sample type
// needs its own name. The array parameters are plain pointers to plane tables, so they pass to the
// driver unchanged, and one mapStep serves all three maps.
extern "C" ZYLR_API Status zylrRemap_8u_C1PV(const uint8_t* const pSrc[], VolumeSize srcSize,
                                             int32_t srcStep, Cuboid srcVoi,
                                             const float* const pxMap[], const float* const pyMap[],
                                             const float* const pzMap[], int32_t mapStep,
                                             uint8_t* const pDst[], int32_t dstStep,
                                             VolumeSize dstSize, int32_t interpolation) {
  // The planar function must have exactly the PlaneRemap signature of the same sample type. It is
  // called only when srcSize.depth is 1, and its status then becomes the result of this call.
  return ownrRemapVolume<uint8_t>(zyliRemap_8u_C1R, pSrc, srcSize, srcStep, srcVoi, pxMap, pyMap,
                                  pzMap, mapStep, pDst, dstStep, dstSize, interpolation);
}

extern "C" ZYLR_API Status zylrRemap_16u_C1PV(const uint16_t* const pSrc[], VolumeSize srcSize,
                                              int32_t srcStep, Cuboid srcVoi,
                                              const float* const pxMap[],
                                              const float* const pyMap[],
                                              const float* const pzMap[], int32_t mapStep,
                                              uint16_t* const pDst[], int32_t dstStep,
                                              VolumeSize dstSize, int32_t interpolation) {
  // Steps are passed on in bytes, and the driver converts the source step to elements. A 16u
  // source step of 200 bytes thus stands for 100 samples.
  return ownrRemapVolume<uint16_t>(zyliRemap_16u_C1R, pSrc, srcSize, srcStep, srcVoi, pxMap, pyMap,
                                   pzMap, mapStep, pDst, dstStep, dstSize, interpolation);
}

extern "C" ZYLR_API Status zylrRemap_32f_C1PV(const float* const pSrc[], VolumeSize srcSize,
                                              int32_t srcStep, Cuboid srcVoi,
                                              const float* const pxMap[],
                                              const float* const pyMap[],
                                              const float* const pzMap[], int32_t mapStep,
                                              float* const pDst[], int32_t dstStep,
                                              VolumeSize dstSize, int32_t interpolation) {
  // The same 200-byte source step stands for 50 samples here. The maps are float for every sample
  // type, so only the source and destination types differ between the three entry points.
  return ownrRemapVolume<float>(zyliRemap_32f_C1R, pSrc, srcSize, srcStep, srcVoi, pxMap, pyMap,
                                pzMap, mapStep, pDst, dstStep, dstSize, interpolation);
}
