// The tricubic sampling rule of the volume remap and warp, scalar forms: the
// weight lookup of one axis, the tap rule, the interior and border sums over
// 4 x 4 x 4 voxels and the conversion of the sum. tricubic_core_sse2.h holds
// the vector forms of the lookup and the interior sum, with the same bits.
//
// A kernel first splits each coordinate into i (truncated) and f = c - i in
// single precision, then asks TricubicTaps whether the axis is clamped. When
// no axis is, the interior sum reads the 64 voxels at their natural places;
// otherwise the border sum reads them at the clamped tap indices. Both sum in
// single precision, x within a row, then y, then z; they group the additions
// differently and round their results differently.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "volume/transform/tricubic_tables.h"
#include "volume/transform/volume_sample.h"

// Offsets of the four taps from i: i - 1, i, i + 1, i + 2.
constexpr float kTricubicTapOffsets[4] = {-1.0f, 0.0f, 1.0f, 2.0f};

// Weights of the taps i - 1 .. i + 2 for the fraction f (0 <= f <= 1): the
// distance d = |(-f) + offset|, at most 2, looked up at p = 100 d between the
// entries j = trunc(p) and j + 1, in single precision in this order.
inline void TricubicWeights(const TricubicTable& t, float f, float w[4]) {
  for (int k = 0; k < 4; ++k) {
    float d = std::fabs(-f + kTricubicTapOffsets[k]);
    if (d > 2.0f) d = 2.0f;
    const float p = d * kTricubicTableScale;
    const int32_t j = int32_t(p);  // 0 .. 200
    w[k] = t.v[j] + (t.v[j + 1] - t.v[j]) * (p - float(j));
  }
}

// Whether an axis keeps its four taps at their natural places i - 1 .. i + 2.
inline bool TricubicAxisInterior(int32_t i, int32_t b1) { return i > 0 && i < b1 - 1; }

// Tap indices of one axis from i and the box's upper bound b1; true when the
// axis is clamped. The lower clamp is the volume's first voxel, not the box's:
// a box starting at b0 > 0 reads voxel b0 - 1 for positions just above b0.
// Every index stays inside a volume at least 4 voxels long on the axis.
inline bool TricubicTaps(int32_t i, int32_t b1, int32_t tap[4]) {
  if (i <= 0) {
    tap[0] = 0, tap[1] = 0, tap[2] = 1, tap[3] = 2;
    return true;
  }
  tap[0] = i - 1, tap[1] = i;
  if (i == b1 - 1) {
    tap[2] = i + 1, tap[3] = i + 1;
    return true;
  }
  if (i >= b1) {
    tap[2] = i, tap[3] = i;
    return true;
  }
  tap[2] = i + 1, tap[3] = i + 2;
  return false;
}

// Interior sum: voxels (ix - 1 .. ix + 2, iy - 1 .. iy + 2, iz - 1 .. iz + 2).
// A row is (q0 + q1) + (q2 + q3), a plane (A0 + A1) + (A2 + A3) and the whole
// (B0 + B2) + (B1 + B3), the grouping of the four-lane sums.
template <class T>
float TricubicInteriorSum(const T* const* planes, int32_t step, int32_t ix, int32_t iy, int32_t iz,
                          const float wx[4], const float wy[4], const float wz[4]) {
  float b[4];
  for (int k = 0; k < 4; ++k) {
    float a[4];
    for (int r = 0; r < 4; ++r) {
      const T* s = VoxelRow(planes, step, iy - 1 + r, iz - 1 + k) + (ix - 1);
      const float q0 = float(s[0]) * wx[0], q1 = float(s[1]) * wx[1];
      const float q2 = float(s[2]) * wx[2], q3 = float(s[3]) * wx[3];
      a[r] = ((q0 + q1) + (q2 + q3)) * wy[r];
    }
    b[k] = ((a[0] + a[1]) + (a[2] + a[3])) * wz[k];
  }
  return (b[0] + b[2]) + (b[1] + b[3]);
}

// Border sum over the clamped taps, each voxel once per occurrence, added
// left to right at every level.
template <class T>
float TricubicBorderSum(const T* const* planes, int32_t step, const int32_t tx[4],
                        const int32_t ty[4], const int32_t tz[4], const float wx[4],
                        const float wy[4], const float wz[4]) {
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    float plane = 0.0f;
    for (int r = 0; r < 4; ++r) {
      const T* s = VoxelRow(planes, step, ty[r], tz[k]);
      const float row =
          ((float(s[tx[0]]) * wx[0] + float(s[tx[1]]) * wx[1]) + float(s[tx[2]]) * wx[2]) +
          float(s[tx[3]]) * wx[3];
      const float a = row * wy[r];
      plane = r == 0 ? a : plane + a;
    }
    const float b = plane * wz[k];
    sum = k == 0 ? b : sum + b;
  }
  return sum;
}

// Interior sums of integer types round to the nearest, ties to even, and
// saturate; floats are stored as summed.
template <class T>
inline T TricubicInteriorValue(float sum) {
  if constexpr (kIntegerSample<T>)
    return SaturateSample<T>(RoundHalfEven(sum));
  else
    return sum;
}

// Border sums of integer types: trunc(double(sum) + 0.5000001), clamped, so a
// fraction of one half (and a little below) rounds up.
template <class T>
inline T TricubicBorderValue(float sum) {
  if constexpr (kIntegerSample<T>)
    return SaturateSample<T>(_mm_cvttsd_si32(_mm_set_sd(double(sum) + 0.5000001)));
  else
    return sum;
}

// One tricubic sample from the split coordinates, choosing the path by the tap
// rule; b1x, b1y, b1z are the box's upper bounds.
template <class T>
T TricubicSample(const TricubicTable& table, const T* const* planes, int32_t step, int32_t ix,
                 float fx, int32_t iy, float fy, int32_t iz, float fz, int32_t b1x, int32_t b1y,
                 int32_t b1z) {
  float wx[4], wy[4], wz[4];
  TricubicWeights(table, fx, wx);
  TricubicWeights(table, fy, wy);
  TricubicWeights(table, fz, wz);
  int32_t tx[4], ty[4], tz[4];
  const bool cx = TricubicTaps(ix, b1x, tx);
  const bool cy = TricubicTaps(iy, b1y, ty);
  const bool cz = TricubicTaps(iz, b1z, tz);
  if (!cx && !cy && !cz)
    return TricubicInteriorValue<T>(TricubicInteriorSum(planes, step, ix, iy, iz, wx, wy, wz));
  return TricubicBorderValue<T>(TricubicBorderSum(planes, step, tx, ty, tz, wx, wy, wz));
}
