// The six exported volume resizes: prelude, element steps, one driver body.
#include <cstdint>

#include "volume/resize/resize_driver.h"

namespace {

// Turns a resize call with byte steps into a ResizeJob with element steps and runs the shared
// driver body on it. The prelude comes first, because it validates the arguments and derives the
// context that the rest of the job relies on. This template serves volumes addressed by a plane
// step, while its sibling below serves arrays of plane pointers. The exported functions only pick
// the sample type and one of the two templates. The float worker enters at the same body with a
// context computed by its caller.
template <class T>
Status ResizePacked(const T* pSrc, VolumeSize srcSize, int32_t srcStep, int32_t srcPlaneStep,
                    Cuboid srcVoi, T* pDst, int32_t dstStep, int32_t dstPlaneStep, Cuboid dstVoi,
                    double xFactor, double yFactor, double zFactor, double xShift, double yShift,
                    double zShift, int32_t interpolation, uint8_t* pBuffer) {
  ResizeJob<T, LayoutV> job;
  // The two volumes of interest and the factors go no further than this call. The mode bodies see
  // them only through job.ctx, as the clipped ranges and the inverse mapping.
  const Status status =
      ownrPreludeToResize(pSrc, srcSize, srcVoi, pDst, dstVoi, xFactor, yFactor, zFactor, xShift,
                          yShift, zShift, interpolation, pBuffer, &job.ctx);
  // Leaves before ResizeBody, so the destination and the work buffer stay untouched, and the
  // caller receives the prelude's status unchanged.
  if (status != StatusOk) return status;
  // Steps are counted in samples from here on. For 16u a row step of 201 bytes becomes 100
  // elements, and for 32f 1030 bytes become 257 elements, or 1028 bytes.
  job.src = PackedVolume<const T>{pSrc, ResizeElementStep<T>(srcStep),
                                  ResizeElementStep<T>(srcPlaneStep)};
  // The full volume size is kept, not the size of srcVoi, because the coordinate helpers clamp
  // source indices against the whole volume.
  job.srcSize = srcSize;
  job.dst = PackedVolume<T>{pDst, ResizeElementStep<T>(dstStep), ResizeElementStep<T>(dstPlaneStep)};
  job.interpolation = interpolation;
  // The whole clipped range is one run here, so it needs a single slice, starting at pBuffer.
  job.buffer = pBuffer;
  return ResizeBody(job);
}

// Form for separately stored planes: pSrc and pDst are arrays of plane pointers, so there is no
// plane step to convert. The prelude tests only the arrays themselves for null, not the plane
// pointers in them.
template <class T>
Status ResizePlaneArray(const T* const pSrc[], VolumeSize srcSize, int32_t srcStep, Cuboid srcVoi,
                        T* const pDst[], int32_t dstStep, Cuboid dstVoi, double xFactor,
                        double yFactor, double zFactor, double xShift, double yShift,
                        double zShift, int32_t interpolation, uint8_t* pBuffer) {
  ResizeJob<T, LayoutPV> job;
  const Status status =
      ownrPreludeToResize(pSrc, srcSize, srcVoi, pDst, dstVoi, xFactor, yFactor, zFactor, xShift,
                          yShift, zShift, interpolation, pBuffer, &job.ctx);
  if (status != StatusOk) return status;
  // One row step applies to every plane of the array, so all source planes must share the same row
  // pitch.
  job.src = PlaneArrayVolume<const T>{pSrc, ResizeElementStep<T>(srcStep)};
  job.srcSize = srcSize;
  job.dst = PlaneArrayVolume<T>{pDst, ResizeElementStep<T>(dstStep)};
  job.interpolation = interpolation;
  job.buffer = pBuffer;
  return ResizeBody(job);
}

}  // namespace

// Skips the prelude, so the caller must already have validated the arguments, clipped the region
// and computed the inverse mapping.
Status ownrResize_32f_C1V(const float* pSrc, int32_t srcWidth, int32_t srcHeight,
                          int32_t srcDepth, int32_t srcStep, int32_t srcPlaneStep, float* pDst,
                          int32_t dstStep, int32_t dstPlaneStep, int32_t x0, int32_t y0,
                          int32_t zStart, int32_t width, int32_t height, int32_t planeCount,
                          double invX, double invY, double invZ, double offX, double offY,
                          double offZ, int32_t interpolation, uint8_t* pBuffer) {
  ResizeJob<float, LayoutV> job;
  // The steps arrive in elements and are stored as they are; passing them through
  // ResizeElementStep again would divide them by four a second time.
  job.src = PackedVolume<const float>{pSrc, srcStep, srcPlaneStep};
  job.srcSize = VolumeSize{srcWidth, srcHeight, srcDepth};
  job.dst = PackedVolume<float>{pDst, dstStep, dstPlaneStep};
  // The initialisers follow the field order of ResizeContext. zStart must be the absolute
  // destination plane, since source coordinates are computed from it: with invZ 0.5 and offZ 0,
  // plane 3 maps to 1.75 and nearest source plane 1, whereas counting from 0 within the run would
  // give plane 0.
  job.ctx = ResizeContext{invX, invY, invZ, offX, offY, offZ,
                          x0, y0, zStart, x0 + width, y0 + height, zStart + planeCount,
                          width, height, planeCount};
  job.interpolation = interpolation;
  // Index tables and intermediate blocks are written here, so runs executing at the same time each
  // need their own slice.
  job.buffer = pBuffer;
  return ResizeBody(job);
}

extern "C" ZYLR_API Status zylrResize_8u_C1V(const uint8_t* pSrc, VolumeSize srcSize,
                                             int32_t srcStep, int32_t srcPlaneStep, Cuboid srcVoi,
                                             uint8_t* pDst, int32_t dstStep, int32_t dstPlaneStep,
                                             Cuboid dstVoi, double xFactor, double yFactor,
                                             double zFactor, double xShift, double yShift,
                                             double zShift, int32_t interpolation,
                                             uint8_t* pBuffer) {
  return ResizePacked(pSrc, srcSize, srcStep, srcPlaneStep, srcVoi, pDst, dstStep, dstPlaneStep,
                      dstVoi, xFactor, yFactor, zFactor, xShift, yShift, zShift, interpolation,
                      pBuffer);
}

// T is deduced as uint16_t from both pointers, which halves the byte steps; an odd step is rounded
// down.
extern "C" ZYLR_API Status zylrResize_16u_C1V(const uint16_t* pSrc, VolumeSize srcSize,
                                              int32_t srcStep, int32_t srcPlaneStep,
                                              Cuboid srcVoi, uint16_t* pDst, int32_t dstStep,
                                              int32_t dstPlaneStep, Cuboid dstVoi, double xFactor,
                                              double yFactor, double zFactor, double xShift,
                                              double yShift, double zShift, int32_t interpolation,
                                              uint8_t* pBuffer) {
  return ResizePacked(pSrc, srcSize, srcStep, srcPlaneStep, srcVoi, pDst, dstStep, dstPlaneStep,
                      dstVoi, xFactor, yFactor, zFactor, xShift, yShift, zShift, interpolation,
                      pBuffer);
}

// zylrResize_32f_C1V, which may divide its planes among threads: resize_parallel.cpp.

extern "C" ZYLR_API Status zylrResize_8u_C1PV(const uint8_t* const pSrc[], VolumeSize srcSize,
                                              int32_t srcStep, Cuboid srcVoi,
                                              uint8_t* const pDst[], int32_t dstStep,
                                              Cuboid dstVoi, double xFactor, double yFactor,
                                              double zFactor, double xShift, double yShift,
                                              double zShift, int32_t interpolation,
                                              uint8_t* pBuffer) {
  return ResizePlaneArray(pSrc, srcSize, srcStep, srcVoi, pDst, dstStep, dstVoi, xFactor, yFactor,
                          zFactor, xShift, yShift, zShift, interpolation, pBuffer);
}

extern "C" ZYLR_API Status zylrResize_16u_C1PV(const uint16_t* const pSrc[], VolumeSize srcSize,
                                               int32_t srcStep, Cuboid srcVoi,
                                               uint16_t* const pDst[], int32_t dstStep,
                                               Cuboid dstVoi, double xFactor, double yFactor,
                                               double zFactor, double xShift, double yShift,
                                               double zShift, int32_t interpolation,
                                               uint8_t* pBuffer) {
  return ResizePlaneArray(pSrc, srcSize, srcStep, srcVoi, pDst, dstStep, dstVoi, xFactor, yFactor,
                          zFactor, xShift, yShift, zShift, interpolation, pBuffer);
}

// Unlike the packed 32f form, this one hands all its planes to the body as a single run.
extern "C" ZYLR_API Status zylrResize_32f_C1PV(const float* const pSrc[], VolumeSize srcSize,
                                               int32_t srcStep, Cuboid srcVoi,
                                               float* const pDst[], int32_t dstStep,
                                               Cuboid dstVoi, double xFactor, double yFactor,
                                               double zFactor, double xShift, double yShift,
                                               double zShift, int32_t interpolation,
                                               uint8_t* pBuffer) {
  return ResizePlaneArray(pSrc, srcSize, srcStep, srcVoi, pDst, dstStep, dstVoi, xFactor, yFactor,
                          zFactor, xShift, yShift, zShift, interpolation, pBuffer);
}
