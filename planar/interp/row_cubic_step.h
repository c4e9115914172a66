// One point of the row cubic interpolators, in plain code: the box test, the
// window start, the weights and the weighted sums. The scalar kernels are loops
// over these steps; the SSE2 kernels use them for the points they leave over.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "planar/image.h"
#include "planar/interp/cubic_tables.h"

namespace row_cubic {

// The processor's conversions: truncation, and rounding to nearest even.
inline int32_t TruncToInt(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
inline int32_t RoundToInt(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

// Arithmetic right shift, defined for negative values.
inline int32_t ShiftRight(int32_t v, int n) { return v >= 0 ? v >> n : ~(~v >> n); }

// The box in single precision (bounds beyond 2^24 rounded inward); a NaN
// coordinate fails every comparison.
using BoxF = planar::FloatBox;
inline BoxF MakeBox(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
  return planar::InwardFloatBox(xMin, yMin, xMax, yMax);
}
inline bool Inside(const BoxF& b, float x, float y) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

// First tap of the window along one axis. A point at -1 exactly (the warp's
// box reaches it) would start the window before the plane: it starts at 0.
inline int32_t WindowStart(float v, int32_t last) {
  int32_t s = TruncToInt(v);
  if (s > last - 2) s = last - 2;
  if (s > 0) s -= 1;
  return s < 0 ? 0 : s;
}

// Table position of distance d from the first tap, held to 0 .. 1536: points
// the warp's wider box lets through beyond the plane take the edge position.
inline int32_t TablePosition(float d) {
  float u = d * CubTabDelta[0];
  if (!(u >= 0.0f)) u = 0.0f;  // NaN too
  if (u > float(kCubTabLast)) u = float(kCubTabLast);
  return RoundToInt(u);
}

// Q14 weights of taps 0 .. 3 at table position u.
struct Q14Weights {
  int32_t w[4];
};
inline Q14Weights TableWeights(int32_t u) {
  const CubTabEntry near = CUB_TABLE[size_t(u)];
  const CubTabEntry far = CUB_TABLE[size_t(kCubTabLast - u)];
  return {{near.a, near.b, far.b, far.a}};
}

// Single-precision weights of taps 0 .. 3 at distance t from tap 1.
struct FloatWeights {
  float w[4];
};
inline FloatWeights PolynomialWeights(float t) {
  const float t2 = t * t;
  const float t3 = t * t2;
  FloatWeights r;
  for (int k = 0; k < 4; ++k) {
    const int lane = 3 - k;
    r.w[k] = (t3 * CUBC3[lane] + t2 * CUBC2[lane]) + (t * CUBC1[lane] + CUBC0[lane]);
  }
  return r;
}

// Window of one point: first tap and distances from it.
struct Window {
  int32_t sx, sy;
  float dx, dy;
};
inline Window PlaceWindow(float x, float y, int32_t xLast, int32_t yLast) {
  Window w;
  w.sx = WindowStart(x, xLast);
  w.sy = WindowStart(y, yLast);
  w.dx = x - float(w.sx);
  w.dy = y - float(w.sy);
  return w;
}

// 8u: rows in Q6 (int16), then (V + 0x80000) >> 20 saturated. tap addresses
// channel c of the window's first tap; pixels lie stride bytes apart.
inline uint8_t Interpolate(const uint8_t* tap, int32_t step, int stride, const Q14Weights& wx,
                           const Q14Weights& wy) {
  int32_t v = 0;
  for (int r = 0; r < 4; ++r) {
    const uint8_t* p = planar::RowAt(tap, step, r);
    const int32_t sum = p[0] * wx.w[0] + p[stride] * wx.w[1] + p[2 * stride] * wx.w[2] +
                        p[3 * stride] * wx.w[3];
    const int16_t row = static_cast<int16_t>(ShiftRight(sum, 8));
    v += row * wy.w[r];
  }
  const int32_t level = ShiftRight(v + 0x80000, 20);
  return static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
}

// 16u and 32f: single precision in the grouping the vector code keeps.
template <class T>
inline float Interpolate(const T* tap, int32_t step, int stride, const FloatWeights& wx,
                         const FloatWeights& wy) {
  float row[4];
  for (int r = 0; r < 4; ++r) {
    const T* p = planar::RowAt(tap, step, r);
    row[r] = (float(p[0]) * wx.w[0] + float(p[stride]) * wx.w[1]) +
             (float(p[2 * stride]) * wx.w[2] + float(p[3 * stride]) * wx.w[3]);
  }
  return (row[0] * wy.w[0] + row[2] * wy.w[2]) + (row[1] * wy.w[1] + row[3] * wy.w[3]);
}

inline void Store(uint16_t* d, float v) {
  const int32_t i = RoundToInt(v);
  *d = static_cast<uint16_t>(i < 0 ? 0 : i > 65535 ? 65535 : i);
}
inline void Store(float* d, float v) { *d = v; }

// One point into `planes` planes of `channels` leading elements per pixel.
// src[p] and dst[p] are the plane origin and the element of point 0.
inline void CubicPoint(const uint8_t* const* src, int32_t step, uint8_t* const* dst, int32_t i,
                       float x, float y, int32_t xLast, int32_t yLast, int stride,
                       int channels, int planes) {
  const Window w = PlaceWindow(x, y, xLast, yLast);
  const Q14Weights wx = TableWeights(TablePosition(w.dx));
  const Q14Weights wy = TableWeights(TablePosition(w.dy));
  const ptrdiff_t first = ptrdiff_t(w.sx) * stride;
  for (int p = 0; p < planes; ++p) {
    const uint8_t* tap = planar::RowAt(src[p], step, w.sy) + first;
    uint8_t* out = dst[p] + ptrdiff_t(i) * stride;
    for (int c = 0; c < channels; ++c) out[c] = Interpolate(tap + c, step, stride, wx, wy);
  }
}

template <class T>
inline void CubicPoint(const T* const* src, int32_t step, T* const* dst, int32_t i, float x,
                       float y, int32_t xLast, int32_t yLast, int stride, int channels,
                       int planes) {
  const Window w = PlaceWindow(x, y, xLast, yLast);
  const FloatWeights wx = PolynomialWeights(w.dx - CUB_COEFF[0]);
  const FloatWeights wy = PolynomialWeights(w.dy - CUB_COEFF[0]);
  const ptrdiff_t first = ptrdiff_t(w.sx) * stride;
  for (int p = 0; p < planes; ++p) {
    const T* tap = planar::RowAt(src[p], step, w.sy) + first;
    T* out = dst[p] + ptrdiff_t(i) * stride;
    for (int c = 0; c < channels; ++c) Store(out + c, Interpolate(tap + c, step, stride, wx, wy));
  }
}

}  // namespace row_cubic
