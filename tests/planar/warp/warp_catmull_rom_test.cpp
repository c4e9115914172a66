// Catmull-Rom warp kernels: whole warps against the clamped-window reference,
// spans over narrow and small planes at their accumulated positions, the
// SSE2 members against the scalar ones to the bit, the last column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "planar/warp/warp.h"
#include "planar/warp/warp_catmull_rom.h"
#include "tests/planar/support/window_reference.h"
#include "tests/planar/warp/warp_check.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/planar/warp/warp_kernel_run.h"

namespace {

using planar_test::TestImage;
using point_reference::Kernel;

// The reference at source position (x, y): integer parts trunc(v + 1e-7),
// fractions v - i rounded to single, taps clamped into the plane.
template <class T, class L>
point_reference::Value Expected(const TestImage<T, L>& src, double x, double y, int c) {
  const int64_t ix = window_reference::IntegerPart(x), iy = window_reference::IntegerPart(y);
  return window_reference::ClampedWindow(
      Kernel::kCatmullRom, ix, iy, float(x - double(ix)), float(y - double(iy)),
      src.width() - 1, src.height() - 1,
      [&](int32_t cx, int32_t cy) { return src.at(cx, cy, c); });
}

template <class Case>
class WarpCatmullRom : public warp_test::NoLeaks {};
TYPED_TEST_SUITE(WarpCatmullRom, warp_test::AllWarpCases);

// Random maps over planes of 2 to 24 pixels a side: the small ones keep
// Catmull-Rom with every window on the edge path.
TYPED_TEST(WarpCatmullRom, RandomWarpsMatchTheReference) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(700 + TypeParam::kCode);
  int written = 0;
  for (int trial = 0; trial < 30; ++trial) {
    const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
    const int n = warp_test::RunAndCheck<T, L>(
        s, InterCatmullRom, trial, [&](TestImage<T, L>& src, double x, double y, int c, T value) {
          const ::testing::AssertionResult r = point_reference::Agrees(value, Expected(src, x, y, c), 1);
          if (!r) ADD_FAILURE() << r.message();
          return bool(r);
        });
    ASSERT_GE(n, 0) << "trial " << trial;
    written += n;
  }
  EXPECT_GT(written, 200);
}

// Spans at positions accumulated as the kernels define them (row base plus
// b00 per pixel), on planes 3 and 4 wide and a wider one, each ending its
// allocation; the map runs over every column and row band, the last column
// and a little beyond the plane.
TYPED_TEST(WarpCatmullRom, SpansMatchTheReferenceAtTheirPositions) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  constexpr int kWritten = planar::kChannels<L>;
  std::mt19937 rng(800 + TypeParam::kCode);
  for (ImageSize size : {ImageSize{3, 5}, ImageSize{4, 4}, ImageSize{11, 7}}) {
    TestImage<T, L> src(
        warp_test::ImageShape{size.width, size.height, warp_test::Placement::AtAllocationEnd});
    src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
    const double sx = (size.width + 0.6) / 23.0, sy = (size.height + 0.4) / 9.0;
    const BackMatrix2x3 back{sx, 0.013, -0.3, -0.011, sy, -0.2};
    const std::vector<RowSpan> spans(9, RowSpan{0, 23});
    TestImage<T, L> dst(24, 11);
    warp_test::RunKernel(kWarpCatmullRomKernels[6 * TypeParam::kType + L::kWarpIndex],
                         src, dst, 2, spans, back);
    ASSERT_TRUE(dst.GuardsIntact());
    double baseX = back.b01 * 2 + back.b02, baseY = back.b11 * 2 + back.b12;
    for (int32_t Y = 2; Y < 11; ++Y, baseX += back.b01, baseY += back.b11) {
      double x = back.b00 * 0 + baseX, y = back.b10 * 0 + baseY;
      for (int32_t X = 0; X < 24; ++X, x += back.b00, y += back.b10)
        for (int c = 0; c < kWritten; ++c)
          ASSERT_TRUE(point_reference::Agrees(dst.at(X, Y, c), Expected(src, x, y, c), 1))
              << size.width << " x " << size.height << " pixel " << X << ", " << Y << " at " << x
              << ", " << y;
    }
  }
}

TYPED_TEST(WarpCatmullRom, Sse2MatchesScalar) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(900 + TypeParam::kCode);
  TestImage<T, L> src(
      warp_test::ImageShape{17, 13, warp_test::Placement::Guarded, 1, int(sizeof(T))});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  const std::vector<RowSpan> spans = warp_test::SweepSpans();
  const BackMatrix2x3 maps[] = {
      {0.83, -0.41, 5.2, 0.37, 0.91, 1.3},
      {1.7, 0.2, -3.0, -0.3, 1.4, -2.0},  // leaves the plane on every side
      {-1e6, 0, 2e6, 0, 1e6, -4e6},       // far outside
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0},
      {0.5, 0, 15.5, 0, 0.5, 11.7},  // runs onto the last column and row
  };
  for (const BackMatrix2x3& back : maps) {
    TestImage<T, L> scalar(20, 16), vector(20, 16);
    warp_test::RunKernel(&WarpCatmullRomScalar<T, L>, src, scalar, 3, spans, back);
    warp_test::RunKernel(&WarpCatmullRomSse2<T, L>, src, vector, 3, spans, back);
    EXPECT_EQ(scalar.Snapshot(), vector.Snapshot()) << back.b00 << " " << back.b02;
  }
}

// Points on the last column (x = srcW - 1, fraction 0, the edge list
// [srcW - 2, 1, 1, 1]) and on pixel rows return the samples there; so do
// points a hair below a whole number (4.99999995 counts as 5).
TEST(WarpCatmullRomEdges, WholeNumberPositionsReturnTheSamples) {
  std::mt19937 rng(11);
  TestImage<uint8_t, planar::C3> src(
      warp_test::ImageShape{9, 6, warp_test::Placement::AtAllocationEnd});
  src.Fill([&](int, int, int) { return uint8_t(rng()); });
  struct {
    BackMatrix2x3 back;
    int32_t col, row;
  } const cases[] = {{{0, 0, 8, 0, 0, 3}, 8, 3},
                     {{0, 0, 8, 0, 0, 5}, 8, 5},
                     {{0, 0, 0, 0, 0, 0}, 0, 0},
                     {{0, 0, 4.99999995, 0, 0, 2}, 5, 2}};
  for (const auto& cs : cases) {
    TestImage<uint8_t, planar::C3> dst(3, 1);
    warp_test::RunKernel(ownpi_WarpAffine_CR_8u_C3, src, dst, 0, {RowSpan{0, 2}}, cs.back);
    for (int X = 0; X < 3; ++X)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(src.at(cs.col, cs.row, c), dst.at(X, 0, c)) << cs.col << ", " << cs.row;
  }
}

// Nothing is written for yLast < yFirst or when every span is empty.
TEST(WarpCatmullRomEdges, EmptySpansWriteNothing) {
  TestImage<float, planar::P4> src(6, 6), dst(6, 6);
  const std::vector<uint8_t> before = dst.Snapshot();
  const BackMatrix2x3 back{1, 0, 0, 0, 1, 0};
  warp_test::RunKernel(ownpi_WarpAffine_CR_32f_P4, src, dst, 0, {RowSpan{3, 2}, RowSpan{1, 0}},
                       back);
  EXPECT_TRUE(dst.Unchanged(before));
  const RowSpan span{0, 5};
  void* planes[4];
  for (int p = 0; p < 4; ++p) planes[p] = dst.dst()[p];
  ownpi_WarpAffine_CR_32f_P4(warp_test::SrcOf(src), planes, src.step(), dst.step(), 3, 2, &span,
                             &back, 5, 5, nullptr);
  EXPECT_TRUE(dst.Unchanged(before));
}

}  // namespace
