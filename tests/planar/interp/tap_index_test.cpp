// Clamped tap lists and their relative form.
#include "planar/interp/tap_index.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Checks the index lists that the 4-tap and 6-tap setters write for a coordinate v on an axis of n
// samples. Built runs one setter into a guarded buffer and returns the list, which is compared
// entry by entry or, for huge coordinates, only against the plane's range. The other tests call
// TapBase and ToRelativeLists directly.
struct ListCase {
  double v;
  int32_t n;
  std::vector<int32_t> want;
};

// A count of 4 selects the Catmull-Rom setter and any other count the Lanczos-3 one, so taps has
// to be 4 or 6.
std::vector<int32_t> Built(int taps, double v, int32_t n) {
  std::vector<int32_t> list(taps + 2, -77);  // entries past the list must stay
  if (taps == 4)
    setIndexCR(v, n, list.data());
  else
    setIndexL3(v, n, list.data());
  EXPECT_EQ(list[taps], -77);
  EXPECT_EQ(list[taps + 1], -77);
  list.resize(taps);
  return list;
}

TEST(TapIndex, CatmullRomLists) {
  // The taps run from base - 1 to base + 2, each clamped to 0..n - 1: 4.0 with n = 5 gives 3, 4,
  // 5, 6 and so {3, 4, 4, 4}.
  const ListCase cases[] = {
      {0.3, 5, {0, 0, 1, 2}},         {-0.5, 5, {0, 0, 1, 2}},
      {4.0, 5, {3, 4, 4, 4}},         {2.99999995, 5, {2, 3, 4, 4}},  // lifted to 3
      {2.9999998, 5, {1, 2, 3, 4}},   {0.7, 1, {0, 0, 0, 0}},
      {0.0, 1, {0, 0, 0, 0}},         {0.5, 2, {0, 0, 1, 1}},
      {2.5, 100, {1, 2, 3, 4}},       {double(0.99999994f), 5, {0, 1, 2, 3}},
      {-3.5, 5, {0, 0, 0, 0}},        {97.0, 5, {4, 4, 4, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(Built(4, c.v, c.n), c.want) << c.v << " n " << c.n;
}

TEST(TapIndex, Lanczos3Lists) {
  // Here the taps run from base - 2 to base + 3, so 2.0 with n = 5 reaches 5, which is clamped to
  // 4.
  const ListCase cases[] = {
      {0.3, 5, {0, 0, 0, 1, 2, 3}},   {4.0, 5, {2, 3, 4, 4, 4, 4}},
      {2.0, 5, {0, 1, 2, 3, 4, 4}},   {1.99999995, 5, {0, 1, 2, 3, 4, 4}},
      {0.0, 1, {0, 0, 0, 0, 0, 0}},   {10.5, 100, {8, 9, 10, 11, 12, 13}},
  };
  for (const auto& c : cases) EXPECT_EQ(Built(6, c.v, c.n), c.want) << c.v << " n " << c.n;
}

// Coordinates far outside the int32 range still give lists inside the plane.
TEST(TapIndex, HugeCoordinatesStayInsideThePlane) {
  // The int32 maximum converts without loss, but adding a tap offset to it before clamping would
  // overflow.
  for (double v : {3e9, -3e9, 1e300, -1e300, double(std::numeric_limits<int32_t>::max())}) {
    for (int taps : {4, 6})
      for (int32_t m : Built(taps, v, 7)) {
        EXPECT_GE(m, 0) << v;
        EXPECT_LE(m, 6) << v;
      }
  }
}

TEST(TapIndex, BaseAllowance) {
  // About 6e-8 below a whole number is lifted to it, while 2e-7 below is not.
  EXPECT_EQ(planar::TapBase(double(0.99999994f)), 1);
  EXPECT_EQ(planar::TapBase(2.99999995), 3);
  EXPECT_EQ(planar::TapBase(2.9999998), 2);
  EXPECT_EQ(planar::TapBase(3.99999995), 4);
  EXPECT_EQ(planar::TapBase(-0.5), 0);  // toward zero
  EXPECT_EQ(planar::TapBase(-1.5), -1);
}

TEST(TapIndex, RelativeForm) {
  {
    std::array<int32_t, 4> x = {0, 0, 1, 2}, y = {3, 4, 4, 4};
    planar::ToRelativeLists<4>(x.data(), y.data());
    EXPECT_EQ(x, (std::array<int32_t, 4>{0, 0, 1, 2}));
    EXPECT_EQ(y, (std::array<int32_t, 4>{1, 1, 0, 0}));
  }
  {
    // x keeps its first entry and turns the rest into offsets from it, 9 - 8 = 1. y turns into
    // steps between neighbours, and its first entry is replaced by the whole span, 8 - 5 = 3.
    std::array<int32_t, 4> x = {8, 9, 9, 9}, y = {5, 6, 7, 8};
    planar::ToRelativeLists<4>(x.data(), y.data());
    EXPECT_EQ(x, (std::array<int32_t, 4>{8, 1, 1, 1}));
    EXPECT_EQ(y, (std::array<int32_t, 4>{3, 1, 1, 1}));
  }
  {
    std::array<int32_t, 6> x = {0, 0, 0, 1, 2, 3}, y = {0, 0, 0, 1, 2, 3};
    planar::ToRelativeLists<6>(x.data(), y.data());
    EXPECT_EQ(x, (std::array<int32_t, 6>{0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(y, (std::array<int32_t, 6>{3, 0, 0, 1, 1, 1}));
  }
}

}  // namespace
