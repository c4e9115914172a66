// Double-precision references of the planar sampling rules, written from the
// mathematics: exact positions, exact blends, the rounding rule applied last.
#pragma once

#include <algorithm>
#include <cmath>

#include "planar/image.h"

namespace planar_test {

// The nearest pixel index of a position, halves rounded up (exact arithmetic;
// the kernels' single-precision sum decides near-ties, pinned separately).
inline int NearestIndex(double v) { return int(std::floor(v + 0.5)); }

// A 2 x 2 window: columns c0 (left taps), c1 (right taps), rows r0, r1, and the
// weights fx of the right and fy of the lower taps.
struct Window {
  int c0, c1, r0, r1;
  double fx, fy;
};

// Window kept inside the box: the integer part of the position, one step back
// on the box's last column (row), so the fraction there is 1. A box one column
// wide puts the left taps, with weight 0, on the column before it, or on
// column 0 again at the image's edge.
inline Window BoxWindow(double x, double y, const ImageBox& b) {
  int i = int(std::floor(x)), j = int(std::floor(y));
  if (i == b.x1) i = b.x1 - 1;
  if (j == b.y1) j = b.y1 - 1;
  return {std::max(i, 0), i + 1, std::max(j, 0), j + 1, x - i, y - j};
}

// Window kept inside the image (last column xLast, last row yLast): the
// integer part of the position plus 1e-7, the fraction from the position
// itself; at or past the last column the window is the last two columns with
// fraction 1.
inline Window ImageWindow(double x, double y, int xLast, int yLast) {
  Window w{int(std::floor(x + 1e-7)), 0, int(std::floor(y + 1e-7)), 0, 0, 0};
  w.fx = x - w.c0;
  w.fy = y - w.r0;
  if (w.c0 >= xLast) w.c0 = xLast - 1, w.fx = 1;
  if (w.r0 >= yLast) w.r0 = yLast - 1, w.fy = 1;
  w.c1 = w.c0 + 1;
  w.r1 = w.r0 + 1;
  return w;
}

// The bilinear value of taps a (c0, r0), b (c1, r0), c (c0, r1), d (c1, r1).
inline double Bilinear(double a, double b, double c, double d, double fx, double fy) {
  return (1 - fx) * (1 - fy) * a + fx * (1 - fy) * b + (1 - fx) * fy * c + fx * fy * d;
}

// The 8u fixed-point rule: Q14 weights (fraction * 16384 rounded to nearest,
// ties to even), each row's value rounded down to 1/64, their blend plus
// 33 / 2^20 rounded down.
inline int BilinearQ14(int a, int b, int c, int d, double fx, double fy) {
  const double wx = std::nearbyint(fx * 16384), wy = std::nearbyint(fy * 16384);
  const double top = std::floor((a * (16384 - wx) + b * wx) / 256);
  const double bottom = std::floor((c * (16384 - wx) + d * wx) / 256);
  return int(std::floor((top * (16384 - wy) + bottom * wy + 33) / 1048576));
}

}  // namespace planar_test
