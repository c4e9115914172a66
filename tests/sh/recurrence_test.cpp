/*
 * Checks the recurrence evaluator against the double-precision reference, at fixed points, between
 * its scalar and SSE2 kernels and against the direct evaluator. Each test first builds a state;
 * where the kernels are called directly, its header supplies the two tables they take. A state
 * built for a high order also serves the lower ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sh/eval.h"
#include "sh/recurrence.h"
#include "tests/sh/support.h"

namespace {

using shref::Count;
using shtest::Bits;
using shtest::StateBlock;

// The recurrence in single precision against the exact basis: the largest
// error grows with the order, about 1.5e-6 at order 8, 4.5e-6 at order 15 and
// 6e-6 at order 20 (measured over random unit vectors, poles, points near them
// and the equator). Every band is held to 1e-5.
constexpr double kRecurrenceTolerance = 1e-5;

shref::Points TestPoints() { return shref::Concat(shref::RandomUnit(1500, 21), shref::Special()); }

TEST(SHRecurrence, AgreesWithTheExactBasisUpToOrder20) {
  const shref::Points p = TestPoints();
  StateBlock s(20, SHRecurrent);
  const SHState h = s.header();
  for (uint32_t L : {0u, 1u, 2u, 3u, 8u, 15u, 20u}) {
    const ptrdiff_t K = Count(L);
    std::vector<float> out(p.size() * K);
    // The scalar kernel is called directly because zylrSH_32f refuses orders above 15, and this
    // test goes up to 20.
    sh::RecurrencePointsScalar(h.table1, h.table2, p.x.data(), p.y.data(), p.z.data(), p.size(),
                               out.data(), K, L);
    const std::vector<double> err = shtest::BandErrors(p, out.data(), L);
    if (L == 20) shtest::PrintBandErrors("recurrence, order 20", err);
    for (uint32_t l = 0; l <= L; ++l) EXPECT_LE(err[l], kRecurrenceTolerance) << L << " " << l;
  }
}

TEST(SHRecurrence, ScalarAndSse2KernelsGiveTheSameBits) {
  const shref::Points p = shref::Concat(shref::RandomUnit(61, 23), shref::Special());
  const int32_t n = shtest::VectorCount(p.size());
  StateBlock s(15, SHRecurrent, 12);
  const SHState h = s.header();
  for (uint32_t L = 0; L <= 15; ++L) {
    const ptrdiff_t K = Count(L);
    std::vector<float> a(n * K), b(n * K);
    sh::RecurrencePointsScalar(h.table1, h.table2, p.x.data(), p.y.data(), p.z.data(), n,
                               a.data(), K, L);
    sh::RecurrencePointsSse2(h.table1, h.table2, p.x.data(), p.y.data(), p.z.data(), n, b.data(),
                             K, L);
    EXPECT_TRUE(shtest::SameBits(a, b)) << L;
  }
}

TEST(SHRecurrence, KnownValues) {
  StateBlock s(2, SHRecurrent);
  const float x[] = {0, 1, 2}, y[] = {0, 0, 0}, z[] = {1, 0, 0};
  std::vector<float> r(27);
  ASSERT_EQ(StatusOk, zylrSH_32f(x, y, z, 3, r.data(), 2, s.state()));
  const float north[9] = {0.282095f, 0, 0.488603f, 0, 0, 0, 0.630783f, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(north[k], r[k], 5e-7) << k;
  // The direct evaluator is pinned to 0.63078314 at this point, about one float step (6e-8) lower,
  // so the two tests can't share an exact value.
  EXPECT_EQ(0.63078320f, r[6]);
  // (1, 0, 0): Y(1, 1) is the float t1[2] itself.
  EXPECT_EQ(0x3e906ebbu, Bits(r[9]));
  // These bits are about -0.4886025, which is -sqrt(3 / (4 pi)) x at x = 1.
  EXPECT_EQ(0xbefa2a1du, Bits(r[9 + 3]));
  // Off the sphere both evaluators give the polynomials' value.
  EXPECT_NEAR(-0.3153916f, r[18 + 6], 1e-7);
  EXPECT_NEAR(2.185097f, r[18 + 8], 1e-6);
}

TEST(SHRecurrence, AgreesWithTheDirectEvaluator) {
  const shref::Points p = TestPoints();
  StateBlock rec(15, SHRecurrent), dir(15, SHDirect);
  const int32_t n = p.size();
  std::vector<float> a(n * 256), b(n * 256);
  ASSERT_EQ(StatusOk, zylrSH_32f(p.x.data(), p.y.data(), p.z.data(), n, a.data(), 15, rec.state()));
  ASSERT_EQ(StatusOk, zylrSH_32f(p.x.data(), p.y.data(), p.z.data(), n, b.data(), 15, dir.state()));
  double worst5 = 0, worst15 = 0;
  // Entries below 36 = (5 + 1)^2 are bands 0 to 5, which get the tighter bound; worst15 collects
  // only bands 6 to 15.
  for (int32_t i = 0; i < n; ++i)
    for (int k = 0; k < 256; ++k) {
      const double d = std::fabs(a[i * 256 + k] - b[i * 256 + k]);
      (k < 36 ? worst5 : worst15) = std::fmax(k < 36 ? worst5 : worst15, d);
    }
  EXPECT_LE(worst5, 1.5e-6);
  // The bounds against the reference, 1e-5 for the recurrence and at most 4e-6 for the direct
  // evaluator, together allow a difference of 1.4e-5, which fits under this limit.
  EXPECT_LE(worst15, 1.5e-5);
}

}  // namespace
