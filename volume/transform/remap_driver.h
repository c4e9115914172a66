// The volume remap driver shared by zylrRemap_{8u,16u,32f}_C1PV: argument
// checks in their order, the hand-off of single-plane sources to the planar
// remap, the source box, the mode adaptation, the slice kernel from
// ownrRemapInter and the split of destination planes over threads.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "zylr.h"

// A one-channel planar remap of the driver's sample type (the planar engine's
// zyliRemap_<T>_C1R): source plane, its size, step and region, the x and y
// map planes with their steps, the destination plane, step and size, the mode.
template <class T>
using PlaneRemap = Status (*)(const T* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                              const float* xMap, int32_t xMapStep, const float* yMap,
                              int32_t yMapStep, T* dst, int32_t dstStep, ImageSize dstSize,
                              int32_t interpolation);

// Steps are in bytes. Sources of one plane go to planeRemap with plane 0 of
// every array, whose status is returned; the z map, srcVoi.z/depth and the
// destination planes past 0 are then not used. Steps of volumes with two or
// more planes are not validated.
template <class T>
Status ownrRemapVolume(PlaneRemap<T> planeRemap, const T* const* pSrc, VolumeSize srcSize,
                       int32_t srcStep, Cuboid srcVoi, const float* const* pxMap,
                       const float* const* pyMap, const float* const* pzMap, int32_t mapStep,
                       T* const* pDst, int32_t dstStep, VolumeSize dstSize, int32_t interpolation);
