// Nearest-neighbour warp kernels: whole warps against the nearest source pixel
// of the exact back map, the SSE2 members against the scalar ones, worked
// positions, and the index clamp under maps that leave the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "planar/warp/warp.h"
#include "planar/warp/warp_nearest.h"
#include "tests/planar/warp/warp_check.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/planar/warp/warp_kernel_run.h"
#include "tests/support/core_double.h"

namespace {

using planar_test::TestImage;

template <class Case>
class WarpNearest : public warp_test::NoLeaks {};
TYPED_TEST_SUITE(WarpNearest, warp_test::AllWarpCases);

// Every written element is the source element at (round(x), round(y)) of the
// exact back map; where (x, y) is within 1e-9 of a tie either neighbour.
TYPED_TEST(WarpNearest, RandomWarpsCopyTheNearestPixel) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(100 + TypeParam::kCode);
  int written = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
    const int n = warp_test::RunAndCheck<T, L>(
        s, InterNearest, trial, [](TestImage<T, L>& src, double x, double y, int c, T value) {
          bool tie = false;
          const int32_t ix = warp_test::NearestColumn(x, src.width() - 1, &tie);
          const int32_t iy = warp_test::NearestColumn(y, src.height() - 1, &tie);
          for (int32_t dy = tie ? -1 : 0; dy <= (tie ? 1 : 0); ++dy)
            for (int32_t dx = tie ? -1 : 0; dx <= (tie ? 1 : 0); ++dx) {
              const int32_t sx = std::clamp(ix + dx, 0, src.width() - 1);
              const int32_t sy = std::clamp(iy + dy, 0, src.height() - 1);
              if (std::memcmp(&src.at(sx, sy, c), &value, sizeof(T)) == 0) return true;
            }
          return false;
        });
    ASSERT_GE(n, 0) << "trial " << trial;
    written += n;
  }
  EXPECT_GT(written, 200);
}

// Scalar and SSE2 members on the same spans: span lengths 0 to 9 from varied
// first columns, one empty row between, a source one element off alignment,
// and back maps that stay inside the plane or leave it far (the indices are
// held in the plane, so the two agree there too).
TYPED_TEST(WarpNearest, Sse2MatchesScalar) {
  using Bits = typename TypeParam::Bits;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(200 + TypeParam::kCode);
  TestImage<Bits, L> src(
      warp_test::ImageShape{17, 13, warp_test::Placement::Guarded, 1, int(sizeof(Bits))});
  src.Fill([&](int, int, int) { return Bits(rng()); });
  const std::vector<RowSpan> spans = warp_test::SweepSpans();
  const BackMatrix2x3 maps[] = {
      {0.83, -0.41, 5.2, 0.37, 0.91, 1.3},
      {1.7, 0.2, -3.0, -0.3, 1.4, -2.0},  // leaves the plane on every side
      {-1e6, 0, 2e6, 0, 1e6, -4e6},       // far outside
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0},
  };
  for (const BackMatrix2x3& back : maps) {
    TestImage<Bits, L> scalar(20, 16), vector(20, 16);
    warp_test::RunKernel(&WarpNearestScalar<Bits, L>, src, scalar, 3, spans, back);
    warp_test::RunKernel(&WarpNearestSse2<Bits, L>, src, vector, 3, spans, back);
    EXPECT_EQ(scalar.Snapshot(), vector.Snapshot()) << back.b00;
  }
}

// Clamped indices keep a map whose rounding leaves the plane inside it: a
// shear with c00 tiny passes every check, and each row's sliver lies within
// 1e-13 beside the whole column X = Y, which the span scan then takes. Its
// position is off by the distance times b00 = 1 / c00: hundredths of a pixel
// at 1e-11, five pixels at 1e-14, past the first or the last column. The
// source plane ends where its allocation ends; every written pixel comes from
// the source row it maps to.
TYPED_TEST(WarpNearest, TinyScaleShearsStayInsideTheSource) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(300 + TypeParam::kCode);
  TestImage<T, L> src(warp_test::ImageShape{9, 7, warp_test::Placement::AtAllocationEnd});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  for (double c00 : {1e-11, 1e-12, 1e-13, 1e-14}) {
    for (double c02 : {5e-14, -(8 * c00 + 5e-14)}) {
      const AffineMatrix2x3 m{c00, 1, c02, 0, 1, 0};
      TestImage<T, L> dst(20, 10);
      dst.Fill([](int, int, int) { return warp_test::FillA<T>(); });
      const Status status = ownpi_WarpAffine(warp_test::SrcOf(src), src.size(), src.step(),
                                             {0, 0, 9, 7}, warp_test::DstOf(dst), dst.step(),
                                             {0, 0, 20, 10}, TypeParam::kCode, &m, InterNearest);
      ASSERT_EQ(StatusOk, status) << c00;
      int rows = 0;
      for (int32_t Y = 0; Y < 7; ++Y) {
        if (dst.at(Y, Y, 0) == warp_test::FillA<T>())
          continue;  // row clipped away (or a sample equal to the fill)
        ++rows;
        for (int c = 0; c < planar::kChannels<L>; ++c) {
          const T v = dst.at(Y, Y, c);
          bool inRow = false;
          for (int32_t x = 0; x < 9; ++x)
            inRow = inRow || std::memcmp(&v, &src.at(x, Y, c), sizeof(T)) == 0;
          EXPECT_TRUE(inRow) << c00 << " " << c02 << " row " << Y;
        }
      }
      EXPECT_GE(rows, 5) << c00 << " " << c02;
    }
  }
}

using WarpNearestValues = WarpNearest<warp_test::WarpCase<float, planar::C1>>;

// A position exactly between two columns takes the right one; one a little
// below 0 takes column 0; positions past the last column take the last.
TEST_F(WarpNearestValues, TiesAndEdges) {
  TestImage<uint32_t, planar::C1> src(5, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) src.at(x, y, 0) = uint32_t(10 * y + x);
  struct Case {
    double x, y;
    uint32_t expected;
  };
  const Case cases[] = {{2.5, 0, 3},      {1.5, 1.5, 22}, {-1e-9, -1e-9, 0},
                        {-0.49, 2.2, 20}, {4.49, 0, 4},   {4.51, 2.6, 24}};
  for (const Case& c : cases) {
    TestImage<uint32_t, planar::C1> dst(1, 1);
    const std::vector<RowSpan> one{{0, 0}};
    warp_test::RunKernel(ownpi_WarpAffine_NN_32_C1, src, dst, 0, one,
                         BackMatrix2x3{0, 0, c.x, 0, 0, c.y});
    EXPECT_EQ(c.expected, dst.at(0, 0, 0)) << c.x << "," << c.y;
  }
}

// NaN payloads and infinities of 32f samples arrive bit for bit.
TEST_F(WarpNearestValues, FloatBitsArriveUnchanged) {
  TestImage<float, planar::C4> src(2, 2), dst(2, 2);
  const uint32_t patterns[4] = {0x7FC01234u, 0xFF800000u, 0x7F800000u, 0x80000001u};
  for (int c = 0; c < 4; ++c) std::memcpy(&src.at(1, 1, c), &patterns[c], 4);
  const std::vector<RowSpan> one{{0, 1}};
  warp_test::RunKernel(ownpi_WarpAffine_NN_32_C4, src, dst, 0, one,
                       BackMatrix2x3{0, 0, 1, 0, 0, 1});
  for (int x = 0; x < 2; ++x)
    for (int c = 0; c < 4; ++c) {
      uint32_t bits;
      std::memcpy(&bits, &dst.at(x, 0, c), 4);
      EXPECT_EQ(patterns[c], bits) << x << " " << c;
    }
}

// Rows with empty spans still advance the row base: every written pixel of a
// sheared map with empty rows between copies the pixel its exact position
// rounds to.
TEST_F(WarpNearestValues, EmptyRowsAdvanceTheRowBase) {
  TestImage<uint32_t, planar::C1> src(30, 30), dst(12, 8);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 30; ++x) src.at(x, y, 0) = uint32_t(1000 * y + x);
  const BackMatrix2x3 back{1.0, 0.5, 1.25, 0.25, 2.0, 0.4};
  const std::vector<RowSpan> spans{{2, 5}, {1, 0}, {0, 9}, {7, 3}, {3, 4}, {5, 11}};
  dst.Fill([](int, int, int) { return 7u; });
  warp_test::RunKernel(ownpi_WarpAffine_NN_32_C1, src, dst, 2, spans, back);
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t X = 0; X < 12; ++X) {
      const int32_t Y = 2 + i;
      const bool inSpan = X >= spans[i].xStart && X <= spans[i].xEnd;
      const double x = back.b00 * X + back.b01 * Y + back.b02 + 0.5;
      const double y = back.b10 * X + back.b11 * Y + back.b12 + 0.5;
      const uint32_t expected = inSpan ? uint32_t(1000 * std::floor(y) + std::floor(x)) : 7u;
      EXPECT_EQ(expected, dst.at(X, Y, 0)) << X << "," << Y;
    }
}

}  // namespace
