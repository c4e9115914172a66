// What every warp kernel shares: the walk over the span table with the
// accumulated row base, plane access by layout, and the index rules that keep
// taps inside the source plane. Scalar and SSE2 kernels both use these, so the
// two agree to the bit.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "planar/image.h"
#include "planar/warp/warp.h"

namespace warp {

// Function type of a kernel body, for declarations and explicit instantiations.
using KernelBody = void(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                        int32_t yFirst, int32_t yLast, const RowSpan* spans,
                        const BackMatrix2x3* back, int32_t xMax, int32_t yMax, float* coords);
static_assert(std::is_same_v<KernelBody*, WarpAffineKernel>);

// Calls row(i, n, xStart, x, y) for every non-empty span: i the row index from
// yFirst, n its pixel count, (x, y) the source position of its first pixel.
// The row base is accumulated over all rows, empty ones included.
template <class RowFn>
inline void WalkRows(int32_t yFirst, int32_t yLast, const RowSpan* spans, const BackMatrix2x3& m,
                     RowFn&& row) {
  double baseX = m.b01 * yFirst + m.b02;
  double baseY = m.b11 * yFirst + m.b12;
  const int64_t rows = static_cast<int64_t>(yLast) - yFirst + 1;
  for (int64_t i = 0; i < rows; ++i) {
    const RowSpan s = spans[i];
    if (s.xStart <= s.xEnd) {
      const int64_t n = static_cast<int64_t>(s.xEnd) - s.xStart + 1;
      row(i, n, s.xStart, m.b00 * s.xStart + baseX, m.b10 * s.xStart + baseY);
    }
    baseX += m.b01;
    baseY += m.b11;
  }
}

// The planes of one image: one pointer for the interleaved layouts, the
// caller's plane pointers for P3 and P4. at(p, row, col) addresses element 0 of
// pixel col in row row of plane p; steps are in bytes.
template <class T, class L>
struct Planes {
  T* plane[L::kPlanes];

  static Planes From(const void* image) {
    Planes r;
    if constexpr (L::kPlanar) {
      T* const* array = static_cast<T* const*>(image);
      for (int p = 0; p < L::kPlanes; ++p) r.plane[p] = array[p];
    } else {
      r.plane[0] = static_cast<T*>(const_cast<void*>(image));
    }
    return r;
  }

  T* at(int p, int32_t step, int64_t row, int64_t col) const {
    return planar::RowAt(plane[p], step, row) + static_cast<ptrdiff_t>(col) * L::kStride;
  }
};

// Copies pixel (ix, iy) of the source to column col of destination row row:
// the written elements of an interleaved pixel, one element of every plane.
template <class T, class L>
inline void CopyPixel(const Planes<const T, L>& src, int32_t srcStep, int32_t ix, int32_t iy,
                      const Planes<T, L>& dst, int32_t dstStep, int64_t row, int64_t col) {
  constexpr int kElements = L::kPlanar ? 1 : L::kWritten;
  for (int p = 0; p < L::kPlanes; ++p) {
    const T* from = src.at(p, srcStep, iy, ix);
    T* to = dst.at(p, dstStep, row, col);
    for (int c = 0; c < kElements; ++c) to[c] = from[c];
  }
}

// ---- Index rules -----------------------------------------------------------
// Positions a back map produces stay inside the source region up to rounding,
// but that rounding is not bounded (a matrix with c00 = 1e-14 passes every
// check and lands positions pixels outside the plane). So every tap index is
// held inside the plane; for positions inside it the result is unchanged.

// v clamped to [lo, hi]; a NaN gives lo, as _mm_min_pd(_mm_max_pd(v, lo), hi).
inline double ClampPosition(double v, double lo, double hi) {
  v = v > lo ? v : lo;
  return v < hi ? v : hi;
}

// Nearest: v is the position plus 0.5; the column trunc(v) held in [0, vMax].
inline int32_t NearestIndex(double v, double vMax) {
  return static_cast<int32_t>(ClampPosition(v, 0.0, vMax));
}

// Bilinear positions are held within half a pixel of the plane before the
// fraction is taken: fractions then lie in [-0.5, 1.5] and the 8u fixed-point
// sums in 16 and 32 bits.
constexpr double kBilinearMargin = 0.5;

// Rule T: first tap trunc(v) held in [0, vMax - 1] (so vMax itself becomes
// vMax - 1), fraction v - tap in double.
struct TapT {
  int32_t index;
  double frac;
};

inline TapT BilinearTapT(double v, int32_t vMax) {
  const double held = ClampPosition(v, -kBilinearMargin, vMax + kBilinearMargin);
  const int32_t i = static_cast<int32_t>(ClampPosition(v, 0.0, vMax - 1.0));
  return {i, held - i};
}

// Rule E of the 8u one-channel kernel: first tap trunc(v + bias) with the
// fraction (float)v - (float)tap; at or past the last column the tap is
// vMax - 1 with fraction 1 exactly. The bias is the float 1e-7 widened.
constexpr double kBiasE = static_cast<double>(1e-7f);

struct TapE {
  int32_t index;
  float frac;
};

inline TapE BilinearTapE(double v, int32_t vMax) {
  const double held = ClampPosition(v, -kBilinearMargin, vMax + kBilinearMargin);
  const int32_t i = static_cast<int32_t>(held + kBiasE);
  if (i < vMax) return {i, static_cast<float>(held) - static_cast<float>(i)};
  return {vMax - 1, 1.0f};
}

// Pixels k = first..last of a span (positions p0 + k d, accumulated) whose
// positions lie within (-0.5, last column) and (-0.5, last row) by 1/64 of a
// pixel: there both bilinear tap rules are plain truncation and nothing is
// held. The linear formula stands in for the accumulated positions: for spans
// up to 2^20 pixels and positions below 2^24 the two differ by under 2^-9;
// the ends are kept two to three pixels further in for the rounding of the
// formula. Spans under 8 pixels, longer or farther ones get no interior.
struct SpanRange {
  int64_t first, last;  // empty when last < first
};

class InteriorFinder {
 public:
  InteriorFinder(const BackMatrix2x3& m, int32_t xMax, int32_t yMax)
      : x_{m.b00, Reciprocal(m.b00), -0.5 + kMargin, xMax - kMargin},
        y_{m.b10, Reciprocal(m.b10), -0.5 + kMargin, yMax - kMargin} {}

  SpanRange Find(double x, double y, int64_t n) const {
    if (n < 8 || n > (int64_t(1) << 20)) return {1, 0};
    const double xEnd = x + x_.d * double(n - 1), yEnd = y + y_.d * double(n - 1);
    const bool near = std::fabs(x) < kFar && std::fabs(y) < kFar && std::fabs(xEnd) < kFar &&
                      std::fabs(yEnd) < kFar;  // false for NaN too
    if (!near) return {1, 0};
    SpanRange r{0, n - 1};
    Narrow(x_, x, n, &r);
    Narrow(y_, y, n, &r);
    return r;
  }

 private:
  static constexpr double kMargin = 1.0 / 64;
  static constexpr double kFar = 16777216.0;  // 2^24

  struct Axis {
    double d, reciprocal, lo, hi;
  };

  // 0 where the step is 0, or so small that positions stay put along a span.
  static double Reciprocal(double d) {
    const double r = 1.0 / d;
    return std::isfinite(r) ? r : 0.0;
  }

  // Inside for a < k < b; the truncations below round toward the span's middle.
  static void Narrow(const Axis& axis, double v0, int64_t n, SpanRange* r) {
    if (axis.reciprocal == 0.0) {
      if (!(v0 > axis.lo && v0 < axis.hi)) *r = {1, 0};
      return;
    }
    double a = (axis.lo - v0) * axis.reciprocal, b = (axis.hi - v0) * axis.reciprocal;
    if (axis.reciprocal < 0) {
      const double t = a;
      a = b;
      b = t;
    }
    const int64_t first = a < 0.0 ? 0 : a >= double(n) ? n : static_cast<int64_t>(a) + 3;
    const int64_t last = b >= double(n) ? n - 1 : b < 0.0 ? -1 : static_cast<int64_t>(b) - 3;
    if (first > r->first) r->first = first;
    if (last < r->last) r->last = last;
  }

  Axis x_, y_;
};

// ---- Stores ----------------------------------------------------------------
// Integer results are saturated to the sample range; for positions inside the
// plane they already lie in it.
inline uint8_t Saturate8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
inline uint16_t Saturate16(int32_t v) {
  return static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

// Rounding to nearest, ties to even: the processor's conversion.
inline int32_t RoundHalfEven(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }
inline int32_t RoundHalfEven(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

// Arithmetic right shift written for C++17, where >> of a negative value is
// implementation-defined.
inline int32_t ShiftRight(int32_t v, int s) { return v >= 0 ? v >> s : ~(~v >> s); }

}  // namespace warp
