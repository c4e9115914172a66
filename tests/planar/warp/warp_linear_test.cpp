// Bilinear warp kernels: whole warps against a double-precision bilinear
// reference, the SSE2 members against the scalar ones to the bit, the tap
// rules at the last column, worked values of each arithmetic form, and the
// index clamp under maps that leave the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/warp/warp.h"
#include "planar/warp/warp_linear.h"
#include "planar/warp/warp_linear_pixel.h"
#include "planar/warp/warp_linear_sse2.h"
#include "planar/warp/warp_walk.h"
#include "tests/planar/warp/warp_check.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/planar/warp/warp_kernel_run.h"
#include "tests/support/core_double.h"

namespace {

using planar_test::TestImage;

template <class Case>
class WarpLinear : public warp_test::NoLeaks {};
TYPED_TEST_SUITE(WarpLinear, warp_test::AllWarpCases);

TYPED_TEST(WarpLinear, RandomWarpsMatchTheDoubleReference) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(400 + TypeParam::kCode);
  const double tolerance = warp_test::BilinearTolerance<T>();
  int written = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
    const int n = warp_test::RunAndCheck<T, L>(
        s, InterLinear, trial, [&](TestImage<T, L>& src, double x, double y, int c, T value) {
          return std::fabs(double(value) - warp_test::BilinearAt(src, x, y, c)) <= tolerance;
        });
    ASSERT_GE(n, 0) << "trial " << trial;
    written += n;
  }
  EXPECT_GT(written, 200);
}

TYPED_TEST(WarpLinear, Sse2MatchesScalar) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(500 + TypeParam::kCode);
  TestImage<T, L> src(
      warp_test::ImageShape{17, 13, warp_test::Placement::Guarded, 1, int(sizeof(T))});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  const std::vector<RowSpan> spans = warp_test::SweepSpans();
  const BackMatrix2x3 maps[] = {
      {0.83, -0.41, 5.2, 0.37, 0.91, 1.3},
      {0.61, 0.33, 2.1, -0.29, 0.57, 6.8},
      {1.7, 0.2, -3.0, -0.3, 1.4, -2.0},  // leaves the plane on every side
      {-1e6, 0, 2e6, 0, 1e6, -4e6},       // far outside
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0},
      {0.5, 0, 15.5, 0, 0.5, 11.7},  // runs onto the last column and row
  };
  for (const BackMatrix2x3& back : maps) {
    TestImage<T, L> scalar(20, 16), vector(20, 16);
    warp_test::RunKernel(&WarpLinearScalar<T, L>, src, scalar, 3, spans, back);
    warp_test::RunKernel(&WarpLinearSse2<T, L>, src, vector, 3, spans, back);
    EXPECT_EQ(scalar.Snapshot(), vector.Snapshot()) << back.b00 << " " << back.b02;
  }
}

// Long spans that enter the plane, cross it and leave it again: the SSE2
// members take their interior stretch with plain truncation and the ends with
// the held taps, and still give the scalar members' results. Source rows more
// than 32767 bytes apart make the one-channel members form their interior tap
// addresses lane by lane in ptrdiff_t, elsewhere in one multiply-add.
TYPED_TEST(WarpLinear, Sse2MatchesScalarAcrossThePlane) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(550 + TypeParam::kCode);
  for (int pad : {3, 40000}) {
    TestImage<T, L> src(warp_test::ImageShape{17, 13, warp_test::Placement::AtAllocationEnd, pad});
    src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
    const std::vector<RowSpan> spans{{0, 70}, {3, 66}, {1, 2}, {5, 69}};
    const BackMatrix2x3 maps[] = {
        {0.27, 0.01, -1.3, 0.003, 0.9, 2.2},   // x from -1.3 to 17.6, rows inside
        {0.24, 0.0, -0.5, 0.19, 0.0, -0.5},    // both from -0.5, out past the last column and row
        {-0.25, 0.0, 16.0, -0.16, 1.0, 12.0},  // from the last column and row inwards
        {0.2, 0.0, 1e-9, 0.0, 1.0, 0.0},       // rows exactly on whole numbers
    };
    for (const BackMatrix2x3& back : maps) {
      TestImage<T, L> scalar(72, 8), vector(72, 8);
      warp_test::RunKernel(&WarpLinearScalar<T, L>, src, scalar, 1, spans, back);
      warp_test::RunKernel(&WarpLinearSse2<T, L>, src, vector, 1, spans, back);
      EXPECT_EQ(scalar.Snapshot(), vector.Snapshot()) << pad << " " << back.b00 << " " << back.b02;
    }
  }
}

// Whole-number positions reproduce the source pixel in every member, up to
// the last column and row (fraction 1 there; whole-number floats keep
// a + (b - a) 1 exact). The source's last row ends its allocation, so a read
// of column srcW there (or of row srcH) is reported under ASan.
TYPED_TEST(WarpLinear, WholeNumberPositionsReproduceTheSource) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(600 + TypeParam::kCode);
  TestImage<T, L> src(warp_test::ImageShape{7, 5, warp_test::Placement::AtAllocationEnd}),
      dst(7, 5);
  src.Fill([&](int, int, int) {
    return std::is_same_v<T, float> ? T(int(rng() % 2001) - 1000) : T(rng());
  });
  const std::vector<RowSpan> spans(5, RowSpan{0, 6});
  warp_test::RunKernel(kWarpLinearKernels[6 * TypeParam::kType + L::kWarpIndex], src, dst, 0, spans,
                       BackMatrix2x3{1, 0, 0, 0, 1, 0});
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x)
      for (int c = 0; c < planar::kChannels<L>; ++c)
        ASSERT_EQ(src.at(x, y, c), dst.at(x, y, c)) << x << "," << y << " " << c;
}

// The clamp of the first tap under the tiny-scale shears of the nearest test,
// in x (columns beside each row's sliver) and in y (the transposed shear):
// every read stays inside a source plane that ends where its allocation ends.
TYPED_TEST(WarpLinear, TinyScaleShearsStayInsideTheSource) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(700 + TypeParam::kCode);
  TestImage<T, L> src(warp_test::ImageShape{9, 9, warp_test::Placement::AtAllocationEnd});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  for (double tiny : {1e-11, 1e-12, 1e-13, 1e-14})
    for (double shift : {5e-14, -(8 * tiny + 5e-14)})
      for (int transposed = 0; transposed < 2; ++transposed) {
        const AffineMatrix2x3 m = transposed ? AffineMatrix2x3{1, 0, 0, 1, tiny, shift}
                                             : AffineMatrix2x3{tiny, 1, shift, 0, 1, 0};
        TestImage<T, L> dst(20, 20);
        dst.Fill([](int, int, int) { return warp_test::FillA<T>(); });
        ASSERT_EQ(StatusOk, ownpi_WarpAffine(warp_test::SrcOf(src), src.size(), src.step(),
                                             {0, 0, 9, 9}, warp_test::DstOf(dst), dst.step(),
                                             {0, 0, 20, 20}, TypeParam::kCode, &m, InterLinear))
            << tiny << " " << shift << " " << transposed;
        int written = 0;
        for (int32_t k = 0; k < 9; ++k) written += dst.at(k, k, 0) != warp_test::FillA<T>();
        EXPECT_GE(written, 6) << tiny << " " << shift << " " << transposed;
      }
}

// ---- Tap rules -----------------------------------------------------------------

// At x = srcW - 1 - 5e-8 rule E truncates x + 1e-7f to the last column and so
// takes the tap before it with fraction 1 exactly; rule T takes the same tap
// with x - tap just below 1. At x = srcW - 1 both put the full weight on the
// last column; the SSE2 pair forms agree with the scalar ones.
TEST(WarpLinearTaps, RulesAtTheLastColumn) {
  const int32_t last = 9;
  struct Case {
    double v;
    int32_t tapE;
    float fracE;
    int32_t tapT;
    double fracT;
  };
  const Case cases[] = {
      {last - 5e-8, last - 1, 1.0f, last - 1, (last - 5e-8) - (last - 1)},
      {last, last - 1, 1.0f, last - 1, 1.0},
      {last - 0.25, last - 1, 0.75f, last - 1, 0.75},
      {3.9999999, 3, 0.9999999f, 3, 3.9999999 - 3},  // within 1e-7f of 4: E takes 4
      {0.0, 0, 0.0f, 0, 0.0},
      {-1e-9, 0, -1e-9f, 0, -1e-9},
  };
  const warp_sse2::PairBounds bounds(last, last);
  for (const Case& c : cases) {
    const warp::TapE e = warp::BilinearTapE(c.v, last);
    const warp::TapT t = warp::BilinearTapT(c.v, last);
    if (c.v == 3.9999999) {
      EXPECT_EQ(4, e.index);
      EXPECT_EQ(static_cast<float>(c.v) - 4.0f, e.frac);
    } else {
      EXPECT_EQ(c.tapE, e.index) << c.v;
      EXPECT_EQ(c.fracE, e.frac) << c.v;
    }
    EXPECT_EQ(c.tapT, t.index) << c.v;
    EXPECT_EQ(c.fracT, t.frac) << c.v;
    const warp_sse2::PairTaps pe = warp_sse2::TapsE(_mm_set_pd(c.v, c.v), bounds);
    const warp_sse2::PairTaps pt = warp_sse2::TapsT(_mm_set_pd(c.v, c.v), bounds);
    EXPECT_EQ(e.index, pe.i);
    EXPECT_EQ(e.index, pe.j);
    EXPECT_EQ(e.frac, _mm_cvtss_f32(pe.frac));
    EXPECT_EQ(t.index, pt.i);
    EXPECT_EQ(t.frac, _mm_cvtsd_f64(pt.fracD));
  }
  EXPECT_LT(warp::BilinearTapT(last - 5e-8, last).frac, 1.0);
}

// ---- Worked values -------------------------------------------------------------

// One pixel at position (x, y) from a 2 x 2 (or wider) source.
template <class T, class L>
T OnePixel(WarpAffineKernel kernel, TestImage<T, L>& src, double x, double y, int c = 0) {
  TestImage<T, L> dst(1, 1);
  warp_test::RunKernel(kernel, src, dst, 0, std::vector<RowSpan>{{0, 0}},
                       BackMatrix2x3{0, 0, x, 0, 0, y});
  return dst.at(0, 0, c);
}

// Taps a = 0, b = 255 in both rows: Q14 with fx = 0.5 gives
// (((255 8192) >> 8) 16384 + 2^19) >> 20 = 128; the 8u C1 form gives
// trunc(0.5 + 127.5) = 128 and at fx = 0.25 trunc(0.5 + 63.75) = 64.
TEST(WarpLinearValues, EightBitForms) {
  TestImage<uint8_t, planar::C3> c3(2, 2);
  TestImage<uint8_t, planar::P4> p4(2, 2);
  TestImage<uint8_t, planar::C1> c1(2, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int c = 0; c < 4; ++c) {
      if (c < 3) c3.at(0, y, c) = 0, c3.at(1, y, c) = 255;
      p4.at(0, y, c) = 0, p4.at(1, y, c) = 255;
    }
  c1.at(0, 0, 0) = c1.at(0, 1, 0) = 0;
  c1.at(1, 0, 0) = c1.at(1, 1, 0) = 255;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(128, OnePixel(ownpi_WarpAffine_L_8u_C3, c3, 0.5, 0, c));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(128, OnePixel(ownpi_WarpAffine_L_8u_P4, p4, 0.5, 0, c));
  EXPECT_EQ(128, OnePixel(ownpi_WarpAffine_L_8u_C1, c1, 0.5, 0));
  EXPECT_EQ(64, OnePixel(ownpi_WarpAffine_L_8u_C1, c1, 0.25, 0));
  EXPECT_EQ(128, warp::LinearQ14(0, 255, 0, 255, 8192, 0));
}

// The Q14 result rounds with 2^19 in Q20, half up, as the warp does (the
// remap's fixed-point bilinear rounds differently): rows 1 and 2 at fy = 0.5
// give 1.5, stored as 2.
TEST(WarpLinearValues, FixedPointRoundsHalfUp) {
  EXPECT_EQ(2, warp::LinearQ14(1, 1, 2, 2, 0, 8192));
  EXPECT_EQ(1, warp::LinearQ14(1, 1, 2, 2, 0, 8191));
  TestImage<uint8_t, planar::C4> src(2, 2);
  for (int c = 0; c < 4; ++c)
    src.at(0, 0, c) = src.at(1, 0, c) = 1, src.at(0, 1, c) = src.at(1, 1, c) = 2;
  EXPECT_EQ(2, OnePixel(ownpi_WarpAffine_L_8u_C4, src, 0.3, 0.5, 2));
}

// 16u results round to nearest with ties to even: 2.5 is stored as 2, 3.5 as 4.
TEST(WarpLinearValues, SixteenBitTiesToEven) {
  TestImage<uint16_t, planar::C1> c1(2, 2);
  TestImage<uint16_t, planar::C3> c3(2, 2);
  for (uint16_t base : {2, 3}) {
    for (int32_t y = 0; y < 2; ++y) {
      c1.at(0, y, 0) = base, c1.at(1, y, 0) = uint16_t(base + 1);
      for (int c = 0; c < 3; ++c) c3.at(0, y, c) = base, c3.at(1, y, c) = uint16_t(base + 1);
    }
    const uint16_t expected = base == 2 ? 2 : 4;
    EXPECT_EQ(expected, OnePixel(ownpi_WarpAffine_L_16u_C1, c1, 0.5, 0.25));
    EXPECT_EQ(expected, OnePixel(ownpi_WarpAffine_L_16u_C3, c3, 0.5, 0.75, 1));
    EXPECT_EQ(expected, OnePixel(&WarpLinearScalar<uint16_t, planar::C1>, c1, 0.5, 0.25));
  }
}

// A NaN or infinite float tap spoils the result even where its weight is 0.
TEST(WarpLinearValues, NonFiniteTapsSpoilTheResult) {
  TestImage<float, planar::C1> c1(3, 2);
  TestImage<float, planar::AC4> ac4(3, 2);
  c1.Fill([](int, int, int) { return 1.0f; });
  ac4.Fill([](int, int, int) { return 1.0f; });
  c1.at(1, 1, 0) = std::numeric_limits<float>::quiet_NaN();
  ac4.at(1, 0, 1) = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(OnePixel(ownpi_WarpAffine_L_32f_C1, c1, 0.0, 0.0)));
  EXPECT_TRUE(std::isnan(OnePixel(ownpi_WarpAffine_L_32f_AC4, ac4, 0.0, 0.0, 1)));
  EXPECT_EQ(1.0f, OnePixel(ownpi_WarpAffine_L_32f_AC4, ac4, 0.0, 0.0, 0));
}

}  // namespace
