// Catmull-Rom and Lanczos-3 remap kernels at the rules' edges: the integer
// part's allowance, the last column, coordinates a hair below a whole number,
// the scalar twins against the members to the bit, empty blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "planar/remap/remap_point.h"
#include "planar/remap/remap_point_body.h"
#include "planar/remap/remap_tables.h"
#include "tests/planar/remap/remap_point_check.h"

namespace {

using namespace remap_point_test;

// Runs kernel k directly on the whole of src through maps into dst.
template <class T, class L, class M>
void RunKernel(RemapKernel k, const TestImage<T, L>& src, const CoordinateMaps<M>& maps,
               TestImage<T, L>& dst, ImageBox box) {
  k(src.src(), src.step(), KernelDst(dst), dst.step(), &maps.x.at(0, 0, 0), maps.x.step(),
    &maps.y.at(0, 0, 0), maps.y.step(), maps.width(), maps.height(), box.x0, box.y0, box.x1,
    box.y1, src.width() - 1, src.height() - 1);
}

ImageBox WholeBox(int w, int h) { return {0, 0, w - 1, h - 1}; }

// x = srcW - 1 (and y = srcH - 1): the edge window [srcW - 2, srcW - 1 x 3]
// with fraction 0 takes the last column (row) exactly, for both kernels; the
// source ends its allocation there.
TEST(RemapPointEdges, LastColumnAndRowTakeTheirSamples) {
  std::mt19937 rng(3);
  TestImage<uint8_t, C3> s8(ImageShape{9, 7, Placement::AtAllocationEnd});
  s8.Fill([&](int, int, int) { return uint8_t(rng()); });
  TestImage<float, P3> s32(ImageShape{9, 7, Placement::AtAllocationEnd});
  s32.Fill([&](int, int, int) { return float(int(rng() % 2001) - 1000); });
  const float pts[][2] = {{8, 3}, {8, 6}, {2, 6}, {0, 6}, {8, 0}};
  CoordinateMaps<float> maps(5, 1);
  for (int k = 0; k < 5; ++k) maps.Set(k, 0, pts[k][0], pts[k][1]);
  for (RemapKernel k8 : {ownpi_Remap_CR_8u_C3, ownpi_Remap_L3_8u_C3}) {
    TestImage<uint8_t, C3> d(5, 1);
    RunKernel(k8, s8, maps, d, WholeBox(9, 7));
    for (int k = 0; k < 5; ++k)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s8.at(int(pts[k][0]), int(pts[k][1]), c), d.at(k, 0, c)) << k << " " << c;
  }
  // Catmull-Rom weighs (0, 1, 0, 0) and keeps the float; Lanczos-3 adds
  // weights of about 1e-17, far below half a unit of these samples.
  for (RemapKernel k32 : {ownpi_Remap_CR_32f_P3, ownpi_Remap_L3_32f_P3}) {
    TestImage<float, P3> d(5, 1);
    RunKernel(k32, s32, maps, d, WholeBox(9, 7));
    for (int k = 0; k < 5; ++k)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s32.at(int(pts[k][0]), int(pts[k][1]), c), d.at(k, 0, c)) << k << " " << c;
  }
}

// The largest float below 1, 0.99999994: the allowance lifts it to integer
// part 1. Catmull-Rom then takes the interior window 0..3 with fx = -2^-24;
// Lanczos-3 the edge window with fx = (1 - 2) - x, which rounds to -2 exactly
// and so picks tap 2, column 1, for the integer types.
TEST(RemapPointEdges, AHairBelowOneCountsAsOne) {
  const float x = std::nextafter(1.0f, 0.0f);
  TestImage<float, C1> s32(8, 8);
  s32.Fill([](int cx, int cy, int) { return float(cx * cx * 37 - cy * 11); });
  CoordinateMaps<float> maps(1, 1);
  maps.Set(0, 0, x, 3);
  TestImage<float, C1> d32(1, 1);
  RunKernel(ownpi_Remap_CR_32f_C1, s32, maps, d32, WholeBox(8, 8));
  const auto sample = [&](int32_t cx, int32_t cy) { return s32.at(cx, cy, 0); };
  const point_reference::Value interior = window_reference::ClampedWindow(
      Kernel::kCatmullRom, 1, 3, -std::ldexp(1.0f, -24), 0.0f, 7, 7, sample);
  EXPECT_TRUE(point_reference::Agrees(d32.at(0, 0, 0), interior, 1));

  TestImage<uint16_t, C1> s16(8, 8);
  s16.Fill([](int cx, int cy, int) { return uint16_t(1000 * cx + 7 * cy); });
  TestImage<uint16_t, C1> d16(1, 1);
  RunKernel(ownpi_Remap_L3_16u_C1, s16, maps, d16, WholeBox(8, 8));
  EXPECT_EQ(s16.at(1, 3, 0), d16.at(0, 0, 0));
}

// With double maps 3.99999995 counts as 4: Catmull-Rom takes the interior
// window 3..6 (fx about -5e-8) on a 7-wide source, Lanczos-3 the interior
// window 2..7 (fx = -1.99999995) on an 8-wide one. One bright column tells
// the windows apart: column 6 has a weight of about -1.25e-15 in the
// Catmull-Rom window of 4 and none in that of 3; column 1 lies outside the
// Lanczos-3 window of 4 and would weigh about 1e-8 in that of 3.
TEST(RemapPointEdges, DoubleMapsCountAHairBelowAsTheWholeNumber) {
  const double x = 3.99999995;
  struct {
    RemapKernel kernel;
    Kernel which;
    int width, bright;
    double lo, hi;  // where the result lies
  } const cases[] = {{ownpi_Remap_CR_64f_C1, Kernel::kCatmullRom, 7, 6, 1 - 2e-9, 1 - 5e-10},
                     {ownpi_Remap_L3_64f_C1, Kernel::kLanczos3, 8, 1, 1 - 1e-12, 1 + 1e-12}};
  for (const auto& cs : cases) {
    TestImage<double, C1> src(cs.width, 8);
    src.Fill([&](int cx, int, int) { return cx == cs.bright ? 1e6 : 1.0; });
    CoordinateMaps<double> maps(1, 1);
    maps.Set(0, 0, x, 4);
    TestImage<double, C1> dst(1, 1);
    RunKernel(cs.kernel, src, maps, dst, WholeBox(cs.width, 8));
    const point_reference::Value want = window_reference::ClampedWindow(
        cs.which, 4, 4, window_reference::RemapFraction(cs.which, x, 4),
        window_reference::RemapFraction(cs.which, 4.0, 4), cs.width - 1, 7,
        [&](int32_t cx, int32_t cy) { return src.at(cx, cy, 0); });
    EXPECT_TRUE(point_reference::Agrees(dst.at(0, 0, 0), want, 0)) << cs.width;
    EXPECT_GE(dst.at(0, 0, 0), cs.lo) << cs.width;
    EXPECT_LE(dst.at(0, 0, 0), cs.hi) << cs.width;
  }
}

// The members (SSE2 point forms) and the scalar twins give the same bytes on
// random maps over sources of the smallest sizes and a wider one.
template <class K, class T, class L>
void TwinsAgree(uint32_t seed) {
  using M = RemapMapOf<T>;
  std::mt19937 rng(seed);
  for (ImageSize size : {ImageSize{6, 6}, ImageSize{4, 9}, ImageSize{15, 7}}) {
    if (K::kTaps == 6 && size.width < 6) continue;
    TestImage<T, L> src(ImageShape{size.width, size.height, Placement::AtAllocationEnd});
    src.Fill([&](int, int, int) { return WideSample<T>(rng); });
    CoordinateMaps<M> maps(17, 5);
    const ImageBox box = WholeBox(size.width, size.height);
    FillMixedPositions(maps, box, size, rng);
    TestImage<T, L> vec(17, 5), sca(17, 5);
    RunKernel(&RemapPoint<K, T, L>, src, maps, vec, box);
    RunKernel(&RemapPoint<K, T, L, planar::PointFormsScalar>, src, maps, sca, box);
    EXPECT_TRUE(SameImage(sca, vec)) << size.width << " x " << size.height;
  }
}

TEST(RemapPointEdges, ScalarTwinsGiveTheMembersBits) {
  TwinsAgree<planar::CatmullRom, uint8_t, C1>(1);
  TwinsAgree<planar::CatmullRom, float, AC4>(2);
  TwinsAgree<planar::CatmullRom, int16_t, P4>(3);
  TwinsAgree<planar::CatmullRom, double, C3>(4);
  TwinsAgree<planar::Lanczos3, uint16_t, C4>(5);
  TwinsAgree<planar::Lanczos3, float, C1>(6);
  TwinsAgree<planar::Lanczos3, uint8_t, P3>(7);
  TwinsAgree<planar::Lanczos3, double, AC4>(8);
}

// Called directly, a block of width or height 0 or below writes nothing.
TEST(RemapPointEdges, EmptyBlocksWriteNothing) {
  TestImage<uint8_t, P4> src(8, 8);
  FillPattern(src, 1);
  CoordinateMaps<float> maps(2, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) maps.Set(i, j, 3.5f, 2.5f);
  for (RemapKernel k : {ownpi_Remap_CR_8u_P4, ownpi_Remap_L3_8u_P4})
    for (auto wh : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 2}, std::pair{2, -3}}) {
      TestImage<uint8_t, P4> dst(2, 2);
      const std::vector<uint8_t> before = dst.Snapshot();
      k(src.src(), src.step(), KernelDst(dst), dst.step(), &maps.x.at(0, 0, 0), maps.x.step(),
        &maps.y.at(0, 0, 0), maps.y.step(), wh.first, wh.second, 0, 0, 7, 7, 7, 7);
      EXPECT_TRUE(dst.Unchanged(before)) << wh.first << " x " << wh.second;
    }
}

}  // namespace
