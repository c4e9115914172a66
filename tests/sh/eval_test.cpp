/*
 * Checks zylrSH_32f, which evaluates points with the method the state selects, and the two
 * evaluators called on their own. Results for several points must match one-point calls bit for
 * bit with both state types, and moving the state in memory must not change them. The status tests
 * pin which fault is reported when several are present, and that a call that is refused or has a
 * negative count leaves the output as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sh/eval.h"
#include "tests/sh/support.h"

namespace {

using shref::Count;
using shtest::StateBlock;

TEST(SH32f, PointCountsAroundTheVectorWidthBothStates) {
  const shref::Points p = shref::RandomUnit(11, 31);
  for (int32_t type : {SHDirect, SHRecurrent}) {
    StateBlock s(15, type);
    for (uint32_t L : {0u, 1u, 2u, 3u, 4u, 15u}) {
      const size_t K = Count(L);
      std::vector<float> ref(11 * K);
      // One-point calls give the reference, since VectorPoints(1) is 0 and no group of four can
      // form. Counts up to 11 then cover two groups of four with up to three points over.
      for (int32_t i = 0; i < 11; ++i)  // one point at a time
        ASSERT_EQ(StatusOk, zylrSH_32f(&p.x[i], &p.y[i], &p.z[i], 1, &ref[i * K], L, s.state()));
      for (int32_t n = 1; n <= 11; ++n) {
        shtest::Guarded<float> out(n * K, 4);
        ASSERT_EQ(StatusOk, zylrSH_32f(p.x.data(), p.y.data(), p.z.data(), n, out.data(), L,
                                       s.state()));
        EXPECT_TRUE(out.GuardsIntact()) << type << " " << L << " " << n;
        EXPECT_EQ(0, std::memcmp(ref.data(), out.data(), out.sizeBytes()))
            << type << " " << L << " " << n;
      }
    }
  }
}

TEST(SH32f, MisalignedStatesEvaluateAlike) {
  const shref::Points p = shref::RandomUnit(8, 33);
  StateBlock a(15, SHRecurrent, 0);
  std::vector<float> ref(8 * 256), out(8 * 256);
  ASSERT_EQ(StatusOk, zylrSH_32f(p.x.data(), p.y.data(), p.z.data(), 8, ref.data(), 15, a.state()));
  // The recurrent type is used because its kernels work from tables taken from the state, so the
  // placement of the state could matter. None of these offsets is a multiple of 16.
  for (size_t offset : {4, 8, 12}) {
    StateBlock b(15, SHRecurrent, offset);
    ASSERT_EQ(StatusOk,
              zylrSH_32f(p.x.data(), p.y.data(), p.z.data(), 8, out.data(), 15, b.state()));
    EXPECT_TRUE(shtest::SameBits(ref, out)) << offset;
  }
}

TEST(SH32f, StatusesInOrderAndNothingWritten) {
  const float c[4] = {0, 0, 1, 0};
  // rec20 is built for order 20 while the evaluators stop at 15, which separates the limit of the
  // state from that of the evaluator.
  StateBlock direct(15, SHDirect), rec20(20, SHRecurrent), rec3(3, SHRecurrent);
  StateBlock bad(3, SHRecurrent);
  SHState h = bad.header();
  h.type = 2;
  std::memcpy(bad.state(), &h, sizeof h);

  struct Case {
    const float *x, *y, *z;
    int32_t n;
    bool nullDst;
    uint32_t L;
    SHState* state;
    Status expected;
  };
  // The checks run in the order null pointer, count of 0, order, negative count. zylrSHBand_32f
  // differs: it reports a bad order before a count of 0.
  const Case cases[] = {
      {nullptr, c, c, 1, false, 2, direct.state(), StatusNullPointer},
      {c, nullptr, c, 1, false, 2, direct.state(), StatusNullPointer},
      {c, c, nullptr, 1, false, 2, direct.state(), StatusNullPointer},
      {c, c, c, 1, true, 2, direct.state(), StatusNullPointer},
      {c, c, c, 1, false, 2, nullptr, StatusNullPointer},
      {c, c, c, 0, false, 2, nullptr, StatusNullPointer},
      {c, c, c, 0, false, 16, direct.state(), StatusBadSize},  // the count before the order
      {c, c, c, 0, false, 2, direct.state(), StatusBadSize},
      {c, c, c, 1, false, 16, direct.state(), StatusOutOfRange},
      {c, c, c, -5, false, 16, direct.state(), StatusOutOfRange},
      {c, c, c, 1, false, 4, rec3.state(), StatusOutOfRange},
      {c, c, c, 1, false, 16, rec20.state(), StatusOutOfRange},  // the evaluator refuses it
      {c, c, c, 1, false, 2, bad.state(), StatusOutOfRange},
      {c, c, c, -5, false, 2, direct.state(), StatusOk},
      {c, c, c, -1, false, 20, rec20.state(), StatusOutOfRange},  // the order before N < 0
      {c, c, c, -1, false, 15, rec20.state(), StatusOk},
      {c, c, c, INT32_MIN, false, 3, rec3.state(), StatusOk},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& k = cases[i];
    // One point at order 20 takes 21^2 = 441 floats, so a stray row would land inside these 512
    // and show against the snapshot.
    shtest::Guarded<float> out(512);
    const std::vector<uint8_t> before = out.Snapshot();
    EXPECT_EQ(k.expected,
              zylrSH_32f(k.x, k.y, k.z, k.n, k.nullDst ? nullptr : out.data(), k.L, k.state))
        << "case " << i;
    EXPECT_TRUE(out.Unchanged(before)) << "case " << i;
    EXPECT_TRUE(out.GuardsIntact()) << "case " << i;
  }
}

TEST(SH32f, EvaluatorsRefuseOrdersAbove15BeforeWriting) {
  const float c[1] = {1};
  float out[4] = {7, 7, 7, 7};
  EXPECT_EQ(StatusOutOfRange, ownrSH15direct_32f(c, c, c, 1, out, 16));
  EXPECT_EQ(StatusOutOfRange, ownrSHrecurr_32f(c, c, c, c, c, 1, out, 16));
  // The evaluators return StatusOk for a count of 0, where zylrSH_32f returns StatusBadSize.
  EXPECT_EQ(StatusOk, ownrSH15direct_32f(c, c, c, 0, out, 15));
  EXPECT_EQ(StatusOk, ownrSHrecurr_32f(c, c, c, c, c, -3, out, 15));
  for (float v : out) EXPECT_EQ(7.0f, v);
}

TEST(SH32f, VectorPointsIsTheLargestMultipleOfFour) {
  const int32_t expected[] = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8};
  for (int32_t n = 0; n < 10; ++n) EXPECT_EQ(expected[n], sh::VectorPoints(n));
  // INT32_MAX is 3 above a multiple of four, so the result is 2147483644; adding 3 before rounding
  // would overflow.
  EXPECT_EQ(INT32_MAX - 3, sh::VectorPoints(INT32_MAX));
}

}  // namespace
