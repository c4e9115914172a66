/*
 * Checks the direct spherical-harmonic evaluator and the single-band evaluator against a
 * double-precision reference, fixed values and each other. Accuracy is measured on the full
 * evaluation; the band function must then equal the matching slice of that output bit for bit, so
 * the same bounds carry over to it. The scalar and SSE2 kernels are also called directly and
 * compared by bits, which lets the small-count band test take the scalar kernel as its reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sh/direct.h"
#include "sh/eval.h"
#include "tests/sh/support.h"

namespace {

using shref::Count;
using shref::Index;
using shtest::Bits;

// Largest error against the exact basis per band, measured over random unit
// vectors, the poles, points near them and the equator (x86-64 and 32-bit give
// the same bits). The folded polynomials run by Horner in z^2 in double; what
// remains is the float rounding of z^2 and of the result:
//   band:     0-2     3-5     6-8     9-11    12-15
//   measured: 6.2e-8  2.0e-7  5.6e-7  1.2e-6  2.2e-6
// Bounds a little above the measurement.
constexpr double kDirectTolerance[16] = {3e-8, 3e-8, 1e-7, 2e-7, 3e-7, 4e-7, 6e-7, 8e-7,
                                         1e-6, 1.2e-6, 1.5e-6, 2e-6, 2.5e-6, 3e-6, 3.5e-6, 4e-6};

shref::Points TestPoints() { return shref::Concat(shref::RandomUnit(1500, 7), shref::Special()); }

TEST(SHDirect, AgreesWithTheExactBasisPerBand) {
  const shref::Points p = TestPoints();
  for (uint32_t L : {0u, 1u, 2u, 5u, 8u, 15u}) {
    std::vector<float> out(static_cast<size_t>(p.size()) * Count(L));
    ASSERT_EQ(StatusOk, ownrSH15direct_32f(p.x.data(), p.y.data(), p.z.data(), p.size(),
                                           out.data(), L));
    const std::vector<double> err = shtest::BandErrors(p, out.data(), L);
    if (L == 15) shtest::PrintBandErrors("direct, order 15", err);
    // The bound goes by band l, not by the order L of the call: band 2 is held to 1e-7 whether L
    // is 2 or 15. The table has 16 entries, so L must not exceed 15 here.
    for (uint32_t l = 0; l <= L; ++l) EXPECT_LE(err[l], kDirectTolerance[l]) << L << " " << l;
  }
}

TEST(SHDirect, ScalarAndSse2KernelsGiveTheSameBits) {
  const shref::Points p = shref::Concat(shref::RandomUnit(61, 3), shref::Special());
  const int32_t n = shtest::VectorCount(p.size());
  for (uint32_t L = 0; L <= 15; ++L) {
    const ptrdiff_t K = Count(L);
    std::vector<float> a(n * K), b(n * K);
    sh::DirectPointsScalar(p.x.data(), p.y.data(), p.z.data(), n, a.data(), K, L);
    sh::DirectPointsSse2(p.x.data(), p.y.data(), p.z.data(), n, b.data(), K, L);
    EXPECT_TRUE(shtest::SameBits(a, b)) << L;
  }
}

TEST(SHDirect, KnownValues) {
  // Order 0 is the float 0x3e906ebb at every point.
  const shref::Points p = shref::RandomUnit(9, 5);
  std::vector<float> out(9);
  ASSERT_EQ(StatusOk, ownrSH15direct_32f(p.x.data(), p.y.data(), p.z.data(), 9, out.data(), 0));
  for (float v : out) EXPECT_EQ(0x3e906ebbu, Bits(v));

  // The points are (0, 0, 1), (1, 0, 0) and (2, 0, 0). Order 2 gives nine floats per point, so
  // their rows start at r[0], r[9] and r[18], and entry l^2 + l + m of a row is Y(l, m).
  const float x[] = {0, 1, 2}, y[] = {0, 0, 0}, z[] = {1, 0, 0};
  std::vector<float> r(3 * 9);
  ASSERT_EQ(StatusOk, ownrSH15direct_32f(x, y, z, 3, r.data(), 2));
  // The north pole.
  const float north[9] = {0.282095f, 0, 0.488603f, 0, 0, 0, 0.630783f, 0, 0};
  // At the pole x + iy is 0, which removes the terms with m != 0; what is left sits at l^2 + l,
  // that is at 0, 2 and 6.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(north[k], r[k], 5e-7) << k;
  EXPECT_EQ(0.63078314f, r[6]);
  // (1, 0, 0).
  EXPECT_NEAR(0.2820948f, r[9 + 0], 1e-7);
  // Entry 3 is Y(1, 1) = -sqrt(3 / (4 pi)) x; the minus is the Condon-Shortley sign.
  EXPECT_NEAR(-0.4886025f, r[9 + 3], 1e-7);
  EXPECT_EQ(0.0f, r[9 + 1]);
  EXPECT_EQ(0.0f, r[9 + 2]);
  // A point off the sphere: the polynomials' value.
  EXPECT_NEAR(-0.3153916f, r[18 + 6], 1e-7);
  // Y(2, 2) is 0.5462742 (x^2 - y^2), so x = 2 gives four times 0.5462742. Normalising the point
  // first would give 0.5462742 instead.
  EXPECT_NEAR(2.185097f, r[18 + 8], 1e-6);
}

// ---- Band evaluation ----

TEST(SHBand, EqualsTheSliceOfTheFullEvaluation) {
  const shref::Points p = TestPoints();
  const int32_t n = p.size();
  std::vector<float> full(static_cast<size_t>(n) * Count(15));
  ASSERT_EQ(StatusOk, ownrSH15direct_32f(p.x.data(), p.y.data(), p.z.data(), n, full.data(), 15));
  for (uint32_t L = 0; L <= 15; ++L) {
    const int32_t w = 2 * L + 1;
    shtest::Guarded<float> band(static_cast<size_t>(n) * w);
    ASSERT_EQ(StatusOk, zylrSHBand_32f(p.x.data(), p.y.data(), p.z.data(), n, band.data(), L));
    EXPECT_TRUE(band.GuardsIntact()) << L;  // exactly N (2L + 1) floats
    // Band L starts at L^2 in each 256-float row and is 2L + 1 long: for L = 2, entries 4 to 8 of
    // the row must equal entries 0 to 4 of the band output.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t k = 0; k < w; ++k)
        ASSERT_EQ(Bits(full[static_cast<size_t>(i) * 256 + L * L + k]),
                  Bits(band[static_cast<size_t>(i) * w + k]))
            << L << " point " << i << " k " << k;
  }
}

TEST(SHBand, ScalarAndSse2KernelsGiveTheSameBits) {
  const shref::Points p = shref::RandomUnit(40, 13);
  for (uint32_t L = 0; L <= 15; ++L) {
    const size_t w = 2 * L + 1;
    std::vector<float> a(40 * w), b(40 * w);
    sh::BandPointsScalar(p.x.data(), p.y.data(), p.z.data(), 40, a.data(), L);
    sh::BandPointsSse2(p.x.data(), p.y.data(), p.z.data(), 40, b.data(), L);
    EXPECT_TRUE(shtest::SameBits(a, b)) << L;
  }
}

TEST(SHBand, PointCountsAroundTheVectorWidth) {
  const shref::Points p = shref::RandomUnit(9, 17);
  for (uint32_t L : {0u, 1u, 2u, 7u, 15u}) {
    const int32_t w = 2 * L + 1;
    std::vector<float> ref(9 * w);
    sh::BandPointsScalar(p.x.data(), p.y.data(), p.z.data(), 9, ref.data(), L);
    for (int32_t n = 1; n <= 9; ++n) {
      shtest::Guarded<float> out(static_cast<size_t>(n) * w, 4);
      ASSERT_EQ(StatusOk, zylrSHBand_32f(p.x.data(), p.y.data(), p.z.data(), n, out.data(), L));
      EXPECT_TRUE(out.GuardsIntact()) << L << " " << n;
      // Rows are packed, so the first n rows of the nine-point reference are exactly the bytes a
      // call with n points must give, with or without points left over after groups of four.
      EXPECT_EQ(0, std::memcmp(ref.data(), out.data(), out.sizeBytes())) << L << " " << n;
    }
  }
}

TEST(SHBand, KnownValuesAtTheNorthPole) {
  const float x = 0, y = 0, z = 1;
  float b1[3], b2[5];
  ASSERT_EQ(StatusOk, zylrSHBand_32f(&x, &y, &z, 1, b1, 1));
  ASSERT_EQ(StatusOk, zylrSHBand_32f(&x, &y, &z, 1, b2, 2));
  EXPECT_EQ(0.0f, b1[0]);
  EXPECT_NEAR(0.4886025f, b1[1], 1e-7);
  EXPECT_EQ(0.0f, b1[2]);
  const float e2[5] = {0, 0, 0.6307831f, 0, 0};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(e2[k], b2[k], 1e-7) << k;
}

TEST(SHBand, StatusesInOrderAndNothingWritten) {
  const float c[4] = {0, 0, 1, 0};
  struct Case {
    const float *x, *y, *z;
    int32_t n;
    bool nullDst;
    uint32_t L;
    Status expected;
  };
  // The rows with two faults at once fix the order of the checks: null pointer first, then an
  // order above 15, then a count of 0. A negative count is no error: it returns StatusOk and
  // writes nothing.
  const Case cases[] = {
      {nullptr, c, c, 1, false, 2, StatusNullPointer}, {c, nullptr, c, 1, false, 2, StatusNullPointer},
      {c, c, nullptr, 1, false, 2, StatusNullPointer}, {c, c, c, 1, true, 2, StatusNullPointer},
      {nullptr, c, c, 0, false, 16, StatusNullPointer}, {c, c, c, 0, false, 16, StatusOutOfRange},
      {c, c, c, 1, false, 16, StatusOutOfRange},        {c, c, c, 0, false, 3, StatusBadSize},
      {c, c, c, -1, false, 3, StatusOk},                {c, c, c, INT32_MIN, false, 15, StatusOk},
  };
  for (const Case& k : cases) {
    shtest::Guarded<float> out(64);
    const std::vector<uint8_t> before = out.Snapshot();
    EXPECT_EQ(k.expected,
              zylrSHBand_32f(k.x, k.y, k.z, k.n, k.nullDst ? nullptr : out.data(), k.L));
    EXPECT_TRUE(out.Unchanged(before));
    EXPECT_TRUE(out.GuardsIntact());
  }
}

}  // namespace
