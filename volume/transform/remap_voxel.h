// One voxel of a volume remap row, scalar: the inside test against the source
// box and the sample of each mode family at a map position. The scalar row
// kernels are made of these; the SSE2 row kernels use them for the voxels
// after the last group of four and for rows they leave to scalar code.
#pragma once

#include <cmath>
#include <cstdint>

#include "planar/image.h"
#include "volume/transform/tricubic_core.h"
#include "volume/transform/trilinear_core.h"
#include "volume/transform/volume_sample.h"

// The single-precision bounds are the nearest floats inside the integer
// bounds, so the float test compares a map value exactly against the bound and
// never lets a position past the last voxel in above 2^24.
using planar::FloatAtLeast;
using planar::FloatAtMost;

// The source box as a row kernel receives it: inclusive integer bounds per
// axis and their single-precision forms, converted once per row.
struct RemapRowBox {
  int32_t x0, x1, y0, y1, z0, z1;
  float fx0, fx1, fy0, fy1, fz0, fz1;

  RemapRowBox(int32_t ax0, int32_t ax1, int32_t ay0, int32_t ay1, int32_t az0, int32_t az1)
      : x0(ax0),
        x1(ax1),
        y0(ay0),
        y1(ay1),
        z0(az0),
        z1(az1),
        fx0(FloatAtLeast(ax0)),
        fx1(FloatAtMost(ax1)),
        fy0(FloatAtLeast(ay0)),
        fy1(FloatAtMost(ay1)),
        fz0(FloatAtLeast(az0)),
        fz1(FloatAtMost(az1)) {}

  // Bounds included, no tolerance; a NaN coordinate is outside.
  bool Contains(float x, float y, float z) const {
    return x >= fx0 && x <= fx1 && y >= fy0 && y <= fy1 && z >= fz0 && z <= fz1;
  }
};

// Nearest: each coordinate rounded to the nearest, ties to even (2.5 gives 2,
// 3.5 gives 4); a coordinate inside its bounds rounds to an index inside them.
struct NearestRows {
  template <class T>
  static T Voxel(const T* const* planes, int32_t step, const RemapRowBox&, float x, float y,
                 float z) {
    return CopySample(VoxelRow(planes, step, RoundHalfEven(y), RoundHalfEven(z)) +
                      RoundHalfEven(x));
  }
};

// Trilinear: the corner is the truncated coordinate, moved down by one at the
// upper bound (so the fraction is 1 there) unless the axis is one voxel wide.
struct TrilinearRows {
  static int32_t Corner(float c, int32_t b0, int32_t b1) {
    const int32_t i = int32_t(c);  // 0 <= c <= b1
    return i == b1 && b0 != b1 ? b1 - 1 : i;
  }
  static TrilinearNeighbours Neighbours(const RemapRowBox& b, int32_t step) {
    return TrilinearNeighbours{b.x0 != b.x1 ? 1 : 0, b.y0 != b.y1 ? step : 0, b.z0 != b.z1 ? 1 : 0};
  }
  template <class T>
  static T Voxel(const T* const* planes, int32_t step, const RemapRowBox& b, float x, float y,
                 float z) {
    const int32_t ix = Corner(x, b.x0, b.x1), iy = Corner(y, b.y0, b.y1),
                  iz = Corner(z, b.z0, b.z1);
    return LinearSampleOf<T>(TrilinearSum(planes, step, ix, iy, iz, Neighbours(b, step),
                                          x - float(ix), y - float(iy), z - float(iz)));
  }
};

// Tricubic with one of the four kernel tables.
template <const TricubicTable& Table>
struct TricubicRows {
  template <class T>
  static T Voxel(const T* const* planes, int32_t step, const RemapRowBox& b, float x, float y,
                 float z) {
    const int32_t ix = int32_t(x), iy = int32_t(y), iz = int32_t(z);  // inside: not negative
    return TricubicSample(Table, planes, step, ix, x - float(ix), iy, y - float(iy), iz,
                          z - float(iz), b.x1, b.y1, b.z1);
  }
};
