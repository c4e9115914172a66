// Matrices of the volume warp benchmarks (volume_bench_data.h holds the
// source volumes): the four forward
// matrices (identity, a shift of (0.5, 0.25, 0), a 15 degree rotation about
// an oblique axis with scale 1.1 and a 90 degree rotation about y, both
// around the volume's centre) with their back maps.
#pragma once

#include <omp.h>

#include <cmath>
#include <cstdint>

#include "bench/volume/transform/volume_bench_data.h"
#include "zylr.h"

namespace warp_bench {

using volume_bench::kN;
using volume_bench::kVoxels;
using volume_bench::SourceOf;
using volume_bench::Volume;

enum MatrixKind { Identity, Shift, Oblique, QuarterTurn, kMatrixKinds };
inline const char* const kMatrixNames[kMatrixKinds] = {"identity", "shift", "oblique15x1.1",
                                                       "rot90y"};

// Row-major 3 x 4, source to destination.
inline AffineMatrix3x4 ForwardOf(int kind) {
  const double c = (kN - 1) / 2.0, pi = 3.14159265358979323846;
  double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, t[3] = {0, 0, 0}, s = 1.0;
  if (kind == Shift) {
    t[0] = 0.5, t[1] = 0.25;
  } else if (kind == Oblique) {
    const double len = std::sqrt(14.0), ax = 1 / len, ay = 2 / len, az = 3 / len;
    const double a = 15 * pi / 180, cs = std::cos(a), sn = std::sin(a), u = 1 - cs;
    const double m[3][3] = {{u * ax * ax + cs, u * ax * ay - sn * az, u * ax * az + sn * ay},
                            {u * ax * ay + sn * az, u * ay * ay + cs, u * ay * az - sn * ax},
                            {u * ax * az - sn * ay, u * ay * az + sn * ax, u * az * az + cs}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
    s = 1.1;
  } else if (kind == QuarterTurn) {  // x' = z, z' = -x about the centre
    const double m[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  }
  // x' = c + s R (x - c) + t
  double f[12];
  for (int i = 0; i < 3; ++i) {
    double off = c + t[i];
    for (int j = 0; j < 3; ++j) {
      f[4 * i + j] = s * r[i][j];
      off -= s * r[i][j] * c;
    }
    f[4 * i + 3] = off;
  }
  return AffineMatrix3x4{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
}

// Destination to source as a row-major 3 x 4: the adjugate over the
// determinant, the translation moved through it.
inline void BackOf(int kind, double b[12]) {
  const AffineMatrix3x4 f = ForwardOf(kind);
  const double* a = &f.c00;
  const double det = a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
                     a[2] * (a[4] * a[9] - a[5] * a[8]);
  double inv[9] = {(a[5] * a[10] - a[6] * a[9]) / det, -(a[1] * a[10] - a[2] * a[9]) / det,
                   (a[1] * a[6] - a[2] * a[5]) / det,  -(a[4] * a[10] - a[6] * a[8]) / det,
                   (a[0] * a[10] - a[2] * a[8]) / det, -(a[0] * a[6] - a[2] * a[4]) / det,
                   (a[4] * a[9] - a[5] * a[8]) / det,  -(a[0] * a[9] - a[1] * a[8]) / det,
                   (a[0] * a[5] - a[1] * a[4]) / det};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) b[4 * i + j] = inv[3 * i + j];
    b[4 * i + 3] = -(inv[3 * i] * a[3] + inv[3 * i + 1] * a[7] + inv[3 * i + 2] * a[11]);
  }
}

// Argument 0 asks for every processor.
inline int ThreadsOf(int64_t arg) { return arg > 0 ? int(arg) : omp_get_num_procs(); }

}  // namespace warp_bench
