// Row nearest-neighbour fetch: the pixel at the position rounded half to even
// (worked values), the clip members' inclusive box in single precision, the
// SSE2 members against the scalar members, alpha and skipped pixels kept.
#include "planar/interp/nearest_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

template <class C>
class NearestRow : public ::testing::Test {};
using RowCases =
    ::testing::Types<Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, C4>, Case<uint8_t, AC4>,
                     Case<uint8_t, P3>, Case<uint8_t, P4>, Case<uint16_t, C1>, Case<uint16_t, C3>,
                     Case<uint16_t, C4>, Case<uint16_t, AC4>, Case<uint16_t, P3>,
                     Case<uint16_t, P4>, Case<uint32_t, C1>, Case<uint32_t, C3>, Case<uint32_t, C4>,
                     Case<uint32_t, AC4>, Case<uint32_t, P3>, Case<uint32_t, P4>>;
TYPED_TEST_SUITE(NearestRow, RowCases);

// Round half to even, computed from the definition.
int HalfEven(double v) {
  const double f = std::floor(v);
  if (v - f > 0.5) return int(f) + 1;
  if (v - f < 0.5) return int(f);
  return int(f) % 2 == 0 ? int(f) : int(f) + 1;
}

// A coordinate for a plane of last index `last` whose rounding stays inside:
// halves, quarters, whole numbers and 1/1024 grid points in [-0.5, last + 0.5).
float FetchPosition(std::mt19937& rng, int last) {
  const int base = int(rng() % uint32_t(last + 1));
  switch (rng() % 5) {
    case 0:
      return float(base) + 0.5f * (base < last ? 1 : -1);
    case 1:
      return float(base);
    case 2:
      return float(base) - 0.25f;
    default:
      return -0.5f + float(rng() % uint32_t((last + 1) * 1024)) / 1024.0f;
  }
}

// A position for the clip members: inside, on, or a quarter beyond the box,
// or NaN; all of them round inside the plane 0 .. last.
float ClipPosition(std::mt19937& rng, int lo, int hi) {
  switch (rng() % 7) {
    case 0:
      return float(lo) - 0.25f;
    case 1:
      return float(hi) + 0.25f;
    case 2:
      return float(lo);
    case 3:
      return float(hi);
    case 4:
      return std::numeric_limits<float>::quiet_NaN();
    default:
      return float(lo) + float(rng() % uint32_t((hi - lo) * 1024 + 1)) / 1024.0f;
  }
}

// Expected: pixel k holds source (HalfEven(x), HalfEven(y)) in its written
// elements, the rest as before.
template <class E, class L>
::testing::AssertionResult Fetched(const TestImage<E, L>& src, const TestImage<E, L>& before,
                                   const TestImage<E, L>& got, const CoordinateMaps<float>& row,
                                   int n, const ImageBox* box) {
  if (!got.GuardsIntact()) return ::testing::AssertionFailure() << "guards";
  const int written = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int k = 0; k < n; ++k) {
    const double x = row.x.at(k, 0, 0), y = row.y.at(k, 0, 0);
    const bool copy = !box || InsideBox(x, y, *box);
    for (int c = 0; c < TestImage<E, L>::kChannelsAll; ++c) {
      const E want = copy && c < written ? src.at(HalfEven(x), HalfEven(y), c) : before.at(k, 0, c);
      if (got.at(k, 0, c) != want)
        return ::testing::AssertionFailure()
               << "point " << k << " (" << x << ", " << y << ") element " << c;
    }
  }
  return ::testing::AssertionSuccess();
}

TYPED_TEST(NearestRow, CopiesTheNearestPixelRoundingHalvesToEven) {
  using E = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(8);
  TestImage<E, L> src(ImageShape{9, 6, Placement::AtAllocationEnd, 1});
  src.Fill([&](int, int, int) { return E(rng()); });
  for (int n = 0; n <= 13; ++n)
    for (int offset : {0, 1}) {
      CoordinateMaps<float> row(std::max(n, 1), 1);
      for (int k = 0; k < n; ++k) row.Set(k, 0, FetchPosition(rng, 8), FetchPosition(rng, 5));
      TestImage<E, L> a(
          ImageShape{std::max(n, 1), 1, Placement::Guarded, 1, offset * int(sizeof(E))});
      FillPattern(a, n);
      const TestImage<E, L> before(a);
      TestImage<E, L> b(a);
      InterVectorNNScalar<E, L>(src.src(), src.step(), a.dst(), &row.x.at(0, 0, 0),
                                &row.y.at(0, 0, 0), n);
      InterVectorNNSse2<E, L>(src.src(), src.step(), b.dst(), &row.x.at(0, 0, 0),
                              &row.y.at(0, 0, 0), n);
      ASSERT_TRUE(Fetched(src, before, a, row, n, nullptr)) << "n " << n;
      ASSERT_TRUE(SameImage(a, b)) << "n " << n;
    }
}

TYPED_TEST(NearestRow, ClipMembersSkipPointsOutsideTheBox) {
  using E = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  std::mt19937 rng(9);
  TestImage<E, L> src(ImageShape{9, 6, Placement::AtAllocationEnd, 1});
  src.Fill([&](int, int, int) { return E(rng()); });
  const ImageBox boxes[] = {{1, 1, 7, 4}, {0, 0, 8, 5}, {3, 2, 3, 2}};
  for (const ImageBox& box : boxes)
    for (int n = 0; n <= 13; ++n) {
      CoordinateMaps<float> row(std::max(n, 1), 1);
      for (int k = 0; k < n; ++k)
        row.Set(k, 0, ClipPosition(rng, box.x0, box.x1), ClipPosition(rng, box.y0, box.y1));
      TestImage<E, L> a(std::max(n, 1), 1);
      FillPattern(a, n + 1);
      const TestImage<E, L> before(a);
      TestImage<E, L> b(a);
      InterVectorClipNNScalar<E, L>(src.src(), src.step(), a.dst(), &row.x.at(0, 0, 0),
                                    &row.y.at(0, 0, 0), n, box.x0, box.y0, box.x1, box.y1);
      InterVectorClipNNSse2<E, L>(src.src(), src.step(), b.dst(), &row.x.at(0, 0, 0),
                                  &row.y.at(0, 0, 0), n, box.x0, box.y0, box.x1, box.y1);
      ASSERT_TRUE(Fetched(src, before, a, row, n, &box)) << "n " << n;
      ASSERT_TRUE(SameImage(a, b)) << "n " << n;
    }
}

// x = 2.5 -> column 2, 3.5 -> 4, -0.4 -> 0; the clip form copies x = x1 and
// skips x1 + 0.25 (which would round to x1), x0 - 0.25 and NaN; n = 0 and
// negative counts write nothing.
TEST(NearestRowValues, WorkedPositions) {
  TestImage<uint8_t, C1> src(8, 2);
  src.Fill([](int x, int y, int) { return uint8_t(10 * x + y); });
  const float xs[6] = {2.5f, 3.5f, -0.4f, 6.0f, 6.25f, 0.75f};
  const float ys[6] = {1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f};
  for (auto f : {&InterVectorNNScalar<uint8_t, C1>, &InterVectorNNSse2<uint8_t, C1>}) {
    uint8_t out[6] = {};
    f(src.src(), src.step(), out, xs, ys, 6);
    EXPECT_EQ(21, out[0]);
    EXPECT_EQ(40, out[1]);  // y = 0.5 rounds to row 0
    EXPECT_EQ(0, out[2]);
    uint8_t kept[6] = {7, 7, 7, 7, 7, 7};
    f(src.src(), src.step(), kept, xs, ys, 0);
    f(src.src(), src.step(), kept, xs, ys, -1);
    for (uint8_t v : kept) EXPECT_EQ(7, v);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float cx[5] = {6.0f, 6.25f, 0.75f, 3.0f, nan}, cy[5] = {1, 1, 1, nan, 1};
  for (auto f : {&InterVectorClipNNScalar<uint8_t, C1>, &InterVectorClipNNSse2<uint8_t, C1>}) {
    uint8_t out[5] = {99, 99, 99, 99, 99};
    f(src.src(), src.step(), out, cx, cy, 5, 1, 0, 6, 1);
    EXPECT_EQ(61, out[0]);
    EXPECT_EQ(99, out[1]);
    EXPECT_EQ(99, out[2]);
    EXPECT_EQ(99, out[3]);
    EXPECT_EQ(99, out[4]);
  }
}

}  // namespace
