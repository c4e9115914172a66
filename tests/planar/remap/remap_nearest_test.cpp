// Nearest-neighbour remap: every driver against the round-half-up reference,
// the pinned rounding and boundary cases, bit copies of special values, and
// the SSE2 kernels against their scalar twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "planar/remap/remap_nearest.h"
#include "tests/planar/support/reference.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

// The type parameter carries no data; each test body reads its Sample and Layout from it, so one
// body runs for each sample type and layout pair in the list.
template <class C>
class NearestRemap : public ::testing::Test {};
TYPED_TEST_SUITE(NearestRemap, AllRemapCases);

// Random positions inside, on and across the box, on images whose rows end
// where their allocation ends and on guarded ones, full and partial regions.
TYPED_TEST(NearestRemap, MatchesTheRoundHalfUpReference) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  RandomRemaps<T, L>(InterNearest, 7, {{0, 0, 13, 11}, {2, 1, 9, 8}, {12, 0, 5, 3}, {0, 10, 1, 1}},
                     [](const auto& src, const ImageBox& box, const auto& maps, const auto& before,
                        const auto& dst) {
                       // The reference starts from the destination's prior content, so pixels
                       // whose position falls outside the box must come through unaltered. No
                       // tolerance is given, because nearest only copies samples.
                       const auto want = ExpectedRemap(before, maps, box, [&](double x, double y,
                                                                              int c) {
                         return src.at(NearestIndex(x), NearestIndex(y), c);
                       });
                       EXPECT_TRUE(SameImage(want, dst));
                     });
}

// One pixel per position on a 10 x 7 image, value 10 * column + row.
struct PinnedCase {
  // Held in double and converted to the map type in CheckPinned. A float literal such as
  // 0.49999997f widens and narrows back without change, so a float map gets exactly that value.
  double x, y;
  // Only the sign of column is tested; row is ignored when column is -1.
  int column, row;  // -1: the pixel keeps its value
};

// Puts all cases in one destination row, case k at pixel k, so a case's place in the list also
// decides which neighbours it is processed with.
template <class T>
void CheckPinned(ImageRect roi, const std::vector<PinnedCase>& cases) {
  using M = RemapMapOf<T>;
  TestImage<T, C1> src(10, 7);
  // Rows stay below 10, so each pixel has its own value and a wrong column or row shows up. The
  // largest is 10 * 9 + 6 = 96, which fits every sample type, 8u included.
  src.Fill([](int x, int y, int) { return T(10 * x + y); });
  CoordinateMaps<M> maps(int(cases.size()), 1);
  for (size_t k = 0; k < cases.size(); ++k) maps.Set(int(k), 0, M(cases[k].x), M(cases[k].y));
  TestImage<T, C1> dst(int(cases.size()), 1);
  // 99 is above the largest source value, 96, so an untouched pixel cannot be mistaken for a
  // copied one.
  dst.Fill([](int, int, int) { return T(99); });
  ASSERT_EQ(StatusOk, Remap(src, roi, maps, dst, InterNearest));
  for (size_t k = 0; k < cases.size(); ++k) {
    const PinnedCase& pc = cases[k];
    const T want = pc.column < 0 ? T(99) : T(10 * pc.column + pc.row);
    EXPECT_EQ(want, dst.at(int(k), 0, 0)) << "x " << pc.x << " y " << pc.y;
  }
  EXPECT_TRUE(dst.GuardsIntact());
}

template <class T>
class NearestPinned : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, int16_t, float, double>;
TYPED_TEST_SUITE(NearestPinned, SampleTypes);

TYPED_TEST(NearestPinned, HalvesRoundUpAndTheBoxBoundsAreInclusive) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Box {1, 1, 8, 5}.
  CheckPinned<TypeParam>({1, 1, 8, 5}, {{2.5, 2, 3, 2},    {2.4999, 2, 2, 2},  {2, 2.5, 2, 3},
                                        {2, 2.4999, 2, 2}, {8, 5, 8, 5},       {1, 1, 1, 1},
                                        {8.25, 2, -1, -1}, {0.75, 2, -1, -1},  {3, 5.25, -1, -1},
                                        {3, 0.75, -1, -1}, {8.5, 5.5, -1, -1}, {nan, 2, -1, -1},
                                        {2, nan, -1, -1},  {inf, 2, -1, -1},   {-inf, 2, -1, -1},
                                        {2, inf, -1, -1},  {2, -inf, -1, -1},  {7.75, 4.5, 8, 5}});
  // Box {0, 0, 9, 6}: -0.0 is inside; 0.5 rounds up.
  CheckPinned<TypeParam>({0, 0, 10, 7}, {{-0.0, 0, 0, 0}, {-0.25, 0, -1, -1}, {0.5, 0.5, 1, 1}});
}

// With x0 = x1 = 3 and y0 = y1 = 2, a position is inside only if it equals both. The offsets of
// 0.0001 are far larger than the float spacing near 3, so they survive conversion to float maps.
// The last case repeats the first to show that a pixel after rejected ones is still written.
TYPED_TEST(NearestPinned, AOnePixelBoxTakesOnlyItsExactPosition) {
  CheckPinned<TypeParam>({3, 2, 1, 1}, {{3, 2, 3, 2},
                                        {3.0001, 2, -1, -1},
                                        {2.9999, 2, -1, -1},
                                        {3, 2.0001, -1, -1},
                                        {3, 2, 3, 2}});
}

// The single-precision sum decides near-ties: 0.49999997f + 0.5f rounds to 1.
// Double maps decide in double: 0.49999999999999994 + 0.5 rounds to 1.0 too,
// while the double nearest to 0.49999997 stays below the tie.
TEST(NearestPinnedTies, TheSumInTheMapPrecisionDecides) {
  // 0.49999997f is 0.5 - 2^-25. Adding 0.5f gives 1 - 2^-25, halfway between 1 - 2^-24 and 1, and
  // the tie goes to the even value, 1.
  CheckPinned<uint8_t>({0, 0, 10, 7}, {{0.49999997f, 0, 1, 0}, {0, 0.49999997f, 0, 1}});
  CheckPinned<float>({0, 0, 10, 7}, {{0.49999997f, 0, 1, 0}});
  CheckPinned<double>({0, 0, 10, 7},
                      {{0.49999999999999994, 0, 1, 0}, {0.49999997, 0, 0, 0}, {0.4999999, 0, 0, 0}});
}

// Copies move bits: a 16s -32768, a signalling NaN with its payload, -0.0.
TEST(NearestBitCopies, SpecialValuesPassUnchanged) {
  TestImage<int16_t, C1> s16(2, 2);
  s16.at(1, 1, 0) = -32768;
  CoordinateMaps<float> maps(3, 1);
  maps.Set(0, 0, 1, 1);
  // 0.75 + 0.5 = 1.25 and 0.5 + 0.5 = 1, so this position also takes pixel (1, 1), this time
  // through rounding.
  maps.Set(1, 0, 0.75f, 0.5f);
  maps.Set(2, 0, 0, 0);
  TestImage<int16_t, C1> d16(3, 1);
  ASSERT_EQ(StatusOk, Remap(s16, {0, 0, 2, 2}, maps, d16, InterNearest));
  EXPECT_EQ(-32768, d16.at(0, 0, 0));
  EXPECT_EQ(-32768, d16.at(1, 0, 0));

  // The same kernel serves 16u: the pattern reads as 32768.
  TestImage<uint16_t, C1> s16u(2, 2);
  s16u.at(1, 1, 0) = 0x8000;
  TestImage<uint16_t, C1> d16u(3, 1);
  ASSERT_EQ(StatusOk, Remap(s16u, {0, 0, 2, 2}, maps, d16u, InterNearest));
  EXPECT_EQ(32768, d16u.at(0, 0, 0));

  // In the first two the exponent bits are all ones, the fraction is nonzero and its top bit is
  // clear, which makes them signalling; an arithmetic operation would set that bit.
  const uint32_t bits[3] = {0x7F800001u, 0xFFA00005u, 0x80000000u};  // sNaN, sNaN, -0.0
  TestImage<float, C3> s32(2, 2);
  // Written and read back with memcpy so that the test itself never handles the value as a float.
  // Comparing floats would not do either: a NaN is unequal to itself, and -0.0 equals 0.0.
  for (int c = 0; c < 3; ++c) std::memcpy(&s32.at(1, 1, c), &bits[c], 4);
  TestImage<float, C3> d32(3, 1);
  ASSERT_EQ(StatusOk, Remap(s32, {0, 0, 2, 2}, maps, d32, InterNearest));
  for (int c = 0; c < 3; ++c) {
    uint32_t got;
    std::memcpy(&got, &d32.at(0, 0, c), 4);
    EXPECT_EQ(bits[c], got) << c;
  }

  const uint64_t bits64 = 0x7FF0000000000001ull;
  TestImage<double, P4> s64(2, 2);
  for (int c = 0; c < 4; ++c) std::memcpy(&s64.at(1, 1, c), &bits64, 8);
  CoordinateMaps<double> maps64(1, 1);
  maps64.Set(0, 0, 1, 1);
  TestImage<double, P4> d64(1, 1);
  ASSERT_EQ(StatusOk, Remap(s64, {0, 0, 2, 2}, maps64, d64, InterNearest));
  for (int c = 0; c < 4; ++c) {
    uint64_t got;
    std::memcpy(&got, &d64.at(0, 0, c), 8);
    EXPECT_EQ(bits64, got) << c;
  }
}

// ---- SSE2 kernels against the scalar kernels ----------------------------------

template <class C>
class NearestSse2 : public ::testing::Test {};
using ElementCases = ::testing::Types<
    Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, AC4>, Case<uint8_t, P3>,
    Case<uint8_t, C4>, Case<uint8_t, P4>, Case<uint16_t, C1>, Case<uint16_t, C3>,
    Case<uint16_t, AC4>, Case<uint16_t, P3>, Case<uint16_t, C4>, Case<uint16_t, P4>,
    Case<uint32_t, C1>, Case<uint32_t, C3>, Case<uint32_t, AC4>, Case<uint32_t, P3>,
    Case<uint32_t, C4>, Case<uint32_t, P4>>;
TYPED_TEST_SUITE(NearestSse2, ElementCases);

// Widths 0 .. 9 (two groups of four and one more), heights 0 .. 3, rows one
// element off alignment, arbitrary floats near the box and near-ties.
TYPED_TEST(NearestSse2, GivesTheScalarBits) {
  using E = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(3);
  // Reaches past the box, columns 1 to 10 and rows 2 to 8, on every side, so groups of four can
  // mix accepted and rejected positions.
  std::uniform_real_distribution<float> pos(-2.0f, 12.0f);
  TestImage<E, L> src(ImageShape{11, 9, Placement::AtAllocationEnd});
  FillPattern(src, 5);
  const ImageBox box{1, 2, 10, 8};
  for (int h = 0; h <= 3; ++h)
    for (int w = 0; w <= 9; ++w) {
      // The images keep at least one pixel when w or h is 0, so there is memory to check for stray
      // writes; the kernels still receive the real w and h.
      const ImageShape shape{std::max(w, 1), std::max(h, 1), Placement::Guarded, 1,
                             int(sizeof(E))};
      CoordinateMaps<float> maps(ImageShape{shape.width, shape.height, Placement::Guarded, 1, 4});
      for (int j = 0; j < shape.height; ++j)
        for (int i = 0; i < shape.width; ++i) {
          const int kind = int(rng() % 8);
          float x = pos(rng), y = pos(rng);
          if (kind == 0) x = std::floor(x) + 0.5f;
          // For a positive y this is the float just below the tie: 3.2 becomes 3.5 - 2^-22, whose
          // sum with 0.5 stays below 4 and so takes row 3.
          if (kind == 1) y = std::nextafter(std::floor(y) + 0.5f, 0.0f);
          if (kind == 2) x = std::numeric_limits<float>::quiet_NaN();
          maps.Set(i, j, x, y);
        }
      TestImage<E, L> viaScalar(shape);
      FillPattern(viaScalar, 6);
      const std::vector<uint8_t> before = viaScalar.Snapshot();
      // Copied before either kernel runs, so both start from the same content and a pixel or
      // channel that only one of them writes shows as a difference.
      TestImage<E, L> viaSse2(viaScalar);
      // The last two arguments, 10 and 8, are the last column and row of the 11 x 9 source; here
      // they coincide with the box's x1 and y1.
      RemapNearestScalar<E, L>(src.src(), src.step(), KernelDst(viaScalar), viaScalar.step(),
                               &maps.x.at(0, 0, 0), maps.x.step(), &maps.y.at(0, 0, 0),
                               maps.y.step(), w, h, box.x0, box.y0, box.x1, box.y1, 10, 8);
      RemapNearestSse2<E, L>(src.src(), src.step(), KernelDst(viaSse2), viaSse2.step(),
                             &maps.x.at(0, 0, 0), maps.x.step(), &maps.y.at(0, 0, 0),
                             maps.y.step(), w, h, box.x0, box.y0, box.x1, box.y1, 10, 8);
      ASSERT_TRUE(SameImage(viaScalar, viaSse2)) << "width " << w << " height " << h;
      if (w == 0 || h == 0) {
        // Equal results alone would not reveal both kernels writing to an empty region, so the
        // scalar image is also held against its snapshot.
        EXPECT_TRUE(viaScalar.Unchanged(before));
      }
    }
}

}  // namespace
