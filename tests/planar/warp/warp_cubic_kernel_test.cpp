// Cubic warp kernels called directly: the SSE2 members against the scalar
// ones to the bit, the coordinate buffer's layout and bounds, and the hold of
// far positions on the interpolator's box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "planar/warp/warp.h"
#include "planar/warp/warp_cubic.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/planar/warp/warp_kernel_run.h"
#include "tests/support/guarded.h"

namespace {

using planar_test::TestImage;
using testing_support::Guarded;

template <class Case>
class WarpCubicKernel : public ::testing::Test {};
TYPED_TEST_SUITE(WarpCubicKernel, warp_test::AllWarpCases);

// Span lengths 0 .. 9 from columns 0 .. 2 (and long spans across the plane),
// maps inside, across and far outside the plane and a NaN one, on a source
// that ends where its allocation ends; the coordinate buffer is exactly two
// floats per destination column between guard bytes.
TYPED_TEST(WarpCubicKernel, Sse2MatchesScalar) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(1100 + TypeParam::kCode);
  TestImage<T, L> src(warp_test::ImageShape{17, 13, warp_test::Placement::AtAllocationEnd});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  const std::vector<RowSpan> sweep = warp_test::SweepSpans();
  const std::vector<RowSpan> across{{0, 70}, {3, 66}, {1, 2}, {5, 69}};
  const BackMatrix2x3 maps[] = {
      {0.83, -0.41, 5.2, 0.37, 0.91, 1.3},
      {1.7, 0.2, -3.0, -0.3, 1.4, -2.0},  // leaves the plane on every side
      {-1e6, 0, 2e6, 0, 1e6, -4e6},       // far outside
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0},
      {0.27, 0.01, -1.3, 0.003, 0.9, 2.2},   // x from -1.3 to 17.6
      {-0.25, 0.0, 16.0, -0.16, 1.0, 12.0},  // from the last column and row inwards
  };
  for (const BackMatrix2x3& back : maps)
    for (const std::vector<RowSpan>* spans : {&sweep, &across}) {
      const int32_t width = spans == &sweep ? 12 : 72;
      TestImage<T, L> scalar(width, 16), vector(width, 16);
      Guarded<float> a(2 * size_t(width)), b(2 * size_t(width));
      warp_test::RunKernel(&WarpCubicScalar<T, L>, src, scalar, 2, *spans, back, a.data());
      warp_test::RunKernel(&WarpCubicSse2<T, L>, src, vector, 2, *spans, back, b.data());
      EXPECT_EQ(scalar.Snapshot(), vector.Snapshot()) << back.b00 << " " << width;
      EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact()) << back.b00 << " " << width;
      EXPECT_EQ(a.Snapshot(), b.Snapshot()) << "coordinate rows " << back.b00 << " " << width;
    }
}

// Far positions are held on the box (-1, -1) .. (srcW, srcH): they give what
// its edge gives, and for 8u the edge weighs the first or last column alone.
TYPED_TEST(WarpCubicKernel, FarPositionsTakeTheBoxEdge) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(1200 + TypeParam::kCode);
  TestImage<T, L> src(warp_test::ImageShape{6, 5, warp_test::Placement::AtAllocationEnd});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  float coords[2];
  auto one = [&](WarpAffineKernel kernel, double x, double y) {
    TestImage<T, L> dst(1, 1);
    warp_test::RunKernel(kernel, src, dst, 0, std::vector<RowSpan>{{0, 0}},
                         BackMatrix2x3{0, 0, x, 0, 0, y}, coords);
    return dst.Snapshot();
  };
  const struct {
    double x, y, edgeX, edgeY;
  } cases[] = {{-50, 2, -1, 2}, {1e9, 3, 6, 3}, {2.5, -7e5, 2.5, -1}, {-1e30, 1e30, -1, 5}};
  for (WarpAffineKernel kernel : {&WarpCubicScalar<T, L>, &WarpCubicSse2<T, L>})
    for (const auto& c : cases) {
      EXPECT_EQ(one(kernel, c.edgeX, c.edgeY), one(kernel, c.x, c.y)) << c.x << "," << c.y;
      EXPECT_EQ(float(c.edgeX), coords[0]);
      EXPECT_EQ(float(c.edgeY), coords[1]);
    }
  if constexpr (std::is_same_v<T, uint8_t>) {
    TestImage<T, L> dst(1, 1);
    warp_test::RunKernel(&WarpCubicSse2<T, L>, src, dst, 0, std::vector<RowSpan>{{0, 0}},
                         BackMatrix2x3{0, 0, -1e9, 0, 0, 2}, coords);
    for (int c = 0; c < planar::kChannels<L>; ++c) EXPECT_EQ(src.at(0, 2, c), dst.at(0, 0, c));
  }
}

// The buffer holds the x row from element 0 and the y row from element n of
// the last span; nothing past 2n is touched, and with no pixel to write
// nothing at all.
TEST(WarpCubicBuffer, RowsOfTheLastSpan) {
  TestImage<uint8_t, planar::C1> src(8, 8), dst(12, 4);
  const BackMatrix2x3 back{0.5, 0.25, 1.125, 0.25, 0.5, 0.75};
  for (WarpAffineKernel kernel :
       {&WarpCubicScalar<uint8_t, planar::C1>, &WarpCubicSse2<uint8_t, planar::C1>})
    for (int32_t n : {1, 3, 4, 5, 8, 9}) {
      Guarded<float> coords(24, 0, 0x7F);
      const std::vector<uint8_t> fill = coords.Snapshot();
      warp_test::RunKernel(kernel, src, dst, 1, std::vector<RowSpan>{{2, 2}, {1, n}}, back, coords.data());
      // Row 2, columns 1 .. n: x = 0.5 X + 0.25 2 + 1.125, y = 0.25 X + 0.5 2 + 0.75.
      for (int32_t k = 0; k < n; ++k) {
        EXPECT_EQ(float(0.5 * (1 + k) + 1.625), coords[size_t(k)]) << n << " " << k;
        EXPECT_EQ(float(0.25 * (1 + k) + 1.75), coords[size_t(n + k)]) << n << " " << k;
      }
      EXPECT_EQ(0, std::memcmp(coords.data() + 2 * n, fill.data() + 8 * n, 4 * (24 - 2 * n)));
      EXPECT_TRUE(coords.GuardsIntact());
    }
  // A one-pixel span: x in element 0, y in element 1.
  Guarded<float> coords(2);
  warp_test::RunKernel(ownpi_WarpAffine_C_8u_C1, src, dst, 0, std::vector<RowSpan>{{3, 3}},
                       back, coords.data());
  EXPECT_EQ(float(0.5 * 3 + 1.125), coords[0]);
  EXPECT_EQ(float(0.25 * 3 + 0.75), coords[1]);
  // Empty spans, and no rows: buffer and destination untouched.
  for (WarpAffineKernel kernel : {ownpi_WarpAffine_C_16u_C1, ownpi_WarpAffine_C_32f_P4}) {
    Guarded<float> spare(24);
    const std::vector<uint8_t> fill = spare.Snapshot();
    const BackMatrix2x3 any{1, 0, 0, 0, 1, 0};
    const RowSpan empty[2] = {{4, 3}, {0, -1}};
    uint8_t byte = 0;
    void* planes[4] = {&byte, &byte, &byte, &byte};
    kernel(planes, planes, 8, 8, 0, 1, empty, &any, 7, 7, spare.data());
    kernel(planes, planes, 8, 8, 5, 4, empty, &any, 7, 7, spare.data());
    EXPECT_TRUE(spare.Unchanged(fill));
    EXPECT_EQ(0, byte);
  }
}

}  // namespace
