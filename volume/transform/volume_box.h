// Rules the volume remap and warp drivers share: the modes they accept, the
// source box (the volume of interest cut to the volume), the adaptation of the
// mode to small volumes, the element step and the sample type index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zylr.h"

// Inclusive voxel bounds handed from the drivers to their kernels.
struct VolumeBox {
  int32_t x0, y0, z0, x1, y1, z1;
};
static_assert(sizeof(VolumeBox) == 24);
static_assert(offsetof(VolumeBox, z0) == 8 && offsetof(VolumeBox, x1) == 12 &&
              offsetof(VolumeBox, z1) == 20);

// Exactly the six volume modes, no flag bits.
constexpr bool IsVolumeMode(int32_t mode) {
  return mode == InterNearest || mode == InterLinear || mode == InterCubic ||
         mode == InterBSpline || mode == InterCatmullRom || mode == InterBCCubic;
}

constexpr bool IsTricubicMode(int32_t mode) {
  return mode == InterCubic || mode == InterBSpline || mode == InterCatmullRom ||
         mode == InterBCCubic;
}

// The size checks of the drivers: a volume extent below 1; a region with a
// negative origin or an extent below 1; a region origin at or past the far
// side of the volume.
constexpr bool AnyExtentBelowOne(VolumeSize s) {
  return s.width <= 0 || s.height <= 0 || s.depth <= 0;
}
constexpr bool RegionIsEmptyOrNegative(Cuboid c) {
  return c.x < 0 || c.width <= 0 || c.y < 0 || c.height <= 0 || c.z < 0 || c.depth <= 0;
}
constexpr bool OriginOutside(VolumeSize s, Cuboid c) {
  return c.x >= s.width || c.y >= s.height || c.z >= s.depth;
}

// The caller has checked that the origin lies inside the volume and every
// extent is positive: the region is cut at its far side only (origin plus
// min(extent, size - origin), which cannot overflow).
inline VolumeBox VolumeSourceBox(VolumeSize size, Cuboid voi) {
  auto last = [](int32_t origin, int32_t extent, int32_t limit) {
    const int32_t room = limit - origin;
    return origin + (extent < room ? extent : room) - 1;
  };
  return VolumeBox{voi.x,
                   voi.y,
                   voi.z,
                   last(voi.x, voi.width, size.width),
                   last(voi.y, voi.height, size.height),
                   last(voi.z, voi.depth, size.depth)};
}

// On the volume's size, not the region's: the cubic modes need four voxels
// along every axis and fall back to linear; linear needs two and falls back
// to nearest.
constexpr int32_t AdaptVolumeMode(VolumeSize size, int32_t mode) {
  const int32_t smallest = size.width < size.height
                               ? (size.width < size.depth ? size.width : size.depth)
                               : (size.height < size.depth ? size.height : size.depth);
  if (smallest < 4 && IsTricubicMode(mode)) mode = InterLinear;
  if (smallest < 2) mode = InterNearest;
  return mode;
}

// Byte step to element step: the quotient rounded toward minus infinity (a
// 16u step of 201 addresses rows 200 bytes apart, -201 rows -202 bytes apart),
// written as a floor division so that it is defined for negative steps.
template <class T>
constexpr int32_t VolumeElementStep(int32_t byteStep) {
  constexpr int32_t size = int32_t(sizeof(T));
  const int32_t q = byteStep / size;
  return q * size > byteStep ? q - 1 : q;
}

// Row of the volume kernel tables: 0 for 8u, 1 for 16u, 2 for 32f.
template <class T>
constexpr int VolumeTypeIndex = sizeof(T) == 1 ? 0 : (sizeof(T) == 2 ? 1 : 2);
