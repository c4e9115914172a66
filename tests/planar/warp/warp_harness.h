// Warp test harness over the planar test images: the images as the driver
// takes them, the typed-test cases of every served type code, double-precision
// back maps and a reference for both interpolations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/image.h"
#include "planar/warp/warp.h"
#include "tests/planar/support/lagrange_reference.h"
#include "tests/planar/support/source_plane.h"
#include "tests/planar/support/test_image.h"
#include "tests/support/core_double.h"

namespace warp_test {

using planar_test::ImageShape;
using planar_test::Placement;
using planar_test::RandomSample;
using planar_test::TestImage;

// An image as the driver and the kernels take it: pixel (0, 0), or the
// plane-pointer array of P3 and P4 (only read).
template <class T, class L>
const void* SrcOf(const TestImage<T, L>& img) {
  return img.src();
}
template <class T, class L>
void* DstOf(TestImage<T, L>& img) {
  if constexpr (L::kPlanar)
    return const_cast<T**>(img.dst());
  else
    return img.dst();
}

// Every warp test ends with nothing left allocated.
class NoLeaks : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }
};

// ---- Cases ---------------------------------------------------------------------

template <class T, class L>
struct WarpCase {
  using Sample = T;
  using Layout = L;
  // The nearest kernels copy raw bits of this width.
  using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                  std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
  static constexpr int32_t kType = std::is_same_v<T, uint8_t>  ? kWarpType8u
                                   : std::is_same_v<T, float>  ? kWarpType32f
                                   : std::is_same_v<T, double> ? kWarpType64f
                                                               : kWarpType16u;
  static constexpr int32_t kCode = WarpTypeCode(kType, L::kWarpIndex);
};

using AllWarpCases = ::testing::Types<
    WarpCase<uint8_t, planar::C1>, WarpCase<uint8_t, planar::C3>, WarpCase<uint8_t, planar::AC4>,
    WarpCase<uint8_t, planar::P3>, WarpCase<uint8_t, planar::C4>, WarpCase<uint8_t, planar::P4>,
    WarpCase<float, planar::C1>, WarpCase<float, planar::C3>, WarpCase<float, planar::AC4>,
    WarpCase<float, planar::P3>, WarpCase<float, planar::C4>, WarpCase<float, planar::P4>,
    WarpCase<uint16_t, planar::C1>, WarpCase<uint16_t, planar::C3>, WarpCase<uint16_t, planar::AC4>,
    WarpCase<uint16_t, planar::P3>, WarpCase<uint16_t, planar::C4>, WarpCase<uint16_t, planar::P4>>;

// The six layouts of one sample type, for suites split by type to keep each
// file light to compile.
template <class T>
using WarpCasesOf =
    ::testing::Types<WarpCase<T, planar::C1>, WarpCase<T, planar::C3>, WarpCase<T, planar::AC4>,
                     WarpCase<T, planar::P3>, WarpCase<T, planar::C4>, WarpCase<T, planar::P4>>;

// ---- Reference -----------------------------------------------------------------

// The exact inverse of a forward matrix, solved in double.
inline BackMatrix2x3 InverseOf(const AffineMatrix2x3& m) {
  const double det = m.c00 * m.c11 - m.c01 * m.c10;
  BackMatrix2x3 b;
  b.b00 = m.c11 / det;
  b.b01 = -m.c01 / det;
  b.b10 = -m.c10 / det;
  b.b11 = m.c00 / det;
  b.b02 = -(b.b00 * m.c02 + b.b01 * m.c12);
  b.b12 = -(b.b10 * m.c02 + b.b11 * m.c12);
  return b;
}

// The source position of destination pixel (X, Y), from the matrix directly.
struct Position {
  double x, y;
};

inline Position BackMap(const BackMatrix2x3& b, int64_t X, int64_t Y) {
  return {b.b00 * double(X) + b.b01 * double(Y) + b.b02,
          b.b10 * double(X) + b.b11 * double(Y) + b.b12};
}

// Nearest source column of v: round half up, held in the plane. ambiguous is
// set when v lies within 1e-9 of a tie, where accumulation may go either way.
inline int32_t NearestColumn(double v, int32_t last, bool* ambiguous) {
  const double r = std::floor(v + 0.5);
  if (std::fabs(v + 0.5 - r) < 1e-9 || std::fabs(v + 0.5 - r - 1) < 1e-9) *ambiguous = true;
  return int32_t(std::min<double>(std::max<double>(r, 0), last));
}

// Bilinear value of element c at (x, y) held inside the plane, in double.
template <class T, class L>
double BilinearAt(TestImage<T, L>& img, double x, double y, int c) {
  x = std::min<double>(std::max(x, 0.0), img.width() - 1);
  y = std::min<double>(std::max(y, 0.0), img.height() - 1);
  const int32_t i = std::min<int32_t>(int32_t(std::floor(x)), img.width() - 2);
  const int32_t j = std::min<int32_t>(int32_t(std::floor(y)), img.height() - 2);
  const double fx = x - i, fy = y - j;
  const double top = img.at(i, j, c) * (1 - fx) + img.at(i + 1, j, c) * fx;
  const double bottom = img.at(i, j + 1, c) * (1 - fx) + img.at(i + 1, j + 1, c) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Allowed distance of a bilinear result from the double value: the 8u and 16u
// results round (Q14 fractions and Q6 sums in 8u), 32f keeps float error.
template <class T>
double BilinearTolerance() {
  if constexpr (std::is_same_v<T, float>) return 2e-3;
  return 0.6;
}

// Whether value is a cubic result of element c at the exact source position
// (x, y): the kernels weigh positions rounded to single precision, which the
// accumulated position may miss by one float step, so the reference is taken
// at the rounded position and its float neighbours. Planes below 4 x 4 run
// bilinear.
template <class T, class L>
bool CubicMatches(TestImage<T, L>& img, double x, double y, int c, T value) {
  const int32_t xLast = img.width() - 1, yLast = img.height() - 1;
  if (xLast < 3 || yLast < 3)
    return std::fabs(double(value) - BilinearAt(img, x, y, c)) <= BilinearTolerance<T>();
  auto sample = [&](int32_t i, int32_t j) { return double(img.at(i, j, c)); };
  const float fx = float(x), fy = float(y);
  for (float px : {fx, std::nextafter(fx, -INFINITY), std::nextafter(fx, INFINITY)})
    for (float py : {fy, std::nextafter(fy, -INFINITY), std::nextafter(fy, INFINITY)}) {
      const lagrange_reference::Expected e =
          lagrange_reference::CubicExpected<T>(sample, px, py, xLast, yLast);
      if (std::fabs(double(value) - e.v) <= e.tolerance) return true;
    }
  return false;
}

}  // namespace warp_test
