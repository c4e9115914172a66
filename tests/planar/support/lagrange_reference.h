// Independent reference for the four-point Lagrange cubic of the planar
// engines: weights as products over the nodes, the window placed by the
// clamped-floor rule, the separable sum in double.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace lagrange_reference {

// Weights of nodes 0, 1, 2, 3 at distance d from node 0.
inline void Weights(double d, double w[4]) {
  for (int k = 0; k < 4; ++k) {
    double num = 1, den = 1;
    for (int j = 0; j < 4; ++j) {
      if (j == k) continue;
      num *= d - j;
      den *= k - j;
    }
    w[k] = num / den;
  }
}

// The window's first tap: one before the point's column, held inside the plane
// (a point in the first band, or before the plane, starts at 0; one in the last
// band, or beyond it, at last - 3).
inline int32_t WindowStart(double v, int32_t last) {
  const double s = std::floor(v) - 1;
  return int32_t(std::clamp(s, 0.0, double(last - 3)));
}

// The interpolated value, and the scale of the rounding error a single-precision
// evaluation may make: (sum of |wx|) (sum of |wy|) (largest |sample|).
struct Value {
  double v;
  double scale;
};

// sample(column, row) of the plane; the window at (sx, sy), the point at
// distances dx, dy from its first tap.
template <class Sample>
Value InWindow(Sample sample, int32_t sx, int32_t sy, double dx, double dy) {
  double wx[4], wy[4];
  Weights(dx, wx);
  Weights(dy, wy);
  Value r{0, 0};
  double sumX = 0, sumY = 0, largest = 0;
  for (int r4 = 0; r4 < 4; ++r4) {
    sumX += std::fabs(wx[r4]);
    sumY += std::fabs(wy[r4]);
    for (int k = 0; k < 4; ++k) {
      const double p = double(sample(sx + k, sy + r4));
      r.v += wy[r4] * wx[k] * p;
      largest = std::max(largest, std::fabs(p));
    }
  }
  r.scale = sumX * sumY * largest;
  return r;
}

// The point (x, y) in absolute coordinates.
template <class Sample>
Value At(Sample sample, double x, double y, int32_t xLast, int32_t yLast) {
  const int32_t sx = WindowStart(x, xLast), sy = WindowStart(y, yLast);
  return InWindow(sample, sx, sy, x - sx, y - sy);
}

// The same, with the distances from the first tap rounded to the 1/512 pixel
// grid of the fixed-point weights (ties to even) and held to the table's 0 .. 3.
template <class Sample>
Value AtTableGrid(Sample sample, double x, double y, int32_t xLast, int32_t yLast) {
  const int32_t sx = WindowStart(x, xLast), sy = WindowStart(y, yLast);
  auto grid = [](double d) { return std::nearbyint(std::clamp(d, 0.0, 3.0) * 512) / 512; };
  return InWindow(sample, sx, sy, grid(x - sx), grid(y - sy));
}

}  // namespace lagrange_reference
