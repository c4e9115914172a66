// Row bilinear interpolators without a region test: against a double
// reference of the bilinear blend (capped fractions for 8u, extrapolation and
// saturation for 16u), the worked values, the SSE2 members against the scalar
// members bit for bit, and no read outside the source for any point.
#include "planar/interp/bilinear_row_last.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/planar/support/reference.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

template <class C>
class BilinearRowLast : public ::testing::Test {};
using RowCases =
    ::testing::Types<Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, C4>, Case<uint8_t, AC4>,
                     Case<uint8_t, P3>, Case<uint8_t, P4>, Case<uint16_t, C1>, Case<uint16_t, C3>,
                     Case<uint16_t, C4>, Case<uint16_t, AC4>, Case<uint16_t, P3>,
                     Case<uint16_t, P4>, Case<float, C1>, Case<float, C3>, Case<float, C4>,
                     Case<float, AC4>, Case<float, P3>, Case<float, P4>>;
TYPED_TEST_SUITE(BilinearRowLast, RowCases);

// A coordinate of the domain [0, last + 1): whole numbers, the last index,
// points past it, fractions on a 1/1024 grid (exact in float).
float DomainPosition(std::mt19937& rng, int last) {
  switch (rng() % 6) {
    case 0:
      return float(int(rng() % uint32_t(last + 1)));
    case 1:
      return float(last);
    case 2:
      return float(last) + float(1 + rng() % 1023) / 1024.0f;
    default:
      return float(rng() % uint32_t((last + 1) * 1024)) / 1024.0f;
  }
}

template <class T>
T SmallSample(std::mt19937& rng) {
  if constexpr (std::is_same_v<T, float>)
    return float(int(rng() % 4001) - 2000) / 16.0f;
  else
    return T(rng());
}

// The reference of one element: the taps of columns i, i + 1 with i = floor(x)
// stepped back from xLast (column 0 for both when xLast = 0), fractions from
// that i; 8u caps them at 1 and takes the Q14 rule, 16u rounds and saturates.
template <class T, class L>
double Reference(const TestImage<T, L>& src, double x, double y, int c, int xLast, int yLast) {
  int i = std::min(int(std::floor(x)), xLast - 1), j = std::min(int(std::floor(y)), yLast - 1);
  const double fx = x - i, fy = y - j;
  const int i0 = std::max(i, 0), j0 = std::max(j, 0);
  const double a = src.at(i0, j0, c), b = src.at(i + 1, j0, c);
  const double cc = src.at(i0, j + 1, c), d = src.at(i + 1, j + 1, c);
  if constexpr (std::is_same_v<T, uint8_t>)
    return BilinearQ14(int(a), int(b), int(cc), int(d), std::min(fx, 1.0), std::min(fy, 1.0));
  const double v = Bilinear(a, b, cc, d, fx, fy);
  if constexpr (std::is_same_v<T, uint16_t>) return std::min(std::max(v, 0.0), 65535.0);
  return v;
}

template <class T>
double Allowed(double ref) {
  if constexpr (std::is_same_v<T, uint8_t>) return 0;
  if constexpr (std::is_same_v<T, uint16_t>) return 0.51;
  return 1e-5 * (1 + std::fabs(ref)) + 4e-4;  // taps up to 125 at fractions up to 2
}

template <class T, class L>
void RunBoth(const TestImage<T, L>& src, const CoordinateMaps<float>& row, int count, int xLast,
             int yLast, TestImage<T, L>& viaScalar, TestImage<T, L>& viaSse2) {
  InterVectorLScalar<T, L>(src.src(), src.step(), viaScalar.dst(), &row.x.at(0, 0, 0),
                           &row.y.at(0, 0, 0), count, xLast, yLast);
  InterVectorLSse2<T, L>(src.src(), src.step(), viaSse2.dst(), &row.x.at(0, 0, 0),
                         &row.y.at(0, 0, 0), count, xLast, yLast);
}

// Every point written with the reference value, alpha kept, counts 0 .. 17,
// destinations at an offset of one element, last indices of 0 and 1 among
// them; the SSE2 member gives the scalar member's bits.
TYPED_TEST(BilinearRowLast, MatchesTheReferenceAndTheScalarBits) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(5);
  const int lasts[][2] = {{6, 4}, {1, 1}, {0, 3}, {5, 0}, {0, 0}};
  for (const auto& last : lasts) {
    const int xLast = last[0], yLast = last[1];
    TestImage<T, L> src(ImageShape{7, 5, Placement::AtAllocationEnd, 2});
    src.Fill([&](int, int, int) { return SmallSample<T>(rng); });
    for (int count = 0; count <= 17; ++count)
      for (int offset : {0, 1}) {
        CoordinateMaps<float> row(std::max(count, 1), 1);
        for (int k = 0; k < count; ++k)
          row.Set(k, 0, DomainPosition(rng, xLast), DomainPosition(rng, yLast));
        const ImageShape out{std::max(count, 1), 1, Placement::Guarded, 1, offset * int(sizeof(T))};
        TestImage<T, L> viaScalar(out);
        FillPattern(viaScalar, count);
        const TestImage<T, L> before(viaScalar);
        TestImage<T, L> viaSse2(viaScalar);
        RunBoth(src, row, count, xLast, yLast, viaScalar, viaSse2);
        ASSERT_TRUE(SameImage(viaScalar, viaSse2))
            << "count " << count << " last " << xLast << "," << yLast;
        ASSERT_TRUE(viaScalar.GuardsIntact());
        if (count == 0) {
          EXPECT_TRUE(viaScalar.Unchanged(before.Snapshot()));
        }
        for (int k = 0; k < count; ++k)
          for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c) {
            const double x = row.x.at(k, 0, 0), y = row.y.at(k, 0, 0);
            if (c >= (L::kPlanar ? L::kPlanes : L::kWritten)) {
              ASSERT_EQ(before.at(k, 0, c), viaScalar.at(k, 0, c)) << "alpha written";
              continue;
            }
            const double ref = Reference(src, x, y, c, xLast, yLast);
            ASSERT_NEAR(ref, double(viaScalar.at(k, 0, c)), Allowed<T>(ref))
                << "point (" << x << ", " << y << ") element " << c << " last " << xLast << ","
                << yLast;
          }
      }
  }
}

// Points outside the domain (negative, at or past xLast + 1, NaN, infinite,
// beyond int32) get no defined value but read nothing outside the source,
// whose rows start and end their allocations; a negative count does nothing.
TYPED_TEST(BilinearRowLast, PointsOutsideTheDomainStayInThePlane) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float specials[] = {-0.5f, -3.0f, 7.0f, 12.5f, nan, INFINITY, -INFINITY, 3e9f, -3e9f};
  for (const auto& last : {std::pair<int, int>{6, 4}, {0, 0}}) {
    const int w = last.first + 1, h = last.second + 1;
    TestImage<T, L> src(ImageShape{w, h, Placement::AtAllocationEnd, 0});
    src.Fill([](int x, int y, int c) { return T(x + 2 * y + c); });
    const int count = 9 * 9;
    CoordinateMaps<float> row(count, 1);
    for (int k = 0; k < count; ++k) row.Set(k, 0, specials[k % 9], specials[k / 9]);
    TestImage<T, L> a(count, 1), b(count, 1);
    RunBoth(src, row, count, last.first, last.second, a, b);
    EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact());
    FillPattern(a, 3);
    const std::vector<uint8_t> before = a.Snapshot();
    InterVectorLScalar<T, L>(src.src(), src.step(), a.dst(), &row.x.at(0, 0, 0), &row.y.at(0, 0, 0),
                             -2, last.first, last.second);
    InterVectorLSse2<T, L>(src.src(), src.step(), a.dst(), &row.x.at(0, 0, 0), &row.y.at(0, 0, 0),
                           -2, last.first, last.second);
    EXPECT_TRUE(a.Unchanged(before));
  }
}

// Taps 10 (column xLast - 1) and 20 (column xLast) on a whole-number row, at
// x = xLast + 0.5: 8u caps the fraction 1.5 at 1 and gives 20, 32f
// extrapolates 10 (-0.5) + 20 (1.5) = 25.
TEST(BilinearRowLastValues, PastTheLastColumn) {
  TestImage<uint8_t, C1> s8(4, 3);
  TestImage<float, C1> s32(4, 3);
  for (int y = 0; y < 3; ++y) {
    s8.at(2, y, 0) = 10, s8.at(3, y, 0) = 20;
    s32.at(2, y, 0) = 10, s32.at(3, y, 0) = 20;
  }
  const float xs[2] = {3.5f, 3.5f}, ys[2] = {1.0f, 1.0f};
  uint8_t d8[2] = {};
  float d32[2] = {};
  for (auto f8 : {&InterVectorLScalar<uint8_t, C1>, &InterVectorLSse2<uint8_t, C1>}) {
    f8(s8.src(), s8.step(), d8, xs, ys, 2, 3, 2);
    EXPECT_EQ(20, d8[0]);
    EXPECT_EQ(20, d8[1]);
  }
  for (auto f32 : {&InterVectorLScalar<float, C1>, &InterVectorLSse2<float, C1>}) {
    f32(s32.src(), s32.step(), d32, xs, ys, 2, 3, 2);
    EXPECT_EQ(25.0f, d32[0]);  // inner point, rows first
    EXPECT_EQ(25.0f, d32[1]);  // last point, columns first
  }
}

// Taps (0, 0, 0, 3) at (0.1, 0.7): rows first 0.21000001 for an inner point,
// columns first 0.20999999 for the last point of the row.
TEST(BilinearRowLastValues, LastPointOfAOneChannelFloatRowBlendsColumnsFirst) {
  TestImage<float, C1> src(2, 2);
  src.at(1, 1, 0) = 3.0f;
  std::vector<float> xs(9, 0.1f), ys(9, 0.7f);
  for (auto f : {&InterVectorLScalar<float, C1>, &InterVectorLSse2<float, C1>}) {
    std::vector<float> out(9, -1.0f);
    f(src.src(), src.step(), out.data(), xs.data(), ys.data(), 9, 1, 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(0.21000001f, out[size_t(k)]) << k;
    EXPECT_EQ(0.20999999f, out[8]);
  }
}

// 16u extrapolation leaving 0 .. 65535 saturates (the low 16 bits would give
// 6555 and 58980).
TEST(BilinearRowLastValues, SixteenBitExtrapolationSaturates) {
  TestImage<uint16_t, C3> src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int c = 0; c < 3; ++c) {
      src.at(1, y, c) = c == 0 ? 65535 : 0;
      src.at(2, y, c) = c == 0 ? 0 : 65535;
    }
  const float xs[5] = {2.9f, 2.9f, 2.9f, 2.9f, 2.9f}, ys[5] = {0, 0, 0, 0, 0};
  for (auto f : {&InterVectorLScalar<uint16_t, C3>, &InterVectorLSse2<uint16_t, C3>}) {
    uint16_t out[15] = {};
    f(src.src(), src.step(), out, xs, ys, 5, 2, 1);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(0, out[3 * k]);
      EXPECT_EQ(65535, out[3 * k + 1]);
    }
  }
  TestImage<uint16_t, C1> one(3, 2);
  one.at(1, 0, 0) = 65535;
  for (auto f : {&InterVectorLScalar<uint16_t, C1>, &InterVectorLSse2<uint16_t, C1>}) {
    uint16_t out[5] = {1, 1, 1, 1, 1};
    f(one.src(), one.step(), out, xs, ys, 5, 2, 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(0, out[k]);
  }
}

}  // namespace
