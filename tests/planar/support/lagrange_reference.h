// Independent reference for the four-point Lagrange cubic of the planar
// engines: weights as products over the nodes, the window placed by the
// clamped-floor rule, the separable sum in double.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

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

// What a planar cubic kernel of sample type T may return for the point (x, y):
// the reference value and the distance allowed from it. 8u weighs on the
// table's 1/512 grid in Q14 with Q6 rows, so it lies within 0.75 of the
// reference on that grid; 16u and 32f evaluate in single precision, 16s and
// 64f in double; the integer types after their clamp and rounding.
struct Expected {
  double v;
  double tolerance;
};
template <class T, class Sample>
Expected CubicExpected(Sample sample, double x, double y, int32_t xLast, int32_t yLast) {
  constexpr double kSingle = 1.0 / (1 << 24);
  constexpr double kDouble = std::numeric_limits<double>::epsilon();
  if constexpr (std::is_same_v<T, uint8_t>) {
    const Value r = AtTableGrid(sample, x, y, xLast, yLast);
    return {std::clamp(r.v, 0.0, 255.0), 0.75};
  } else {
    const Value r = At(sample, x, y, xLast, yLast);
    if constexpr (std::is_same_v<T, float>) {
      return {r.v, 16 * kSingle * r.scale};
    } else if constexpr (std::is_same_v<T, double>) {
      return {r.v, 64 * kDouble * r.scale};
    } else {
      const double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
      const double eval = std::is_same_v<T, uint16_t> ? 16 * kSingle : 64 * kDouble;
      return {std::clamp(r.v, lo, hi), 0.5 + eval * r.scale};
    }
  }
}

}  // namespace lagrange_reference
