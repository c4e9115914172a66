// Double-precision reference of the volume affine warp: the inverse of the
// forward matrix by Gauss-Jordan elimination in long double, every destination
// voxel back-mapped by a direct product (no stepping), the inclusive box test
// on that position and the sample of the volume rules at it.
//
// Sampling rule of the warp: integer parts come from the double position, the
// fractions from the position rounded to single precision. For trilinear and
// tricubic that is the value the float-rounded position gives (a double just
// below an integer k that rounds up to k has integer part k - 1 and fraction
// 1, which puts the same weights on the same voxels as k with fraction 0), so
// those modes sample at float(c); nearest rounds the double itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "tests/volume/transform/support/remap_reference.h"
#include "tests/volume/transform/support/volume_fixture.h"
#include "zylr.h"

namespace volume_test {

// Destination to source map: source = m (X, Y, Z, 1).
struct BackMap {
  long double m[3][4];
  void Of(int64_t X, int64_t Y, int64_t Z, double out[3]) const {
    for (int r = 0; r < 3; ++r) out[r] = double(m[r][0] * X + m[r][1] * Y + m[r][2] * Z + m[r][3]);
  }
};

// The inverse of an invertible forward matrix, with partial pivoting.
inline BackMap InverseOf(const AffineMatrix3x4& f) {
  const double* c = &f.c00;
  long double a[3][7];
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) a[r][k] = c[4 * r + k];
    for (int k = 0; k < 3; ++k) a[r][3 + k] = r == k ? 1.0L : 0.0L;
    a[r][6] = -(long double)c[4 * r + 3];  // the translation moves to the right side
  }
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    for (int k = 0; k < 7; ++k) std::swap(a[col][k], a[pivot][k]);
    const long double p = a[col][col];
    for (int k = 0; k < 7; ++k) a[col][k] /= p;
    for (int r = 0; r < 3; ++r) {
      if (r == col) continue;
      const long double q = a[r][col];
      for (int k = 0; k < 7; ++k) a[r][k] -= q * a[col][k];
    }
  }
  // Row r: source coordinate r = inverse (X, Y, Z) + inverse (-t).
  BackMap b;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) b.m[r][k] = a[r][3 + k];
    b.m[r][3] = 0.0L;
    for (int k = 0; k < 3; ++k) b.m[r][3] += a[r][3 + k] * -(long double)c[4 * k + 3];
  }
  return b;
}

inline bool InsideD(const Box& b, double x, double y, double z) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 && z >= b.z0 && z <= b.z1;
}

// The reference of any mode at a double position inside the box.
template <class T>
RefValue WarpReferenceSample(const SourceVolume<T>& s, const Box& b, int32_t mode, double x,
                             double y, double z) {
  if (mode == InterNearest) {
    const double v = double(
        s.at(int32_t(std::nearbyint(x)), int32_t(std::nearbyint(y)), int32_t(std::nearbyint(z))));
    return RefValue{v, std::fabs(v)};
  }
  return ReferenceSample(s, b, mode, float(x), float(y), float(z));
}

// Every voxel of the destination box against the reference; voxels of the
// box whose position falls outside the source box, and every voxel outside
// the destination box, must still hold the sentinel. Returns the first
// disagreement, empty when there is none.
template <class T>
std::string CompareWarpWithReference(const SourceVolume<T>& src, const Box& srcBox, int32_t mode,
                                     const BackMap& back, const Box& dstBox, T sentinel,
                                     const DestVolume<T>& after) {
  for (int32_t Z = 0; Z < after.depth(); ++Z)
    for (int32_t Y = 0; Y < after.height(); ++Y)
      for (int32_t X = 0; X < after.width(); ++X) {
        const T got = after.at(X, Y, Z);
        const std::string where = "voxel (" + std::to_string(X) + ", " + std::to_string(Y) + ", " +
                                  std::to_string(Z) + ")";
        double p[3];
        back.Of(X, Y, Z, p);
        const bool written = X >= dstBox.x0 && X <= dstBox.x1 && Y >= dstBox.y0 && Y <= dstBox.y1 &&
                             Z >= dstBox.z0 && Z <= dstBox.z1 && InsideD(srcBox, p[0], p[1], p[2]);
        if (!written) {
          if (std::memcmp(&got, &sentinel, sizeof(T)) != 0) return where + ": voxel written";
          continue;
        }
        const RefValue ref = WarpReferenceSample(src, srcBox, mode, p[0], p[1], p[2]);
        if (!AgreesWithReference(got, ref, mode))
          return where + " at (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
                 std::to_string(p[2]) + "): got " + std::to_string(double(got)) + ", want " +
                 std::to_string(ref.value);
      }
  return std::string();
}

}  // namespace volume_test
