/*
 * Checks the arguments of a volume remap, then either hands a one-plane source to the planar
 * function or runs a slice kernel over the destination planes. The source box, mode, kernel and
 * element step are worked out once before the planes are split, and the threads only read them.
 * The first failing check returns, so the order of the checks decides which status a call with
 * several bad arguments gets.
 */
#include "volume/transform/remap_driver.h"

#include <cstdint>

#include "volume/transform/plane_split.h"
#include "volume/transform/remap_slices.h"
#include "volume/transform/volume_box.h"

template <class T>
Status ownrRemapVolume(PlaneRemap<T> planeRemap, const T* const* pSrc, VolumeSize srcSize,
                       int32_t srcStep, Cuboid srcVoi, const float* const* pxMap,
                       const float* const* pyMap, const float* const* pzMap, int32_t mapStep,
                       T* const* pDst, int32_t dstStep, VolumeSize dstSize, int32_t interpolation) {
  // The z map array must be non-null even for a one-plane source, which never reads it, because
  // this test precedes the hand-off.
  if (!pSrc || !pDst || !pxMap || !pyMap || !pzMap) return StatusNullPointer;
  if (AnyExtentBelowOne(srcSize)) return StatusBadSize;
  if (RegionIsEmptyOrNegative(srcVoi)) return StatusBadSize;
  if (AnyExtentBelowOne(dstSize)) return StatusBadSize;
  if (!IsVolumeMode(interpolation)) return StatusBadInterpolation;

  // One plane: the planar engine checks the plane pointers, steps and region
  // itself and adapts the mode on the plane's size.
  if (srcSize.depth == 1)
    return planeRemap(pSrc[0], ImageSize{srcSize.width, srcSize.height}, srcStep,
                      ImageRect{srcVoi.x, srcVoi.y, srcVoi.width, srcVoi.height}, pxMap[0], mapStep,
                      pyMap[0], mapStep, pDst[0], dstStep, ImageSize{dstSize.width, dstSize.height},
                      interpolation);

  // Reached only with a source depth other than 1, so a one-plane call is never rejected here for
  // its srcVoi.z.
  if (OriginOutside(srcSize, srcVoi)) return StatusVoiOutsideVolume;

  const VolumeBox box = VolumeSourceBox(srcSize, srcVoi);
  // Adapted before it indexes the kernel table: trilinear rows need at least 2 voxels on every
  // axis and tricubic rows at least 4.
  const int32_t mode = AdaptVolumeMode(srcSize, interpolation);
  const VolumeRemapKernel<T> kernel = RemapInterRowOf<T>()[size_t(mode)];
  const int32_t srcStepElements = VolumeElementStep<T>(srcStep);
  RunPlaneShares(
      dstSize.width, dstSize.height, dstSize.depth, PlaneSplitThreads(), [&](const PlaneShare& s) {
        // Destination and map arrays advance together to the share's first plane, while pSrc stays
        // whole because a map position may point to any source plane. With depth 17 on a team of
        // 4, the last share passes pDst + 12 and a count of 5.
        kernel(pSrc, pDst + s.start, srcStepElements, dstStep, pxMap + s.start, pyMap + s.start,
               pzMap + s.start, mapStep, box, dstSize.width, dstSize.height, s.count);
      });
  return StatusOk;
}

// The template body is visible only here, so a further sample type needs its own instantiation to
// link.
template Status ownrRemapVolume<uint8_t>(PlaneRemap<uint8_t>, const uint8_t* const*, VolumeSize,
                                         int32_t, Cuboid, const float* const*, const float* const*,
                                         const float* const*, int32_t, uint8_t* const*, int32_t,
                                         VolumeSize, int32_t);
template Status ownrRemapVolume<uint16_t>(PlaneRemap<uint16_t>, const uint16_t* const*, VolumeSize,
                                          int32_t, Cuboid, const float* const*, const float* const*,
                                          const float* const*, int32_t, uint16_t* const*, int32_t,
                                          VolumeSize, int32_t);
template Status ownrRemapVolume<float>(PlaneRemap<float>, const float* const*, VolumeSize, int32_t,
                                       Cuboid, const float* const*, const float* const*,
                                       const float* const*, int32_t, float* const*, int32_t,
                                       VolumeSize, int32_t);
