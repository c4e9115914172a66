// Weight tables of the Lagrange cubic against the weights evaluated in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "planar/interp/cubic_tables.h"
#include "tests/planar/support/lagrange_reference.h"

namespace {

TEST(CubicTables, SampleEntries) {
  const struct {
    int u;
    int a, b;
  } cases[] = {{0, 16384, 0},     {1, 16325, 96},     {2, 16267, 191},  {256, 5120, 15360},
               {511, 11, 16400},  {512, 0, 16384},    {513, -11, 16368}, {768, -1024, 9216},
               {1024, 0, 0},      {1535, 11, -48},    {1536, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.a, CUB_TABLE[size_t(c.u)].a) << "u " << c.u;
    EXPECT_EQ(c.b, CUB_TABLE[size_t(c.u)].b) << "u " << c.u;
  }
  for (int u = 1537; u < 1540; ++u) {
    EXPECT_EQ(0, CUB_TABLE[size_t(u)].a) << u;
    EXPECT_EQ(0, CUB_TABLE[size_t(u)].b) << u;
  }
  EXPECT_EQ(&CUB_TABLE, &ownpiCubTab);
  static_assert(CUB_TABLE.size() == 1540);
}

// Every entry is the Q14 weight of nodes 0 and 1 rounded to nearest, and the
// four taps of each position sum to 1 within the rounding of four entries.
TEST(CubicTables, EveryEntryIsTheRoundedWeight) {
  for (int u = 0; u <= 1536; ++u) {
    double w[4];
    lagrange_reference::Weights(u / 512.0, w);
    ASSERT_EQ(std::lround(16384 * w[0]), CUB_TABLE[size_t(u)].a) << "u " << u;
    ASSERT_EQ(std::lround(16384 * w[1]), CUB_TABLE[size_t(u)].b) << "u " << u;
    // The far entry carries nodes 3 and 2.
    ASSERT_EQ(std::lround(16384 * w[3]), CUB_TABLE[size_t(1536 - u)].a) << "u " << u;
    ASSERT_EQ(std::lround(16384 * w[2]), CUB_TABLE[size_t(1536 - u)].b) << "u " << u;
    const int sum = CUB_TABLE[size_t(u)].a + CUB_TABLE[size_t(u)].b +
                    CUB_TABLE[size_t(1536 - u)].b + CUB_TABLE[size_t(1536 - u)].a;
    ASSERT_TRUE(sum >= 16383 && sum <= 16385) << "u " << u << " sum " << sum;
  }
}

TEST(CubicTables, FloatConstants) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(512.0f, CubTabDelta[k]);
    EXPECT_EQ(1.0f, CUB_COEFF[k]);
  }
  EXPECT_EQ(&CUB_COEFF, &FLOAT_1);
  // Thirds and sixths are the nearest singles.
  EXPECT_EQ(float(-1.0 / 6), CUBC1[0]);
  EXPECT_EQ(float(-1.0 / 3), CUBC1[3]);
  EXPECT_EQ(float(1.0 / 6), CUBC3[0]);
  EXPECT_EQ(float(-1.0 / 6), CUBC3[3]);
  // Lane k evaluates the weight of tap 3 - k (nodes -1, 0, 1, 2 at t).
  for (int i = 0; i <= 30; ++i) {
    const double t = -1 + i * 0.1;
    double w[4];
    lagrange_reference::Weights(t + 1, w);
    for (int lane = 0; lane < 4; ++lane) {
      const double poly = CUBC0[lane] + CUBC1[lane] * t + CUBC2[lane] * t * t +
                          CUBC3[lane] * t * t * t;
      EXPECT_NEAR(w[3 - lane], poly, 1e-7) << "t " << t << " lane " << lane;
    }
  }
}

}  // namespace
