// Clamped tap lists for interpolation windows that cross the edge of the
// source plane, and their rewriting into the relative form that the edge
// forms of the point interpolators read.
#pragma once

#include <emmintrin.h>

#include <cstdint>

// List k = clamp(b - 1 + k, 0, n - 1) for k = 0..3, b = trunc(v + 1e-7).
// n >= 1 (columns or rows of the whole plane); list holds 4 entries.
void setIndexCR(double v, int32_t n, int32_t* list);

// List k = clamp(b - 2 + k, 0, n - 1) for k = 0..5, b as above; 6 entries.
void setIndexL3(double v, int32_t n, int32_t* list);

namespace planar {

// Integer part of a coordinate with the allowance that lifts a value a hair
// below a whole number onto it: trunc(v + 1e-7) in double. Coordinates beyond
// the int32 range give INT32_MIN (the processor's answer), never undefined
// behaviour.
inline int32_t TapBase(double v) { return _mm_cvttsd_si32(_mm_set_sd(v + 1e-7)); }

// Rewrites absolute lists of N taps in place: x list [X0, X1 - X0, ..,
// XN-1 - X0]; y list [YN-1 - Y0, Y1 - Y0, Y2 - Y1, .., YN-1 - YN-2], its first
// entry the sum of the others. Returns nothing; X0 and Y0 must be read before.
template <int N>
inline void ToRelativeLists(int32_t* xList, int32_t* yList) {
  for (int k = N - 1; k >= 1; --k) xList[k] -= xList[0];
  int32_t sum = 0;
  for (int k = N - 1; k >= 1; --k) {
    yList[k] -= yList[k - 1];
    sum += yList[k];
  }
  yList[0] = sum;
}

}  // namespace planar
