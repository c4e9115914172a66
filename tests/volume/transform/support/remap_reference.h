// Double-precision references of the volume sampling rules, written from their
// definitions: nearest with ties to even, trilinear with the upper-bound and
// one-voxel rules, and the four tricubic kernels read through a table of 100
// entries per voxel with linear interpolation between entries, the tap rule
// clamping the taps at the volume's first voxel and the box's last.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "tests/volume/transform/support/volume_fixture.h"
#include "zylr.h"

namespace volume_test {

// Inclusive source box, as the driver builds it.
struct Box {
  int32_t x0, y0, z0, x1, y1, z1;
};

// k(t) for t >= 0 of each cubic mode, from the classic closed forms.
inline double ReferenceKernel(int32_t mode, double t) {
  if (t >= 2.0) return 0.0;
  const bool inner = t < 1.0;
  switch (mode) {
    case InterCubic:  // Lagrange through -1, 0, 1, 2
      return inner ? (t + 1.0) * (t - 1.0) * (t - 2.0) / 2.0
                   : -(t - 1.0) * (t - 2.0) * (t - 3.0) / 6.0;
    case InterBSpline:
      return inner ? (4.0 - 6.0 * t * t + 3.0 * t * t * t) / 6.0
                   : (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
    case InterCatmullRom:
      return inner ? 1.5 * t * t * t - 2.5 * t * t + 1.0
                   : -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    default: {  // Mitchell-Netravali, B = 1/2, C = 3/10
      const double b = 0.5, c = 0.3;
      return inner ? ((12 - 9 * b - 6 * c) * t * t * t + (-18 + 12 * b + 6 * c) * t * t +
                      (6 - 2 * b)) /
                         6
                   : ((-b - 6 * c) * t * t * t + (6 * b + 30 * c) * t * t + (-12 * b - 48 * c) * t +
                      (8 * b + 24 * c)) /
                         6;
    }
  }
}

// The tabulated weight at distance d: entries k(j / 100), linear in between.
inline double TabulatedWeight(int32_t mode, double d) {
  const double p = 100.0 * std::min(d, 2.0);
  const double j = std::floor(p);
  const double lo = ReferenceKernel(mode, j / 100.0), hi = ReferenceKernel(mode, (j + 1.0) / 100.0);
  return lo + (hi - lo) * (p - j);
}

// Taps of one axis: natural i - 1 .. i + 2, clamped below at 0 and above at b1
// by the rule's three cases.
inline void ReferenceTaps(int32_t i, int32_t b1, int32_t tap[4]) {
  for (int k = 0; k < 4; ++k) tap[k] = i - 1 + k;
  if (i <= 0) {
    tap[0] = 0, tap[1] = 0, tap[2] = 1, tap[3] = 2;
  } else if (i == b1 - 1) {
    tap[3] = i + 1;
  } else if (i >= b1) {
    tap[2] = i, tap[3] = i;
  }
}

// A reference value and the sum of the magnitudes of its terms (the scale of
// the rounding a single-precision evaluation may add).
struct RefValue {
  double value;
  double magnitude;
};

inline bool Inside(const Box& b, float x, float y, float z) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 && z >= b.z0 && z <= b.z1;
}

template <class T>
RefValue ReferenceNearest(const SourceVolume<T>& s, float x, float y, float z) {
  const double v =
      double(s.at(int32_t(std::nearbyint(double(x))), int32_t(std::nearbyint(double(y))),
                  int32_t(std::nearbyint(double(z)))));
  return RefValue{v, std::fabs(v)};
}

template <class T>
RefValue ReferenceTrilinear(const SourceVolume<T>& s, const Box& b, float x, float y, float z) {
  // Per axis: corner, and the weights of corner and corner + 1.
  auto axis = [](double c, int32_t b0, int32_t b1, int32_t* i, double w[2]) {
    if (b0 == b1) {
      *i = b1, w[0] = 1.0, w[1] = 0.0;
      return;
    }
    *i = std::min(int32_t(std::floor(c)), b1 - 1);
    w[1] = c - *i, w[0] = 1.0 - w[1];
  };
  int32_t ix, iy, iz;
  double wx[2], wy[2], wz[2];
  axis(x, b.x0, b.x1, &ix, wx);
  axis(y, b.y0, b.y1, &iy, wy);
  axis(z, b.z0, b.z1, &iz, wz);
  RefValue r{0.0, 0.0};
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const double w = wz[dz] * wy[dy] * wx[dx];
        if (w == 0.0) continue;  // a one-voxel axis has no neighbour to read
        const double v = w * double(s.at(ix + dx, iy + dy, iz + dz));
        r.value += v, r.magnitude += std::fabs(v);
      }
  return r;
}

template <class T>
RefValue ReferenceTricubic(const SourceVolume<T>& s, const Box& b, int32_t mode, float x, float y,
                           float z) {
  auto axis = [mode](double c, int32_t b1, int32_t tap[4], double w[4]) {
    const int32_t i = int32_t(std::floor(c));
    const double f = c - i;
    const double d[4] = {f + 1.0, f, 1.0 - f, 2.0 - f};
    for (int k = 0; k < 4; ++k) w[k] = TabulatedWeight(mode, d[k]);
    ReferenceTaps(i, b1, tap);
  };
  int32_t tx[4], ty[4], tz[4];
  double wx[4], wy[4], wz[4];
  axis(x, b.x1, tx, wx);
  axis(y, b.y1, ty, wy);
  axis(z, b.z1, tz, wz);
  RefValue r{0.0, 0.0};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double v = wz[k] * wy[j] * wx[i] * double(s.at(tx[i], ty[j], tz[k]));
        r.value += v, r.magnitude += std::fabs(v);
      }
  return r;
}

// The reference of any mode at a position inside the box.
template <class T>
RefValue ReferenceSample(const SourceVolume<T>& s, const Box& b, int32_t mode, float x, float y,
                         float z) {
  if (mode == InterNearest) return ReferenceNearest(s, x, y, z);
  if (mode == InterLinear) return ReferenceTrilinear(s, b, x, y, z);
  return ReferenceTricubic(s, b, mode, x, y, z);
}

// Agreement with the reference: integer types within one level of the
// reference clamped to the type's range; floats within a relative bound of the
// terms' magnitude. Trilinear weights are exact up to one rounding; tricubic
// weights come from single-precision distances and table entries (each within
// 6e-8), so they carry a few units of 1e-7 each.
template <class T>
bool AgreesWithReference(T got, const RefValue& ref, int32_t mode) {
  if constexpr (std::is_integral_v<T>) {
    const double hi = double(std::numeric_limits<T>::max());
    const double want = std::min(std::max(ref.value, 0.0), hi);
    return std::fabs(double(got) - want) <= 1.0;
  } else {
    const double rel = mode == InterNearest ? 0.0 : (mode == InterLinear ? 6e-7 : 2e-6);
    return std::fabs(double(got) - ref.value) <= rel * ref.magnitude + 1e-30;
  }
}

}  // namespace volume_test
