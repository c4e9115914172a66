// Row bilinear interpolators: the SSE2 members give the scalar members' bits
// for counts 0 .. 17, misaligned rows, every kind of box and position; the
// Q14 fraction rounding; nothing is read outside the source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "planar/interp/bilinear_row.h"
#include "planar/interp/bilinear_row_point.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

template <class C>
class BilinearRowSse2 : public ::testing::Test {};
using RowCases =
    ::testing::Types<Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, C4>, Case<uint8_t, AC4>,
                     Case<uint8_t, P3>, Case<uint8_t, P4>, Case<uint16_t, C1>, Case<uint16_t, C3>,
                     Case<uint16_t, C4>, Case<uint16_t, AC4>, Case<uint16_t, P3>,
                     Case<uint16_t, P4>, Case<float, C1>, Case<float, C3>, Case<float, C4>,
                     Case<float, AC4>, Case<float, P3>, Case<float, P4>>;
TYPED_TEST_SUITE(BilinearRowSse2, RowCases);

template <class T>
T RowSample(std::mt19937& rng) {
  if constexpr (std::is_same_v<T, float>) {
    const uint32_t r = rng();
    return r % 8 == 0 ? float(int(r >> 8) % 1000) : std::ldexp(float(int32_t(r) >> 4), -12);
  } else {
    return T(rng());
  }
}

// A coordinate near the box [lo, hi]: arbitrary fractions, whole numbers, the
// bounds and the floats just beyond them, Q14 ties, NaN and infinities.
float RandomPosition(std::mt19937& rng, int lo, int hi) {
  std::uniform_real_distribution<float> any(float(lo) - 1.5f, float(hi) + 1.5f);
  const int base = lo + int(rng() % uint32_t(hi - lo + 1));
  switch (rng() % 12) {
    case 0: return float(base);
    case 1: return float(lo);
    case 2: return float(hi);
    case 3: return std::nextafter(float(hi), INFINITY);
    case 4: return std::nextafter(float(lo), -INFINITY);
    case 5: return float(base) + float(1 + 2 * (rng() % 4)) * std::ldexp(1.0f, -15);
    case 6: return std::min(float(hi), float(base) + 1 - std::ldexp(1.0f, -15));
    case 7: return std::numeric_limits<float>::quiet_NaN();
    case 8: return rng() % 2 ? INFINITY : -INFINITY;
    default: return any(rng);
  }
}

TYPED_TEST(BilinearRowSse2, GivesTheScalarBits) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(21);
  const ImageBox boxes[] = {{0, 0, 11, 8}, {2, 1, 9, 7},  {0, 0, 0, 8},  {5, 2, 5, 6},
                            {1, 8, 10, 8}, {11, 0, 11, 8}, {3, 3, 3, 3}, {0, 0, 1, 1}};
  // Rows of the third shape lie more than 32767 bytes apart: C1 forms its tap
  // addresses per lane in ptrdiff_t there, in one multiply-add elsewhere.
  const ImageShape shapes[] = {{12, 9, Placement::AtAllocationEnd},
                               {12, 9, Placement::Guarded, 2, int(sizeof(T))},
                               {12, 9, Placement::AtAllocationEnd, 40000}};
  for (const ImageShape& shape : shapes) {
    TestImage<T, L> src(shape);
    src.Fill([&](int, int, int) { return RowSample<T>(rng); });
    for (const ImageBox& box : boxes)
      for (int count = 0; count <= 17; ++count)
        for (int offset : {0, 1}) {
          CoordinateMaps<float> row(std::max(count, 1), 1);
          for (int k = 0; k < count; ++k)
            row.Set(k, 0, RandomPosition(rng, box.x0, box.x1), RandomPosition(rng, box.y0, box.y1));
          const ImageShape out{std::max(count, 1), 1, Placement::Guarded, 1,
                               offset * int(sizeof(T))};
          TestImage<T, L> viaScalar(out);
          FillPattern(viaScalar, count);
          const std::vector<uint8_t> before = viaScalar.Snapshot();
          TestImage<T, L> viaSse2(viaScalar);
          InterVectorClipLScalar<T, L>(src.src(), src.step(), viaScalar.dst(), &row.x.at(0, 0, 0),
                                       &row.y.at(0, 0, 0), count, box.x0, box.y0, box.x1, box.y1);
          InterVectorClipLSse2<T, L>(src.src(), src.step(), viaSse2.dst(), &row.x.at(0, 0, 0),
                                     &row.y.at(0, 0, 0), count, box.x0, box.y0, box.x1, box.y1);
          ASSERT_TRUE(SameImage(viaScalar, viaSse2))
              << "count " << count << " box " << box.x0 << "," << box.y0 << "," << box.x1 << ","
              << box.y1;
          if (count == 0) {
            EXPECT_TRUE(viaScalar.Unchanged(before));
          }
        }
  }
}

// A negative count does nothing.
TYPED_TEST(BilinearRowSse2, NegativeCountsWriteNothing) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  TestImage<T, L> src(4, 4);
  CoordinateMaps<float> row(4, 1);
  for (int k = 0; k < 4; ++k) row.Set(k, 0, 1.5f, 1.5f);
  TestImage<T, L> dst(4, 1);
  FillPattern(dst, 1);
  const std::vector<uint8_t> before = dst.Snapshot();
  for (RowBilinear<T, L> f : {&InterVectorClipLScalar<T, L>, &InterVectorClipLSse2<T, L>}) {
    f(src.src(), src.step(), dst.dst(), &row.x.at(0, 0, 0), &row.y.at(0, 0, 0), -3, 0, 0, 3, 3);
    EXPECT_TRUE(dst.Unchanged(before));
  }
}

TEST(BilinearShortOffsets, HoldWhileIndicesAndStepFitFifteenBits) {
  using bilinear_detail::ShortOffsets;
  EXPECT_TRUE(ShortOffsets(32767, 32767, 32767));
  EXPECT_TRUE(ShortOffsets(0, 0, 1));
  EXPECT_FALSE(ShortOffsets(32768, 10, 100));
  EXPECT_FALSE(ShortOffsets(10, 32768, 100));
  EXPECT_FALSE(ShortOffsets(10, 10, 32768));
}

// Fractions become Q14 weights rounded to nearest with ties to even.
TEST(BilinearQ14Weight, TiesGoToEven) {
  using bilinear_detail::Q14;
  EXPECT_EQ(0, Q14(std::ldexp(1.0f, -15)));
  EXPECT_EQ(2, Q14(3 * std::ldexp(1.0f, -15)));
  EXPECT_EQ(2, Q14(5 * std::ldexp(1.0f, -15)));
  EXPECT_EQ(16384, Q14(1 - std::ldexp(1.0f, -15)));
  EXPECT_EQ(8192, Q14(0.5f));
  EXPECT_EQ(16384, Q14(1.0f));
  EXPECT_EQ(0, Q14(0.0f));
}

// Both members read nothing outside the source: one-column boxes at the
// first and the last column, one-row boxes at the first and last row, every
// position on the box's last column and row, the source's first row starting
// and its last row ending its allocation.
TEST(BilinearRowBounds, EdgeBoxesReadOnlyTheSource) {
  TestImage<uint8_t, C4> src(ImageShape{6, 5, Placement::AtAllocationEnd, 0});
  src.Fill([](int x, int y, int c) { return uint8_t(40 * x + 7 * y + c); });
  const ImageBox boxes[] = {{0, 0, 0, 4}, {5, 0, 5, 4}, {0, 0, 5, 0}, {0, 4, 5, 4}, {0, 0, 5, 4}};
  for (const ImageBox& b : boxes) {
    CoordinateMaps<float> row(8, 1);
    for (int k = 0; k < 8; ++k)
      row.Set(k, 0, float(k % 2 ? b.x1 : b.x0), float(k / 2 % 2 ? b.y1 : b.y0));
    TestImage<uint8_t, C4> a(8, 1), s(8, 1);
    InterVectorClipLScalar<uint8_t, C4>(src.src(), src.step(), a.dst(), &row.x.at(0, 0, 0),
                                        &row.y.at(0, 0, 0), 8, b.x0, b.y0, b.x1, b.y1);
    InterVectorClipLSse2<uint8_t, C4>(src.src(), src.step(), s.dst(), &row.x.at(0, 0, 0),
                                      &row.y.at(0, 0, 0), 8, b.x0, b.y0, b.x1, b.y1);
    // Whole-number positions give the pixel itself.
    for (int k = 0; k < 8; ++k)
      for (int c = 0; c < 4; ++c) {
        const int x = k % 2 ? b.x1 : b.x0, y = k / 2 % 2 ? b.y1 : b.y0;
        EXPECT_EQ(src.at(x, y, c), a.at(k, 0, c)) << k;
        EXPECT_EQ(src.at(x, y, c), s.at(k, 0, c)) << k;
      }
  }
}

}  // namespace
