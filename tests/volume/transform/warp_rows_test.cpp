// Volume warp row kernels: the SSE2 row against its scalar twin bit for bit
// over row lengths, boxes touching every face and positions on, just beyond
// and far from the bounds (NaN and infinities included); the scalar row
// against the double reference; the stepping by repeated addition; the pinned
// cases of each family. Every source plane ends where its allocation ends, so
// a read outside the volume trips ASan.
#include "volume/transform/warp_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/transform/support/warp_reference.h"

namespace {

using volume_test::Box;
using volume_test::SourceVolume;

template <class T>
struct RowPair {
  int32_t mode;
  WarpRowKernel<T> scalar, sse2;
};

template <class T>
std::vector<RowPair<T>> RowPairs() {
  return {{InterNearest, &WarpRow<T, WarpNearest>, &WarpRowSse2<T, WarpNearest>},
          {InterLinear, &WarpRow<T, WarpTrilinear>, &WarpRowSse2<T, WarpTrilinear>},
          {InterCubic, &WarpRow<T, WarpTricubicC0>, &WarpRowSse2<T, WarpTricubicC0>},
          {InterBSpline, &WarpRow<T, WarpTricubicC1>, &WarpRowSse2<T, WarpTricubicC1>},
          {InterCatmullRom, &WarpRow<T, WarpTricubicC2>, &WarpRowSse2<T, WarpTricubicC2>},
          {InterBCCubic, &WarpRow<T, WarpTricubicC3>, &WarpRowSse2<T, WarpTricubicC3>}};
}

// Boxes of a 7 x 6 x 5 source: the whole volume, an inner box, and boxes one
// voxel wide on each axis at both faces, down to single voxels at two corners.
const Box kBoxes[] = {
    {0, 0, 0, 6, 5, 4}, {1, 2, 1, 5, 4, 3}, {6, 0, 0, 6, 5, 4}, {0, 0, 0, 0, 5, 4},
    {0, 5, 0, 6, 5, 4}, {0, 0, 0, 6, 0, 4}, {0, 0, 4, 6, 5, 4}, {0, 0, 0, 6, 5, 0},
    {6, 5, 4, 6, 5, 4}, {0, 0, 0, 0, 0, 0}, {2, 3, 1, 6, 5, 4},
};

// A row: start position and step. Kinds: a random walk across the volume, a
// walk along one bound (start on it, no step across it), a start just beyond
// a bound, whole-voxel and half-voxel positions, NaN and infinite starts.
struct RowWalk {
  double x, y, z, dx, dy, dz;
};
RowWalk RandomWalk(std::mt19937& rng, const Box& b, VolumeSize s) {
  auto uni = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto start = [&](int32_t lo, int32_t hi, int32_t size) {
    switch (rng() % 9) {
      case 0:
        return double(lo);
      case 1:
        return double(hi);
      case 2:
        return std::nextafter(double(hi), 1e9);
      case 3:
        return std::nextafter(double(lo), -1e9);
      case 4:
        return double(int32_t(rng() % uint32_t(size))) + 0.5 * double(rng() % 2);
      case 5:
        return std::nextafter(double(int32_t(rng() % uint32_t(size))), -1e9);  // f = 1
      default:
        return uni(-1.0, double(size));
    }
  };
  auto step = [&]() {
    switch (rng() % 5) {
      case 0:
        return 0.0;
      case 1:
        return 0.5 * double(int32_t(rng() % 5) - 2);
      default:
        return uni(-1.5, 1.5);
    }
  };
  RowWalk w{start(b.x0, b.x1, s.width),
            start(b.y0, b.y1, s.height),
            start(b.z0, b.z1, s.depth),
            step(),
            step(),
            step()};
  const uint32_t odd = rng() % 24;
  if (odd == 0) w.y = std::numeric_limits<double>::quiet_NaN();
  if (odd == 1) w.dx = std::numeric_limits<double>::quiet_NaN();
  if (odd == 2) w.z = std::numeric_limits<double>::infinity();
  if (odd == 3) w.x = -std::numeric_limits<double>::infinity();
  return w;
}

template <class T>
void RunRow(WarpRowKernel<T> k, const SourceVolume<T>& src, const Box& b, int32_t dx0, int32_t dx1,
            const RowWalk& w, T* dstRow) {
  k(src.planes(), dstRow, src.stepElements(), b.x0, b.x1, b.y0, b.y1, b.z0, b.z1, dx0, dx1, w.x,
    w.y, w.z, w.dx, w.dy, w.dz);
}

template <class T>
class WarpRows : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(WarpRows, SampleTypes);

// Columns dx0 .. dx0 + n - 1 of a row whose column 0 sits at the start of a
// guarded buffer; dx0 of 0 and 3, n up to 9.
TYPED_TEST(WarpRows, VectorRowHasTheScalarBits) {
  using T = TypeParam;
  SourceVolume<T> src(7, 6, 5, 9);
  volume_test::FillRandom(src, 31);
  std::mt19937 rng(32);
  for (const RowPair<T>& p : RowPairs<T>())
    for (const Box& b : kBoxes)
      for (int32_t dx0 : {0, 3})
        for (int32_t n = 0; n <= 9; ++n)
          for (int rep = 0; rep < 4; ++rep) {
            const RowWalk w = RandomWalk(rng, b, src.size());
            const size_t len = dx0 == 0 ? size_t(n) : size_t(n) + 3;
            testing_support::Guarded<T> scalar(len, 0, 0x5A), vector(len, 0, 0x5A);
            RunRow(p.scalar, src, b, dx0, dx0 + n - 1, w, scalar.data());
            RunRow(p.sse2, src, b, dx0, dx0 + n - 1, w, vector.data());
            ASSERT_TRUE(scalar.GuardsIntact());
            ASSERT_TRUE(vector.GuardsIntact());
            ASSERT_EQ(scalar.Snapshot(), vector.Snapshot())
                << "mode " << p.mode << " box " << b.x0 << ".." << b.x1 << " n " << n;
          }
}

// Every column whose position (start plus repeated additions) lies inside
// the box matches the reference, every other keeps its value.
TYPED_TEST(WarpRows, ScalarRowFollowsTheReference) {
  using T = TypeParam;
  SourceVolume<T> src(7, 6, 5, 9);
  volume_test::FillRandom(src, 33);
  std::mt19937 rng(34);
  const int32_t n = 24;
  for (const RowPair<T>& p : RowPairs<T>())
    for (const Box& b : kBoxes)
      for (int rep = 0; rep < 6; ++rep) {
        const RowWalk w = RandomWalk(rng, b, src.size());
        std::vector<T> dst(size_t(n), T(77));
        RunRow(p.scalar, src, b, 0, n - 1, w, dst.data());
        double x = w.x, y = w.y, z = w.z;
        for (int32_t i = 0; i < n; ++i, x += w.dx, y += w.dy, z += w.dz) {
          if (!volume_test::InsideD(b, x, y, z)) {
            ASSERT_EQ(T(77), dst[size_t(i)]) << "outside voxel written";
            continue;
          }
          const volume_test::RefValue ref =
              volume_test::WarpReferenceSample(src, b, p.mode, x, y, z);
          ASSERT_TRUE(volume_test::AgreesWithReference(dst[size_t(i)], ref, p.mode))
              << "mode " << p.mode << " at (" << x << ", " << y << ", " << z << "): got "
              << double(dst[size_t(i)]) << " want " << ref.value;
        }
      }
}

TYPED_TEST(WarpRows, EmptyRangeReadsAndWritesNothing) {
  using T = TypeParam;
  const T* const noPlanes[1] = {nullptr};  // any read would fault
  for (const RowPair<T>& p : RowPairs<T>())
    for (WarpRowKernel<T> k : {p.scalar, p.sse2}) {
      testing_support::Guarded<T> dst(8, 0, 0x5A);
      const std::vector<uint8_t> before = dst.Snapshot();
      k(noPlanes, dst.data(), 7, 0, 6, 0, 5, 0, 4, 5, 4, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
      EXPECT_TRUE(dst.Unchanged(before));
    }
}

// Column x gets start + (x - dx0) repeated additions: with a step of 0.1 the
// tenth addition gives 0.9999999999999999 and the twentieth
// 2.0000000000000004, both outside a box [1, 2] in x that the products 1.0
// and 2.0 would hit.
TYPED_TEST(WarpRows, PositionsAreRepeatedAdditions) {
  using T = TypeParam;
  SourceVolume<T> src(7, 6, 5);
  volume_test::FillRandom(src, 35);
  for (const RowPair<T>& p : RowPairs<T>())
    for (WarpRowKernel<T> k : {p.scalar, p.sse2}) {
      std::vector<T> dst(21, T(77));
      k(src.planes(), dst.data(), src.stepElements(), 1, 2, 0, 5, 0, 4, 0, 20, 0.0, 2.0, 2.0, 0.1,
        0.0, 0.0);
      EXPECT_EQ(T(77), dst[10]) << "mode " << p.mode;
      EXPECT_EQ(T(77), dst[20]) << "mode " << p.mode;
      EXPECT_NE(T(77), dst[11]) << "mode " << p.mode;
      EXPECT_NE(T(77), dst[19]) << "mode " << p.mode;
    }
}

// Column 4 of a row, the columns before it untouched.
template <class T>
T OneVoxel(WarpRowKernel<T> k, const SourceVolume<T>& src, const Box& b, double x, double y,
           double z) {
  T row[5] = {T(77), T(77), T(77), T(77), T(77)};
  k(src.planes(), row, src.stepElements(), b.x0, b.x1, b.y0, b.y1, b.z0, b.z1, 4, 4, x, y, z, 0.0,
    0.0, 0.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(T(77), row[i]);
  return row[4];
}

// Pinned cases, each through both twins.
TEST(WarpRowsPinned, BoundsNearestAndFractionOne) {
  SourceVolume<uint8_t> src(12, 6, 6);
  src.Fill([](int32_t x, int32_t y, int32_t z) { return uint8_t(x * 10 + y * 3 + z * 7); });
  const Box whole{0, 0, 0, 11, 5, 5};
  for (const RowPair<uint8_t>& p : RowPairs<uint8_t>())
    for (WarpRowKernel<uint8_t> k : {p.scalar, p.sse2}) {
      // A position on a bound is inside; any amount beyond is not.
      const Box b{2, 1, 1, 9, 4, 3};
      EXPECT_NE(77, OneVoxel(k, src, b, 9.0, 2.0, 2.0)) << p.mode;
      EXPECT_NE(77, OneVoxel(k, src, b, 2.0, 1.0, 3.0)) << p.mode;
      EXPECT_EQ(77, OneVoxel(k, src, b, std::nextafter(9.0, 10.0), 2.0, 2.0)) << p.mode;
      EXPECT_EQ(77, OneVoxel(k, src, b, 5.0, std::nextafter(1.0, 0.0), 2.0)) << p.mode;
      EXPECT_EQ(77, OneVoxel(k, src, b, 5.0, 2.0, std::nan(""))) << p.mode;
      EXPECT_EQ(77, OneVoxel(k, src, b, INFINITY, 2.0, 2.0)) << p.mode;
    }
  const RowPair<uint8_t> nearest = RowPairs<uint8_t>()[0], linear = RowPairs<uint8_t>()[1];
  for (WarpRowKernel<uint8_t> k : {nearest.scalar, nearest.sse2}) {
    EXPECT_EQ(src.at(2, 4, 4), OneVoxel(k, src, whole, 2.5, 3.5, 4.5));  // ties to even
    EXPECT_EQ(src.at(3, 4, 2), OneVoxel(k, src, whole, 2.5000001, 3.5, 2.5));
  }
  for (WarpRowKernel<uint8_t> k : {linear.scalar, linear.sse2}) {
    // 6.9999999999 has integer part 6 and fraction exactly 1: column 7 alone.
    EXPECT_EQ(src.at(7, 2, 1), OneVoxel(k, src, whole, 6.9999999999, 2.0, 1.0));
    // At the upper bound: the step back gives the bound weight 1.
    EXPECT_EQ(src.at(11, 5, 5), OneVoxel(k, src, whole, 11.0, 5.0, 5.0));
  }
}

TEST(WarpRowsPinned, LinearTiesGoToEven) {
  SourceVolume<uint8_t> src(4, 2, 2);
  src.Fill([](int32_t x, int32_t, int32_t) { return uint8_t(10 + x); });
  const Box whole{0, 0, 0, 3, 1, 1};
  const RowPair<uint8_t> linear = RowPairs<uint8_t>()[1];
  for (WarpRowKernel<uint8_t> k : {linear.scalar, linear.sse2}) {
    EXPECT_EQ(10, OneVoxel(k, src, whole, 0.5, 0.0, 0.0));  // 10.5
    EXPECT_EQ(12, OneVoxel(k, src, whole, 1.5, 0.0, 0.0));  // 11.5
  }
}

// One-voxel boxes: the bilinear value within plane 0 and only plane 0 read
// (the volume has one plane), a box one voxel wide in x at column 0 reads
// column 0 only (the rows are one voxel long).
TEST(WarpRowsPinned, LinearOnOneVoxelAxesReadsNoNeighbour) {
  SourceVolume<float> flat(5, 4, 1);
  flat.Fill([](int32_t x, int32_t y, int32_t) { return float(x + 10 * y); });
  SourceVolume<float> thin(1, 4, 3);
  thin.Fill([](int32_t, int32_t y, int32_t z) { return float(y + 10 * z); });
  const RowPair<float> linear = RowPairs<float>()[1];
  for (WarpRowKernel<float> k : {linear.scalar, linear.sse2}) {
    EXPECT_EQ(1.5f + 10.0f * 2.25f, OneVoxel(k, flat, Box{0, 0, 0, 4, 3, 0}, 1.5, 2.25, 0.0));
    EXPECT_EQ(1.5f + 10.0f * 1.25f, OneVoxel(k, thin, Box{0, 0, 0, 0, 3, 2}, 0.0, 1.5, 1.25));
  }
}

// Tricubic: a box starting at column 5 reads column 4 at 5.3; at
// 6.9999999999 it takes the voxels and weights of 7 (the same bits where the
// weights at whole positions are 0 and 1, the same value up to the grouping
// of the sums elsewhere).
TEST(WarpRowsPinned, TricubicTapsBelowTheBoxAndAtFractionOne) {
  SourceVolume<float> src(12, 8, 8);
  volume_test::FillRandom(src, 36);
  SourceVolume<float> changed(12, 8, 8);
  changed.Fill(
      [&](int32_t x, int32_t y, int32_t z) { return src.at(x, y, z) + (x == 4 ? 50.0f : 0.0f); });
  const Box b{5, 0, 0, 11, 7, 7};
  for (const RowPair<float>& p : RowPairs<float>()) {
    if (p.mode == InterNearest || p.mode == InterLinear) continue;
    for (WarpRowKernel<float> k : {p.scalar, p.sse2}) {
      const float a = OneVoxel(k, src, b, 5.3, 3.4, 3.6),
                  c = OneVoxel(k, changed, b, 5.3, 3.4, 3.6);
      EXPECT_NE(a, c) << "column 4 not read, mode " << p.mode;
      const volume_test::RefValue ref =
          volume_test::WarpReferenceSample(src, b, p.mode, 5.3, 3.4, 3.6);
      EXPECT_TRUE(volume_test::AgreesWithReference(a, ref, p.mode)) << a << " vs " << ref.value;
      const float below = OneVoxel(k, src, b, 6.9999999999, 3.5, 3.0);
      if (p.mode == InterCubic || p.mode == InterCatmullRom) {
        EXPECT_EQ(OneVoxel(k, src, b, 7.0, 3.5, 3.0), below) << "mode " << p.mode;
      }
      EXPECT_TRUE(volume_test::AgreesWithReference(
          below, volume_test::WarpReferenceSample(src, b, p.mode, 7.0, 3.5, 3.0), p.mode))
          << "mode " << p.mode;
    }
  }
}

TEST(WarpRowsPinned, NearestCopiesFloatBits) {
  SourceVolume<float> src(3, 3, 3);
  const uint32_t patterns[3] = {0x7FC01234u, 0xFF800000u, 0x80000000u};
  for (int i = 0; i < 3; ++i) std::memcpy(&src.at(i, 1, 1), &patterns[i], 4);
  const RowPair<float> nearest = RowPairs<float>()[0];
  for (WarpRowKernel<float> k : {nearest.scalar, nearest.sse2}) {
    float out[3];
    k(src.planes(), out, src.stepElements(), 0, 2, 0, 2, 0, 2, 0, 2, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0);
    EXPECT_EQ(0, std::memcmp(out, patterns, sizeof(out)));
  }
}

}  // namespace
