// Independent reference for the linear resize tests: the centre mapping
// c' = (d + 0.5) / factor - shift / factor - 0.5, taps i = floor(c') and
// i + 1 clamped to the source, and the interpolation in double precision.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "volume/resize/linear_traits.h"

namespace linear_reference {

// Tap index and fraction of every destination position a0 .. a0 + n - 1 of an
// axis, and the counts of the positions whose taps leave the source.
struct Axis {
  std::vector<int32_t> i;
  std::vector<double> f;
  int32_t low = 0;   // c' < 0
  int32_t high = 0;  // c' >= size - 1
};

inline Axis MakeAxis(double factor, double shift, int32_t a0, int32_t n, int32_t size) {
  Axis a;
  for (int32_t k = 0; k < n; ++k) {
    const double c = (a0 + k + 0.5) / factor - shift / factor - 0.5;
    const double fl = std::floor(c);
    a.i.push_back(int32_t(fl));
    a.f.push_back(c - fl);
    if (c < 0) ++a.low;
    if (c >= size - 1) ++a.high;
  }
  return a;
}

inline uint16_t Q14Of(double f) { return uint16_t(std::trunc(f * 16384 + 1e-7)); }

inline std::vector<ResizeWeightQ14Pair> Q14Pairs(const Axis& a) {
  std::vector<ResizeWeightQ14Pair> v;
  for (double f : a.f) {
    const uint16_t w = Q14Of(f);
    v.push_back({int16_t(16384 - w), int16_t(w)});
  }
  return v;
}
inline std::vector<uint16_t> Q14Weights(const Axis& a) {
  std::vector<uint16_t> v;
  for (double f : a.f) v.push_back(Q14Of(f));
  return v;
}
inline std::vector<float> Fractions(const Axis& a) {
  std::vector<float> v;
  for (double f : a.f) v.push_back(float(f));
  return v;
}

// The two clamped taps of position k and their weights.
struct Taps {
  int32_t t0, t1;
  double w0, w1;
};
inline Taps TapsOf(const Axis& a, int32_t k, int32_t size) {
  const int32_t i = a.i[k];
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), 1 - a.f[k], a.f[k]};
}

// Bilinear value of a plane at destination (kx, ky); sample(col, row).
template <class F>
double Bilinear(const Axis& ax, const Axis& ay, int32_t kx, int32_t ky, int32_t w, int32_t h,
                F sample) {
  const Taps x = TapsOf(ax, kx, w), y = TapsOf(ay, ky, h);
  return y.w0 * (x.w0 * sample(x.t0, y.t0) + x.w1 * sample(x.t1, y.t0)) +
         y.w1 * (x.w0 * sample(x.t0, y.t1) + x.w1 * sample(x.t1, y.t1));
}

// Clamped taps of destination position d of an axis, without tables.
inline Taps TapsAt(double factor, double shift, int32_t d, int32_t size) {
  const double c = (d + 0.5) / factor - shift / factor - 0.5;
  const double fl = std::floor(c);
  const int32_t i = int32_t(fl);
  return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), 1 - (c - fl), c - fl};
}

// Trilinear value at destination voxel (x, y, z) of a resize with the given
// factors and shifts of a source of w x h x d voxels; sample(x, y, z).
template <class F>
double Trilinear(const double factor[3], const double shift[3], int32_t x, int32_t y, int32_t z,
                 int32_t w, int32_t h, int32_t d, F sample) {
  const Taps tx = TapsAt(factor[0], shift[0], x, w);
  const Taps ty = TapsAt(factor[1], shift[1], y, h);
  const Taps tz = TapsAt(factor[2], shift[2], z, d);
  auto plane = [&](int32_t p) {
    return ty.w0 * (tx.w0 * sample(tx.t0, ty.t0, p) + tx.w1 * sample(tx.t1, ty.t0, p)) +
           ty.w1 * (tx.w0 * sample(tx.t0, ty.t1, p) + tx.w1 * sample(tx.t1, ty.t1, p));
  };
  return tz.w0 * plane(tz.t0) + tz.w1 * plane(tz.t1);
}

}  // namespace linear_reference
