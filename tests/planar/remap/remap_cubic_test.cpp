// Cubic remap: every driver against the double Lagrange reference over random
// maps, regions and image placements; the documented windows at the edges,
// overshoot, the small-image fallback into cubic, and empty blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "planar/remap/remap.h"
#include "planar/remap/remap_cubic.h"
#include "planar/remap/remap_tables.h"
#include "tests/planar/support/lagrange_reference.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

// Every pixel of dst against the reference where its position lies in the box
// (the written elements only), byte for byte against before elsewhere.
template <class T, class L, class M>
::testing::AssertionResult MatchesCubic(const TestImage<T, L>& src, const TestImage<T, L>& before,
                                        const TestImage<T, L>& dst, const CoordinateMaps<M>& maps,
                                        const ImageBox& box) {
  if (!dst.GuardsIntact()) return ::testing::AssertionFailure() << "guard bytes overwritten";
  constexpr int kWritten = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i) {
      const double x = maps.x.at(i, j, 0), y = maps.y.at(i, j, 0);
      const bool inside = InsideBox(x, y, box);
      for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c) {
        const T got = dst.at(i, j, c);
        if (inside && c < kWritten) {
          const auto want = lagrange_reference::CubicExpected<T>(
              [&](int32_t cx, int32_t cy) { return src.at(cx, cy, c); }, x, y, src.width() - 1,
              src.height() - 1);
          if (!(std::fabs(double(got) - want.v) <= want.tolerance))
            return ::testing::AssertionFailure()
                   << "pixel (" << i << ", " << j << ") at (" << x << ", " << y << ") element "
                   << c << ": got " << +got << ", reference " << want.v;
        } else if (std::memcmp(&got, &before.at(i, j, c), sizeof(T)) != 0) {
          return ::testing::AssertionFailure()
                 << "pixel (" << i << ", " << j << ") element " << c << " written";
        }
      }
    }
  return ::testing::AssertionSuccess();
}

template <class C>
class CubicRemap : public ::testing::Test {};
TYPED_TEST_SUITE(CubicRemap, AllRemapCases);

// Positions inside, on and across the box, on images whose last row ends the
// allocation and on guarded ones; whole and partial regions (windows near a
// partial region's edge read the image beyond it), a 4 x 4 source.
TYPED_TEST(CubicRemap, MatchesTheLagrangeReference) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  using M = typename TypeParam::Map;
  std::mt19937 rng(19);
  const struct {
    ImageSize size;
    ImageRect roi;
  } cases[] = {{{13, 11}, {0, 0, 13, 11}}, {{13, 11}, {2, 1, 9, 8}},  {{13, 11}, {12, 0, 5, 3}},
               {{13, 11}, {0, 10, 4, 1}},  {{4, 4}, {0, 0, 4, 4}},    {{5, 7}, {1, 2, 100, 100}}};
  for (Placement placement : {Placement::Guarded, Placement::AtAllocationEnd})
    for (const auto& cs : cases) {
      TestImage<T, L> src(ImageShape{cs.size.width, cs.size.height, placement});
      FillPattern(src, 1);
      const ImageBox box = RemapClip(src.size(), cs.roi);
      CoordinateMaps<M> maps(ImageShape{11, 5, placement});
      FillMixedPositions(maps, box, src.size(), rng);
      TestImage<T, L> dst(ImageShape{11, 5, placement, 2, 0});
      FillPattern(dst, 2);
      const TestImage<T, L> before(dst);
      ASSERT_EQ(StatusOk, Remap(src, cs.roi, maps, dst, InterCubic));
      EXPECT_TRUE(MatchesCubic(src, before, dst, maps, box))
          << cs.size.width << " x " << cs.size.height << " roi x " << cs.roi.x << " y "
          << cs.roi.y;
    }
}

// 8u, 16u and 32f saturate (or keep) an overshoot: a step from 0 to the top
// dips below 0 half a pixel before it and rises above the top half a pixel
// after it.
TYPED_TEST(CubicRemap, Overshoot) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  using M = typename TypeParam::Map;
  const double top = std::is_integral_v<T> ? double(std::numeric_limits<T>::max()) : 1000.0;
  TestImage<T, L> src(8, 6);
  src.Fill([&](int x, int, int) { return x < 4 ? T(0) : T(top); });
  CoordinateMaps<M> maps(2, 1);
  maps.Set(0, 0, M(2.5), M(2));
  maps.Set(1, 0, M(4.5), M(2));
  TestImage<T, L> dst(2, 1);
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 8, 6}, maps, dst, InterCubic));
  constexpr int kWritten = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int c = 0; c < kWritten; ++c) {
    if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
      EXPECT_EQ(T(0), dst.at(0, 0, c));
      EXPECT_EQ(T(top), dst.at(1, 0, c));
    } else if constexpr (std::is_integral_v<T>) {  // 16s: from 0 to 32767, -2048 and saturation
      EXPECT_EQ(T(-2048), dst.at(0, 0, c));
      EXPECT_EQ(T(32767), dst.at(1, 0, c));
    } else {
      EXPECT_NEAR(-top / 16, double(dst.at(0, 0, c)), 1e-3);
      EXPECT_NEAR(top * 17 / 16, double(dst.at(1, 0, c)), 1e-3);
    }
  }
}

// The point family at the image's edges: x = xLast takes the window at
// xLast - 3 with fx = 2 and 16s returns the sample there (64f up to the last
// bits); x in the first band takes column 0 (x = 0 gives fx = -1 and column 0).
TEST(CubicRemapPoints, EdgeWindowsReturnTheSamples) {
  TestImage<int16_t, C1> s16(9, 6);
  FillPattern(s16, 3);
  TestImage<double, C1> s64(9, 6);
  FillPattern(s64, 3);
  const double pts[][2] = {{8, 2}, {8, 5}, {0, 3}, {0, 0}, {7, 4}, {3, 5}};
  CoordinateMaps<float> m16(6, 1);
  CoordinateMaps<double> m64(6, 1);
  for (int k = 0; k < 6; ++k) {
    m16.Set(k, 0, float(pts[k][0]), float(pts[k][1]));
    m64.Set(k, 0, pts[k][0], pts[k][1]);
  }
  TestImage<int16_t, C1> d16(6, 1);
  TestImage<double, C1> d64(6, 1);
  ASSERT_EQ(StatusOk, Remap(s16, {0, 0, 9, 6}, m16, d16, InterCubic));
  ASSERT_EQ(StatusOk, Remap(s64, {0, 0, 9, 6}, m64, d64, InterCubic));
  for (int k = 0; k < 6; ++k) {
    const int x = int(pts[k][0]), y = int(pts[k][1]);
    EXPECT_EQ(s16.at(x, y, 0), d16.at(k, 0, 0)) << x << ", " << y;
    EXPECT_NEAR(s64.at(x, y, 0), d64.at(k, 0, 0), 1e-12 * std::fabs(s64.at(x, y, 0)) + 1e-12)
        << x << ", " << y;
  }
}

// With double maps a position less than 1e-7 below a whole number counts as
// that number: 4.99999995 takes the window at column 4 (fx about -5e-8), not
// the one at 3. Column 7 alone is bright, so only the window at 4 sees it.
TEST(CubicRemapPoints, DoubleMapsCountAHairBelowAsTheWholeNumber) {
  TestImage<double, C1> src(10, 6);
  src.Fill([](int x, int, int) { return x == 7 ? 1e6 : 0.0; });
  CoordinateMaps<double> maps(1, 1);
  const double x = 4.99999995;
  maps.Set(0, 0, x, 2);
  TestImage<double, C1> dst(1, 1);
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 10, 6}, maps, dst, InterCubic));
  const auto window4 = lagrange_reference::InWindow(
      [&](int32_t cx, int32_t cy) { return src.at(cx, cy, 0); }, 4, 1, x - 4, 1.0);
  EXPECT_NE(0.0, dst.at(0, 0, 0));
  EXPECT_NEAR(window4.v, dst.at(0, 0, 0), 1e-15);
}

// An 8u source of exactly 4 x 4: every position weighs the one window (0, 0),
// whose first and last bands hold the table's ends.
TEST(CubicRemapRows, FourByFourSourceUsesOneWindow) {
  TestImage<uint8_t, C1> src(4, 4);
  FillPattern(src, 5);
  const float pts[][2] = {{0, 3},    {3, 0},     {0.5f, 1},    {1.5f, 2.5f}, {2, 0.25f},
                          {2.75f, 3}, {1, 1.75f}, {3, 2.5f},    {0.25f, 0.75f}};
  const int n = int(sizeof pts / sizeof pts[0]);
  CoordinateMaps<float> maps(n, 1);
  for (int k = 0; k < n; ++k) maps.Set(k, 0, pts[k][0], pts[k][1]);
  TestImage<uint8_t, C1> dst(n, 1);
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 4, 4}, maps, dst, InterCubic));
  for (int k = 0; k < n; ++k) {
    const auto ref = lagrange_reference::InWindow(
        [&](int32_t cx, int32_t cy) { return src.at(cx, cy, 0); }, 0, 0, pts[k][0], pts[k][1]);
    EXPECT_NEAR(std::clamp(ref.v, 0.0, 255.0), dst.at(k, 0, 0), 0.75) << k;
  }
  // At the corners the sample itself.
  EXPECT_EQ(src.at(0, 3, 0), dst.at(0, 0, 0));
  EXPECT_EQ(src.at(3, 0, 0), dst.at(1, 0, 0));
}

// Lanczos-3 on a source 5 columns wide falls back to cubic: the same output as
// a cubic request.
TYPED_TEST(CubicRemap, LanczosOnANarrowSourceRunsCubic) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  using M = typename TypeParam::Map;
  std::mt19937 rng(5);
  TestImage<T, L> src(5, 100);
  FillPattern(src, 4);
  CoordinateMaps<M> maps(7, 3);
  FillMixedPositions(maps, ImageBox{0, 0, 4, 99}, src.size(), rng);
  TestImage<T, L> lanczos(7, 3), cubic(7, 3);
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 5, 100}, maps, lanczos, InterLanczos3));
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, 5, 100}, maps, cubic, InterCubic));
  EXPECT_TRUE(SameImage(cubic, lanczos));
}

// Called directly, a block of width or height 0 or below writes nothing.
TYPED_TEST(CubicRemap, EmptyBlocksWriteNothing) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  using M = typename TypeParam::Map;
  TestImage<T, L> src(6, 6);
  FillPattern(src, 1);
  CoordinateMaps<M> maps(2, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) maps.Set(i, j, M(2), M(2));
  TestImage<T, L> dst(2, 2);
  const std::vector<uint8_t> before = dst.Snapshot();
  const RemapKernel k = ownpi_RemapFunc[size_t(5 * RemapBlock<T, L>() + 2)];
  for (auto wh : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 2}, std::pair{2, -3}}) {
    RemapCall<T, L> call(src, {0, 0, 6, 6}, maps, dst, InterCubic);
    k(call.srcArg, call.srcStep, KernelDst(dst), call.dstStep, call.xMap, call.xStep, call.yMap, call.yStep,
      wh.first, wh.second, 0, 0, 5, 5, 5, 5);
    EXPECT_TRUE(dst.Unchanged(before)) << wh.first << " x " << wh.second;
  }
}

}  // namespace
