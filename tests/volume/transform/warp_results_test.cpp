// Volume warps end to end through the exports: whole-voxel maps that must
// reproduce or permute the source exactly, random matrices against the double
// reference in every mode and type, and one-plane sources through the planar
// warp. Destination planes sit between guards and start from a sentinel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/zylcore.h"
#include "tests/volume/transform/support/warp_harness.h"

namespace {

using volume_test::Box;
using volume_test::DestVolume;
using volume_test::SourceVolume;

// One thread: the results do not depend on the count (warp_driver_test.cpp),
// and a team per call only slows these small jobs down.
template <class T>
class WarpResults : public ::testing::Test {
 protected:
  void SetUp() override { zylSetNumThreads(1); }
  void TearDown() override { zylSetNumThreads(0); }
};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(WarpResults, SampleTypes);

constexpr int32_t kExactModes[] = {InterNearest, InterLinear, InterCubic, InterCatmullRom};
constexpr int32_t kAllModes[] = {1, 2, 4, 5, 6, 7};

template <class T>
void FillRamp(SourceVolume<T>& s) {
  s.Fill([](int32_t x, int32_t y, int32_t z) { return T(x + 3 * y + 7 * z); });
}

// dst(X, Y, Z) must be src(where(X, Y, Z)) where that lies in the source box,
// and the sentinel elsewhere.
template <class T, class Where>
std::string ExpectMapped(const SourceVolume<T>& src, const Box& srcBox, const DestVolume<T>& dst,
                         const Box& dstBox, T sentinel, Where where) {
  for (int32_t Z = 0; Z < dst.depth(); ++Z)
    for (int32_t Y = 0; Y < dst.height(); ++Y)
      for (int32_t X = 0; X < dst.width(); ++X) {
        int32_t p[3];
        where(X, Y, Z, p);
        const bool in = X >= dstBox.x0 && X <= dstBox.x1 && Y >= dstBox.y0 && Y <= dstBox.y1 &&
                        Z >= dstBox.z0 && Z <= dstBox.z1 && p[0] >= srcBox.x0 &&
                        p[0] <= srcBox.x1 && p[1] >= srcBox.y0 && p[1] <= srcBox.y1 &&
                        p[2] >= srcBox.z0 && p[2] <= srcBox.z1;
        const T want = in ? src.at(p[0], p[1], p[2]) : sentinel, got = dst.at(X, Y, Z);
        if (std::memcmp(&want, &got, sizeof(T)) != 0)
          return "voxel (" + std::to_string(X) + ", " + std::to_string(Y) + ", " +
                 std::to_string(Z) + "): got " + std::to_string(double(got)) +
                 ", want " + std::to_string(double(want));
      }
  return std::string();
}

// The identity reproduces a 20-cube ramp; a region of interest of 10 voxels a
// side from (5, 7, 9) writes that box only.
TYPED_TEST(WarpResults, IdentityCopiesTheSource) {
  using T = TypeParam;
  SourceVolume<T> src(20, 20, 20);
  FillRamp(src);
  const Cuboid whole = volume_test::WholeVolume(src.size());
  const Box srcBox = volume_test::BoxOf(src.size(), whole);
  for (int32_t mode : kExactModes)
    for (const Cuboid& dstVoi : {whole, Cuboid{5, 7, 9, 10, 10, 10}}) {
      DestVolume<T> dst(20, 20, 20, T(250));
      ASSERT_EQ(StatusOk,
                volume_test::Warp(src, whole, dst, dstVoi, volume_test::Identity(), mode));
      EXPECT_EQ("", ExpectMapped(src, srcBox, dst, volume_test::DestBoxOf(dstVoi), T(250),
                                 [](int32_t X, int32_t Y, int32_t Z, int32_t p[3]) {
                                   p[0] = X, p[1] = Y, p[2] = Z;
                                 }))
          << "mode " << mode;
      EXPECT_TRUE(dst.GuardsIntact());
    }
}

// Whole-voxel maps: a translation by (2, -1, 3), the 90-degree rotation about
// z and the cyclic permutation of the axes (refused before as its diagonal is
// 0) are exact in the modes whose weights at whole positions are 0 and 1.
TYPED_TEST(WarpResults, WholeVoxelMapsAreExact) {
  using T = TypeParam;
  SourceVolume<T> src(20, 20, 20);
  volume_test::FillRandom(src, 41);
  const Cuboid srcVoi{1, 2, 0, 17, 16, 19};
  const Box srcBox = volume_test::BoxOf(src.size(), srcVoi);
  struct Map {
    const char* what;
    AffineMatrix3x4 m;
    void (*where)(int32_t, int32_t, int32_t, int32_t*);
  };
  const Map maps[] = {
      {"translation",
       {1, 0, 0, 2, 0, 1, 0, -1, 0, 0, 1, 3},
       [](int32_t X, int32_t Y, int32_t Z, int32_t* p) {
         p[0] = X - 2, p[1] = Y + 1, p[2] = Z - 3;
       }},
      {"rotation about z",
       {0, -1, 0, 19, 1, 0, 0, 0, 0, 0, 1, 0},
       [](int32_t X, int32_t Y, int32_t Z, int32_t* p) { p[0] = Y, p[1] = 19 - X, p[2] = Z; }},
      {"cyclic",
       {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0},
       [](int32_t X, int32_t Y, int32_t Z, int32_t* p) { p[0] = Z, p[1] = X, p[2] = Y; }},
  };
  const Cuboid dstVoi{0, 1, 2, 20, 18, 17};
  for (const Map& m : maps)
    for (int32_t mode : kExactModes) {
      DestVolume<T> dst(20, 20, 20, T(99));
      ASSERT_EQ(StatusOk, volume_test::Warp(src, srcVoi, dst, dstVoi, m.m, mode));
      EXPECT_EQ("", ExpectMapped(src, srcBox, dst, volume_test::DestBoxOf(dstVoi), T(99), m.where))
          << m.what << " mode " << mode;
      EXPECT_TRUE(dst.GuardsIntact());
    }
  // The smoothing modes against the reference on the rotation.
  for (int32_t mode : {InterBSpline, InterBCCubic}) {
    DestVolume<T> dst(20, 20, 20, T(99));
    ASSERT_EQ(StatusOk, volume_test::Warp(src, srcVoi, dst, dstVoi, maps[1].m, mode));
    EXPECT_EQ("", volume_test::CompareWarpWithReference(src, srcBox, mode,
                                                        volume_test::InverseOf(maps[1].m),
                                                        volume_test::DestBoxOf(dstVoi), T(99), dst))
        << "mode " << mode;
  }
}

// Random matrices, dyadic (entries multiples of 1/8) and not, every mode,
// against the double reference: integers within one level, floats within the
// reference's relative bound.
TYPED_TEST(WarpResults, RandomMatricesFollowTheReference) {
  using T = TypeParam;
  SourceVolume<T> src(13, 11, 9, 15);
  volume_test::FillRandom(src, 43);
  std::mt19937 rng(44);
  const Cuboid srcVoi{1, 0, 2, 11, 20, 6};
  const Box srcBox = volume_test::BoxOf(src.size(), srcVoi);
  const Cuboid dstVoi{2, 1, 1, 14, 12, 9};
  for (int rep = 0; rep < 6; ++rep) {
    const bool dyadic = rep % 2 == 0;
    auto entry = [&](double lo, double hi) {
      const double v = std::uniform_real_distribution<double>(lo, hi)(rng);
      return dyadic ? std::round(v * 8.0) / 8.0 : v;
    };
    AffineMatrix3x4 m{};
    double* c = &m.c00;
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) c[4 * r + k] = (r == k ? 1.0 : 0.0) + entry(-0.5, 0.5);
      c[4 * r + 3] = entry(-2.0, 4.0);
    }
    const volume_test::BackMap back = volume_test::InverseOf(m);
    for (int32_t mode : kAllModes) {
      DestVolume<T> dst(17, 14, 11, T(7));
      ASSERT_EQ(StatusOk, volume_test::Warp(src, srcVoi, dst, dstVoi, m, mode));
      EXPECT_EQ("", volume_test::CompareWarpWithReference(
                        src, srcBox, mode, back, volume_test::DestBoxOf(dstVoi), T(7), dst))
          << "rep " << rep << " mode " << mode;
      EXPECT_TRUE(dst.GuardsIntact());
    }
  }
}

// A matrix holding a NaN passes the tests; its positions are NaN, so nothing
// is written. A warp that misses the destination writes nothing either, and
// a buffer pointer is never read.
TYPED_TEST(WarpResults, NaNAndMissingWarpsWriteNothing) {
  using T = TypeParam;
  SourceVolume<T> src(8, 8, 8);
  volume_test::FillRandom(src, 45);
  const Cuboid whole = volume_test::WholeVolume(src.size());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const AffineMatrix3x4 nanShift{1, 0, 0, nan, 0, 1, 0, 0, 0, 0, 1, 0};
  const AffineMatrix3x4 far{1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int32_t mode : kAllModes)
    for (const AffineMatrix3x4* m : {&nanShift, &far}) {
      DestVolume<T> dst(8, 8, 8, T(5));
      const std::vector<uint8_t> before = dst.Snapshot();
      uint8_t* neverRead = reinterpret_cast<uint8_t*>(uintptr_t(16));
      EXPECT_EQ(StatusOk, volume_test::WarpExport<T>(src.planes(), src.size(), src.stepBytes(),
                                                     whole, dst.planes(), dst.stepBytes(), whole, m,
                                                     mode, neverRead));
      EXPECT_EQ(before, dst.Snapshot()) << "mode " << mode;
    }
}

// One-plane sources through the planar warp: column 3 of the matrix moves the
// plane, column 2 does not; the plane lands in destination plane 0, and a
// region starting at plane 3 is no overlap with nothing written.
TYPED_TEST(WarpResults, OnePlaneSourcesWarpPlaneZero) {
  using T = TypeParam;
  SourceVolume<T> src(12, 9, 1);
  FillRamp(src);
  const Cuboid whole{0, 0, 0, 12, 9, 1};
  const Box srcBox{0, 0, 0, 11, 8, 0};
  const AffineMatrix3x4 byC03{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  const AffineMatrix3x4 byC02{1, 0, 5, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int32_t mode : {InterNearest, InterLinear}) {
    DestVolume<T> shifted(20, 9, 4, T(200)), same(20, 9, 4, T(200));
    const Cuboid dstVoi{0, 0, 0, 20, 9, 4};
    ASSERT_EQ(StatusOk, volume_test::Warp(src, whole, shifted, dstVoi, byC03, mode));
    ASSERT_EQ(StatusOk, volume_test::Warp(src, whole, same, dstVoi, byC02, mode));
    auto planeZero = [](int32_t dx) {
      return [dx](int32_t X, int32_t Y, int32_t Z, int32_t p[3]) {
        p[0] = X - dx, p[1] = Y, p[2] = Z == 0 ? 0 : -1;  // planes past 0 untouched
      };
    };
    const Box dstBox{0, 0, 0, 19, 8, 3};
    EXPECT_EQ("", ExpectMapped(src, srcBox, shifted, dstBox, T(200), planeZero(5))) << mode;
    EXPECT_EQ("", ExpectMapped(src, srcBox, same, dstBox, T(200), planeZero(0))) << mode;
    EXPECT_TRUE(shifted.GuardsIntact());

    DestVolume<T> excluded(20, 9, 4, T(200));
    const std::vector<uint8_t> before = excluded.Snapshot();
    EXPECT_EQ(StatusNoOverlap,
              volume_test::Warp(src, whole, excluded, Cuboid{0, 0, 3, 20, 9, 1}, byC03, mode));
    EXPECT_EQ(before, excluded.Snapshot());
  }
  // A plane one pixel high is too small for the planar warp.
  SourceVolume<T> low(12, 1, 1);
  DestVolume<T> dst(12, 4, 1, T(200));
  const std::vector<uint8_t> before = dst.Snapshot();
  EXPECT_EQ(StatusRoiTooSmall,
            volume_test::Warp(low, Cuboid{0, 0, 0, 12, 1, 1}, dst, Cuboid{0, 0, 0, 12, 4, 1},
                              volume_test::Identity(), InterNearest));
  EXPECT_EQ(before, dst.Snapshot());
}

}  // namespace
