// The volume warp driver: its checks in order with nothing written on
// refusal, the matrix tests, the inverse, the hand-off of one-plane sources,
// the buffer query, the plane split and results that do not depend on the
// thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/zylcore.h"
#include "tests/volume/transform/support/warp_harness.h"

namespace {

using volume_test::DestVolume;
using volume_test::PlaneWarpSpy;
using volume_test::SourceVolume;

// A valid call on a 6 x 5 x 4 source and an 8 x 7 x 5 destination, each
// argument open to one change.
struct Call {
  const uint8_t* const* src;
  VolumeSize srcSize;
  int32_t srcStep;
  Cuboid srcVoi;
  uint8_t* const* dst;
  int32_t dstStep;
  Cuboid dstVoi;
  const AffineMatrix3x4* m;
  int32_t mode;
};

Status CallDriver(const Call& c) {
  return volume_test::WarpWithSpy<uint8_t>(c.src, c.srcSize, c.srcStep, c.srcVoi, c.dst, c.dstStep,
                                           c.dstVoi, c.m, c.mode);
}

// Rows 1 and 2 proportional; row 0 equal to row 1 (passes the row test, its
// determinant is 0); determinants of exactly 1e-10 and of 5e-11.
const AffineMatrix3x4 kRow2TwiceRow1{1, 0, 0, 0, 0, 1, 2, 0, 0, 2, 4, 0};
const AffineMatrix3x4 kRow0IsRow1{0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0};
const AffineMatrix3x4 kDet1em10{1e-10, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const AffineMatrix3x4 kDet5em11{5e-11, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

TEST(WarpDriver, ChecksInOrderAndWritesNothingOnRefusal) {
  SourceVolume<uint8_t> src(6, 5, 4);
  volume_test::FillRandom(src, 1);
  DestVolume<uint8_t> dst(8, 7, 5, 0xC3);
  SourceVolume<uint8_t> two(6, 5, 2);
  const AffineMatrix3x4 identity = volume_test::Identity();
  const Call ok{src.planes(),       src.size(),   src.stepBytes(),
                {0, 0, 0, 6, 5, 4}, dst.planes(), dst.stepBytes(),
                {0, 0, 0, 8, 7, 5}, &identity,    InterLinear};
  struct Case {
    const char* what;
    Call call;
    Status want;
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, Status want, auto change) {
    Call c = ok;
    change(c);
    cases.push_back(Case{what, c, want});
  };
  with("null source", StatusNullPointer, [](Call& c) { c.src = nullptr; });
  with("null destination", StatusNullPointer, [](Call& c) { c.dst = nullptr; });
  with("null matrix", StatusNullPointer, [](Call& c) { c.m = nullptr; });
  with("null matrix, bad size", StatusNullPointer, [](Call& c) {
    c.m = nullptr;
    c.srcSize.width = 0;
  });
  with("source width 0", StatusBadSize, [](Call& c) { c.srcSize.width = 0; });
  with("source height -1", StatusBadSize, [](Call& c) { c.srcSize.height = -1; });
  with("source depth 0", StatusBadSize, [](Call& c) { c.srcSize.depth = 0; });
  with("source region x -1", StatusBadSize, [](Call& c) { c.srcVoi.x = -1; });
  with("source region y -1", StatusBadSize, [](Call& c) { c.srcVoi.y = -1; });
  with("source region z -1", StatusBadSize, [](Call& c) { c.srcVoi.z = -1; });
  with("source region width 0", StatusBadSize, [](Call& c) { c.srcVoi.width = 0; });
  with("source region height 0", StatusBadSize, [](Call& c) { c.srcVoi.height = 0; });
  with("source region depth -5", StatusBadSize, [](Call& c) { c.srcVoi.depth = -5; });
  with("destination region x -1", StatusBadSize, [](Call& c) { c.dstVoi.x = -1; });
  with("destination region y -1", StatusBadSize, [](Call& c) { c.dstVoi.y = -1; });
  with("destination region z -1", StatusBadSize, [](Call& c) { c.dstVoi.z = -1; });
  with("destination region width 0", StatusBadSize, [](Call& c) { c.dstVoi.width = 0; });
  with("destination region height 0", StatusBadSize, [](Call& c) { c.dstVoi.height = 0; });
  with("destination region depth 0", StatusBadSize, [](Call& c) { c.dstVoi.depth = 0; });
  with("bad size, proportional rows", StatusBadSize, [](Call& c) {
    c.dstVoi.depth = 0;
    c.m = &kRow2TwiceRow1;
  });
  with("rows 1 and 2 proportional", StatusBadCoefficients, [](Call& c) { c.m = &kRow2TwiceRow1; });
  with("proportional rows, bad mode", StatusBadCoefficients, [](Call& c) {
    c.m = &kRow2TwiceRow1;
    c.mode = 16;
  });
  for (int32_t mode : {0, 3, 8, 16, -1, InterCubic | InterSmoothEdge, int32_t(InterSmoothEdge)})
    with("mode", StatusBadInterpolation, [mode](Call& c) { c.mode = mode; });
  with("bad mode, region outside", StatusBadInterpolation, [](Call& c) {
    c.mode = 8;
    c.srcVoi.z = 4;
  });
  with("region x at the width", StatusVoiOutsideVolume, [](Call& c) { c.srcVoi.x = 6; });
  with("region y at the height", StatusVoiOutsideVolume, [](Call& c) { c.srcVoi.y = 5; });
  with("region z at the depth", StatusVoiOutsideVolume, [](Call& c) { c.srcVoi.z = 4; });
  with("region z 2 on two planes", StatusVoiOutsideVolume, [&two](Call& c) {
    c.src = two.planes();
    c.srcSize = two.size();
    c.srcVoi = Cuboid{0, 0, 2, 6, 5, 1};
  });
  with("row 0 equal to row 1", StatusBadCoefficients, [](Call& c) { c.m = &kRow0IsRow1; });
  with("row 0 equal to row 1, region outside", StatusVoiOutsideVolume, [](Call& c) {
    c.m = &kRow0IsRow1;
    c.srcVoi.x = 6;
  });
  with("determinant 5e-11", StatusBadCoefficients, [](Call& c) { c.m = &kDet5em11; });

  const std::vector<uint8_t> before = dst.Snapshot();
  for (const Case& c : cases) {
    PlaneWarpSpy<uint8_t>::Reset();
    EXPECT_EQ(c.want, CallDriver(c.call)) << c.what;
    EXPECT_EQ(0, PlaneWarpSpy<uint8_t>::calls) << c.what;
    EXPECT_EQ(before, dst.Snapshot()) << c.what;
  }
  EXPECT_EQ(StatusOk, CallDriver(ok));
  EXPECT_NE(before, dst.Snapshot());
  EXPECT_TRUE(dst.GuardsIntact());
}

// Matrices the row test and the determinant accept: the cyclic permutation of
// the axes, the swap of x and y, a determinant of exactly 1e-10, a NaN.
TEST(WarpDriver, InvertibleMatricesAreAccepted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const AffineMatrix3x4 accepted[] = {
      {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},  // cyclic: diagonal all 0
      {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},  // x and y swapped
      kDet1em10,
      {1, 0, 0, nan, 0, 1, 0, 0, 0, 0, 1, 0},
      {1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0},
  };
  SourceVolume<float> src(6, 5, 4);
  DestVolume<float> dst(6, 5, 4, 0.0f);
  for (const AffineMatrix3x4& m : accepted)
    EXPECT_EQ(StatusOk, volume_test::WarpWithSpy<float>(
                            src.planes(), src.size(), src.stepBytes(),
                            volume_test::WholeVolume(src.size()), dst.planes(), dst.stepBytes(),
                            volume_test::WholeVolume(src.size()), &m, InterNearest));
}

// The inverse against Gauss-Jordan elimination: random matrices within a
// relative 1e-12 of each entry's scale, dyadic matrices exactly; nothing
// written below the threshold.
TEST(WarpDriver, InverseMatchesElimination) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  for (int rep = 0; rep < 200; ++rep) {
    AffineMatrix3x4 f;
    double* c = &f.c00;
    for (int k = 0; k < 12; ++k) c[k] = u(rng);
    BackMatrix3x4 b;
    if (ownrGetInverseMatrix(&f, &b) != StatusOk) continue;
    const volume_test::BackMap want = volume_test::InverseOf(f);
    const double* got = &b.b00;
    double scale = 0.0;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) scale = std::max(scale, double(std::fabs(want.m[r][k])));
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k)
        ASSERT_NEAR(double(want.m[r][k]), got[4 * r + k], 1e-12 * scale) << rep;
  }
  const AffineMatrix3x4 dyadic{0, 2, 0, 3, 0, 0, 0.5, -1, 4, 0, 0, 0.25};
  BackMatrix3x4 b;
  ASSERT_EQ(StatusOk, ownrGetInverseMatrix(&dyadic, &b));
  const BackMatrix3x4 exact{0, 0, 0.25, -0.0625, 0.5, 0, 0, -1.5, 0, 2, 0, 2};
  const double *got = &b.b00, *want = &exact.b00;
  for (int k = 0; k < 12; ++k) EXPECT_EQ(want[k], got[k]) << k;
  BackMatrix3x4 untouched{};
  untouched.b00 = 42;
  EXPECT_EQ(StatusBadCoefficients, ownrGetInverseMatrix(&kDet5em11, &untouched));
  EXPECT_EQ(42, untouched.b00);
  EXPECT_EQ(StatusBadCoefficients, ownrGetInverseMatrix(&kRow0IsRow1, &untouched));
  EXPECT_EQ(42, untouched.b00);
}

// A one-plane source goes to the planar warp with plane 0, the regions and
// steps as given and rows 0 and 1 with column 3 as the translation; a
// destination region that does not start at plane 0 is no overlap.
TEST(WarpDriver, OnePlaneSourcesGoToThePlanarWarp) {
  SourceVolume<uint16_t> src(7, 6, 1);
  DestVolume<uint16_t> dst(9, 8, 4, 0x1234);
  const AffineMatrix3x4 m{1.5, 0.25, 7, 5, -0.5, 2, 9, -3, 11, 12, 13, 14};
  using Spy = PlaneWarpSpy<uint16_t>;
  for (Status answer : {StatusOk, StatusRoiTooSmall, StatusNoMemory, StatusBadInterpolation}) {
    Spy::Reset(answer);
    EXPECT_EQ(answer, volume_test::WarpWithSpy<uint16_t>(
                          src.planes(), src.size(), 201, Cuboid{7, 2, 5, 100, 50, 9}, dst.planes(),
                          999, Cuboid{1, 2, 0, 3, 4, 7}, &m, InterBSpline));
    ASSERT_EQ(1, Spy::calls);
    EXPECT_EQ(src.planes()[0], Spy::src);
    EXPECT_EQ(7, Spy::srcSize.width);
    EXPECT_EQ(6, Spy::srcSize.height);
    EXPECT_EQ(201, Spy::srcStep);
    EXPECT_EQ(7, Spy::srcRoi.x);
    EXPECT_EQ(2, Spy::srcRoi.y);
    EXPECT_EQ(100, Spy::srcRoi.width);
    EXPECT_EQ(50, Spy::srcRoi.height);
    EXPECT_EQ(dst.planes()[0], Spy::dst);
    EXPECT_EQ(999, Spy::dstStep);
    EXPECT_EQ(1, Spy::dstRoi.x);
    EXPECT_EQ(2, Spy::dstRoi.y);
    EXPECT_EQ(3, Spy::dstRoi.width);
    EXPECT_EQ(4, Spy::dstRoi.height);
    EXPECT_EQ(1.5, Spy::matrix.c00);
    EXPECT_EQ(0.25, Spy::matrix.c01);
    EXPECT_EQ(5, Spy::matrix.c02);  // c03
    EXPECT_EQ(-0.5, Spy::matrix.c10);
    EXPECT_EQ(2, Spy::matrix.c11);
    EXPECT_EQ(-3, Spy::matrix.c12);  // c13
    EXPECT_EQ(InterBSpline, Spy::mode);
  }
  const std::vector<uint8_t> before = dst.Snapshot();
  Spy::Reset();
  EXPECT_EQ(StatusNoOverlap,
            volume_test::WarpWithSpy<uint16_t>(
                src.planes(), src.size(), src.stepBytes(), Cuboid{0, 0, 0, 7, 6, 1}, dst.planes(),
                dst.stepBytes(), Cuboid{0, 0, 3, 9, 8, 1}, &m, InterLinear));
  EXPECT_EQ(0, Spy::calls);
  // The volume checks still come first.
  EXPECT_EQ(StatusBadInterpolation,
            volume_test::WarpWithSpy<uint16_t>(
                src.planes(), src.size(), src.stepBytes(), Cuboid{0, 0, 0, 7, 6, 1}, dst.planes(),
                dst.stepBytes(), Cuboid{0, 0, 0, 9, 8, 1}, &m, InterLanczos3));
  EXPECT_EQ(StatusBadCoefficients,
            volume_test::WarpWithSpy<uint16_t>(
                src.planes(), src.size(), src.stepBytes(), Cuboid{0, 0, 0, 7, 6, 1}, dst.planes(),
                dst.stepBytes(), Cuboid{0, 0, 0, 9, 8, 1}, &kRow2TwiceRow1, InterLinear));
  EXPECT_EQ(0, Spy::calls);
  EXPECT_EQ(before, dst.Snapshot());
}

TEST(WarpDriver, BufferQuery) {
  const Cuboid voi{0, 0, 0, 4, 4, 4};
  struct Case {
    const char* what;
    Cuboid src, dst;
    int32_t channels, mode;
    bool nullSize;
    Status want;
  };
  const Case cases[] = {
      {"null size", voi, voi, 3, 16, true, StatusNullPointer},
      {"source x -1", {-1, 0, 0, 4, 4, 4}, voi, 1, 1, false, StatusBadSize},
      {"source depth 0", {0, 0, 0, 4, 4, 0}, voi, 3, 1, false, StatusBadSize},
      {"destination height 0", voi, {0, 0, 0, 4, 0, 4}, 1, 1, false, StatusBadSize},
      {"destination z -1", voi, {0, 0, -1, 4, 4, 4}, 3, 16, false, StatusBadSize},
      {"three channels", voi, voi, 3, 16, false, StatusBadChannelCount},
      {"Lanczos", voi, voi, 1, 16, false, StatusBadInterpolation},
      {"flag", voi, voi, 1, InterLinear | InterSmoothEdge, false, StatusBadInterpolation},
  };
  for (const Case& c : cases) {
    int32_t size = 77;
    EXPECT_EQ(c.want, zylrWarpAffineGetBufSize(c.src, c.dst, c.channels, c.mode,
                                               c.nullSize ? nullptr : &size))
        << c.what;
    EXPECT_EQ(77, size) << c.what;
  }
  for (int32_t mode : {1, 2, 4, 5, 6, 7}) {
    int32_t size = 77;
    EXPECT_EQ(StatusOk, zylrWarpAffineGetBufSize(voi, Cuboid{3, 2, 1, 9, 9, 9}, 1, mode, &size));
    EXPECT_EQ(0, size);
  }
}

// Four threads over 17 planes from plane 10: 10-13, 14-17, 18-21, 22-26.
TEST(WarpDriver, PlaneSplitOfTheDestinationBox) {
  const VolumeBox box = WarpDestinationBox(Cuboid{3, 4, 10, 40, 40, 17});
  const int32_t first[4] = {10, 14, 18, 22}, last[4] = {13, 17, 21, 26};
  for (int32_t t = 0; t < 4; ++t) {
    const VolumeBox s = WarpShareBox(box, PlaneShareOf(17, 4, t));
    EXPECT_EQ(first[t], s.z0);
    EXPECT_EQ(last[t], s.z1);
    EXPECT_EQ(3, s.x0);
    EXPECT_EQ(42, s.x1);
    EXPECT_EQ(4, s.y0);
    EXPECT_EQ(43, s.y1);
  }
  // More threads than planes: empty shares, the last does them all.
  const VolumeBox empty = WarpShareBox(box, PlaneShareOf(17, 20, 3));
  EXPECT_LT(empty.z1, empty.z0);
  // A region reaching past INT32_MAX is held there.
  EXPECT_EQ(INT32_MAX, WarpDestinationBox(Cuboid{INT32_MAX - 1, 0, 0, 5, 1, 1}).x1);
}

// Dyadic matrices (a scale of 0.5, a shift of 0.25, the 90-degree rotation
// about z) on a 40 x 40 x 33 destination with 17 planes from plane 10: the
// voxels of one thread at 2, 4 and 5. Every row point is exact, so the start
// a thread forms for its first plane is the one the serial loop reaches.
template <class T>
class WarpThreads : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(WarpThreads, SampleTypes);

TYPED_TEST(WarpThreads, EveryThreadCountGivesTheSameVoxels) {
  using T = TypeParam;
  SourceVolume<T> src(23, 21, 19);
  volume_test::FillRandom(src, 5);
  // Each matrix with two or three modes, every mode once or more.
  struct Case {
    AffineMatrix3x4 m;
    std::vector<int32_t> modes;
  };
  const Case cases[] = {
      {{0.5, 0, 0, 1, 0, 0.5, 0, 2, 0, 0, 0.5, 10}, {1, 2, 4}},
      {{1, 0, 0, 0.25, 0, 1, 0, 0.25, 0, 0, 1, 9.75}, {2, 5, 6}},
      {{0, -1, 0, 30, 1, 0, 0, 0, 0, 0, 1, 8}, {1, 6, 7}},
  };
  const Cuboid srcVoi{1, 0, 2, 22, 21, 15}, dstVoi{0, 0, 10, 40, 40, 17};
  for (const Case& c : cases)
    for (int32_t mode : c.modes) {
      zylSetNumThreads(1);
      DestVolume<T> one(40, 40, 33, T(3));
      ASSERT_EQ(StatusOk, volume_test::Warp(src, srcVoi, one, dstVoi, c.m, mode));
      for (int threads : {2, 4, 5}) {
        zylSetNumThreads(threads);
        DestVolume<T> many(40, 40, 33, T(3));
        ASSERT_EQ(StatusOk, volume_test::Warp(src, srcVoi, many, dstVoi, c.m, mode));
        ASSERT_EQ(one.Snapshot(), many.Snapshot()) << "mode " << mode << " threads " << threads;
        ASSERT_TRUE(many.GuardsIntact());
      }
    }
  zylSetNumThreads(0);
}

}  // namespace
