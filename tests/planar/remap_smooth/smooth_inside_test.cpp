// Inside paths of the smooth-edge families on small ramps, one table per
// family (values worked out by hand from the weights), the window rules at the
// image's edge and the nudge, and the fault cases: the 8u bilinear fixed point
// on images wider than 32768 pixels.
//
// Where these differ from the plain kernels, they do so as designed: the
// smooth-edge C and L paths of 8u, 16u and 32f are not the row interpolators
// of the plain kernels, and NN rounds its index in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "tests/planar/remap_smooth/smooth_check.h"
#include "tests/planar/support/point_reference.h"

namespace {

using namespace smooth_test;

struct RampCase {
  float x, y;
  int want;
};

// An 8u image whose column c holds 10 c, the whole image as the box.
TestImage<uint8_t, C1> Ramp(int width, int height) {
  TestImage<uint8_t, C1> img(width, height);
  img.Fill([](int x, int, int) { return uint8_t(10 * x); });
  return img;
}

void CheckRamp(const TestImage<uint8_t, C1>& src, int32_t mode, const RampCase* cases, int n) {
  const ImageRect all{0, 0, src.width(), src.height()};
  for (int k = 0; k < n; ++k)
    EXPECT_EQ(cases[k].want, SmoothPoint<uint8_t>(src, all, cases[k].x, cases[k].y, 1, mode))
        << "mode " << mode << " at (" << cases[k].x << ", " << cases[k].y << ")";
}

// Catmull-Rom on 8 x 8: interior windows for 1 <= x < 6; 0.5 and 6.5 take the
// edge lists (0, 0, 1, 2) and (5, 6, 7, 7), 7 the list (6, 7, 7, 7).
TEST(SmoothInside, CatmullRomOnARamp) {
  const RampCase cases[] = {{2.25f, 3, 23}, {5.5f, 3, 55}, {1, 3, 10}, {0.5f, 3, 4},
                            {6.5f, 3, 66},  {7, 3, 70},    {3, 0.5f, 30}, {3, 7, 30}};
  CheckRamp(Ramp(8, 8), InterCatmullRom, cases, 8);
}

// The window follows the image, not the box: with the box on columns 2..4 the
// point 3.25 weighs column 5 (32.5, stored 33); raising column 5 to 150 gives
// 30.15625, stored 30. A band point at 4.5 still blends only column 4.
TEST(SmoothInside, CatmullRomWindowsReachPastTheBox) {
  TestImage<uint8_t, C1> src = Ramp(8, 8);
  const ImageRect box{2, 0, 3, 8};
  EXPECT_EQ(33, SmoothPoint<uint8_t>(src, box, 3.25f, 3, 0, InterCatmullRom));
  for (int y = 0; y < 8; ++y) src.at(5, y, 0) = 150;
  EXPECT_EQ(30, SmoothPoint<uint8_t>(src, box, 3.25f, 3, 0, InterCatmullRom));
  EXPECT_EQ(20, SmoothPoint<uint8_t>(src, box, 4.5f, 3, 0, InterCatmullRom));
}

// Lagrange cubic on 8 x 8: the window slides inward, so 0.5 extrapolates in
// columns 0..3 (fx = -0.5) and 6.5, 7 in columns 4..7 (fx = 1.5, 2).
TEST(SmoothInside, CubicOnARamp) {
  const RampCase cases[] = {{2.25f, 3, 23}, {0.5f, 3, 5}, {6.5f, 3, 65}, {7, 3, 70}};
  CheckRamp(Ramp(8, 8), InterCubic, cases, 4);
}

// Rows 0, 255, 255, 0 at (1.5, 2): 286.875, saturated in 8u, kept in 32f.
TEST(SmoothInside, CubicOvershootSaturatesOnlyIntegers) {
  TestImage<uint8_t, C1> u(4, 4);
  TestImage<float, C1> f(4, 4);
  const int row[] = {0, 255, 255, 0};
  u.Fill([&](int x, int, int) { return uint8_t(row[x]); });
  f.Fill([&](int x, int, int) { return float(row[x]); });
  EXPECT_EQ(255, SmoothPoint<uint8_t>(u, {0, 0, 4, 4}, 1.5f, 2, 0, InterCubic));
  EXPECT_EQ(286.875f, SmoothPoint<float>(f, {0, 0, 4, 4}, 1.5f, 2, 0, InterCubic));
}

// Lanczos-3 on 16 x 8: 10.5 and 2.25 interior (columns 8..13, 0..5); 1.5 and
// 0.5 on the edge lists (0, 0, 1, 2, 3, 4) and (0, 0, 0, 1, 2, 3).
TEST(SmoothInside, Lanczos3OnARamp) {
  const RampCase cases[] = {{10.5f, 3, 105}, {2.25f, 3, 22}, {1.5f, 3, 15}, {0.5f, 3, 4}};
  CheckRamp(Ramp(16, 8), InterLanczos3, cases, 4);
  // 16s holding -10 c rounds half away from zero on both paths.
  TestImage<int16_t, C1> s(16, 8);
  s.Fill([](int x, int, int) { return int16_t(-10 * x); });
  EXPECT_EQ(-15, SmoothPoint<int16_t>(s, {0, 0, 16, 8}, 1.5f, 3, 0, InterLanczos3));
  EXPECT_EQ(-102, SmoothPoint<int16_t>(s, {0, 0, 16, 8}, 10.25f, 3, 0, InterLanczos3));
}

// Nearest inside reads the rounded column (2.5 -> 3, 2.49 -> 2); a point in
// the top band with x = 2.7 takes its edge sample from the truncated column 2.
TEST(SmoothInside, NearestRoundsInsideAndTruncatesInTheBand) {
  const TestImage<uint8_t, C1> src = Ramp(8, 8);
  const ImageRect box{0, 2, 8, 6};
  EXPECT_EQ(30, SmoothPoint<uint8_t>(src, box, 2.5f, 3, 0, InterNearest));
  EXPECT_EQ(20, SmoothPoint<uint8_t>(src, box, 2.49f, 3, 0, InterNearest));
  EXPECT_EQ(70, SmoothPoint<uint8_t>(src, box, 7, 3, 0, InterNearest));
  EXPECT_EQ(10, SmoothPoint<uint8_t>(src, box, 2.7f, 1.5f, 0, InterNearest));
}

// Bilinear: 8u 10 | 20 at 2.25 gives (800 + 32) >> 6 = 13; 16u 100 | 101 at
// 0.5 truncates to 100, 16s -100 | -101 toward zero to -100; the last column
// reads that column with the full fraction.
TEST(SmoothInside, BilinearStoresByItsType) {
  TestImage<uint8_t, C1> u(6, 4);
  u.Fill([](int x, int, int) { return uint8_t(x == 2 ? 10 : x == 3 ? 20 : 7 * x); });
  EXPECT_EQ(13, SmoothPoint<uint8_t>(u, {0, 0, 6, 4}, 2.25f, 1, 0, InterLinear));
  EXPECT_EQ(35, SmoothPoint<uint8_t>(u, {0, 0, 6, 4}, 5, 3, 0, InterLinear));
  TestImage<uint16_t, C1> w(4, 4);
  w.Fill([](int x, int, int) { return uint16_t(100 + x); });
  EXPECT_EQ(100, SmoothPoint<uint16_t>(w, {0, 0, 4, 4}, 0.5f, 1, 0, InterLinear));
  TestImage<int16_t, C1> s(4, 4);
  s.Fill([](int x, int, int) { return int16_t(-100 - x); });
  EXPECT_EQ(-100, SmoothPoint<int16_t>(s, {0, 0, 4, 4}, 0.5f, 1, 0, InterLinear));
  // A box of one column at the image's right edge: inside points are on the
  // last column, with fraction 1; the band before it blends that column.
  EXPECT_EQ(-103, SmoothPoint<int16_t>(s, {3, 0, 1, 4}, 3, 1.25f, 0, InterLinear));
  EXPECT_EQ(-52, SmoothPoint<int16_t>(s, {3, 0, 1, 4}, 2.5f, 1.25f, 0, InterLinear));
}

// Integer points reproduce the source pixel in every family, near the image
// edge too, and with a box of one column at the right image edge.
TEST(SmoothInside, IntegerPointsReproduceThePixelInEveryFamily) {
  std::mt19937 rng(3);
  TestImage<uint16_t, C1> src(7, 6);
  src.Fill([&](int, int, int) { return uint16_t(rng()); });
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3})
    for (const ImageRect& roi : {ImageRect{0, 0, 7, 6}, ImageRect{6, 0, 1, 6}})
      for (int y = 0; y < 6; ++y)
        for (int x = roi.x; x < 7; ++x)
          EXPECT_EQ(src.at(x, y, 0), SmoothPoint<uint16_t>(src, roi, float(x), float(y), 1, mode))
              << "mode " << mode << " at " << x << ", " << y << " box from " << roi.x;
}

// The 1e-7 nudge picks the index: 64f 3 - 5e-8 takes the cubic window 2..5
// with fx = -5e-8 and the Lanczos-3 point 4.99999995 the window 3..8; a float
// 1 - 2^-24 stays a Catmull-Rom interior window (0..3) with fx = -2^-24.
TEST(SmoothInside, TheNudgeDecidesTheWindow) {
  using point_reference::Kernel;
  std::mt19937 rng(4);
  TestImage<double, C1> d(10, 8);
  d.Fill([&](int, int, int) { return std::uniform_real_distribution<double>(-50, 50)(rng); });
  const ImageRect all{0, 0, 10, 8};
  auto window = [&](int x0, int y0) {
    return [&d, x0, y0](int j, int k) { return d.at(x0 + k, y0 + j, 0); };
  };
  const double xc = 3 - 5e-8;
  EXPECT_TRUE(point_reference::Agrees(
      SmoothPoint<double>(d, all, xc, 3, 0, InterCubic),
      point_reference::Interpolate(Kernel::kLagrange, (xc - 1) - 2, 0.0, window(2, 2)), 1));
  const double xl = 4.99999995;
  EXPECT_TRUE(point_reference::Agrees(
      SmoothPoint<double>(d, all, xl, 4, 0, InterLanczos3),
      point_reference::Interpolate(Kernel::kLanczos3, (5 - 2) - xl, -2.0, window(3, 2)), 1));
  TestImage<float, C1> f(8, 8);
  f.Fill([&](int, int, int) { return std::uniform_real_distribution<float>(-50, 50)(rng); });
  const float xr = 1 - 1.0f / (1 << 24);
  EXPECT_TRUE(point_reference::Agrees(
      SmoothPoint<float>(f, {0, 0, 8, 8}, xr, 3, 0, InterCatmullRom),
      point_reference::Interpolate(Kernel::kCatmullRom, xr - 1, 0.0f,
                                   [&](int j, int k) { return f.at(k, 2 + j, 0); }),
      1));
}

// 8u bilinear on an image wider than 32768 pixels: (srcW - 1) 65536 no longer
// fits 32 bits; the fixed point is formed in 64 bits, so the last column and
// the columns before it still interpolate by the same rule.
TEST(SmoothInside, FixedPointBilinearOnImagesWiderThan32768) {
  const int width = 40000;
  TestImage<uint8_t, C1> src(ImageShape{width, 2, Placement::AtAllocationEnd, 0});
  src.Fill([](int x, int y, int) { return uint8_t((x * 7 + y * 50) & 255); });
  const ImageRect all{0, 0, width, 2};
  EXPECT_EQ(src.at(width - 1, 1, 0), SmoothPoint<uint8_t>(src, all, float(width - 1), 1, 0,
                                                         InterLinear));
  for (int x : {32767, 35000, width - 2}) {
    const double a = src.at(x, 0, 0), b = src.at(x + 1, 0, 0);
    EXPECT_EQ(int(std::floor((a + b) / 2 + 0.5)),
              SmoothPoint<uint8_t>(src, all, float(x) + 0.5f, 0, 0, InterLinear))
        << x;
  }
}

// AC4: the fourth channel is neither read nor written, inside or in the band.
TEST(SmoothInside, AlphaIsNeverWritten) {
  TestImage<float, AC4> src(8, 8);
  FillPattern(src, 3);
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3}) {
    CoordinateMaps<float> maps(4, 1);
    maps.Set(0, 0, 3.5f, 3.25f);  // inside
    maps.Set(1, 0, 0.5f, 3.25f);  // left band
    maps.Set(2, 0, 6.5f, 6.5f);   // corner
    maps.Set(3, 0, 1.0f, 0.0f);   // inside, at the box's corner pixel
    TestImage<float, AC4> dst(4, 1);
    FillPattern(dst, 4);
    const TestImage<float, AC4> before(dst);
    ASSERT_EQ(StatusOk, Remap(src, {1, 0, 6, 7}, maps, dst, mode | InterSmoothEdge));
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(SameBits(before.at(i, 0, 3), dst.at(i, 0, 3))) << mode << " pixel " << i;
      EXPECT_FALSE(SameBits(before.at(i, 0, 0), dst.at(i, 0, 0))) << mode << " pixel " << i;
    }
  }
}

}  // namespace
