// One voxel of a volume warp row, scalar: the inside test of a double source
// position against the source box and the sample of each mode family there.
// The scalar warp rows are made of these; the SSE2 rows reach the same bits
// with vector forms and share the border path.
//
// Unlike the remap, the position is a double: the inside test and the integer
// parts come from the double, the fractions from the position rounded to
// single precision. So a coordinate less than half a float step below an
// integer k has integer part k - 1 and fraction exactly 1.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "volume/transform/tricubic_core.h"
#include "volume/transform/tricubic_tables.h"
#include "volume/transform/trilinear_core.h"
#include "volume/transform/volume_sample.h"

// The source box as a warp row receives it: inclusive bounds per axis and
// their double forms, converted once per row (exact: every int32 is a double).
struct WarpRowBox {
  int32_t x0, x1, y0, y1, z0, z1;
  double dx0, dx1, dy0, dy1, dz0, dz1;

  WarpRowBox(int32_t ax0, int32_t ax1, int32_t ay0, int32_t ay1, int32_t az0, int32_t az1)
      : x0(ax0),
        x1(ax1),
        y0(ay0),
        y1(ay1),
        z0(az0),
        z1(az1),
        dx0(ax0),
        dx1(ax1),
        dy0(ay0),
        dy1(ay1),
        dz0(az0),
        dz1(az1) {}

  // Bounds included, no tolerance; NaN and infinities beyond a bound fail.
  bool Contains(double x, double y, double z) const {
    return x >= dx0 && x <= dx1 && y >= dy0 && y <= dy1 && z >= dz0 && z <= dz1;
  }
};

// Nearest integer of a double inside the box, ties to even.
inline int32_t RoundHalfEven(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// Truncation of a double inside the box (not negative there, so the floor).
inline int32_t TruncateInside(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

// f = float(c) - i in single precision; i is exact as a float below 2^24.
inline float WarpFraction(double c, int32_t i) { return float(c) - float(i); }

struct WarpNearest {
  template <class T>
  static T Voxel(const T* const* planes, int32_t step, const WarpRowBox&, double x, double y,
                 double z) {
    return CopySample(VoxelRow(planes, step, RoundHalfEven(y), RoundHalfEven(z)) +
                      RoundHalfEven(x));
  }
};

// Trilinear: the corner is the truncated double, moved down by one at the
// upper bound (fraction 1 there) unless the axis is one voxel wide, where the
// position equals the bound and the fraction is 0.
struct WarpTrilinear {
  static int32_t Corner(double c, int32_t b0, int32_t b1) {
    const int32_t i = TruncateInside(c);
    return i == b1 && b0 != b1 ? b1 - 1 : i;
  }
  static TrilinearNeighbours Neighbours(const WarpRowBox& b, int32_t step) {
    return TrilinearNeighbours{b.x0 != b.x1 ? 1 : 0, b.y0 != b.y1 ? step : 0, b.z0 != b.z1 ? 1 : 0};
  }
  template <class T>
  static T Voxel(const T* const* planes, int32_t step, const WarpRowBox& b, double x, double y,
                 double z) {
    const int32_t ix = Corner(x, b.x0, b.x1), iy = Corner(y, b.y0, b.y1),
                  iz = Corner(z, b.z0, b.z1);
    return LinearSampleOf<T>(TrilinearSum(planes, step, ix, iy, iz, Neighbours(b, step),
                                          WarpFraction(x, ix), WarpFraction(y, iy),
                                          WarpFraction(z, iz)));
  }
};

// Tricubic with one of the four kernel tables; the taps are clamped at the
// volume's first voxel and the box's upper bounds.
template <const TricubicTable& Table>
struct WarpTricubic {
  template <class T>
  static T Voxel(const T* const* planes, int32_t step, const WarpRowBox& b, double x, double y,
                 double z) {
    const int32_t ix = TruncateInside(x), iy = TruncateInside(y), iz = TruncateInside(z);
    return TricubicSample(Table, planes, step, ix, WarpFraction(x, ix), iy, WarpFraction(y, iy), iz,
                          WarpFraction(z, iz), b.x1, b.y1, b.z1);
  }
};

using WarpTricubicC0 = WarpTricubic<tblC0>;  // InterCubic
using WarpTricubicC1 = WarpTricubic<tblC1>;  // InterBSpline
using WarpTricubicC2 = WarpTricubic<tblC2>;  // InterCatmullRom
using WarpTricubicC3 = WarpTricubic<tblC3>;  // InterBCCubic
