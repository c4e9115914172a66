// Recurrence evaluation of the real spherical harmonics in single precision:
// each band from the two before it with the factor tables of an SHRecurrent
// state (sh/state.h). Largest error against the exact basis on unit vectors,
// measured: 6e-7 at order 5, 4.5e-6 at order 15, 6e-6 at order 20; the float
// arithmetic does not reach 1e-6 at the high orders, so
// tests/sh/recurrence_test.cpp holds every band to 1e-5.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sh/lanes.h"

namespace sh {

// Bands 0..L of one point (or four, lane-wise) into Y[0 .. (L + 1)^2 - 1].
// t1, t2: the state's tables up to band L, as floats (one point) or with every
// entry broadcast to the four lanes (four points).
template <class Ln>
void RecurrenceBands(typename Ln::Float x, typename Ln::Float y, typename Ln::Float z,
                     const typename Ln::Float* t1, const typename Ln::Float* t2, uint32_t L,
                     typename Ln::Float* Y) {
  using F = typename Ln::Float;
  Y[0] = t1[0];
  if (L < 1) return;
  Y[1] = t1[2] * y;
  Y[2] = t1[1] * z;
  Y[3] = t1[2] * x;
  for (uint32_t l = 2; l <= L; ++l) {
    const ptrdiff_t b = static_cast<ptrdiff_t>(l) * (l + 1) / 2;
    const F* s = t1 + b;
    const F* q = t2 + b;
    const F* P = Y + (l - 1) * (l - 1) + (l - 1);   // P[m], band l - 1
    const F* PP = Y + (l - 2) * (l - 2) + (l - 2);  // PP[m], band l - 2
    F* C = Y + l * l + l;                           // C[m], band l
    const int32_t il = static_cast<int32_t>(l);
    C[il] = (P[il - 1] * x - P[-(il - 1)] * y) * s[l];
    C[-il] = (P[il - 1] * y + P[-(il - 1)] * x) * s[l];
    const F sz1 = s[l - 1] * z;
    C[il - 1] = sz1 * P[il - 1];
    C[-(il - 1)] = sz1 * P[-(il - 1)];
    for (int32_t k = 0; k <= il - 2; ++k) {
      const F sz = s[k] * z;
      C[k] = sz * P[k] + q[k] * PP[k];
      if (k > 0) C[-k] = sz * P[-k] + q[k] * PP[-k];
    }
  }
}

// ---- Point kernels (n >= 0; no checks) ----
// All bands of point i go to dst + i * stride, exactly (L + 1)^2 floats. The
// scalar kernel serves any order the tables hold; the SSE2 kernel takes
// L <= 15 and a multiple of four points, and broadcasts the tables once per
// call.
void RecurrencePointsScalar(const float* t1, const float* t2, const float* x, const float* y,
                            const float* z, int32_t n, float* dst, ptrdiff_t stride, uint32_t L);
void RecurrencePointsSse2(const float* t1, const float* t2, const float* x, const float* y,
                          const float* z, int32_t n, float* dst, ptrdiff_t stride, uint32_t L);

}  // namespace sh
