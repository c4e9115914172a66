// The warp driver and its entries: the order of the argument checks, the
// written pixel set of exact maps, the back map, failed allocations.
#include "planar/warp/warp_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "planar/warp/warp.h"
#include "planar/warp/warp_table.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/support/core_double.h"

namespace {

using planar_test::TestImage;

class WarpDriver : public warp_test::NoLeaks {};

constexpr AffineMatrix2x3 kIdentity{1, 0, 0, 0, 1, 0};

// One call of the driver; every argument can be changed by a case.
struct Call {
  const void* src;
  ImageSize srcSize;
  int32_t srcStep;
  ImageRect srcRoi;
  void* dst;
  int32_t dstStep;
  ImageRect dstRoi;
  int32_t code;
  const AffineMatrix2x3* matrix;
  int32_t interpolation;

  Status Run() const {
    return ownpi_WarpAffine(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, code, matrix,
                            interpolation);
  }
};

TEST_F(WarpDriver, ChecksInOrderAndWritesNothingOnRefusal) {
  TestImage<uint8_t, planar::C1> src(16, 12), dst(20, 16);
  std::mt19937 rng(3);
  src.Fill([&](int, int, int) { return planar_test::RandomSample<uint8_t>(rng); });
  const AffineMatrix2x3 rotation{0.96, -0.28, 3, 0.28, 0.96, 1};
  const AffineMatrix2x3 singular{0, 0, 0, 0, 0, 0};
  const AffineMatrix2x3 tiny{1e-100, 0, 0, 0, 1e-100, 0};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const AffineMatrix2x3 withNaN{1, 0, nan, 0, 1, 0};
  const AffineMatrix2x3 withInf{1, inf, 0, 0, 1, 0};
  // A 45-degree sliver some 1e155 long through the destination: every check
  // passes, but products of its coordinates overflow in the clip.
  const AffineMatrix2x3 sliver{1e154, -1e145, -7.5e154, 1e154, 1e145, -7.5e154};
  const AffineMatrix2x3 away{1, 0, 500, 0, 1, 0};
  const Call base{warp_test::SrcOf(src),
                  src.size(),
                  src.step(),
                  {0, 0, 16, 12},
                  warp_test::DstOf(dst),
                  dst.step(),
                  {0, 0, 20, 16},
                  kWarpType8u * 8,
                  &rotation,
                  InterLinear};
  ASSERT_EQ(StatusOk, base.Run());
  const std::vector<uint8_t> before = dst.Snapshot();

  struct Case {
    const char* what;
    std::function<void(Call&)> change;
    Status expected;
  };
  const Case cases[] = {
      {"source null", [](Call& c) { c.src = nullptr; }, StatusNullPointer},
      {"destination null", [](Call& c) { c.dst = nullptr; }, StatusNullPointer},
      {"matrix null", [](Call& c) { c.matrix = nullptr; }, StatusNullPointer},
      {"matrix null before sizes", [](Call& c) { c.matrix = nullptr, c.srcSize.width = 0; },
       StatusNullPointer},
      {"source width 0", [](Call& c) { c.srcSize.width = 0; }, StatusBadSize},
      {"source height 0", [](Call& c) { c.srcSize.height = 0; }, StatusBadSize},
      {"source region x -1", [](Call& c) { c.srcRoi.x = -1; }, StatusBadSize},
      {"source region y -1", [](Call& c) { c.srcRoi.y = -1; }, StatusBadSize},
      {"source region width 0", [](Call& c) { c.srcRoi.width = 0; }, StatusBadSize},
      {"source region height -3", [](Call& c) { c.srcRoi.height = -3; }, StatusBadSize},
      {"destination region x -1", [](Call& c) { c.dstRoi.x = -1; }, StatusBadSize},
      {"destination region y -1", [](Call& c) { c.dstRoi.y = -1; }, StatusBadSize},
      {"destination region width 0", [](Call& c) { c.dstRoi.width = 0; }, StatusBadSize},
      {"destination region height 0", [](Call& c) { c.dstRoi.height = 0; }, StatusBadSize},
      {"sizes before the mode", [](Call& c) { c.dstRoi.height = 0, c.interpolation = 3; },
       StatusBadSize},
      {"mode 0", [](Call& c) { c.interpolation = 0; }, StatusBadInterpolation},
      {"mode 3", [](Call& c) { c.interpolation = 3; }, StatusBadInterpolation},
      {"B-spline", [](Call& c) { c.interpolation = InterBSpline; }, StatusBadInterpolation},
      {"BC cubic", [](Call& c) { c.interpolation = InterBCCubic; }, StatusBadInterpolation},
      {"Lanczos-3", [](Call& c) { c.interpolation = InterLanczos3; }, StatusBadInterpolation},
      {"B-spline with the edge flag",
       [](Call& c) { c.interpolation = InterBSpline | InterSmoothEdge; }, StatusBadInterpolation},
      {"edge flag, mode 3", [](Call& c) { c.interpolation = 3 | InterSmoothEdge; },
       StatusBadInterpolation},
      {"edge flag, quad misses",
       [&](Call& c) { c.interpolation = InterLinear | InterSmoothEdge, c.matrix = &away; },
       StatusNoOverlap},
      {"mode before coefficients", [&](Call& c) { c.interpolation = 3, c.matrix = &singular; },
       StatusBadInterpolation},
      {"singular matrix", [&](Call& c) { c.matrix = &singular; }, StatusBadCoefficients},
      {"diag(1e-100, 1e-100)", [&](Call& c) { c.matrix = &tiny; }, StatusBadCoefficients},
      {"coefficients before the region", [&](Call& c) { c.matrix = &singular, c.srcRoi.x = 16; },
       StatusBadCoefficients},
      {"region right of the plane", [](Call& c) { c.srcRoi.x = 16; }, StatusRoiOutsideImage},
      {"region below the plane", [](Call& c) { c.srcRoi.y = 12; }, StatusRoiOutsideImage},
      {"clipped width 1", [](Call& c) { c.srcRoi.x = 15; }, StatusRoiTooSmall},
      {"clipped height 1", [](Call& c) { c.srcRoi.y = 11, c.srcRoi.height = 40; },
       StatusRoiTooSmall},
      {"region size before the quad", [&](Call& c) { c.srcRoi.x = 15, c.matrix = &withNaN; },
       StatusRoiTooSmall},
      {"NaN coefficient", [&](Call& c) { c.matrix = &withNaN; }, StatusBadCoefficients},
      {"infinite coefficient", [&](Call& c) { c.matrix = &withInf; }, StatusBadCoefficients},
      {"quad beyond the clip range", [&](Call& c) { c.matrix = &sliver; }, StatusBadCoefficients},
      {"quad misses the destination", [&](Call& c) { c.matrix = &away; }, StatusNoOverlap},
      {"quad misses, nearest", [&](Call& c) { c.matrix = &away, c.interpolation = InterNearest; },
       StatusNoOverlap},
      {"quad misses, cubic: no coordinate buffer",
       [&](Call& c) { c.matrix = &away, c.interpolation = InterCubic; }, StatusNoOverlap},
  };
  for (const Case& c : cases) {
    core_double::Reset();
    Call call = base;
    c.change(call);
    EXPECT_EQ(c.expected, call.Run()) << c.what;
    EXPECT_TRUE(dst.Unchanged(before)) << c.what;
    EXPECT_EQ(0, core_double::GetLog().mallocCalls) << c.what;
  }
}

// P3 and P4: a null pointer among the planes the layout has, after the mode
// test and before the coefficients; a fourth pointer of P3 is never read.
TEST_F(WarpDriver, PlanePointersAreCheckedAfterTheMode) {
  TestImage<uint16_t, planar::P4> src(8, 8), dst(8, 8);
  const AffineMatrix2x3 singular{0, 0, 0, 0, 0, 0};
  for (int planes : {3, 4}) {
    const int32_t code = WarpTypeCode(kWarpType16u, planes == 3 ? 3 : 5);
    for (int side = 0; side < 2; ++side)
      for (int k = 0; k < planes; ++k) {
        void* srcPlanes[4];
        void* dstPlanes[4];
        std::memcpy(srcPlanes, warp_test::SrcOf(src), sizeof srcPlanes);
        std::memcpy(dstPlanes, warp_test::DstOf(dst), sizeof dstPlanes);
        (side ? dstPlanes : srcPlanes)[k] = nullptr;
        const ImageRect roi{0, 0, 8, 8};
        auto run = [&](const AffineMatrix2x3* m, int32_t mode) {
          return ownpi_WarpAffine(srcPlanes, src.size(), src.step(), roi, dstPlanes, dst.step(),
                                  roi, code, m, mode);
        };
        EXPECT_EQ(StatusNullPointer, run(&kIdentity, InterLinear)) << planes << side << k;
        EXPECT_EQ(StatusBadInterpolation, run(&kIdentity, 3)) << planes << side << k;
        EXPECT_EQ(StatusNullPointer, run(&singular, InterLinear)) << planes << side << k;
      }
    // P3 with a null fourth pointer runs.
    void* srcPlanes[4];
    void* dstPlanes[4];
    std::memcpy(srcPlanes, warp_test::SrcOf(src), sizeof srcPlanes);
    std::memcpy(dstPlanes, warp_test::DstOf(dst), sizeof dstPlanes);
    srcPlanes[3] = dstPlanes[3] = nullptr;
    EXPECT_EQ(StatusOk, ownpi_WarpAffine(srcPlanes, src.size(), src.step(), {0, 0, 8, 8}, dstPlanes,
                                         dst.step(), {0, 0, 8, 8}, WarpTypeCode(kWarpType16u, 3),
                                         &kIdentity, InterNearest));
  }
}

// The entries pass their type codes: an identity warp copies in both modes,
// and the pixels of the destination region outside the quad keep their values.
template <class T>
class WarpEntries : public WarpDriver {};
using EntryTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(WarpEntries, EntryTypes);

Status Entry(const uint8_t* s, ImageSize ss, int32_t sst, ImageRect sr, uint8_t* d, int32_t dst,
             ImageRect dr, const AffineMatrix2x3* m, int32_t mode) {
  return zyliWarpAffine_8u_C1R(s, ss, sst, sr, d, dst, dr, m, mode);
}
Status Entry(const uint16_t* s, ImageSize ss, int32_t sst, ImageRect sr, uint16_t* d, int32_t dst,
             ImageRect dr, const AffineMatrix2x3* m, int32_t mode) {
  return zyliWarpAffine_16u_C1R(s, ss, sst, sr, d, dst, dr, m, mode);
}
Status Entry(const float* s, ImageSize ss, int32_t sst, ImageRect sr, float* d, int32_t dst,
             ImageRect dr, const AffineMatrix2x3* m, int32_t mode) {
  return zyliWarpAffine_32f_C1R(s, ss, sst, sr, d, dst, dr, m, mode);
}

TYPED_TEST(WarpEntries, IdentityCopiesTheRegionAndNothingElse) {
  using T = TypeParam;
  TestImage<T, planar::C1> src(warp_test::ImageShape{13, 11});
  std::mt19937 rng(5);
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  const ImageRect srcRoi{2, 3, 7, 6};
  // Cubic too: whole-number positions away from the plane's last two columns
  // and rows weigh (0, 1, 0, 0) exactly.
  for (int32_t mode : {InterNearest, InterLinear, InterCubic}) {
    TestImage<T, planar::C1> dst(15, 14);
    dst.Fill([](int, int, int) { return T(77); });
    ASSERT_EQ(StatusOk, Entry(src.src(), src.size(), src.step(), srcRoi, dst.dst(), dst.step(),
                              {1, 1, 13, 12}, &kIdentity, mode));
    for (int32_t y = 0; y < dst.height(); ++y)
      for (int32_t x = 0; x < dst.width(); ++x) {
        const bool inside = x >= 2 && x <= 8 && y >= 3 && y <= 8;
        const T expected = inside ? src.at(x, y, 0) : T(77);
        ASSERT_EQ(expected, dst.at(x, y, 0)) << mode << " " << x << "," << y;
      }
  }
  EXPECT_EQ(StatusNullPointer, Entry(src.src(), src.size(), src.step(), srcRoi, src.dst(),
                                     src.step(), srcRoi, nullptr, InterLinear));
}

// (w - 1)(h - 1) a power of two keeps the back map exact, so X - 0.5 + 0.5
// is X: every pixel but those of the first column and row of the region is
// written from the source pixel at its own place.
TEST_F(WarpDriver, HalfPixelTranslationWritesThePixelsItCovers) {
  const AffineMatrix2x3 shift{1, 0, 0.5, 0, 1, 0.5};
  struct Region {
    int32_t x0, y0, w, h;
  };
  for (const Region r : {Region{3, 2, 5, 5}, Region{0, 0, 9, 3}, Region{4, 1, 17, 9}}) {
    TestImage<uint8_t, planar::C1> src(24, 14), dst(24, 14);
    std::mt19937 rng(r.w);
    src.Fill([&](int, int, int) { return planar_test::RandomSample<uint8_t>(rng); });
    dst.Fill([](int, int, int) { return uint8_t(200); });
    const ImageRect roi{r.x0, r.y0, r.w, r.h};
    ASSERT_EQ(StatusOk, zyliWarpAffine_8u_C1R(src.src(), src.size(), src.step(), roi, dst.dst(),
                                              dst.step(), roi, &shift, InterNearest));
    for (int32_t y = 0; y < 14; ++y)
      for (int32_t x = 0; x < 24; ++x) {
        const bool written =
            x >= r.x0 + 1 && x <= r.x0 + r.w - 1 && y >= r.y0 + 1 && y <= r.y0 + r.h - 1;
        ASSERT_EQ(written ? src.at(x, y, 0) : 200, dst.at(x, y, 0)) << x << "," << y;
      }
  }
}

// With InterSmoothEdge the pass runs after the kernel. The shear x + y / 2 + 2
// of the 8 x 8 region puts its right edge at 9 + (Y - 2) / 2 and its left
// edge at 2 + (Y - 2) / 2: on the odd rows both cross half-way between two
// columns, and the pixel just outside takes half of its inner neighbour
// (trunc(v + 0.5) of 0.5 x 0 + 0.5 x inner). Nothing else differs from the
// warp without the flag; an identity warp (axis-parallel edges) is unchanged.
TEST_F(WarpDriver, SmoothEdgeFlagBlendsThePixelsOutsideTheSlantedEdges) {
  TestImage<uint8_t, planar::C1> src(8, 8);
  src.Fill([](int x, int y, int) { return uint8_t(20 * x + 9 * y + 1); });
  const AffineMatrix2x3 shear{1, 0.5, 2, 0, 1, 2};
  auto warp = [&](const AffineMatrix2x3& m, int32_t interpolation) {
    TestImage<uint8_t, planar::C1> dst(16, 12);
    EXPECT_EQ(StatusOk,
              zyliWarpAffine_8u_C1R(src.src(), src.size(), src.step(), {0, 0, 8, 8}, dst.dst(),
                                    dst.step(), {0, 0, 16, 12}, &m, interpolation));
    return dst;
  };
  const TestImage<uint8_t, planar::C1> plain = warp(shear, InterNearest);
  const TestImage<uint8_t, planar::C1> smooth = warp(shear, InterNearest | InterSmoothEdge);
  struct Blend {
    int32_t x, y, inner;
  };
  const Blend blends[] = {{10, 3, 9}, {11, 5, 10}, {12, 7, 11}, {13, 9, 12},
                          {2, 3, 3},  {3, 5, 4},   {4, 7, 5},   {5, 9, 6}};
  int found = 0;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      int32_t expected = plain.at(x, y, 0);
      for (const Blend& b : blends)
        if (b.x == x && b.y == y) {
          ++found;
          expected = int32_t(0.5 * plain.at(x, y, 0) + 0.5 * plain.at(b.inner, y, 0) + 0.5);
          ASSERT_NE(0, plain.at(b.inner, y, 0));
        }
      EXPECT_EQ(expected, smooth.at(x, y, 0)) << x << "," << y;
    }
  EXPECT_EQ(8, found);
  EXPECT_TRUE(smooth.GuardsIntact());
  const TestImage<uint8_t, planar::C1> same = warp(kIdentity, InterLinear | InterSmoothEdge);
  EXPECT_TRUE(same.Unchanged(warp(kIdentity, InterLinear).Snapshot()));
}

// Matrices on the edge of the coefficient test: diag(1e-99, 1e-99) passes it
// and shrinks the region onto pixel (0, 0), the axis swap (c00 c11 = 0) passes
// and writes the transposed image.
TEST_F(WarpDriver, CoefficientTestEdges) {
  TestImage<uint8_t, planar::C1> src(6, 4), dst(6, 6);
  std::mt19937 rng(9);
  src.Fill([&](int, int, int) { return planar_test::RandomSample<uint8_t>(rng); });
  const AffineMatrix2x3 tiny{1e-99, 0, 0, 0, 1e-99, 0};
  const AffineMatrix2x3 swap{0, 1, 0, 1, 0, 0};
  auto run = [&](const AffineMatrix2x3& m) {
    dst.Fill([](int, int, int) { return uint8_t(1); });
    return zyliWarpAffine_8u_C1R(src.src(), src.size(), src.step(), {0, 0, 6, 4}, dst.dst(),
                                 dst.step(), {0, 0, 6, 6}, &m, InterNearest);
  };
  ASSERT_EQ(StatusOk, run(tiny));
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(x == 0 && y == 0 ? src.at(0, 0, 0) : 1, dst.at(x, y, 0)) << x << "," << y;
  ASSERT_EQ(StatusOk, run(swap));
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const uint8_t expected = x < 4 ? src.at(y, x, 0) : 1;
      EXPECT_EQ(expected, dst.at(x, y, 0)) << x << "," << y;
    }
}

TEST_F(WarpDriver, MirrorWritesTheMirroredImage) {
  TestImage<float, planar::C3> src(9, 5), dst(12, 5);
  std::mt19937 rng(11);
  // Whole numbers: b - a is exact, so a + (b - a) 1 gives b at the last column.
  src.Fill([&](int, int, int) { return float(int(rng() % 2001) - 1000); });
  dst.Fill([](int, int, int) { return -1.0f; });
  // x -> 10 - x: source columns 1..8 land on 9..2.
  const AffineMatrix2x3 mirror{-1, 0, 10, 0, 1, 0};
  for (int32_t mode : {InterNearest, InterLinear}) {
    ASSERT_EQ(StatusOk,
              ownpi_WarpAffine(warp_test::SrcOf(src), src.size(), src.step(), {1, 0, 8, 5},
                               warp_test::DstOf(dst), dst.step(), {0, 0, 12, 5},
                               WarpTypeCode(kWarpType32f, 1), &mirror, mode));
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 12; ++x)
        for (int c = 0; c < 3; ++c) {
          const float expected = x >= 2 && x <= 9 ? src.at(10 - x, y, c) : -1.0f;
          ASSERT_EQ(expected, dst.at(x, y, c)) << mode << " " << x << "," << y;
        }
  }
}

// A sliver along the diagonal whose extent holds whole rows and columns but
// no pixel centre (x - y stays within 0.2 .. 0.3): the spans are all empty,
// the warp succeeds and writes nothing; only a quad that misses the region,
// or whose extent holds no whole row or column, is StatusNoOverlap.
TEST_F(WarpDriver, ThinQuadWithoutPixelCentresSucceedsAndWritesNothing) {
  TestImage<uint8_t, planar::C1> src(4, 4), dst(8, 8);
  src.Fill([](int x, int y, int) { return uint8_t(1 + x + 4 * y); });
  const std::vector<uint8_t> before = dst.Snapshot();
  const AffineMatrix2x3 sliver{4, 0.05, 0.3, 4, -0.05, 0.1};
  for (int32_t mode : {InterNearest, InterLinear}) {
    EXPECT_EQ(StatusOk, zyliWarpAffine_8u_C1R(src.src(), src.size(), src.step(), {0, 0, 2, 2},
                                              dst.dst(), dst.step(), {0, 0, 8, 8}, &sliver, mode))
        << mode;
    EXPECT_TRUE(dst.Unchanged(before)) << mode;
  }
}

// A destination region whose last column lies past int32 is worked out in 64
// bits (the quad misses it here).
TEST_F(WarpDriver, RegionEndsBeyondInt32) {
  TestImage<uint8_t, planar::C1> src(4, 4), dst(4, 4);
  const std::vector<uint8_t> before = dst.Snapshot();
  EXPECT_EQ(StatusNoOverlap,
            zyliWarpAffine_8u_C1R(src.src(), src.size(), src.step(), {0, 0, 4, 4}, dst.dst(),
                                  dst.step(), {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX},
                                  &kIdentity, InterLinear));
  EXPECT_TRUE(dst.Unchanged(before));
}

TEST_F(WarpDriver, FailedSpanTableIsNoMemoryWithNothingWritten) {
  TestImage<uint16_t, planar::C4> src(10, 10), dst(10, 10);
  const std::vector<uint8_t> before = dst.Snapshot();
  const AffineMatrix2x3 turn{0.8, -0.6, 4, 0.6, 0.8, 0};
  for (int32_t mode : {InterNearest, InterLinear, InterCubic}) {
    // Cubic on a plane below 4 columns runs bilinear: shrink the plane for it.
    const ImageSize size = mode == InterCubic ? ImageSize{3, 10} : src.size();
    core_double::Reset();
    core_double::FailAllocation(1);
    EXPECT_EQ(StatusNoMemory,
              ownpi_WarpAffine(warp_test::SrcOf(src), size, src.step(), {0, 0, 10, 10},
                               warp_test::DstOf(dst), dst.step(), {0, 0, 10, 10},
                               WarpTypeCode(kWarpType16u, 4), &turn, mode))
        << mode;
    EXPECT_EQ(1, core_double::GetLog().mallocCalls) << "no coordinate buffer for mode " << mode;
    EXPECT_TRUE(dst.Unchanged(before));
    EXPECT_EQ(0, core_double::LiveBlocks());
  }
}

// The coordinate buffer that cannot be had, through the driver and the cubic
// kernel: StatusNoMemory after the span table, nothing written or left over.
TEST_F(WarpDriver, FailedCoordinateBufferIsNoMemoryWithNothingWritten) {
  TestImage<float, planar::P3> src(10, 10), dst(10, 10);
  const std::vector<uint8_t> before = dst.Snapshot();
  const AffineMatrix2x3 turn{0.8, -0.6, 4, 0.6, 0.8, 0};
  core_double::FailAllocation(2);
  EXPECT_EQ(StatusNoMemory, ownpi_WarpAffine(warp_test::SrcOf(src), src.size(), src.step(),
                                             {0, 0, 10, 10}, warp_test::DstOf(dst), dst.step(),
                                             {0, 0, 10, 10}, WarpTypeCode(kWarpType32f, 3), &turn,
                                             InterCubic));
  EXPECT_EQ(2, core_double::GetLog().mallocCalls);
  EXPECT_TRUE(dst.Unchanged(before));
  EXPECT_EQ(0, core_double::LiveBlocks());
}

// The last steps with a kernel that records its arguments: the span table and,
// for InterCubic, the coordinate buffer of 8 bytes per destination region
// column; each allocation failed in turn gives StatusNoMemory with nothing
// called and nothing left allocated.
struct Recorded {
  int calls = 0;
  int32_t yFirst = 0, yLast = 0, xMax = 0, yMax = 0;
  const void* dst = nullptr;
  bool coords = false;
};
Recorded g_recorded;

void RecordingKernel(const void*, void* dst, int32_t, int32_t, int32_t yFirst, int32_t yLast,
                     const RowSpan*, const BackMatrix2x3*, int32_t xMax, int32_t yMax,
                     float* coords) {
  ++g_recorded.calls;
  g_recorded.yFirst = yFirst;
  g_recorded.yLast = yLast;
  g_recorded.xMax = xMax;
  g_recorded.yMax = yMax;
  g_recorded.dst = dst;
  g_recorded.coords = coords != nullptr;
}

TEST_F(WarpDriver, RunStepsAllocateFreeAndPointAtTheFirstRow) {
  TestImage<uint8_t, planar::C1> dst(30, 20);
  WarpRun run{};
  run.src = warp_test::DstOf(dst);
  run.dst = warp_test::DstOf(dst);
  run.dstStep = dst.step();
  run.layout = 0;
  run.dstRoi = {2, 1, 25, 18};
  run.quad = Quad{{{4, 5}, {10, 5}, {10, 9}, {4, 9}}};
  run.orientation = 1;
  run.xMax = 9;
  run.yMax = 7;
  for (int32_t mode : {InterLinear, InterCubic}) {
    const int allocations = mode == InterCubic ? 2 : 1;
    for (int fail = 1; fail <= allocations; ++fail) {
      core_double::Reset();
      core_double::FailAllocation(fail);
      g_recorded = Recorded{};
      run.mode = mode;
      EXPECT_EQ(StatusNoMemory, WarpRunKernel(run, &RecordingKernel)) << mode << fail;
      EXPECT_EQ(0, g_recorded.calls);
      EXPECT_EQ(0, core_double::LiveBlocks());
    }
    core_double::Reset();
    g_recorded = Recorded{};
    ASSERT_EQ(StatusOk, WarpRunKernel(run, &RecordingKernel));
    ASSERT_EQ(1, g_recorded.calls);
    EXPECT_EQ(5, g_recorded.yFirst);
    EXPECT_EQ(9, g_recorded.yLast);
    EXPECT_EQ(9, g_recorded.xMax);
    EXPECT_EQ(7, g_recorded.yMax);
    EXPECT_EQ(&dst.at(0, 5, 0), g_recorded.dst);
    EXPECT_EQ(mode == InterCubic, g_recorded.coords);
    const core_double::Log log = core_double::GetLog();
    ASSERT_EQ(size_t(allocations), log.sizes.size());
    EXPECT_EQ(5 * 8, log.sizes[0]);
    if (mode == InterCubic) {
      EXPECT_EQ(8 * 25, log.sizes[1]);
    }
    EXPECT_EQ(allocations, log.freeCalls);
    EXPECT_EQ(0, core_double::LiveBlocks());
  }
  // A coordinate buffer past 32-bit byte counts cannot be had.
  core_double::Reset();
  run.mode = InterCubic;
  run.dstRoi = {0, 0, INT32_MAX / 4, 18};
  EXPECT_EQ(StatusNoMemory, WarpRunKernel(run, &RecordingKernel));
  EXPECT_EQ(1, core_double::GetLog().mallocCalls);
  EXPECT_EQ(0, core_double::LiveBlocks());
}

TEST_F(WarpDriver, EverySlotHoldsItsFamilysKernel) {
  for (int32_t type = 0; type < kWarpTypeCount; ++type)
    for (int32_t layout = 0; layout < kWarpLayoutCount; ++layout) {
      const int32_t code = WarpTypeCode(type, layout);
      EXPECT_EQ(kWarpNearestKernels[6 * type + layout],
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterNearest)]);
      EXPECT_EQ(kWarpLinearKernels[6 * type + layout],
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterLinear)]);
      EXPECT_NE(&ownpi_WarpAffine_Unserved,
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterNearest)]);
      EXPECT_NE(&ownpi_WarpAffine_Unserved,
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterLinear)]);
      EXPECT_EQ(kWarpCubicKernels[6 * type + layout],
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterCubic)]);
      EXPECT_NE(&ownpi_WarpAffine_Unserved,
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterCubic)]);
      EXPECT_EQ(kWarpCatmullRomKernels[6 * type + layout],
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterCatmullRom)]);
      EXPECT_NE(&ownpi_WarpAffine_Unserved,
                ownpi_WarpAffineFunc[WarpKernelSlot(code, InterCatmullRom)]);
    }
  EXPECT_EQ(ownpi_WarpAffine_L_8u_C1, ownpi_WarpAffineFunc[1]);
  EXPECT_EQ(ownpi_WarpAffine_NN_32_AC4, ownpi_WarpAffineFunc[32]);
  EXPECT_EQ(ownpi_WarpAffine_L_16u_P4, ownpi_WarpAffineFunc[69]);
  EXPECT_EQ(ownpi_WarpAffine_C_8u_C1, ownpi_WarpAffineFunc[2]);
  EXPECT_EQ(ownpi_WarpAffine_C_32f_AC4, ownpi_WarpAffineFunc[34]);
  EXPECT_EQ(ownpi_WarpAffine_C_16u_P4, ownpi_WarpAffineFunc[70]);
  EXPECT_EQ(ownpi_WarpAffine_CR_8u_C1, ownpi_WarpAffineFunc[3]);
  EXPECT_EQ(ownpi_WarpAffine_CR_32f_AC4, ownpi_WarpAffineFunc[35]);
  EXPECT_EQ(ownpi_WarpAffine_CR_16u_P4, ownpi_WarpAffineFunc[71]);
}

// Cubic on a source plane 3 wide runs the bilinear kernel; Catmull-Rom is
// never lowered.
TEST_F(WarpDriver, CubicOnANarrowPlaneRunsBilinear) {
  TestImage<uint8_t, planar::C1> src(3, 9), linear(8, 12), cubic(8, 12);
  std::mt19937 rng(21);
  src.Fill([&](int, int, int) { return planar_test::RandomSample<uint8_t>(rng); });
  const AffineMatrix2x3 m{1.3, 0.2, 0.5, -0.1, 1.1, 0.7};
  auto run = [&](TestImage<uint8_t, planar::C1>& dst, int32_t mode) {
    return zyliWarpAffine_8u_C1R(src.src(), src.size(), src.step(), {0, 0, 3, 9}, dst.dst(),
                                 dst.step(), {0, 0, 8, 12}, &m, mode);
  };
  ASSERT_EQ(StatusOk, run(linear, InterLinear));
  core_double::Reset();
  ASSERT_EQ(StatusOk, run(cubic, InterCubic));
  EXPECT_EQ(linear.Snapshot(), cubic.Snapshot());
  EXPECT_EQ(1, core_double::GetLog().mallocCalls) << "no coordinate buffer";
  TestImage<uint8_t, planar::C1> catmullRom(8, 12);
  ASSERT_EQ(StatusOk, run(catmullRom, InterCatmullRom));
  EXPECT_NE(linear.Snapshot(), catmullRom.Snapshot()) << "Catmull-Rom runs its own kernel";
}

TEST_F(WarpDriver, AffineQuadQuery) {
  const AffineMatrix2x3 m{2, 1, 3, -1, 0.5, 4};
  Quad q;
  ASSERT_EQ(StatusOk, zyliGetAffineQuad({1, 2, 4, 3}, &q, &m));
  // Corners (1, 2), (4, 2), (4, 4), (1, 4), each as (c x + c' y) + c''.
  const double expected[4][2] = {{7, 4}, {13, 1}, {15, 2}, {9, 5}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(expected[k][0], q.v[k].x) << k;
    EXPECT_EQ(expected[k][1], q.v[k].y) << k;
  }
  Quad untouched = Quad{{{-9, -9}, {-9, -9}, {-9, -9}, {-9, -9}}};
  const ImageRect refused[] = {
      {-1, 0, 3, 3}, {0, -1, 3, 3}, {0, 0, 0, 3}, {0, 0, 3, 0}, {INT32_MAX, 0, 2, 3}};
  for (const ImageRect& r : refused) {
    Quad probe = untouched;
    EXPECT_EQ(StatusBadSize, zyliGetAffineQuad(r, &probe, &m));
    EXPECT_EQ(-9.0, probe.v[2].x);
  }
  const AffineMatrix2x3 singular{1, 2, 0, 2, 4, 0};
  EXPECT_EQ(StatusBadCoefficients, zyliGetAffineQuad({0, 0, 3, 3}, &q, &singular));
  EXPECT_EQ(6.0, q.v[2].x) << "the degenerate quad is written";
  EXPECT_EQ(StatusNullPointer, zyliGetAffineQuad({0, 0, 0, 3}, nullptr, &m));
  EXPECT_EQ(StatusNullPointer, zyliGetAffineQuad({-1, 0, 3, 3}, &q, nullptr));
}

}  // namespace
