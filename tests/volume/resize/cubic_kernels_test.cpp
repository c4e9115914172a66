// Kernels of the cubic resize: the weight generators against the textbook
// kernels, the SSE2 row, column and depth kernels against their scalar twins,
// and the scalar kernels against the sums evaluated in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/resize/cubic_reference.h"
#include "tests/volume/resize/resize_checks.h"
#include "volume/resize/cubic_kernels.h"

using testing_support::Guarded;

namespace {

constexpr int kModes[] = {InterCubic, InterBSpline, InterCatmullRom, InterBCCubic};

CubicWeights WeightsOf(int mode, float f) {
  alignas(16) CubicWeights w;
  kCubicWeightKernels[mode - InterCubic](&f, 1, &w);
  return w;
}

// ---- Weights ------------------------------------------------------------------

struct WeightCase {
  int mode;
  float f;
  double w[4];
};
const WeightCase kWeightCases[] = {
    {InterCubic, 0.0f, {0, 1, 0, 0}},
    {InterBSpline, 0.0f, {1.0 / 6, 2.0 / 3, 1.0 / 6, 0}},
    {InterCatmullRom, 0.0f, {0, 1, 0, 0}},
    {InterBCCubic, 0.0f, {1.0 / 12, 5.0 / 6, 1.0 / 12, 0}},
    {InterCubic, 0.5f, {-0.0625, 0.5625, 0.5625, -0.0625}},
    {InterCatmullRom, 0.5f, {-0.0625, 0.5625, 0.5625, -0.0625}},
    {InterBSpline, 0.5f, {1.0 / 48, 23.0 / 48, 23.0 / 48, 1.0 / 48}},
    {InterBCCubic, 0.5f, {-13.0 / 480, 253.0 / 480, 253.0 / 480, -13.0 / 480}},
    {InterCubic, 0.25f, {-0.0546875, 0.8203125, 0.2734375, -0.0390625}},
    // Catmull-Rom at 1/4: (-9, 111, 29, -3) / 128.
    {InterCatmullRom, 0.25f, {-9.0 / 128, 111.0 / 128, 29.0 / 128, -3.0 / 128}},
};

TEST(CubicWeights, DocumentedValues) {
  for (const WeightCase& c : kWeightCases) {
    const CubicWeights w = WeightsOf(c.mode, c.f);
    const float got[4] = {w.w0, w.w1, w.w2, w.w3};
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(c.w[j], got[j], 1e-7) << "mode " << c.mode << " f " << c.f << " tap " << j;
  }
}

// Moments sum_j w_j (x_j - x)^p over the tap distances: Lagrange and Catmull-Rom
// reproduce quadratics (p = 0, 1, 2), the B-spline linear functions, the B = 1/2,
// C = 3/10 kernel constants.
TEST(CubicWeights, MomentsAndTextbookKernels) {
  const struct {
    int mode;
    int exactOrder;
  } orders[] = {{InterCubic, 2}, {InterBSpline, 1}, {InterCatmullRom, 2}, {InterBCCubic, 0}};
  std::mt19937 rng(5);
  std::vector<float> frac = {0.0f, 0.25f, 0.5f, 0.75f, 0.999999f};
  for (int k = 0; k < 60; ++k) frac.push_back(std::uniform_real_distribution<float>(0, 1)(rng));
  for (const auto& o : orders) {
    Guarded<CubicWeights> w(frac.size(), 0, 0);
    kCubicWeightKernels[o.mode - InterCubic](frac.data(), int32_t(frac.size()), w.data());
    for (size_t k = 0; k < frac.size(); ++k) {
      const float got[4] = {w[k].w0, w[k].w1, w[k].w2, w[k].w3};
      double ref[4];
      cubic_reference::Weights(o.mode, frac[k], ref);
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(ref[j], got[j], 1.5e-7) << o.mode << " " << frac[k];
      for (int p = 0; p <= 2; ++p) {
        double m = 0, want = p == 0 ? 1 : 0;
        for (int j = 0; j < 4; ++j) m += got[j] * std::pow((j - 1) - double(frac[k]), p);
        if (p <= o.exactOrder) {
          EXPECT_NEAR(want, m, 1e-6) << "mode " << o.mode << " moment " << p << " f " << frac[k];
        }
      }
    }
    EXPECT_TRUE(w.GuardsIntact());
  }
  // The kernels that do not reproduce a moment do miss it: at f = 0.3 the
  // B-spline's second moment is 1/3 and the B = 1/2, C = 3/10 kernel's first 0.0084.
  auto moment = [](int mode, float f, int p) {
    const CubicWeights w = WeightsOf(mode, f);
    const float g[4] = {w.w0, w.w1, w.w2, w.w3};
    double m = 0;
    for (int j = 0; j < 4; ++j) m += g[j] * std::pow((j - 1) - double(f), p);
    return m;
  };
  EXPECT_NEAR(1.0 / 3, moment(InterBSpline, 0.3f, 2), 1e-6);
  EXPECT_NEAR(0.0084, moment(InterBCCubic, 0.3f, 1), 1e-6);
}

TEST(CubicWeights, CountZeroWritesNothing) {
  Guarded<CubicWeights> w(1, 0, 0x5A);
  const std::vector<uint8_t> before = w.Snapshot();
  const float f = 0.5f;
  for (CubicWeightKernel k : kCubicWeightKernels) k(&f, 0, w.data());
  EXPECT_TRUE(w.Unchanged(before));
}

// ---- Row, column and depth kernels ----------------------------------------------

using resize_test::RandomSample;

template <class T>
class CubicKernels : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(CubicKernels, SampleTypes);

std::vector<CubicWeights> RandomWeights(std::mt19937& rng, int n, int mode) {
  std::vector<float> f(n);
  for (auto& x : f) x = std::uniform_real_distribution<float>(0, 1)(rng);
  std::vector<CubicWeights> w(n);
  kCubicWeightKernels[mode - InterCubic](f.data(), n, w.data());
  return w;
}

// Lengths 0 .. 9 (two groups of four and a tail), source rows at an offset of
// one element: SSE2 and scalar give the same bits, the scalar sums match double.
TYPED_TEST(CubicKernels, RowKernelVectorEqualsScalarAndDouble) {
  using T = TypeParam;
  std::mt19937 rng(11);
  const int W = 40;
  for (int n = 0; n <= 9; ++n) {
    Guarded<T> row(W, sizeof(T));  // one element past a boundary
    for (int x = 0; x < W; ++x) row[x] = RandomSample<T>(rng);
    std::vector<int32_t> xIdx(n);
    for (auto& x : xIdx) x = 1 + int32_t(rng() % (W - 3));
    const std::vector<CubicWeights> w = RandomWeights(rng, n, kModes[n % 4]);
    Guarded<float> a(n, 0, 0), b(n, 0, 0);
    RowCubicScalar<T>(row.data(), n, xIdx.data(), w.data(), a.data());
    RowCubicSse2<T>(row.data(), n, xIdx.data(), w.data(), b.data());
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(0, std::memcmp(&a[k], &b[k], 4)) << n << " " << k;
      const T* s = row.data() + xIdx[k] - 1;
      const double ref = double(s[0]) * w[k].w0 + double(s[1]) * w[k].w1 +
                         double(s[2]) * w[k].w2 + double(s[3]) * w[k].w3;
      // Four products of magnitude up to 1.2 x the largest sample, three adds.
      const double scale = std::is_same_v<T, float> ? 1000.0 : double(std::numeric_limits<T>::max());
      EXPECT_NEAR(ref, a[k], 4 * 1.2 * scale * 0x1p-23) << n << " " << k;
    }
    EXPECT_TRUE(a.GuardsIntact());
    EXPECT_TRUE(b.GuardsIntact());
  }
}

// The tail order (p0 + p2) + (p1 + p3) is part of the result: products chosen
// so that the two orders differ in the last bit.
TEST(CubicKernels32f, TailSumsInItsOwnOrder) {
  alignas(16) const float row[8] = {0, 1.0f, 1e-8f, -1.0f, 3e-8f, 0, 0, 0};
  alignas(16) const CubicWeights w[5] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1},
                                         {1, 1, 1, 1}};
  const int32_t idx[5] = {2, 2, 2, 2, 2};  // taps row[1 .. 4] = 1, 1e-8, -1, 3e-8
  alignas(16) float out[5];
  ownpi_RowCubic32pl(row, 5, idx, w, out);
  EXPECT_EQ((1.0f + 1e-8f) + (-1.0f + 3e-8f), out[0]);
  EXPECT_EQ((1.0f + -1.0f) + (1e-8f + 3e-8f), out[4]);
  EXPECT_NE(out[0], out[4]);
}

TEST(CubicKernels32f, ColumnKernelVectorEqualsScalarAndDouble) {
  std::mt19937 rng(12);
  for (int n = 0; n <= 9; ++n) {
    Guarded<float> r[4] = {Guarded<float>(n, 0), Guarded<float>(n, 0), Guarded<float>(n, 0),
                           Guarded<float>(n, 0)};
    for (auto& g : r)
      for (int k = 0; k < n; ++k) g[k] = RandomSample<float>(rng);
    const CubicWeights w = RandomWeights(rng, 1, kModes[n % 4])[0];
    Guarded<float> a(n, 0, 0), b(n, 0, 0);
    ColCubicScalar(a.data(), n, &w, r[0].data(), r[1].data(), r[2].data(), r[3].data());
    ColCubicSse2(b.data(), n, &w, r[0].data(), r[1].data(), r[2].data(), r[3].data());
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(0, std::memcmp(&a[k], &b[k], 4)) << n << " " << k;
      const double ref = double(r[0][k]) * w.w0 + double(r[1][k]) * w.w1 +
                         double(r[2][k]) * w.w2 + double(r[3][k]) * w.w3;
      EXPECT_NEAR(ref, a[k], 1.5e-3);
    }
    EXPECT_TRUE(a.GuardsIntact());
    EXPECT_TRUE(b.GuardsIntact());
  }
}

// Depth blends: widths 0 .. 9, three rows, destinations at an offset of one
// element; rounding to the nearest level with saturation for 8u and 16u.
TYPED_TEST(CubicKernels, DepthBlendVectorEqualsScalarAndRoundsAndSaturates) {
  using T = TypeParam;
  std::mt19937 rng(13);
  const int S = 16, rows = 3;
  const double hi = std::is_same_v<T, float> ? 1e30 : double(std::numeric_limits<T>::max());
  for (int n = 0; n <= 9; ++n) {
    Guarded<float> p[4] = {Guarded<float>(S * rows, 0), Guarded<float>(S * rows, 0),
                           Guarded<float>(S * rows, 0), Guarded<float>(S * rows, 0)};
    for (auto& g : p)
      for (int k = 0; k < S * rows; ++k)
        g[k] = std::uniform_real_distribution<float>(-0.2f * float(hi > 1e6 ? 1000 : hi),
                                                     1.2f * float(hi > 1e6 ? 1000 : hi))(rng);
    const CubicWeights w = RandomWeights(rng, 1, kModes[n % 4])[0];
    const int dstStep = n + 3;
    Guarded<T> a(dstStep * rows, sizeof(T), 0x11), b(dstStep * rows, sizeof(T), 0x11);
    DepCubicScalar<T>(a.data(), dstStep, n, rows, &w, p[0].data(), p[1].data(), p[2].data(),
                      p[3].data(), S);
    DepCubicSse2<T>(b.data(), dstStep, n, rows, &w, p[0].data(), p[1].data(), p[2].data(),
                    p[3].data(), S);
    ASSERT_TRUE(a.Unchanged(b.Snapshot())) << n;
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < n; ++k) {
        const int o = r * S + k;
        double v = double(p[0][o]) * w.w0 + double(p[1][o]) * w.w1 + double(p[2][o]) * w.w2 +
                   double(p[3][o]) * w.w3;
        if (!std::is_same_v<T, float>) v = std::clamp(std::floor(v + 0.5), 0.0, hi);
        const double tol = std::is_same_v<T, float> ? 2e-3 : 1.0;
        EXPECT_NEAR(v, double(a[r * dstStep + k]), tol);
      }
    EXPECT_TRUE(a.GuardsIntact());
  }
}

TEST(CubicKernels8u, DepthBlendSaturatesAndRoundsHalfUp) {
  alignas(16) const float lo[4] = {-5.0f, 2.5f, 2.4999f, 300.0f};
  alignas(16) const float z[4] = {0, 0, 0, 0};
  const CubicWeights w{0, 1, 0, 0};
  uint8_t out8[4];
  uint16_t out16[4];
  ownpr_DepCubic8pl(out8, 4, 4, 1, &w, z, lo, z, z, 4);
  ownpr_DepCubic16pl(out16, 4, 4, 1, &w, z, lo, z, z, 4);
  const uint8_t want8[4] = {0, 3, 2, 255};
  const uint16_t want16[4] = {0, 3, 2, 300};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(want8[k], out8[k]) << k;
    EXPECT_EQ(want16[k], out16[k]) << k;
  }
}

}  // namespace
