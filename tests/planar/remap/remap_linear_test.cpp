// Bilinear remap: every driver against a double reference of its rounding
// rule and border policy, then the worked values that pin each rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>

#include "tests/planar/support/reference.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

// The reference of one written element and the tolerance of its type:
// 8u the fixed-point rule exactly; 16u the exact value within half a level
// plus the float error; 32f within a few units in the last place of its
// largest tap; 16s and 64f (windows inside the image) exactly, since on the
// 1/1024 grid of the test maps every double operation of theirs is exact.
template <class T, class L>
struct LinearReference {
  const TestImage<T, L>& src;
  ImageBox box;

  RefValue operator()(double x, double y, int c) const {
    constexpr bool kInline = std::is_same_v<T, double> || std::is_same_v<T, int16_t>;
    const Window w =
        kInline ? ImageWindow(x, y, src.width() - 1, src.height() - 1) : BoxWindow(x, y, box);
    const double a = src.at(w.c0, w.r0, c), b = src.at(w.c1, w.r0, c);
    const double cc = src.at(w.c0, w.r1, c), d = src.at(w.c1, w.r1, c);
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(cc), std::fabs(d)});
    if constexpr (std::is_same_v<T, uint8_t>)
      return {double(BilinearQ14(int(a), int(b), int(cc), int(d), w.fx, w.fy)), scale};
    const double v = Bilinear(a, b, cc, d, w.fx, w.fy);
    return {std::is_same_v<T, int16_t> ? std::trunc(v) : v, scale};
  }

  static Tolerance Allowed() {
    if constexpr (std::is_same_v<T, uint16_t>) return {0.52, 0};
    if constexpr (std::is_same_v<T, float>) return {1e-30, 4 * std::ldexp(1.0, -24)};
    return {0, 0};
  }
};

template <class C>
class LinearRemap : public ::testing::Test {};
TYPED_TEST_SUITE(LinearRemap, AllRemapCases);

// Random positions inside, on and across the box; regions that touch the
// last column and row, and one-column and one-row boxes (at the image's first
// column too); sources whose last row ends their allocation.
TYPED_TEST(LinearRemap, MatchesTheReferenceOfItsRule) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  RandomRemaps<T, L>(
      InterLinear, 11,
      {{0, 0, 13, 11}, {2, 1, 9, 8}, {5, 3, 100, 100}, {0, 2, 1, 6}, {6, 0, 1, 11}, {3, 10, 8, 1}},
      [](const auto& src, const ImageBox& box, const auto& maps, const auto& before,
         const auto& dst) {
        EXPECT_TRUE(MatchesReference(dst, before, maps, box, LinearReference<T, L>{src, box},
                                     LinearReference<T, L>::Allowed()));
      });
}

// ---- Worked values --------------------------------------------------------------

// Remaps the single position (x, y) of a C1 source given row by row, region
// {x0, y0, w, h}; returns the destination pixel (its prior value is `before`).
template <class T>
T RemapOne(const std::vector<std::vector<T>>& rows, ImageRect roi, double x, double y,
           T before = T(0)) {
  using M = RemapMapOf<T>;
  TestImage<T, C1> src(ImageShape{int(rows[0].size()), int(rows.size()), Placement::AtAllocationEnd});
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) src.at(int(c), int(r), 0) = rows[r][c];
  CoordinateMaps<M> maps(1, 1);
  maps.Set(0, 0, M(x), M(y));
  TestImage<T, C1> dst(1, 1);
  dst.at(0, 0, 0) = before;
  EXPECT_EQ(StatusOk, Remap(src, roi, maps, dst, InterLinear));
  EXPECT_TRUE(dst.GuardsIntact());
  return dst.at(0, 0, 0);
}

// The fixed-point value is rounded down (33 is added before the shift, not
// half of 2^20), and so is each row's value.
TEST(LinearWorkedValues, FixedPoint8uRoundsDown) {
  const std::vector<std::vector<uint8_t>> edge = {{0, 255}, {0, 255}};
  EXPECT_EQ(127, RemapOne<uint8_t>(edge, {0, 0, 2, 2}, 0.5, 0));
  EXPECT_EQ(127, RemapOne<uint8_t>(edge, {0, 0, 2, 2}, 0.5, 0.5));
  EXPECT_EQ(63, RemapOne<uint8_t>(edge, {0, 0, 2, 2}, 0.25, 0));
  EXPECT_EQ(25, RemapOne<uint8_t>({{10, 20}, {30, 40}}, {0, 0, 2, 2}, 0.5, 0.5));
  // Whole-number positions give the pixel, the last column and row included.
  const std::vector<std::vector<uint8_t>> img = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img[y][x], RemapOne<uint8_t>(img, {0, 0, 3, 3}, x, y));
  // fx = 1 - 2^-15: the Q14 weight 16383.5 is a tie and goes to the even 16384.
  EXPECT_EQ(255, RemapOne<uint8_t>(edge, {0, 0, 2, 2}, 1 - std::ldexp(1.0, -15), 0));
  EXPECT_EQ(254, RemapOne<uint8_t>(edge, {0, 0, 2, 2}, 1 - std::ldexp(1.0, -14), 0));
}

// 16u rounds to nearest, ties to even, in both float forms.
TEST(LinearWorkedValues, Unsigned16RoundsTiesToEven) {
  EXPECT_EQ(2, RemapOne<uint16_t>({{2, 3}, {2, 3}}, {0, 0, 2, 2}, 0.5, 0));
  EXPECT_EQ(4, RemapOne<uint16_t>({{3, 4}, {3, 4}}, {0, 0, 2, 2}, 0.5, 0));
  TestImage<uint16_t, C3> src(2, 2);
  src.Fill([](int x, int, int c) { return uint16_t(x + 2 + c); });  // channel c: 2 + c | 3 + c
  CoordinateMaps<float> maps(1, 1);
  maps.Set(0, 0, 0.5f, 0.25f);
  TestImage<uint16_t, C3> dst(1, 1);
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 2, 2}, maps, dst, InterLinear));
  EXPECT_EQ(2, dst.at(0, 0, 0));
  EXPECT_EQ(4, dst.at(0, 0, 1));
  EXPECT_EQ(4, dst.at(0, 0, 2));
}

// On the last column the lerp form returns a + (b - a), which for 32f can
// differ from b; the C1 form returns b.
TEST(LinearWorkedValues, LerpAndWeightFormsDifferOnTheLastColumn) {
  EXPECT_EQ(1.0f, RemapOne<float>({{1e8f, 1}, {1e8f, 1}}, {0, 0, 2, 2}, 1, 0));
  TestImage<float, C3> src(2, 2);
  src.Fill([](int x, int, int) { return x == 0 ? 1e8f : 1.0f; });
  CoordinateMaps<float> maps(1, 1);
  maps.Set(0, 0, 1, 0);
  TestImage<float, C3> dst(1, 1);
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 2, 2}, maps, dst, InterLinear));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(0.0f, dst.at(0, 0, c));
}

// 16s blends in double and truncates toward zero.
TEST(LinearWorkedValues, Signed16TruncatesTowardZero) {
  const ImageRect all{0, 0, 3, 2};
  EXPECT_EQ(0, RemapOne<int16_t>({{-32768, 32767, 0}, {-32768, 32767, 0}}, all, 0.5, 0));
  EXPECT_EQ(-2, RemapOne<int16_t>({{-3, -2, 0}, {-3, -2, 0}}, all, 0.5, 0));
  EXPECT_EQ(2, RemapOne<int16_t>({{2, 3, 0}, {2, 3, 0}}, all, 0.5, 0));
  for (double f : {0.0, 0.3, 0.5, 0.99})
    EXPECT_EQ(32767, RemapOne<int16_t>({{32767, 32767, 0}, {32767, 32767, 0}}, all, f, f));
  // Just below 1: the index takes 1e-7 into account, the fraction does not.
  EXPECT_EQ(2, RemapOne<int16_t>({{0, 3, 5}, {0, 3, 5}}, all, 1 - std::ldexp(1.0, -24), 0));
  // The image's last column: fraction 1 on the last two columns.
  EXPECT_EQ(5, RemapOne<int16_t>({{0, 3, 5}, {0, 3, 5}}, all, 2, 0.5));
}

TEST(LinearWorkedValues, Double64fBlendsInsideTheImage) {
  std::vector<std::vector<double>> img(6, std::vector<double>(8));
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) img[r][c] = std::sin(1.0 + 7 * r + c);
  const double want = Bilinear(img[3][2], img[3][3], img[4][2], img[4][3], 0.25, 0.5);
  EXPECT_DOUBLE_EQ(want, RemapOne<double>(img, {0, 0, 8, 6}, 2.25, 3.5));
  // 4.99999995 takes column 5 with a fraction just below 0.
  const double v = RemapOne<double>(img, {0, 0, 8, 6}, 4.99999995, 1);
  EXPECT_NEAR(img[1][5] - (img[1][6] - img[1][5]) * 5e-8, v, 1e-15);
}

// At x = x1 below the image's last column, the inline kernels read column
// x1 + 1 with weight 0: a NaN there makes the 64f result NaN. The row-loop
// kernels never read past the box: 32f stays finite.
TEST(LinearWorkedValues, TheInlineWindowReachesPastTheBox) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(RemapOne<double>({{1, 2, nan}, {1, 2, nan}}, {0, 0, 2, 2}, 1, 0.5)));
  EXPECT_EQ(2.0f, RemapOne<float>({{1, 2, std::numeric_limits<float>::quiet_NaN()},
                                   {1, 2, std::numeric_limits<float>::quiet_NaN()}},
                                  {0, 0, 2, 2}, 1, 0.5));
  // x = x1 exactly with x1 < srcW - 1: fraction 0 on columns x1, x1 + 1.
  EXPECT_EQ(7, RemapOne<int16_t>({{1, 7, 100}, {1, 7, 100}}, {0, 0, 2, 2}, 1, 0));
}

// A one-column box: the value is the vertical blend of its column, the
// weight-0 taps on the column before it (at the image's first column on
// column 0 itself; the source starts its allocation there).
TEST(LinearWorkedValues, OneColumnBoxesBlendTheirColumn) {
  const std::vector<std::vector<uint8_t>> img = {{10, 50, 90}, {30, 70, 110}};
  EXPECT_EQ(20, RemapOne<uint8_t>(img, {0, 0, 1, 2}, 0, 0.5));
  EXPECT_EQ(60, RemapOne<uint8_t>(img, {1, 0, 1, 2}, 1, 0.5));
  EXPECT_EQ(100, RemapOne<uint8_t>(img, {2, 0, 5, 2}, 2, 0.5));
  EXPECT_EQ(50, RemapOne<uint8_t>(img, {1, 0, 1, 2}, 1, 0));
  EXPECT_EQ(77, RemapOne<uint8_t>(img, {1, 0, 1, 2}, 1.25, 0, uint8_t(77)));  // outside
  // One row high at row 0.
  EXPECT_EQ(70, RemapOne<uint8_t>(img, {0, 0, 3, 1}, 1.5, 0));
  const std::vector<std::vector<float>> f = {{10, 50, 90}, {30, 70, 110}};
  EXPECT_EQ(20.0f, RemapOne<float>(f, {0, 0, 1, 2}, 0, 0.5));
  // A one-pixel box: fractions 1 on both axes give the pixel itself.
  EXPECT_EQ(110.0f, RemapOne<float>(f, {2, 1, 1, 1}, 2, 1));
}

TEST(LinearWorkedValues, NaNPositionsLeaveThePixel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(9, RemapOne<uint8_t>({{1, 2}, {3, 4}}, {0, 0, 2, 2}, nan, 0.5, uint8_t(9)));
  EXPECT_EQ(9, RemapOne<int16_t>({{1, 2}, {3, 4}}, {0, 0, 2, 2}, 0.5, nan, int16_t(9)));
  EXPECT_EQ(9.0, RemapOne<double>({{1, 2}, {3, 4}}, {0, 0, 2, 2}, std::nan(""), 0.5, 9.0));
}

}  // namespace
