/*
 * Tests the forward and inverse spherical-harmonic transforms in their one-channel, planar and
 * interleaved three-channel forms. The parameterised tests run on a direct and on a recurrent
 * state of order 15. Where bits are compared, the expected values come from the library's own
 * basis, its dot product or its one-channel form; the quadrature test uses the double reference
 * instead. The forward calls add to the coefficients they are given, so these must be set before
 * the first call. The status tests send every form through CallTransform with chosen faults and
 * use Outputs to show that nothing was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "frame/signal.h"
#include "tests/sh/support.h"

namespace {

using shref::Count;
using shtest::Bits;
using shtest::StateBlock;

// Basis values of each point as zylrSH_32f gives them, one run per point.
std::vector<float> Basis(const shref::Points& p, uint32_t L, SHState* s) {
  // Point i owns the values i * K .. i * K + K - 1 with K = (L + 1)^2, which is how the tests
  // below index the result.
  std::vector<float> b(p.size() * Count(L));
  EXPECT_EQ(StatusOk, zylrSH_32f(p.x.data(), p.y.data(), p.z.data(), p.size(), b.data(), L, s));
  return b;
}

// The state has order 15 and serves lower orders too, so the tests pass L separately. GoogleTest
// builds a new fixture, and with it a new state, for every test and parameter.
class SHTransform : public ::testing::TestWithParam<int32_t> {
 protected:
  StateBlock state{15, GetParam()};
  SHState* s() { return state.state(); }
};

TEST_P(SHTransform, OneSampleOfOneGivesTheBasisAndTwoCallsDoubleIt) {
  const shref::Points p = shref::RandomUnit(1, 41);
  for (uint32_t L : {0u, 3u, 15u}) {
    const std::vector<float> basis = Basis(p, L, s());
    const float one = 1.0f;
    shtest::Guarded<float> clm(Count(L), 0, 0);
    std::memset(clm.data(), 0, clm.sizeBytes());
    ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C1I(p.x.data(), p.y.data(), p.z.data(), &one, 1,
                                           clm.data(), L, s()));
    // Zero plus 1.0 times a value involves no rounding, so each coefficient must carry the very
    // bits of the basis value.
    for (int k = 0; k < Count(L); ++k) EXPECT_EQ(Bits(basis[k]), Bits(clm[k])) << L << " " << k;
    ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C1I(p.x.data(), p.y.data(), p.z.data(), &one, 1,
                                           clm.data(), L, s()));
    // Doubling a float is exact here, so plain equality holds, and halving the sums further down
    // gives the basis back.
    for (int k = 0; k < Count(L); ++k) EXPECT_EQ(2 * basis[k], clm[k]) << L << " " << k;
    EXPECT_TRUE(clm.GuardsIntact());

    // Inverse at the same point: the sum of squares, (L + 1)^2 / (4 pi) on a
    // unit vector; exactly the dot-product helper on the basis.
    std::vector<float> half(Count(L));
    for (int k = 0; k < Count(L); ++k) half[k] = clm[k] / 2;
    float value = 0, dp = 0;
    ASSERT_EQ(StatusOk, zylrSHTInv_32f_C1(half.data(), L, p.x.data(), p.y.data(), p.z.data(),
                                          &value, 1, s()));
    // Holds the largest run tested, (15 + 1)^2 = 256 values, on a 16-byte boundary, which a vector
    // of floats does not promise.
    alignas(16) float aligned[256];
    std::memcpy(aligned, basis.data(), Count(L) * sizeof(float));
    zylsDotProd_32f(aligned, half.data(), Count(L), &dp);
    EXPECT_EQ(Bits(dp), Bits(value));
    // The tolerance grows with the number of terms: for L = 3 the value is 16 / (4 pi) = 1.273,
    // within 3.2e-4.
    EXPECT_NEAR(Count(L) / (4 * shref::kPi), value, 2e-5 * Count(L));
  }
}

// Each coefficient receives sample x basis point after point, one float
// addition per point.
TEST_P(SHTransform, ForwardAccumulatesInPointOrder) {
  const shref::Points p = shref::RandomUnit(9, 43);
  std::vector<float> v(9);
  for (int i = 0; i < 9; ++i) v[i] = 0.25f + 0.375f * i;
  for (uint32_t L : {1u, 4u, 15u}) {
    const int K = Count(L);
    // Computed once for all nine points and reused for each n, so a point must get the same basis
    // bits whether it falls into a group of four or into the remainder.
    const std::vector<float> basis = Basis(p, L, s());
    // Counts 1 to 9 cover every remainder modulo 4, with no, one and two full groups.
    for (int32_t n = 1; n <= 9; ++n) {
      // Starting at 0.5 exposes a transform that overwrites the coefficients. One that sums the
      // points apart and adds the total at the end could round differently and fail as well.
      std::vector<float> expected(K, 0.5f);
      for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < K; ++k) expected[k] = expected[k] + basis[i * K + k] * v[i];
      // Four bytes past a 64-byte boundary, so the coefficients are not 16-byte aligned and the
      // call has to cope with that.
      shtest::Guarded<float> clm(K, 4);
      for (int k = 0; k < K; ++k) clm[k] = 0.5f;
      ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C1I(p.x.data(), p.y.data(), p.z.data(), v.data(), n,
                                             clm.data(), L, s()));
      EXPECT_TRUE(clm.GuardsIntact());
      for (int k = 0; k < K; ++k) ASSERT_EQ(Bits(expected[k]), Bits(clm[k])) << L << " " << n;
    }
  }
}

// A transform that skipped zero samples would leave the -0.0 in place. Since -0.0 + 0.0 is +0.0,
// the cleared sign bit shows that the products were added, while nonzero coefficients keep their
// value.
TEST_P(SHTransform, ZeroSamplesAddPositiveZero) {
  const shref::Points p = shref::RandomUnit(5, 45);
  const std::vector<float> zeros = {0.0f, -0.0f, 0.0f, -0.0f, 0.0f};
  std::vector<float> clm = {-0.0f, 1.5f, -2.0f, 0.0f};
  ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C1I(p.x.data(), p.y.data(), p.z.data(), zeros.data(), 5,
                                         clm.data(), 1, s()));
  EXPECT_EQ(0u, Bits(clm[0]));  // -0.0 became +0.0
  EXPECT_EQ(1.5f, clm[1]);
  EXPECT_EQ(-2.0f, clm[2]);
  EXPECT_EQ(0u, Bits(clm[3]));
}

// The one-channel and three-channel forms agree to the bit.
TEST_P(SHTransform, OneAndThreeChannelFormsAgree) {
  // 13 = 3 * 4 + 1 points give both full groups of four and a remainder.
  const shref::Points p = shref::RandomUnit(13, 47);
  const int32_t n = p.size();
  const uint32_t L = 6;
  const int K = Count(L);
  std::vector<float> planes[3], rgb(3 * n);
  for (int c = 0; c < 3; ++c) {
    planes[c].resize(n);
    for (int32_t i = 0; i < n; ++i) {
      // Each channel gets its own samples, and below its own starting value 0.125 * c, so that
      // swapped channels show up as a mismatch.
      planes[c][i] = std::sin(1.0f + i * 0.7f + c * 2.1f);
      rgb[3 * i + c] = planes[c][i];
    }
  }
  std::vector<float> one[3], c3[3], p3[3];
  for (int c = 0; c < 3; ++c) {
    one[c].assign(K, 0.125f * c);
    // Both copies must be taken before the one-channel call adds to one[c]; taken later, they
    // would start from its result and count the samples twice.
    c3[c] = p3[c] = one[c];
    ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C1I(p.x.data(), p.y.data(), p.z.data(), planes[c].data(),
                                           n, one[c].data(), L, s()));
  }
  float* const c3p[3] = {c3[0].data(), c3[1].data(), c3[2].data()};
  float* const p3p[3] = {p3[0].data(), p3[1].data(), p3[2].data()};
  const float* const src[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C3P3I(p.x.data(), p.y.data(), p.z.data(), rgb.data(), n, c3p,
                                           L, s()));
  ASSERT_EQ(StatusOk,
            zylrSHTFwd_32f_P3I(p.x.data(), p.y.data(), p.z.data(), src, n, p3p, L, s()));
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(shtest::SameBits(one[c], c3[c])) << c;
    EXPECT_TRUE(shtest::SameBits(one[c], p3[c])) << c;
  }

  // Inverse: three one-channel calls, three planes, interleaved triples.
  const float* const clm[3] = {one[0].data(), one[1].data(), one[2].data()};
  // All three inverse forms read the same coefficients, so a mismatch below comes from the inverse
  // transform and not from the forward one.
  std::vector<float> v1[3], v3[3], inter(3 * n);
  for (int c = 0; c < 3; ++c) {
    v1[c].resize(n);
    v3[c].resize(n);
    ASSERT_EQ(StatusOk, zylrSHTInv_32f_C1(clm[c], L, p.x.data(), p.y.data(), p.z.data(),
                                          v1[c].data(), n, s()));
  }
  float* const v3p[3] = {v3[0].data(), v3[1].data(), v3[2].data()};
  ASSERT_EQ(StatusOk,
            zylrSHTInv_32f_P3(clm, L, p.x.data(), p.y.data(), p.z.data(), v3p, n, s()));
  ASSERT_EQ(StatusOk, zylrSHTInv_32f_P3C3(clm, L, p.x.data(), p.y.data(), p.z.data(),
                                          inter.data(), n, s()));
  for (int c = 0; c < 3; ++c)
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(Bits(v1[c][i]), Bits(v3[c][i]));
      // Channel c of point i sits at 3 * i + c: point 2, channel 1 is element 7.
      EXPECT_EQ(Bits(v1[c][i]), Bits(inter[3 * i + c]));
    }
}

// A band-limited function sampled on a Gauss-Legendre (cos theta) x uniform
// (phi) grid, weights folded into the samples, projects onto its own
// coefficients, and the inverse transform reconstructs it anywhere.
TEST_P(SHTransform, QuadratureRoundTrip) {
  for (uint32_t L : {4u, 8u, 15u}) {
    const int K = Count(L);
    std::vector<double> truth(K);
    // k / 16 is an integer division: the divisor is 1 up to k = 15, 2 up to k = 31, and 16 for the
    // last coefficients at L = 15.
    for (int k = 0; k < K; ++k) truth[k] = std::cos(0.9 * k + 0.3) / (1 + k / 16);
    std::vector<double> nodes, weights;
    // The product of two functions of order L has degree up to 2L. L + 1 Gauss-Legendre nodes
    // integrate degree 2L + 1 exactly, and 2L + 2 equal steps in phi resolve frequencies up to 2L.
    // L = 4 thus takes 5 x 10 = 50 points.
    const int nTheta = L + 1, nPhi = 2 * L + 2;
    shref::GaussLegendre(nTheta, &nodes, &weights);
    shref::Points grid;
    std::vector<float> samples;
    for (int a = 0; a < nTheta; ++a)
      for (int b = 0; b < nPhi; ++b) {
        const double z = nodes[a], r = std::sqrt(1 - z * z), phi = 2 * shref::kPi * b / nPhi;
        grid.Add(r * std::cos(phi), r * std::sin(phi), z);
        // The samples are built from the double reference, so an error in the library's basis
        // cannot cancel out between the two directions.
        const std::vector<double> y = shref::Basis(r * std::cos(phi), r * std::sin(phi), z, L);
        double f = 0;
        for (int k = 0; k < K; ++k) f += truth[k] * y[k];
        // The node weight times the phi step 2 pi / nPhi is the area a sample stands for. The
        // transform only sums sample times basis, so the weight has to be in the sample.
        samples.push_back(static_cast<float>(f * weights[a] * 2 * shref::kPi / nPhi));
      }
    std::vector<float> clm(K, 0.0f);
    ASSERT_EQ(StatusOk, zylrSHTFwd_32f_C1I(grid.x.data(), grid.y.data(), grid.z.data(),
                                           samples.data(), grid.size(), clm.data(), L, s()));
    for (int k = 0; k < K; ++k) EXPECT_NEAR(truth[k], clm[k], 2e-5) << L << " " << k;

    const shref::Points q = shref::RandomUnit(50, 49);
    std::vector<float> back(q.size());
    ASSERT_EQ(StatusOk, zylrSHTInv_32f_C1(clm.data(), L, q.x.data(), q.y.data(), q.z.data(),
                                          back.data(), q.size(), s()));
    for (int32_t i = 0; i < q.size(); ++i) {
      // The reference is evaluated at the float coordinates the library received, so rounding of
      // the points does not count as an error.
      const std::vector<double> y = shref::Basis(q.x[i], q.y[i], q.z[i], L);
      double f = 0;
      for (int k = 0; k < K; ++k) f += truth[k] * y[k];
      EXPECT_NEAR(f, back[i], 1e-4) << L << " " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothStates, SHTransform, ::testing::Values(SHDirect, SHRecurrent));

// ---- Statuses ----

// Every output of one call, guarded, so that an error can be shown to leave
// them byte for byte as they were.
struct Outputs {
  // Room for order 15, (15 + 1)^2 = 256 coefficients per channel, and for 64 points, or 3 * 64 =
  // 192 interleaved values.
  shtest::Guarded<float> c0{256}, c1{256}, c2{256}, v0{64}, v1{64}, v2{64}, inter{192};
  std::vector<std::vector<uint8_t>> snaps;
  Outputs() {
    // snaps[i] belongs to the i-th pointer from all(), so Untouched relies on that list keeping
    // its order.
    for (auto* g : all()) snaps.push_back(g->Snapshot());
  }
  std::vector<shtest::Guarded<float>*> all() { return {&c0, &c1, &c2, &v0, &v1, &v2, &inter}; }
  bool Untouched() {
    auto g = all();
    for (size_t i = 0; i < g.size(); ++i)
      if (!g[i]->Unchanged(snaps[i]) || !g[i]->GuardsIntact()) return false;
    return true;
  }
};

// One call of every transform; the argument a test breaks is named by `broken`.
enum Arg { kNone, kX, kY, kZ, kSrc, kClm, kDst, kState, kElem0, kElem1, kElem2, kDstElem2 };

// Forms 0 to 2 are forward and 3 to 5 inverse. The chosen pointer is nulled first, then the switch
// passes everything in the form's own argument order. One array serves as x, y and z at once; its
// values do not matter, because every case here expects the outputs to stay as they were.
Status CallTransform(int form, Arg broken, int32_t N, uint32_t L, SHState* state, Outputs& o) {
  static const float pts[64] = {0, 0, 1};
  static const float samples[192] = {1, 2, 3};
  const float* x = broken == kX ? nullptr : pts;
  const float* y = broken == kY ? nullptr : pts;
  const float* z = broken == kZ ? nullptr : pts;
  const SHState* s = broken == kState ? nullptr : state;
  const float* src1 = broken == kSrc ? nullptr : samples;
  const float* planes[3] = {samples, samples, samples};
  float* clm[3] = {o.c0.data(), o.c1.data(), o.c2.data()};
  const float* cclm[3] = {o.c0.data(), o.c1.data(), o.c2.data()};
  float* vals[3] = {o.v0.data(), o.v1.data(), o.v2.data()};
  // -1 means that no element of a pointer array is to be nulled.
  const int e = broken == kElem0 ? 0 : broken == kElem1 ? 1 : broken == kElem2 ? 2 : -1;
  if (e >= 0) {
    // The element of the first array of pointers in argument order.
    if (form == 2) planes[e] = nullptr;
    else if (form >= 4) cclm[e] = nullptr;
    else clm[e] = nullptr;
  }
  // Nulls the third pointer of the output array: coefficients in forms 1 and 2, values in form 4.
  // The other forms write through a single plain pointer.
  if (broken == kDstElem2) {
    if (form == 1 || form == 2) clm[2] = nullptr;
    if (form == 4) vals[2] = nullptr;
  }
  // From here on the array itself becomes null, as opposed to one of its elements.
  const float* const* srcP3 = broken == kSrc ? nullptr : planes;
  float* const* clmP3 = broken == kClm ? nullptr : clm;
  const float* const* cclmP3 = broken == kClm ? nullptr : cclm;
  float* const* valsP3 = broken == kDst ? nullptr : vals;
  float* clm1 = broken == kClm ? nullptr : o.c0.data();
  float* dst1 = broken == kDst ? nullptr : o.v0.data();
  float* inter = broken == kDst ? nullptr : o.inter.data();
  switch (form) {
    case 0: return zylrSHTFwd_32f_C1I(x, y, z, src1, N, clm1, L, s);
    case 1: return zylrSHTFwd_32f_C3P3I(x, y, z, src1, N, clmP3, L, s);
    case 2: return zylrSHTFwd_32f_P3I(x, y, z, srcP3, N, clmP3, L, s);
    case 3: return zylrSHTInv_32f_C1(broken == kClm ? nullptr : o.c0.data(), L, x, y, z, dst1, N, s);
    case 4: return zylrSHTInv_32f_P3(cclmP3, L, x, y, z, valsP3, N, s);
    default: return zylrSHTInv_32f_P3C3(cclmP3, L, x, y, z, inter, N, s);
  }
}

TEST(SHTransformStatus, EveryBadArgumentInOrderLeavesTheOutputs) {
  StateBlock direct(15, SHDirect), rec20(20, SHRecurrent), rec3(3, SHRecurrent);
  StateBlock bad(3, SHRecurrent);
  // header() returns a copy, so the changed type has to be written back. Order and tables stay
  // valid, which leaves the type as the only fault of this state.
  SHState h = bad.header();
  h.type = 7;
  std::memcpy(bad.state(), &h, sizeof h);
  struct Case {
    Arg broken;
    int32_t N;
    uint32_t L;
    SHState* state;
    Status expected;
    bool threeChannelOnly;
  };
  // Several cases hold more than one fault to fix the precedence: null pointers, then N = 0, then
  // the order, then a negative N, which returns StatusOk and writes nothing. So N = -1 with order
  // 16 gives StatusOutOfRange, while N = -3 with order 2 gives StatusOk. Order 16 is refused even
  // when the state goes up to 20.
  const Case cases[] = {
      {kX, 0, 16, direct.state(), StatusNullPointer, false},
      {kY, 1, 2, direct.state(), StatusNullPointer, false},
      {kZ, 1, 2, direct.state(), StatusNullPointer, false},
      {kSrc, 0, 2, direct.state(), StatusNullPointer, false},
      {kClm, 1, 2, direct.state(), StatusNullPointer, false},
      {kDst, 1, 2, direct.state(), StatusNullPointer, false},
      {kState, 0, 16, nullptr, StatusNullPointer, false},
      {kElem0, 0, 16, direct.state(), StatusNullPointer, true},
      {kElem1, 1, 2, direct.state(), StatusNullPointer, true},
      {kElem2, 0, 2, direct.state(), StatusNullPointer, true},
      {kNone, 0, 16, direct.state(), StatusBadSize, false},  // the count before the order
      {kNone, 0, 2, rec3.state(), StatusBadSize, false},
      {kNone, 1, 4, rec3.state(), StatusOutOfRange, false},
      {kNone, 1, 16, direct.state(), StatusOutOfRange, false},
      {kNone, 1, 16, rec20.state(), StatusOutOfRange, false},  // state of order 20, buffers of 15
      {kNone, -1, 16, rec20.state(), StatusOutOfRange, false},  // the order before N < 0
      {kNone, 1, 2, bad.state(), StatusOutOfRange, false},
      {kNone, -3, 2, direct.state(), StatusOk, false},
      {kNone, INT32_MIN, 15, rec20.state(), StatusOk, false},
  };
  for (int form = 0; form < 6; ++form) {
    // Forms 0 and 3 take plain pointers and have no array elements to null.
    const bool three = form == 1 || form == 2 || form == 4 || form == 5;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
      const Case& c = cases[i];
      if (c.threeChannelOnly && !three) continue;
      if (c.broken == kSrc && form >= 3) continue;  // the inverse forms read no samples
      // The forward forms write coefficients and no values, so a null dst would change nothing
      // there.
      if (c.broken == kDst && form < 3) continue;
      // New buffers and snapshots for each call, so a stray write is reported for the case that
      // made it.
      Outputs o;
      EXPECT_EQ(c.expected, CallTransform(form, c.broken, c.N, c.L, c.state, o))
          << "form " << form << " case " << i;
      EXPECT_TRUE(o.Untouched()) << "form " << form << " case " << i;
    }
  }
}

// N = 0 alone would give StatusBadSize, so StatusNullPointer shows that the third pointer was
// examined before the count. A check of the first element alone would not notice it.
TEST(SHTransformStatus, LaterPointerArraysAreCheckedBeforeTheCount) {
  StateBlock s(3, SHDirect);
  // The third coefficient pointer of C3P3I and P3I, and the third value
  // pointer of the inverse P3, each with N = 0.
  for (int form : {1, 2, 4}) {
    Outputs o;
    EXPECT_EQ(StatusNullPointer, CallTransform(form, kDstElem2, 0, 2, s.state(), o)) << form;
    EXPECT_TRUE(o.Untouched()) << form;
  }
}

}  // namespace
