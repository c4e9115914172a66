// The trilinear sample of the volume remap and warp, scalar form: eight voxels
// at (ix + dx, iy + dy, iz + dz) blended in single precision, each product
// formed first and then added, x first, then y, then z. The SSE2 row kernels
// form the same expressions four voxels at a time.
#pragma once

#include <cstdint>

#include "volume/transform/volume_sample.h"

// Upper neighbours of the corner voxel: nx (0 or 1 element), ny (0 or one row
// step, in elements) and nz (0 or 1 plane). 0 on an axis whose box is one voxel
// wide: that axis then reads the voxel at the bound alone, with weight 1, and
// nothing past it (the fraction is 0 there).
struct TrilinearNeighbours {
  int32_t nx, ny, nz;
};

template <class T>
float TrilinearSum(const T* const* planes, int32_t step, int32_t ix, int32_t iy, int32_t iz,
                   TrilinearNeighbours n, float fx, float fy, float fz) {
  const T* a = VoxelRow(planes, step, iy, iz) + ix;  // plane iz, row iy
  const T* b = VoxelRow(planes, step, iy, iz + n.nz) + ix;
  const float gx = 1.0f - fx, gy = 1.0f - fy, gz = 1.0f - fz;
  const float r00 = float(a[0]) * gx + float(a[n.nx]) * fx;
  const float r01 = float(a[n.ny]) * gx + float(a[n.ny + n.nx]) * fx;
  const float r10 = float(b[0]) * gx + float(b[n.nx]) * fx;
  const float r11 = float(b[n.ny]) * gx + float(b[n.ny + n.nx]) * fx;
  const float p0 = r00 * gy + r01 * fy;
  const float p1 = r10 * gy + r11 * fy;
  return p0 * gz + p1 * fz;
}
