// What volume remaps write: identity and whole-voxel moves reproduce voxels
// exactly, the source box with its inclusive bounds, the roundings of each
// mode, agreement with the double reference on random data, and no access
// outside the caller's planes for boxes one voxel wide on every face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/volume/transform/support/remap_harness.h"

namespace {

using volume_test::Box;
using volume_test::DestVolume;
using volume_test::RemapMaps;
using volume_test::SourceVolume;

template <class T>
class RemapResults : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(RemapResults, SampleTypes);

// A ramp with a different value at nearly every voxel of a 20^3 volume.
template <class T>
void FillRamp(SourceVolume<T>& v) {
  v.Fill([](int32_t x, int32_t y, int32_t z) {
    const int32_t r = x + 20 * y + 400 * z;
    if constexpr (sizeof(T) == 1)
      return T((r * 7) & 0xFF);
    else
      return T(r * 3 + 1);
  });
}

// Maps of destination voxel (i, j, k) to (i + dx, j + dy, k + dz).
void FillShift(RemapMaps& m, float dx, float dy, float dz) {
  m.Fill([&](int32_t i, int32_t j, int32_t k, float* x, float* y, float* z) {
    *x = float(i) + dx, *y = float(j) + dy, *z = float(k) + dz;
  });
}

TYPED_TEST(RemapResults, IdentityReproducesTheSourceInInterpolatingModes) {
  using T = TypeParam;
  SourceVolume<T> src(20, 20, 20, 23);
  FillRamp(src);
  RemapMaps maps(20, 20, 20);
  FillShift(maps, 0, 0, 0);
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom}) {
    DestVolume<T> dst(20, 20, 20, T(1));
    ASSERT_EQ(StatusOk,
              volume_test::Remap(src, volume_test::WholeVolume(src.size()), maps, dst, mode));
    for (int32_t z = 0; z < 20; ++z)
      for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
          ASSERT_EQ(src.at(x, y, z), dst.at(x, y, z))
              << "mode " << mode << " at " << x << ", " << y << ", " << z;
    EXPECT_TRUE(dst.GuardsIntact());
  }
}

// The B-spline and the BC cubic smooth even at whole positions, but weights
// that sum to one keep a constant volume constant.
TEST(RemapResults, SmoothingModesKeepAConstantVolume) {
  SourceVolume<uint8_t> src(20, 20, 20);
  src.Fill([](int32_t, int32_t, int32_t) { return uint8_t(100); });
  RemapMaps maps(20, 20, 20);
  FillShift(maps, 0, 0, 0);
  for (int32_t mode : {InterBSpline, InterBCCubic}) {
    DestVolume<uint8_t> dst(20, 20, 20, 1);
    ASSERT_EQ(StatusOk,
              volume_test::Remap(src, volume_test::WholeVolume(src.size()), maps, dst, mode));
    for (int32_t z = 0; z < 20; ++z)
      for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(100, dst.at(x, y, z)) << "mode " << mode;
  }
}

// Destination voxel (i, j, k) reads (i + 2, j, k + 1): moved exactly where
// that lies in the volume, the sentinel elsewhere.
TYPED_TEST(RemapResults, WholeVoxelTranslationMovesVoxelsExactly) {
  using T = TypeParam;
  SourceVolume<T> src(20, 20, 20);
  FillRamp(src);
  RemapMaps maps(20, 20, 20);
  FillShift(maps, 2, 0, 1);
  const T sentinel = T(0xBD);
  for (int32_t mode :
       {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterBSpline, InterBCCubic}) {
    DestVolume<T> dst(20, 20, 20, sentinel);
    ASSERT_EQ(StatusOk,
              volume_test::Remap(src, volume_test::WholeVolume(src.size()), maps, dst, mode));
    const bool exact = mode != InterBSpline && mode != InterBCCubic;
    if (!exact) {
      EXPECT_EQ("", volume_test::CompareWithReference(src, Box{0, 0, 0, 19, 19, 19}, mode, maps,
                                                      sentinel, dst));
      continue;
    }
    for (int32_t k = 0; k < 20; ++k)
      for (int32_t j = 0; j < 20; ++j)
        for (int32_t i = 0; i < 20; ++i) {
          const bool inside = i + 2 <= 19 && k + 1 <= 19;
          ASSERT_EQ(inside ? src.at(i + 2, j, k + 1) : sentinel, dst.at(i, j, k))
              << "mode " << mode << " at " << i << ", " << j << ", " << k;
        }
  }
}

// 100 x 100 x 2 with the region starting at x = 90 and 50 wide: cut to
// 90 .. 99, bounds included, no tolerance, NaN outside. (Two planes: the
// cubic modes run trilinear here.)
TEST(RemapResults, SourceBoxBoundsAreInclusiveAndExact) {
  SourceVolume<float> src(100, 100, 2);
  src.Fill([](int32_t x, int32_t y, int32_t z) { return float(x + 1000 * y + 100000 * z); });
  struct Case {
    float x, y, z;
    bool written;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {99.0f, 3.0f, 1.0f, true}, {99.001f, 3.0f, 1.0f, false}, {89.999f, 3.0f, 1.0f, false},
      {90.0f, 0.0f, 0.0f, true}, {nan, 3.0f, 1.0f, false},     {95.0f, nan, 1.0f, false},
      {95.0f, 3.0f, nan, false}, {95.0f, 99.0f, 1.0f, true},   {95.0f, 3.0f, 1.0001f, false}};
  for (int32_t mode : {InterNearest, InterLinear}) {
    RemapMaps maps(9, 1, 1);
    for (int32_t i = 0; i < 9; ++i) {
      maps.x.at(i, 0, 0) = cases[i].x, maps.y.at(i, 0, 0) = cases[i].y,
                      maps.z.at(i, 0, 0) = cases[i].z;
    }
    DestVolume<float> dst(9, 1, 1, -7.0f);
    ASSERT_EQ(StatusOk, volume_test::Remap(src, Cuboid{90, 0, 0, 50, 100, 2}, maps, dst, mode));
    for (int32_t i = 0; i < 9; ++i) {
      if (!cases[i].written) {
        EXPECT_EQ(-7.0f, dst.at(i, 0, 0)) << "mode " << mode << " case " << i;
        continue;
      }
      const volume_test::RefValue ref = volume_test::ReferenceSample(
          src, Box{90, 0, 0, 99, 99, 1}, mode, cases[i].x, cases[i].y, cases[i].z);
      EXPECT_TRUE(volume_test::AgreesWithReference(dst.at(i, 0, 0), ref, mode))
          << "mode " << mode << " case " << i;
    }
  }
  // -0.0 lies inside a box starting at 0.
  RemapMaps maps(1, 1, 1);
  maps.x.at(0, 0, 0) = -0.0f, maps.y.at(0, 0, 0) = 5.0f, maps.z.at(0, 0, 0) = -0.0f;
  DestVolume<float> dst(1, 1, 1, -7.0f);
  ASSERT_EQ(StatusOk,
            volume_test::Remap(src, Cuboid{0, 0, 0, 100, 100, 2}, maps, dst, InterLinear));
  EXPECT_EQ(5000.0f, dst.at(0, 0, 0));
}

TEST(RemapResults, NearestRoundsTiesToEven) {
  SourceVolume<uint8_t> src(8, 4, 4);
  src.Fill([](int32_t x, int32_t, int32_t) { return uint8_t(10 * x); });
  RemapMaps maps(3, 1, 1);
  const float xs[3] = {2.5f, 3.5f, 2.5000002f};
  for (int32_t i = 0; i < 3; ++i)
    maps.x.at(i, 0, 0) = xs[i], maps.y.at(i, 0, 0) = 1, maps.z.at(i, 0, 0) = 1;
  DestVolume<uint8_t> dst(3, 1, 1, 0);
  ASSERT_EQ(StatusOk,
            volume_test::Remap(src, volume_test::WholeVolume(src.size()), maps, dst, InterNearest));
  EXPECT_EQ(20, dst.at(0, 0, 0));
  EXPECT_EQ(40, dst.at(1, 0, 0));
  EXPECT_EQ(30, dst.at(2, 0, 0));
}

TEST(RemapResults, TrilinearRoundsHalfwayToEven) {
  SourceVolume<uint8_t> src(4, 4, 4);
  src.Fill([](int32_t x, int32_t, int32_t) { return uint8_t(10 + x); });  // 10, 11, 12, 13
  RemapMaps maps(3, 1, 1);
  const float xs[3] = {0.5f, 1.5f, 3.0f};
  for (int32_t i = 0; i < 3; ++i)
    maps.x.at(i, 0, 0) = xs[i], maps.y.at(i, 0, 0) = 2, maps.z.at(i, 0, 0) = 3;
  DestVolume<uint8_t> dst(3, 1, 1, 0);
  ASSERT_EQ(StatusOk,
            volume_test::Remap(src, volume_test::WholeVolume(src.size()), maps, dst, InterLinear));
  EXPECT_EQ(10, dst.at(0, 0, 0));  // 10.5
  EXPECT_EQ(12, dst.at(1, 0, 0));  // 11.5
  EXPECT_EQ(13, dst.at(2, 0, 0));  // at the upper bound: the last voxel alone
}

// The Lagrange cubic halfway between 2 and 3 of the row 2, 2, 3, 3 sums to
// exactly 2.5: 2 on the interior path (ties to even), 3 on the border path
// (the axis y = 0 clamps; its weights pick row 0 alone).
TEST(RemapResults, TricubicTiesDependOnThePath) {
  SourceVolume<uint8_t> src(8, 8, 8);
  src.Fill([](int32_t x, int32_t, int32_t) { return uint8_t(x <= 3 ? 2 : 3); });
  RemapMaps maps(2, 1, 1);
  maps.x.at(0, 0, 0) = 3.5f, maps.y.at(0, 0, 0) = 4.0f, maps.z.at(0, 0, 0) = 4.0f;
  maps.x.at(1, 0, 0) = 3.5f, maps.y.at(1, 0, 0) = 0.0f, maps.z.at(1, 0, 0) = 4.0f;
  DestVolume<uint8_t> dst(2, 1, 1, 0);
  ASSERT_EQ(StatusOk,
            volume_test::Remap(src, volume_test::WholeVolume(src.size()), maps, dst, InterCubic));
  EXPECT_EQ(2, dst.at(0, 0, 0));
  EXPECT_EQ(3, dst.at(1, 0, 0));
}

// Random volumes and maps over [-1, size] with NaN, in a sub-box touching
// the far faces: every mode against the double reference.
TYPED_TEST(RemapResults, RandomMapsFollowTheReference) {
  using T = TypeParam;
  SourceVolume<T> src(13, 11, 9, 15);
  volume_test::FillRandom(src, 31);
  RemapMaps maps(17, 6, 5);
  volume_test::FillRandomMaps(maps, src.size(), 32, true);
  const T sentinel = T(0x7E);
  for (const Cuboid voi : {volume_test::WholeVolume(src.size()), Cuboid{2, 3, 1, 100, 100, 100}}) {
    const Box b = volume_test::BoxOf(src.size(), voi);
    for (int32_t mode : {1, 2, 4, 5, 6, 7}) {
      DestVolume<T> dst(17, 6, 5, sentinel);
      ASSERT_EQ(StatusOk, volume_test::Remap(src, voi, maps, dst, mode));
      EXPECT_EQ("", volume_test::CompareWithReference(src, b, mode, maps, sentinel, dst))
          << "mode " << mode;
      EXPECT_TRUE(dst.GuardsIntact());
    }
  }
}

// Boxes one voxel wide at each far face (and at the origin), with positions on
// the box: every read stays inside the planes (the source planes end where
// their allocations end), every write inside the destination planes.
TYPED_TEST(RemapResults, OneVoxelBoxesOnEveryFaceStayInside) {
  using T = TypeParam;
  SourceVolume<T> src(9, 7, 6);
  volume_test::FillRandom(src, 41);
  const Cuboid faces[] = {{8, 0, 0, 1, 7, 6}, {0, 6, 0, 9, 1, 6}, {0, 0, 5, 9, 7, 1},
                          {8, 6, 5, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {8, 6, 0, 5, 5, 9}};
  const T sentinel = T(0x3C);
  for (const Cuboid& voi : faces) {
    const Box b = volume_test::BoxOf(src.size(), voi);
    RemapMaps maps(11, 7, 6);
    std::mt19937 rng(42);
    auto on = [&](int32_t lo, int32_t hi) {
      return rng() % 3 == 0 ? float(hi)
                            : std::uniform_real_distribution<float>(float(lo), float(hi))(rng);
    };
    maps.Fill([&](int32_t, int32_t, int32_t, float* x, float* y, float* z) {
      *x = on(b.x0, b.x1), *y = on(b.y0, b.y1), *z = on(b.z0, b.z1);
    });
    for (int32_t mode : {1, 2, 4, 5, 6, 7}) {
      DestVolume<T> dst(11, 7, 6, sentinel);
      ASSERT_EQ(StatusOk, volume_test::Remap(src, voi, maps, dst, mode));
      EXPECT_TRUE(dst.GuardsIntact());
      EXPECT_EQ("", volume_test::CompareWithReference(src, b, mode, maps, sentinel, dst))
          << "mode " << mode << " region at " << voi.x << ", " << voi.y << ", " << voi.z;
    }
  }
}

}  // namespace
