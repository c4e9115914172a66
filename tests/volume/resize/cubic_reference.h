// Independent reference for the cubic resize tests: the kernels written in
// their textbook forms (Lagrange as the product formula, the others as the
// Mitchell-Netravali family), the centre mapping c' = (d + 0.5) / factor -
// shift / factor - 0.5, taps i - 1 .. i + 2 each clamped to the source, and the
// separable sum in double precision.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "zylr.h"

namespace cubic_reference {

// Mitchell-Netravali kernel of parameters (B, C) at distance x.
inline double MitchellNetravali(double B, double C, double x) {
  const double a = std::fabs(x);
  if (a < 1)
    return ((12 - 9 * B - 6 * C) * a * a * a + (-18 + 12 * B + 6 * C) * a * a + (6 - 2 * B)) / 6;
  if (a < 2)
    return ((-B - 6 * C) * a * a * a + (6 * B + 30 * C) * a * a + (-12 * B - 48 * C) * a +
            (8 * B + 24 * C)) /
           6;
  return 0;
}

// Weights of the taps at i - 1, i, i + 1, i + 2 for the sample point i + f.
inline void Weights(int32_t mode, double f, double w[4]) {
  for (int j = 0; j < 4; ++j) {
    const double x = (j - 1) - f;  // tap position relative to the sample point
    switch (mode) {
      case InterCubic: {  // Lagrange through the four taps
        double p = 1;
        for (int m = 0; m < 4; ++m)
          if (m != j) p *= (f - (m - 1)) / double(j - m);
        w[j] = p;
        break;
      }
      case InterBSpline: w[j] = MitchellNetravali(1, 0, x); break;
      case InterCatmullRom: w[j] = MitchellNetravali(0, 0.5, x); break;
      default: w[j] = MitchellNetravali(0.5, 0.3, x); break;
    }
  }
}

// Tricubic value at destination voxel (x, y, z); sample(x, y, z) of a source of
// w x h x d voxels.
template <class F>
double Tricubic(int32_t mode, const double factor[3], const double shift[3], int32_t x, int32_t y,
                int32_t z, int32_t w, int32_t h, int32_t d, F sample) {
  const int32_t pos[3] = {x, y, z}, size[3] = {w, h, d};
  int32_t tap[3][4];
  double wt[3][4];
  for (int axis = 0; axis < 3; ++axis) {
    const double c = (pos[axis] + 0.5) / factor[axis] - shift[axis] / factor[axis] - 0.5;
    const double fl = std::floor(c);
    Weights(mode, c - fl, wt[axis]);
    for (int j = 0; j < 4; ++j) tap[axis][j] = std::clamp(int32_t(fl) - 1 + j, 0, size[axis] - 1);
  }
  double sum = 0;
  for (int c = 0; c < 4; ++c)
    for (int b = 0; b < 4; ++b)
      for (int a = 0; a < 4; ++a)
        sum += wt[2][c] * wt[1][b] * wt[0][a] * sample(tap[0][a], tap[1][b], tap[2][c]);
  return sum;
}

}  // namespace cubic_reference
