// Remap of planes at the limits of 32-bit arithmetic: rows more than 2 GiB
// from the first (addresses formed in ptrdiff_t), and images wider than 2^23
// pixels, where float sums round to whole numbers and from 2^24 on the last
// columns are not all floats.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "planar/remap/remap.h"
#include "tests/planar/support/reference.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

// Source, destination and both maps interleaved in the rows of one reserved
// range, rows 2^30 bytes apart: row 3 starts 3 GiB after row 0. Only the
// touched pages are ever backed.
class FarRows : public ::testing::Test {
 protected:
  static constexpr int32_t kStep = int32_t(1) << 30;
  static constexpr int kRows = 4, kWidth = 8;

  void SetUp() override {
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    span_ = size_t(kRows - 1) * size_t(kStep) + 4096;
    void* p = mmap(nullptr, span_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) GTEST_SKIP() << "cannot reserve 3 GiB";
    base_ = static_cast<uint8_t*>(p);
  }
  void TearDown() override {
    if (base_ != nullptr) munmap(base_, span_);
  }

  // Region k of row r: 256 bytes per region.
  template <class T>
  T* At(int region, int row) {
    return reinterpret_cast<T*>(base_ + size_t(row) * size_t(kStep) + 256 * region);
  }

  // Remaps a kWidth x kRows plane of T through maps whose point (i, j) is
  // (i + fx, 3 - j + fy), and checks every pixel against value(x, y).
  template <class T, class F>
  void Check(int32_t mode, float fx, float fy, F value) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kWidth; ++c) At<T>(0, r)[c] = T(10 * r + c + 1);
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kWidth; ++i) {
        At<float>(2, j)[i] = std::min(float(i) + fx, float(kWidth - 1));
        At<float>(3, j)[i] = std::min(float(kRows - 1 - j) + fy, float(kRows - 1));
        At<T>(1, j)[i] = T(0);
      }
    const Status st = RemapPlane<T, planar::C1>(At<T>(0, 0), {kWidth, kRows}, kStep,
                                                {0, 0, kWidth, kRows}, At<float>(2, 0), kStep,
                                                At<float>(3, 0), kStep, At<T>(1, 0), kStep,
                                                {kWidth, kRows}, mode);
    ASSERT_EQ(StatusOk, st);
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kWidth; ++i) {
        const double x = At<float>(2, j)[i], y = At<float>(3, j)[i];
        EXPECT_EQ(value(x, y), double(At<T>(1, j)[i])) << i << ", " << j;
      }
  }

  uint8_t* base_ = nullptr;
  size_t span_ = 0;
};

TEST_F(FarRows, NearestAddressesRowsBeyondTwoGibibytes) {
  auto src = [&](int c, int r) { return double(10 * r + c + 1); };
  Check<uint8_t>(InterNearest, 0.5f, 0.25f, [&](double x, double y) {
    return src(NearestIndex(x), NearestIndex(y));
  });
  Check<float>(InterNearest, 0.25f, 0.5f, [&](double x, double y) {
    return src(NearestIndex(x), NearestIndex(y));
  });
}

TEST_F(FarRows, BilinearAddressesRowsBeyondTwoGibibytes) {
  // The source is linear in x and y, so the exact blend is the position's value.
  Check<uint8_t>(InterLinear, 0.5f, 0.25f, [&](double x, double y) {
    return std::floor(10 * y + x + 1 + 1e-9);
  });
  Check<float>(InterLinear, 0.25f, 0.5f, [&](double x, double y) { return 10 * y + x + 1; });
  Check<uint16_t>(InterLinear, 0.75f, 0.5f, [&](double x, double y) {
    return std::nearbyint(10 * y + x + 1);
  });
}

// 2^24 + 4 columns: the last column, 2^24 + 3, is no float and rounds up to
// 2^24 + 4, one past the image. A position there lies outside the box and
// must not read the byte after the row (the row ends its allocation).
TEST(WideImage, PositionsPastTheLastColumnAreOutsideEvenWhenTheBoundIsNoFloat) {
  const int width = (1 << 24) + 4;
  TestImage<uint8_t, C1> src(ImageShape{width, 1, Placement::AtAllocationEnd});
  for (int x = width - 8; x < width; ++x) src.at(x, 0, 0) = uint8_t(x & 0xFF);
  CoordinateMaps<float> maps(4, 1);
  maps.Set(0, 0, float(width), 0);      // 2^24 + 4: past the last column
  maps.Set(1, 0, float(width - 2), 0);  // 2^24 + 2
  maps.Set(2, 0, float(1 << 24), 0);
  maps.Set(3, 0, 16777219.0f, 0);  // rounds to 2^24 + 4 as well
  TestImage<uint8_t, C1> dst(4, 1);
  dst.Fill([](int, int, int) { return uint8_t(77); });
  for (int32_t mode : {InterNearest, InterLinear}) {  // one row: both run nearest
    ASSERT_EQ(StatusOk, Remap(src, {0, 0, width, 1}, maps, dst, mode));
    EXPECT_EQ(77, dst.at(0, 0, 0));
    EXPECT_EQ((width - 2) & 0xFF, dst.at(1, 0, 0));
    EXPECT_EQ(0, dst.at(2, 0, 0));
    EXPECT_EQ(77, dst.at(3, 0, 0));
  }
}

// From 2^23 on, x + 0.5f of an odd x rounds up to x + 1. Inside the box that
// single-precision sum still decides the column (2^23 + 1 takes 2^23 + 2),
// but on an odd last column of the image it would name the column past the
// row: the index is held at the box's last column (row). One row (column)
// runs nearest in every mode; points 0..3 take the SSE2 step, 4 and 5 the
// scalar one; the plane ends where its allocation ends.
TEST(WideImage, NearestSumsPastAnOddLastColumnAreHeldOnIt) {
  const int n = (1 << 23) + 4;  // last index 2^23 + 3, odd
  const float pos[6] = {float(n - 1), float((1 << 23) + 1), float(1 << 23),
                        float(n - 1), float(n - 1),         float((1 << 23) + 1)};
  const int want[6] = {n - 1, (1 << 23) + 2, 1 << 23, n - 1, n - 1, (1 << 23) + 2};
  for (int vertical = 0; vertical < 2; ++vertical) {
    TestImage<uint8_t, C1> src(
        ImageShape{vertical ? 1 : n, vertical ? n : 1, Placement::AtAllocationEnd, 0});
    for (int k = n - 8; k < n; ++k) (vertical ? src.at(0, k, 0) : src.at(k, 0, 0)) = uint8_t(k + 100);
    CoordinateMaps<float> maps(6, 1);
    for (int k = 0; k < 6; ++k) maps.Set(k, 0, vertical ? 0.0f : pos[k], vertical ? pos[k] : 0.0f);
    for (int32_t mode : {InterNearest, InterLinear}) {
      TestImage<uint8_t, C1> dst(6, 1);
      ASSERT_EQ(StatusOk, Remap(src, {0, 0, src.width(), src.height()}, maps, dst, mode));
      for (int k = 0; k < 6; ++k) EXPECT_EQ(uint8_t(want[k] + 100), dst.at(k, 0, 0)) << vertical << k;
    }
  }
}

// The same for the bilinear kernels on two rows: the row interpolators (8u)
// and the per-pixel kernels (16s), whose float position tests share the rule.
template <class T>
void CheckWideBilinear() {
  const int width = (1 << 24) + 4;
  TestImage<T, C1> src(ImageShape{width, 2, Placement::AtAllocationEnd, 0});
  for (int y = 0; y < 2; ++y)
    for (int x = width - 8; x < width; ++x) src.at(x, y, 0) = T(x % 100 + 10 * y);
  CoordinateMaps<float> maps(5, 1);
  maps.Set(0, 0, float(width), 1);      // past the last column
  maps.Set(1, 0, float(width - 2), 1);  // the largest float inside
  maps.Set(2, 0, float(width), 0.5f);
  maps.Set(3, 0, float(width - 4), 0);
  maps.Set(4, 0, float(width - 2), 0.5f);
  TestImage<T, C1> dst(5, 1);
  dst.Fill([](int, int, int) { return T(77); });
  ASSERT_EQ(StatusOk, Remap(src, {0, 0, width, 2}, maps, dst, InterLinear));
  EXPECT_EQ(T(77), dst.at(0, 0, 0));
  EXPECT_EQ(T((width - 2) % 100 + 10), dst.at(1, 0, 0));
  EXPECT_EQ(T(77), dst.at(2, 0, 0));
  EXPECT_EQ(T((width - 4) % 100), dst.at(3, 0, 0));
  EXPECT_EQ(T((width - 2) % 100 + 5), dst.at(4, 0, 0));
}

TEST(WideImage, BilinearPositionsPastTheLastColumnAreOutside) {
  CheckWideBilinear<uint8_t>();
  CheckWideBilinear<int16_t>();
}

}  // namespace
