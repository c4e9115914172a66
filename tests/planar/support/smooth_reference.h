// Double-precision reference of the smooth-edge planar remap, written from
// the mathematics: where a map point falls (inside the box, in the one-pixel
// band around it, or beyond), the blend of the box's edge pixel in the band,
// and what each family computes inside the box. The families' windows and
// weights come from the textbook formulas of point_reference.h and
// reference.h, placed here by their own rules, never through library code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "planar/image.h"
#include "tests/planar/support/point_reference.h"
#include "tests/planar/support/reference.h"

namespace smooth_reference {

// One axis: the box's edge and the distance to it in a band, the integer part
// and 0 inside.
struct Place {
  int32_t edge;
  double dist;
  bool band;
};

// Within one pixel of the box [lo, hi], edges included; a NaN is not.
inline bool Reaches(double v, int32_t lo, int32_t hi) {
  return v >= double(lo) - 1 && v <= double(hi) + 1;
}

inline Place PlaceOf(double v, int32_t lo, int32_t hi) {
  if (v < lo) return {lo, lo - v, true};
  if (v > hi) return {hi, v - hi, true};
  return {int32_t(std::floor(v)), 0, false};
}

// Weight of the edge pixel: (1 - dx)(1 - dy), exact.
inline double SourceWeight(const Place& px, const Place& py) {
  return (1 - px.dist) * (1 - py.dist);
}

// The band blend w s + (1 - w) d against what a kernel stored: the working
// precision (single, double for 64f) may move the value by a few units of its
// last place; the integer types then round to nearest (halves up, or away
// from zero for 16s), so they may land on either side only of a value that
// close to a half.
template <class T>
::testing::AssertionResult BandAgrees(T got, double s, double d, double w) {
  const double v = w * s + (1 - w) * d;
  const double unit = std::is_same_v<T, double> ? std::numeric_limits<double>::epsilon()
                                                : double(std::numeric_limits<float>::epsilon());
  const double slack = 4 * unit * (std::fabs(s) + std::fabs(d));
  double lo, hi;
  if constexpr (std::is_floating_point_v<T>) {
    lo = v - slack;
    hi = v + slack;
  } else {
    // Every integer the rounding of a value in [v - slack, v + slack] may give.
    auto round = [](double u) {
      return std::is_signed_v<T> && u < 0 ? -std::floor(-u + 0.5) : std::floor(u + 0.5);
    };
    lo = round(v - slack);
    hi = round(v + slack);
  }
  if (double(got) >= lo && double(got) <= hi) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "band blend of " << s << " over " << d << " at " << w
                                       << ": want " << v << ", got " << double(got);
}

enum class Family { kNearest, kLinear, kCubic, kCatmullRom, kLanczos3 };

inline Family FamilyOf(int32_t mode) {
  switch (mode) {
    case 1: return Family::kNearest;
    case 2: return Family::kLinear;
    case 4: return Family::kCubic;
    case 6: return Family::kCatmullRom;
    default: return Family::kLanczos3;
  }
}

// An index clamped into 0 .. last.
inline int32_t Clamp(int64_t v, int32_t last) {
  return int32_t(std::min<int64_t>(std::max<int64_t>(v, 0), last));
}

// What the family stores at an inside point (x, y) of an image with last
// column xLast and row yLast; sample(col, row) reads the source element.
// Positions are assumed away from the 1e-7 nudge (the nudge has its own
// tests), so the integer parts below are plain floors.
template <class T, class M, class Sample>
::testing::AssertionResult InsideAgrees(Family family, T got, Sample sample, M x, M y,
                                        int32_t xLast, int32_t yLast) {
  using point_reference::Kernel;
  const double dx = x, dy = y;
  const int32_t bx = int32_t(std::floor(dx)), by = int32_t(std::floor(dy));
  if (family == Family::kNearest) {
    const T want = sample(int32_t(std::floor(dx + 0.5)), int32_t(std::floor(dy + 0.5)));
    if (std::memcmp(&want, &got, sizeof(T)) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "nearest: want " << +want << ", got " << +got;
  }
  if (family == Family::kLinear) {
    const planar_test::Window w = planar_test::ImageWindow(dx, dy, xLast, yLast);
    const double v = planar_test::Bilinear(sample(w.c0, w.r0), sample(w.c1, w.r0),
                                           sample(w.c0, w.r1), sample(w.c1, w.r1), w.fx, w.fy);
    double lo, hi;
    if constexpr (std::is_same_v<T, uint8_t>) {
      // 16.16 positions and samples in 1/64: within 0.04 of the value, rounded.
      lo = std::floor(v - 0.04 + 0.5), hi = std::floor(v + 0.04 + 0.5);
    } else if constexpr (std::is_integral_v<T>) {
      lo = std::trunc(v - 1e-9), hi = std::trunc(v + 1e-9);  // truncated toward zero
    } else {
      const double eps = std::is_same_v<T, float> ? 1.0 / (1 << 23) : 1e-15;
      auto mag = [&](int32_t c, int32_t r) { return std::fabs(double(sample(c, r))); };
      const double scale =
          std::max({mag(w.c0, w.r0), mag(w.c1, w.r0), mag(w.c0, w.r1), mag(w.c1, w.r1)});
      lo = v - eps * scale, hi = v + eps * scale;
    }
    if (double(got) >= lo && double(got) <= hi) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bilinear: want " << v << ", got " << double(got);
  }
  // Windows of 4 or 6 taps; the fractions as the kernels form them (exact for
  // the test positions), in the map's precision.
  Kernel kernel;
  int32_t x0, y0;
  M fx, fy;
  if (family == Family::kCubic) {
    // Four columns from one before the point, slid inward at the image edge.
    x0 = std::clamp(bx - 1, 0, xLast - 3);
    y0 = std::clamp(by - 1, 0, yLast - 3);
    fx = M(dx - 1 - x0), fy = M(dy - 1 - y0);
    kernel = Kernel::kLagrange;
  } else if (family == Family::kCatmullRom) {
    x0 = bx - 1, y0 = by - 1;
    fx = M(dx - bx), fy = M(dy - by);
    kernel = Kernel::kCatmullRom;
  } else {
    x0 = bx - 2, y0 = by - 2;
    fx = M(x0 - dx), fy = M(y0 - dy);
    kernel = Kernel::kLanczos3;
  }
  // Taps beyond the image repeat its edge column or row (the cubic window
  // never reaches beyond it).
  const point_reference::Value ref =
      point_reference::Interpolate(kernel, fx, fy, [&](int j, int k) {
        return sample(Clamp(int64_t(x0) + k, xLast), Clamp(int64_t(y0) + j, yLast));
      });
  if (family == Family::kCubic && std::is_same_v<T, float>) {
    // The 32f Lagrange member weighs and sums in single precision.
    const double tol = 32 * double(std::numeric_limits<float>::epsilon()) *
                       double(ref.magnitude + ref.weightScale);
    if (std::fabs(double(got) - double(ref.v)) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cubic 32f: want " << double(ref.v) << ", got "
                                         << double(got);
  }
  return point_reference::Agrees(got, ref, family == Family::kLanczos3 ? 2 : 1);
}

}  // namespace smooth_reference
