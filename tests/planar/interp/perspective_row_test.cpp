// Perspective coordinate rows: the layout of the two rows, the pair and odd
// last pixel, against the ratio in double and the SSE2 member against the
// scalar member bit for bit.
#include "planar/interp/perspective_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Row {
  double denom0, denomStep, x0, xStep, y0, yStep;
};

std::vector<float> RunRow(PerspectiveRowFn* f, const Row& r, int32_t count, size_t room) {
  std::vector<float> out(room, -7.0f);
  f(out.data(), count, r.denom0, r.denomStep, r.x0, r.xStep, r.y0, r.yStep);
  return out;
}

TEST(PerspectiveRow, RowsMatchTheRatiosAndTheScalarBits) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    const Row r{2.0 + u(rng), 0.01 * u(rng), 100 * u(rng), 3 * u(rng), 100 * u(rng), 3 * u(rng)};
    for (int32_t count = 0; count <= 9; ++count) {
      const size_t room = size_t(2 * count) + 3;
      const std::vector<float> s = RunRow(&WarpPCScalar, r, count, room);
      const std::vector<float> v = RunRow(&WarpPCSse2, r, count, room);
      ASSERT_EQ(0, std::memcmp(s.data(), v.data(), room * sizeof(float))) << count;
      for (int32_t j = 0; j < count; ++j) {
        const double d = r.denom0 + r.denomStep * j;
        const double X = (r.x0 + r.xStep * j) / d, Y = (r.y0 + r.yStep * j) / d;
        EXPECT_NEAR(X, s[size_t(j)], 1e-6 * (1 + std::fabs(X)));
        EXPECT_NEAR(Y, s[size_t(count + j)], 1e-6 * (1 + std::fabs(Y)));
      }
      for (size_t k = size_t(2 * count); k < room; ++k) EXPECT_EQ(-7.0f, s[k]);
    }
  }
}

// count 3: pixels 0 and 1 as a pair, pixel 2 alone, the y row at pXY[3];
// count 1: xNumer0 / denom0 and yNumer0 / denom0; count 0 or below: nothing.
TEST(PerspectiveRow, Layout) {
  for (PerspectiveRowFn* f : {&WarpPCScalar, &WarpPCSse2}) {
    const std::vector<float> three = RunRow(f, Row{1, 0, 5, 2, -1, 0.5}, 3, 7);
    const float want[7] = {5, 7, 9, -1, -0.5f, 0, -7};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(want[k], three[size_t(k)]) << k;
    const std::vector<float> one = RunRow(f, Row{4, 1, 3, 1, 2, 1}, 1, 3);
    EXPECT_EQ(0.75f, one[0]);
    EXPECT_EQ(0.5f, one[1]);
    EXPECT_EQ(-7.0f, one[2]);
    for (int32_t count : {0, -4}) {
      const std::vector<float> none = RunRow(f, Row{1, 1, 1, 1, 1, 1}, count, 4);
      for (float v : none) EXPECT_EQ(-7.0f, v);
    }
  }
}

// A pair's values come from one reciprocal of the product of both
// denominators: (x0 + j) / D_j for a denominator growing along the row.
TEST(PerspectiveRow, PairsShareOneDivision) {
  const std::vector<float> out = RunRow(&WarpPCScalar, Row{2, 2, 1, 1, 0, 0}, 2, 4);
  const double q = 1.0 / (2.0 * 4.0);
  EXPECT_EQ(float((q * 4.0) * 1.0), out[0]);
  EXPECT_EQ(float((q * 2.0) * 2.0), out[1]);
}

}  // namespace
