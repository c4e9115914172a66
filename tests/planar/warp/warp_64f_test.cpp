// The 64f warp: whole warps in every mode and layout against double
// references of the exact back map, the same pixel set as the 8u driver, no
// coordinate buffer for cubic, the smooth-edge pass, the worked window cases,
// the nearest kernels' SSE2 twin, and no read outside the source for stray
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "planar/warp/smooth_border.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_64f_kernels.h"
#include "planar/warp/warp_further.h"
#include "tests/planar/support/lagrange_reference.h"
#include "tests/planar/support/point_reference.h"
#include "tests/planar/warp/warp_check.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/planar/warp/warp_kernel_run.h"
#include "tests/support/core_double.h"

namespace {

using planar_test::ImageShape;
using planar_test::TestImage;

template <class Case>
class Warp64f : public warp_test::NoLeaks {};
using Layouts64f = ::testing::Types<
    warp_test::WarpCase<double, planar::C1>, warp_test::WarpCase<double, planar::C3>,
    warp_test::WarpCase<double, planar::AC4>, warp_test::WarpCase<double, planar::P3>,
    warp_test::WarpCase<double, planar::C4>, warp_test::WarpCase<double, planar::P4>>;
TYPED_TEST_SUITE(Warp64f, Layouts64f);

// ---- References ------------------------------------------------------------------

template <class L>
bool Nearest(TestImage<double, L>& src, double x, double y, int c, double value) {
  bool tie = false;
  const int32_t ix = warp_test::NearestColumn(x, src.width() - 1, &tie);
  const int32_t iy = warp_test::NearestColumn(y, src.height() - 1, &tie);
  for (int32_t dy = tie ? -1 : 0; dy <= (tie ? 1 : 0); ++dy)
    for (int32_t dx = tie ? -1 : 0; dx <= (tie ? 1 : 0); ++dx) {
      const int32_t sx = std::clamp(ix + dx, 0, src.width() - 1);
      const int32_t sy = std::clamp(iy + dy, 0, src.height() - 1);
      if (src.at(sx, sy, c) == value) return true;
    }
  return false;
}

// The positions the kernels accumulate differ from the exact back map by a
// few units of 2^-53 of the coordinates; the values by that times the slope.
bool Close(double want, double got, double scale) {
  return std::fabs(want - got) <= 1e-9 * (1 + scale);
}

// The window of the cubic: start trunc(v + 1e-7) - 1 held to 0 .. last - 3,
// Lagrange weights at the distance from its first tap.
template <class L>
bool Cubic(TestImage<double, L>& src, double x, double y, int c, double value) {
  const int32_t xLast = src.width() - 1, yLast = src.height() - 1;
  auto start = [](double v, int32_t last) {
    return int32_t(std::clamp(std::floor(v + 1e-7) - 1, 0.0, double(last - 3)));
  };
  const int32_t sx = start(x, xLast), sy = start(y, yLast);
  const lagrange_reference::Value r = lagrange_reference::InWindow(
      [&](int32_t col, int32_t row) { return src.at(col, row, c); }, sx, sy, x - sx, y - sy);
  return Close(r.v, value, r.scale);
}

// Catmull-Rom over the taps ix - 1 .. ix + 2 clamped to the plane, ix =
// floor(v + 1e-7), at the fraction v - ix.
template <class L>
bool CatmullRom(TestImage<double, L>& src, double x, double y, int c, double value) {
  const int32_t ix = int32_t(std::floor(x + 1e-7)), iy = int32_t(std::floor(y + 1e-7));
  const point_reference::Value r = point_reference::Interpolate(
      point_reference::Kernel::kCatmullRom, x - ix, y - iy, [&](int j, int k) {
        return src.at(std::clamp(ix - 1 + k, 0, src.width() - 1),
                      std::clamp(iy - 1 + j, 0, src.height() - 1), c);
      });
  return Close(double(r.v), value, double(r.magnitude));
}

template <class L>
bool Bilinear(TestImage<double, L>& src, double x, double y, int c, double value) {
  return Close(warp_test::BilinearAt(src, x, y, c), value, 1000);
}

// ---- Whole warps -------------------------------------------------------------------

TYPED_TEST(Warp64f, RandomWarpsMatchTheReferenceOfEveryMode) {
  using L = typename TypeParam::Layout;
  std::mt19937 rng(400 + L::kWarpIndex);
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom}) {
    int written = 0;
    for (int trial = 0; trial < 16; ++trial) {
      const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
      const int n = warp_test::RunAndCheck<double, L>(
          s, mode, trial, [mode](TestImage<double, L>& src, double x, double y, int c, double v) {
            const bool small = src.width() < 4 || src.height() < 4;
            if (mode == InterNearest) return Nearest(src, x, y, c, v);
            if (mode == InterLinear || (mode == InterCubic && small))
              return Bilinear(src, x, y, c, v);
            if (mode == InterCubic) return Cubic(src, x, y, c, v);
            return CatmullRom(src, x, y, c, v);
          });
      ASSERT_GE(n, 0) << "mode " << mode << " trial " << trial;
      written += n;
    }
    EXPECT_GT(written, 60) << mode;
  }
}

// The 64f driver clips, scans and skips exactly the pixels the 8u driver does
// for the same geometry, whatever the mode; with InterCubic it allocates the
// span table only.
TYPED_TEST(Warp64f, WritesThePixelSetOfTheEightBitDriver) {
  using L = typename TypeParam::Layout;
  std::mt19937 rng(500 + L::kWarpIndex);
  for (int trial = 0; trial < 20; ++trial) {
    const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
    TestImage<uint8_t, L> src8(s.srcW, s.srcH), dst8(s.dstW, s.dstH);
    TestImage<double, L> src64(s.srcW, s.srcH);
    src8.Fill([](int, int, int) { return uint8_t(1); });
    src64.Fill([](int, int, int) { return 1.0; });
    dst8.Fill([](int, int, int) { return uint8_t(0); });
    const Status s8 = ownpi_WarpAffine(
        warp_test::SrcOf(src8), src8.size(), src8.step(), s.srcRoi, warp_test::DstOf(dst8),
        dst8.step(), s.dstRoi, WarpTypeCode(kWarpType8u, L::kWarpIndex), &s.m, InterNearest);
    for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom}) {
      TestImage<double, L> dst64(s.dstW, s.dstH);
      dst64.Fill([](int, int, int) { return 0.0; });
      core_double::Reset();
      const Status s64 = ownpi_WarpAffine_64f(
          warp_test::SrcOf(src64), src64.size(), src64.step(), s.srcRoi, warp_test::DstOf(dst64),
          dst64.step(), s.dstRoi, WarpTypeCode(kWarpType64f, L::kWarpIndex), &s.m, mode);
      ASSERT_EQ(s8, s64) << "trial " << trial << " mode " << mode;
      EXPECT_EQ(s64 == StatusOk ? 1 : 0, core_double::GetLog().mallocCalls) << mode;
      for (int32_t Y = 0; Y < s.dstH; ++Y)
        for (int32_t X = 0; X < s.dstW; ++X)
          ASSERT_EQ(dst8.at(X, Y, 0) != 0, dst64.at(X, Y, 0) != 0)
              << "trial " << trial << " mode " << mode << " pixel " << X << "," << Y;
    }
  }
}

// With InterSmoothEdge the pass runs over the quad after the kernel: the
// result equals the plain warp followed by the pass called directly.
TYPED_TEST(Warp64f, SmoothEdgeFlagRunsThePass) {
  using L = typename TypeParam::Layout;
  std::mt19937 rng(600 + L::kWarpIndex);
  int changed = 0;
  for (int trial = 0; trial < 10; ++trial) {
    const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
    TestImage<double, L> src(s.srcW, s.srcH), plain(s.dstW, s.dstH);
    src.Fill([&](int, int, int) { return planar_test::RandomSample<double>(rng); });
    plain.Fill([](int x, int y, int c) { return double(x + 3 * y + c); });
    TestImage<double, L> smooth(plain);
    const int32_t code = WarpTypeCode(kWarpType64f, L::kWarpIndex);
    auto run = [&](TestImage<double, L>& dst, int32_t interpolation) {
      return ownpi_WarpAffine_64f(warp_test::SrcOf(src), src.size(), src.step(), s.srcRoi,
                                  warp_test::DstOf(dst), dst.step(), s.dstRoi, code, &s.m,
                                  interpolation);
    };
    const Status status = run(plain, InterLinear);
    ASSERT_EQ(status, run(smooth, InterLinear | InterSmoothEdge));
    if (status != StatusOk) continue;
    const std::vector<uint8_t> warped = plain.Snapshot();
    const Quad q = warp_test::QuadOf(s);
    ownpi_SmoothBorder(warp_test::DstOf(plain), plain.step(), code, &q, s.dstRoi.x, s.dstRoi.y,
                       s.dstRoi.x + s.dstRoi.width - 1, s.dstRoi.y + s.dstRoi.height - 1,
                       ownpi_CheckQuad(&q));
    EXPECT_EQ(plain.Snapshot(), smooth.Snapshot()) << "trial " << trial;
    changed += plain.Snapshot() != warped;
  }
  EXPECT_GT(changed, 3);
}

// ---- Checks ------------------------------------------------------------------------

using Warp64fChecks = Warp64f<warp_test::WarpCase<double, planar::C1>>;

TEST_F(Warp64fChecks, ChecksInOrderAndWritesNothingOnRefusal) {
  TestImage<double, planar::C1> src(8, 6), dst(10, 8);
  src.Fill([](int x, int y, int) { return double(x * y); });
  dst.Fill([](int, int, int) { return -1.0; });
  const std::vector<uint8_t> before = dst.Snapshot();
  const AffineMatrix2x3 rotation{0.96, -0.28, 2, 0.28, 0.96, 1};
  const AffineMatrix2x3 singular{1, 2, 0, 2, 4, 0};
  const AffineMatrix2x3 away{1, 0, 500, 0, 1, 0};
  struct Case {
    const char* what;
    const void* src;
    void* dst;
    ImageSize size;
    ImageRect srcRoi, dstRoi;
    const AffineMatrix2x3* m;
    int32_t interpolation;
    Status expected;
  };
  const void* s = src.src();
  void* d = dst.dst();
  const ImageSize z{8, 6};
  const ImageRect r{0, 0, 8, 6}, q{0, 0, 10, 8};
  const Case cases[] = {
      {"source null", nullptr, d, z, r, q, &rotation, InterLinear, StatusNullPointer},
      {"destination null", s, nullptr, z, r, q, &rotation, InterLinear, StatusNullPointer},
      {"matrix null", s, d, z, r, q, nullptr, InterLinear, StatusNullPointer},
      {"width 0", s, d, {0, 6}, r, q, &rotation, InterLinear, StatusBadSize},
      {"region height 0", s, d, z, {0, 0, 8, 0}, q, &rotation, InterLinear, StatusBadSize},
      {"destination x -1", s, d, z, r, {-1, 0, 10, 8}, &rotation, InterLinear, StatusBadSize},
      {"size before mode", s, d, {8, 0}, r, q, &rotation, 3, StatusBadSize},
      {"mode 3", s, d, z, r, q, &rotation, 3, StatusBadInterpolation},
      {"Lanczos-3", s, d, z, r, q, &rotation, InterLanczos3, StatusBadInterpolation},
      {"mode before coefficients", s, d, z, r, q, &singular, 5, StatusBadInterpolation},
      {"singular", s, d, z, r, q, &singular, InterLinear, StatusBadCoefficients},
      {"region outside", s, d, z, {8, 0, 4, 4}, q, &rotation, InterLinear, StatusRoiOutsideImage},
      {"clipped width 1", s, d, z, {7, 0, 4, 4}, q, &rotation, InterCubic, StatusRoiTooSmall},
      {"no overlap", s, d, z, r, q, &away, InterCatmullRom | InterSmoothEdge, StatusNoOverlap},
  };
  for (const Case& c : cases) {
    core_double::Reset();
    EXPECT_EQ(c.expected,
              ownpi_WarpAffine_64f(c.src, c.size, src.step(), c.srcRoi, c.dst, dst.step(), c.dstRoi,
                                   WarpTypeCode(kWarpType64f, 0), c.m, c.interpolation))
        << c.what;
    EXPECT_TRUE(dst.Unchanged(before)) << c.what;
    EXPECT_EQ(0, core_double::GetLog().mallocCalls) << c.what;
  }
  // Plane pointers after the mode: a null second plane.
  TestImage<double, planar::P3> p3(8, 6);
  const double* planes[3] = {p3.src()[0], nullptr, p3.src()[2]};
  EXPECT_EQ(StatusBadInterpolation,
            ownpi_WarpAffine_64f(planes, z, p3.step(), r, warp_test::DstOf(p3), p3.step(), r,
                                 WarpTypeCode(kWarpType64f, 3), &rotation, 3));
  EXPECT_EQ(StatusNullPointer,
            ownpi_WarpAffine_64f(planes, z, p3.step(), r, warp_test::DstOf(p3), p3.step(), r,
                                 WarpTypeCode(kWarpType64f, 3), &rotation, InterNearest));
  // A failed span table is StatusNoMemory with nothing written.
  core_double::Reset();
  core_double::FailAllocation(1);
  EXPECT_EQ(StatusNoMemory,
            ownpi_WarpAffine_64f(s, z, src.step(), r, d, dst.step(), q,
                                 WarpTypeCode(kWarpType64f, 0), &rotation, InterCubic));
  EXPECT_TRUE(dst.Unchanged(before));
}

// ---- Kernels -------------------------------------------------------------------------

// One pixel at the constant position (x, y) (a back map without linear part).
template <class L>
double AtPosition(WarpAffineKernel kernel, TestImage<double, L>& src, double x, double y) {
  TestImage<double, L> dst(1, 1);
  warp_test::RunKernel(kernel, src, dst, 0, {{0, 0}}, BackMatrix2x3{0, 0, x, 0, 0, y});
  EXPECT_TRUE(dst.GuardsIntact());
  return dst.at(0, 0, 0);
}

// The window cases of the cubic and Catmull-Rom kernels: the last column
// (x = srcW - 1, cubic window at srcW - 4 with fx = 2), the first column band,
// a hair below zero and below a whole number, the last row, each against the
// references; on a plane whose value is 10 x + y the cubic (whose windows stay
// inside the plane) reproduces the position's value, and on the last column
// both give that column's sample.
TEST(Warp64fKernels, WindowsAtTheEdges) {
  TestImage<double, planar::C1> linear(ImageShape{9, 7, planar_test::Placement::AtAllocationEnd});
  linear.Fill([](int x, int y, int) { return 10.0 * x + y; });
  TestImage<double, planar::C1> bumpy(ImageShape{9, 7, planar_test::Placement::AtAllocationEnd});
  bumpy.Fill([](int x, int y, int) { return double((x * 37 + y * 11) % 17) - 8; });
  const double cases[][2] = {{8, 3},   {0, 0},           {0.25, 6},  {-1e-12, 2},
                             {7.5, 6}, {4.99999995, 3.5}, {7.5, 5.5}, {1, 1},
                             {6, 4},   {3.25, 0.75},      {2.5, 4.25}};
  for (const auto& c : cases) {
    const double x = c[0], y = c[1];
    EXPECT_NEAR(10 * x + y, AtPosition(ownpi_WarpAffine_C_64f_C1, linear, x, y), 1e-11) << x;
    EXPECT_NEAR(10 * x + y, AtPosition(ownpi_WarpAffine_L_64f_C1, linear, x, y), 1e-11) << x;
    EXPECT_TRUE(Cubic(bumpy, x, y, 0, AtPosition(ownpi_WarpAffine_C_64f_C1, bumpy, x, y))) << x;
    EXPECT_TRUE(CatmullRom(bumpy, x, y, 0, AtPosition(ownpi_WarpAffine_CR_64f_C1, bumpy, x, y)))
        << x << "," << y;
  }
  EXPECT_EQ(bumpy.at(8, 3, 0), AtPosition(ownpi_WarpAffine_CR_64f_C1, bumpy, 8, 3));
  EXPECT_NEAR(bumpy.at(8, 3, 0), AtPosition(ownpi_WarpAffine_C_64f_C1, bumpy, 8, 3), 1e-12);
}

// Positions a stray back map produces (far outside, NaN) read only source
// pixels: the plane starts and ends its allocation.
TEST(Warp64fKernels, StrayPositionsStayInsideTheSource) {
  TestImage<double, planar::C4> src(ImageShape{5, 4, planar_test::Placement::AtAllocationEnd, 0});
  src.Fill([](int x, int y, int c) { return double(x + y + c); });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double spots[] = {-3.0, -0.6, 4.4, 9.0, 1e12, -1e12, nan};
  for (WarpAffineKernel k : {ownpi_WarpAffine_NN_64_C4, ownpi_WarpAffine_L_64f_C4,
                             ownpi_WarpAffine_C_64f_C4, ownpi_WarpAffine_CR_64f_C4})
    for (double x : spots)
      for (double y : spots) AtPosition(k, src, x, y);
}

// The nearest members: the SSE2 twin gives the scalar pixels on swept spans,
// for maps inside the plane, leaving it, and NaN.
TYPED_TEST(Warp64f, NearestSse2MatchesScalar) {
  using L = typename TypeParam::Layout;
  std::mt19937 rng(700 + L::kWarpIndex);
  TestImage<double, L> src(ImageShape{17, 13, planar_test::Placement::Guarded, 1, 8});
  src.Fill([&](int, int, int) { return double(rng()); });
  const std::vector<RowSpan> spans = warp_test::SweepSpans();
  const BackMatrix2x3 maps[] = {{0.83, -0.41, 5.2, 0.37, 0.91, 1.3},
                                {0.5, 0.5, 0.0, -0.5, 0.5, 3.0},  // ties on every pixel
                                {1.7, 0.2, -3.0, -0.3, 1.4, -2.0},
                                {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0}};
  for (const BackMatrix2x3& back : maps) {
    TestImage<double, L> scalar(20, 16), vector(20, 16);
    warp_test::RunKernel(&WarpNearest64Scalar<L>, src, scalar, 3, spans, back);
    warp_test::RunKernel(&WarpNearest64Sse2<L>, src, vector, 3, spans, back);
    EXPECT_EQ(scalar.Snapshot(), vector.Snapshot()) << back.b00;
  }
}

}  // namespace
