// Volume remap row kernels: the SSE2 row against its scalar twin bit for bit
// over the lengths and offsets vectors make special and boxes touching every
// face; the scalar row against the double reference; only voxels inside the
// box are written and no read leaves the source planes (ASan: every source
// plane ends where its allocation ends).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/transform/support/remap_reference.h"
#include "tests/volume/transform/support/volume_fixture.h"
#include "volume/transform/remap_rows.h"

namespace {

using volume_test::Box;
using volume_test::SourceVolume;

template <class T>
struct RowPair {
  int32_t mode;
  RemapRowKernel<T> scalar, sse2;
};

template <class T>
std::vector<RowPair<T>> RowPairs() {
  return {{InterNearest, &RemapRow<T, NearestRows>, &RemapRowSse2<T, NearestRows>},
          {InterLinear, &RemapRow<T, TrilinearRows>, &RemapRowSse2<T, TrilinearRows>},
          {InterCubic, &RemapRow<T, TricubicRowsC0>, &RemapRowSse2<T, TricubicRowsC0>},
          {InterBSpline, &RemapRow<T, TricubicRowsC1>, &RemapRowSse2<T, TricubicRowsC1>},
          {InterCatmullRom, &RemapRow<T, TricubicRowsC2>, &RemapRowSse2<T, TricubicRowsC2>},
          {InterBCCubic, &RemapRow<T, TricubicRowsC3>, &RemapRowSse2<T, TricubicRowsC3>}};
}

// Boxes of a 7 x 6 x 5 source: the whole volume, an inner box, and boxes one
// voxel wide on each axis at both faces, down to single voxels at two corners.
const Box kBoxes[] = {
    {0, 0, 0, 6, 5, 4}, {1, 2, 1, 5, 4, 3}, {6, 0, 0, 6, 5, 4}, {0, 0, 0, 0, 5, 4},
    {0, 5, 0, 6, 5, 4}, {0, 0, 0, 6, 0, 4}, {0, 0, 4, 6, 5, 4}, {0, 0, 0, 6, 5, 0},
    {6, 5, 4, 6, 5, 4}, {0, 0, 0, 0, 0, 0}, {2, 3, 1, 6, 5, 4},
};

// Map rows of n positions: random over [-1, size], whole positions, the box
// bounds themselves and just beyond them, and NaN.
struct MapRows {
  std::vector<float> x, y, z;
};
MapRows RandomRows(std::mt19937& rng, int32_t n, int32_t offset, const Box& b, VolumeSize s) {
  auto coord = [&](int32_t lo, int32_t hi, int32_t size) {
    switch (rng() % 10) {
      case 0:
        return float(lo);
      case 1:
        return float(hi);
      case 2:
        return std::nextafter(float(hi), 1e9f);
      case 3:
        return std::numeric_limits<float>::quiet_NaN();
      case 4:
        return float(int32_t(rng() % uint32_t(size)));
      case 5:
        return std::uniform_real_distribution<float>(float(lo), float(hi))(rng);
      default:
        return std::uniform_real_distribution<float>(-1.0f, float(size))(rng);
    }
  };
  MapRows m;
  for (int32_t i = 0; i < n + offset; ++i) {
    m.x.push_back(coord(b.x0, b.x1, s.width));
    m.y.push_back(coord(b.y0, b.y1, s.height));
    m.z.push_back(coord(b.z0, b.z1, s.depth));
  }
  return m;
}

template <class T>
void RunRow(RemapRowKernel<T> k, const SourceVolume<T>& src, const Box& b, const MapRows& m,
            int32_t offset, int32_t n, T* dst) {
  k(src.planes(), dst, src.stepElements(), b.x0, b.x1, b.y0, b.y1, b.z0, b.z1, n,
    m.x.data() + offset, m.y.data() + offset, m.z.data() + offset);
}

template <class T>
class RemapRows : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(RemapRows, SampleTypes);

TYPED_TEST(RemapRows, VectorRowHasTheScalarBits) {
  using T = TypeParam;
  SourceVolume<T> src(7, 6, 5, 9);
  volume_test::FillRandom(src, 11);
  std::mt19937 rng(12);
  for (const RowPair<T>& p : RowPairs<T>())
    for (const Box& b : kBoxes)
      for (int32_t n = 0; n <= 9; ++n)
        for (int32_t offset = 0; offset <= 1; ++offset)
          for (int rep = 0; rep < 3; ++rep) {
            const MapRows m = RandomRows(rng, n, offset, b, src.size());
            testing_support::Guarded<T> scalar(size_t(n), offset * sizeof(T), 0x5A);
            testing_support::Guarded<T> vector(size_t(n), offset * sizeof(T), 0x5A);
            RunRow(p.scalar, src, b, m, offset, n, scalar.data());
            RunRow(p.sse2, src, b, m, offset, n, vector.data());
            ASSERT_TRUE(vector.GuardsIntact());
            ASSERT_EQ(scalar.Snapshot(), vector.Snapshot())
                << "mode " << p.mode << " box " << b.x0 << ".." << b.x1 << " n " << n;
          }
}

// Every voxel inside the box matches the reference, every other keeps its
// value; the scalar row is checked here, the vector row has its bits.
TYPED_TEST(RemapRows, ScalarRowFollowsTheReference) {
  using T = TypeParam;
  SourceVolume<T> src(7, 6, 5, 9);
  volume_test::FillRandom(src, 13);
  std::mt19937 rng(14);
  const int32_t n = 64;
  for (const RowPair<T>& p : RowPairs<T>())
    for (const Box& b : kBoxes) {
      const MapRows m = RandomRows(rng, n, 0, b, src.size());
      std::vector<T> dst(size_t(n), T(77));
      RunRow(p.scalar, src, b, m, 0, n, dst.data());
      for (int32_t i = 0; i < n; ++i) {
        const float x = m.x[size_t(i)], y = m.y[size_t(i)], z = m.z[size_t(i)];
        if (!volume_test::Inside(b, x, y, z)) {
          ASSERT_EQ(T(77), dst[size_t(i)]) << "outside voxel written";
          continue;
        }
        const volume_test::RefValue ref = volume_test::ReferenceSample(src, b, p.mode, x, y, z);
        ASSERT_TRUE(volume_test::AgreesWithReference(dst[size_t(i)], ref, p.mode))
            << "mode " << p.mode << " at (" << x << ", " << y << ", " << z << "): got "
            << double(dst[size_t(i)]) << " want " << ref.value;
      }
    }
}

TYPED_TEST(RemapRows, ZeroOrNegativeWidthWritesNothing) {
  using T = TypeParam;
  SourceVolume<T> src(7, 6, 5);
  volume_test::FillRandom(src, 15);
  const float at[4] = {1, 1, 1, 1};
  for (const RowPair<T>& p : RowPairs<T>())
    for (RemapRowKernel<T> k : {p.scalar, p.sse2})
      for (int32_t n : {0, -1, -100}) {
        testing_support::Guarded<T> dst(4, 0, 0x5A);
        const std::vector<uint8_t> before = dst.Snapshot();
        k(src.planes(), dst.data(), src.stepElements(), 0, 6, 0, 5, 0, 4, n, at, at, at);
        EXPECT_TRUE(dst.Unchanged(before));
      }
}

}  // namespace
