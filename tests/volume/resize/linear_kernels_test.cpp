// Row, column and depth kernels of the linear resize: the SSE2 kernels give
// the scalar kernels' bits, and the scalar kernels match the interpolation
// formula evaluated in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "volume/resize/linear_consts.h"
#include "volume/resize/linear_kernels.h"

using testing_support::Guarded;

namespace {

constexpr int kMaxCount = 2 * 16 + 1;  // lengths 0 .. 2N + 1 for the widest group

// The two weights sum to 16384, which is 1.0 in Q14. Both ends fit int16_t: w = 0 gives {16384, 0}
// and w = 16384 gives {0, 16384}.
ResizeWeightQ14Pair PairOf(uint16_t w) { return {int16_t(16384 - w), int16_t(w)}; }

// Random Q14 weight with the ends 0 and 16384 among the draws.
uint16_t RandomQ14(std::mt19937& rng) {
  // Draws above 16384 fold onto the ends by their low bit: 16385 becomes 16384 and 16386 becomes
  // 0. That is 1615 of 18000 values, so about one weight in eleven is an end.
  const uint32_t r = rng() % 18000;
  return uint16_t(r > 16384 ? (r & 1) * 16384 : r);
}

// Half-up rounding of a non-negative exact value, as the fixed-point steps do.
int64_t RoundHalfUp(double v) { return int64_t(std::floor(v + 0.5)); }

// Allowed distance of a float result from its double reference: a few units in
// the last place of the largest magnitude involved.
bool NearFloat(float got, double ref, double scale, int ulps) {
  // ldexp(1, ilogb(scale) - 23) is the spacing of floats near scale: 1000 has exponent 9, so one
  // unit is 2^-14. Callers add 1 to the scale, which keeps ilogb away from zero.
  return std::fabs(double(got) - ref) <= ulps * std::ldexp(1.0, std::ilogb(scale) - 23) + 1e-30;
}

TEST(LinearConstTable, VectorsHoldTheirAddendsAndMasks) {
  EXPECT_EQ(0x00FFFFFFu, CONST_6.lane[0]);
  EXPECT_EQ(0u, CONST_6.lane[2]);
  EXPECT_EQ(0xFF000000u, CONST_9.lane[1]);
  for (int i = 0; i < 4; ++i) {
    // Each addend is half of a power of two, as half-up rounding before a right shift needs: 128
    // for 2^8, 0x80000 for 2^20 (a Q6 value times a Q14 weight) and 0x2000 for 2^14.
    EXPECT_EQ(128u, CONST_05b.lane[i]);
    EXPECT_EQ(0x80000u, CONST_05b1.lane[i]);
    EXPECT_EQ(0x2000u, CONST_05w.lane[i]);
  }
  // Aligned SSE loads and memory operands fault on an address that is not a multiple of 16.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(CONST_TABLE) % 16);
}

// ---- Row kernels --------------------------------------------------------------

template <class T>
std::vector<T> RandomRow(std::mt19937& rng, int n);
template <>
std::vector<uint8_t> RandomRow(std::mt19937& rng, int n) {
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = uint8_t(rng());
  return v;
}
template <>
std::vector<uint16_t> RandomRow(std::mt19937& rng, int n) {
  std::vector<uint16_t> v(n);
  for (auto& x : v) x = uint16_t(rng());
  return v;
}
template <>
std::vector<float> RandomRow(std::mt19937& rng, int n) {
  std::vector<float> v(n);
  std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
  for (auto& x : v) x = d(rng);
  return v;
}

// Checks in two steps: the vector output must equal the scalar output bit for bit, then the scalar
// output is held against the formula. Passing both covers the vector kernel as well.
template <class T>
void CheckRowKernel() {
  std::mt19937 rng(11);
  const int srcW = 40;
  for (int n = 0; n <= kMaxCount; ++n) {
    const std::vector<T> src = RandomRow<T>(rng, srcW);
    std::vector<int32_t> xIdx(n);
    std::vector<LinearXWeight<T>> w(n);
    std::vector<double> f(n);
    for (int k = 0; k < n; ++k) {
      // The right tap is xIdx + 1, so indices stop at srcW - 2 = 38 and the tap at 39 is still
      // inside the row.
      xIdx[k] = int32_t(rng() % (srcW - 1));
      const uint16_t q = RandomQ14(rng);
      // q / 16384 is exact in double and in float, so the reference uses the very weight the
      // kernel gets and no weight error enters the tolerance.
      f[k] = q / 16384.0;
      if constexpr (std::is_same_v<T, uint8_t>)
        w[k] = PairOf(q);
      else
        w[k] = float(f[k]);
    }
    Guarded<LinearInter<T>> scalar(n), vec(n);
    RowLinearScalar<T>(src.data(), n, xIdx.data(), w.data(), scalar.data());
    RowLinearSse2<T>(src.data(), n, xIdx.data(), w.data(), vec.data());
    ASSERT_TRUE(scalar.GuardsIntact() && vec.GuardsIntact()) << n;
    // memcmp also tells apart floats that compare equal but differ in bits, such as 0 and -0.
    ASSERT_EQ(0, std::memcmp(scalar.data(), vec.data(), scalar.sizeBytes())) << n;
    for (int k = 0; k < n; ++k) {
      const double p0 = src[xIdx[k]], p1 = src[xIdx[k] + 1];
      if constexpr (std::is_same_v<T, uint8_t>) {
        // Q6 of the interpolated level, half up.
        EXPECT_EQ(RoundHalfUp(64.0 * (p0 * (1 - f[k]) + p1 * f[k])), scalar[k]) << n << " " << k;
      } else {
        const double ref = p0 + (p1 - p0) * double(w[k]);
        EXPECT_TRUE(NearFloat(scalar[k], ref, std::max(std::fabs(p0), std::fabs(p1)) + 1, 2))
            << n << " " << k << " " << scalar[k] << " " << ref;
      }
    }
  }
}

TEST(LinearRowKernels, VectorEqualsScalarAndScalarMatchesFormula8u) { CheckRowKernel<uint8_t>(); }
TEST(LinearRowKernels, VectorEqualsScalarAndScalarMatchesFormula16u) { CheckRowKernel<uint16_t>(); }
TEST(LinearRowKernels, VectorEqualsScalarAndScalarMatchesFormula32f) { CheckRowKernel<float>(); }

// With both taps at 255 the weight cancels out, because each pair sums to 16384. Every output must
// therefore be 255 * 64 = 16320, the largest Q6 value, which still fits int16_t.
TEST(LinearRowKernels, ConstantFullScaleRowGivesQ6Maximum) {
  const uint8_t src[2] = {255, 255};
  alignas(16) int16_t out[16];
  const int32_t idx[16] = {};
  ResizeWeightQ14Pair w[16];
  for (int k = 0; k < 16; ++k) w[k] = PairOf(uint16_t(k * 1000));
  ownpi_RowLinear8pl(src, 16, idx, w, out);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(16320, out[k]);
}

// ---- Column kernels -------------------------------------------------------------

template <class D>
void CheckColKernel(uint32_t seed) {
  std::mt19937 rng(seed);
  for (int n = 0; n <= kMaxCount; ++n) {
    for (int misalign = 0; misalign < 2; ++misalign) {
      Guarded<ColInput<D>> r0(n, 0), r1(n, 0);
      for (int k = 0; k < n; ++k) {
        if constexpr (std::is_same_v<ColInput<D>, int16_t>) {
          // Values run from 0 to 16320, the range the 8u row kernel can produce (255 * 64).
          r0[k] = int16_t(rng() % 16321);
          r1[k] = int16_t(rng() % 16321);
        } else {
          // For 16u output the inputs reach from -10 to 70000, past both ends of 0 to 65535, so
          // clamping is exercised on both sides.
          const float hi = std::is_same_v<D, uint16_t> ? 70000.0f : 1000.0f;
          std::uniform_real_distribution<float> d(std::is_same_v<D, uint16_t> ? -10.0f : -hi, hi);
          r0[k] = d(rng);
          r1[k] = d(rng);
        }
      }
      const uint16_t q = RandomQ14(rng);
      ColWeight<D> w;
      if constexpr (std::is_same_v<ColWeight<D>, uint16_t>)
        w = q;
      else
        w = q / 16384.0f;
      // The second pass moves both outputs by one element, so the kernels also meet a destination
      // off the 16-byte boundary. The inputs keep offset 0 in both passes.
      Guarded<D> scalar(n, misalign * sizeof(D)), vec(n, misalign * sizeof(D));
      ColLinearScalar<D>(scalar.data(), n, w, r0.data(), r1.data());
      ColLinearSse2<D>(vec.data(), n, w, r0.data(), r1.data());
      ASSERT_TRUE(scalar.GuardsIntact() && vec.GuardsIntact()) << n;
      ASSERT_EQ(0, std::memcmp(scalar.data(), vec.data(), scalar.sizeBytes())) << n;
      const double f = std::is_same_v<ColWeight<D>, uint16_t> ? q / 16384.0 : double(w);
      for (int k = 0; k < n; ++k) {
        const double a = r0[k], b = r1[k];
        const double mix = a * (1 - f) + b * f;
        if constexpr (std::is_same_v<D, int16_t>) {
          EXPECT_EQ(RoundHalfUp(mix), scalar[k]);
        } else if constexpr (std::is_same_v<D, uint8_t>) {
          // The inputs are Q6, so the mix is divided by 64 before rounding: 480 / 64 = 7.5 becomes
          // 8.
          EXPECT_EQ(std::min<int64_t>(255, RoundHalfUp(mix / 64)), scalar[k]);
        } else if constexpr (std::is_same_v<D, uint16_t>) {
          const double ref = std::min(65535.0, std::max(0.0, std::floor(mix + 0.5)));
          // One level of slack is needed because float arithmetic can land on the other side of a
          // half than the double reference. Exact ties are pinned in SixteenBitRoundingTiesGoUp.
          EXPECT_NEAR(ref, scalar[k], 1.0) << a << " " << b << " " << f;
        } else {
          EXPECT_TRUE(NearFloat(scalar[k], mix, std::max(std::fabs(a), std::fabs(b)) + 1, 3));
        }
      }
    }
  }
}

TEST(LinearColKernels, Q6ToQ6) { CheckColKernel<int16_t>(21); }
TEST(LinearColKernels, Q6ToLevels8u) { CheckColKernel<uint8_t>(22); }
TEST(LinearColKernels, FloatToLevels16u) { CheckColKernel<uint16_t>(23); }
TEST(LinearColKernels, FloatToFloat) { CheckColKernel<float>(24); }

TEST(LinearColKernels, SixteenBitRoundingTiesGoUp) {
  // r0 + (r1 - r0) f lands exactly on k + 0.5 and k + 0.4999.
  struct Case {
    float r0, r1, f;
    uint16_t want;
  };
  const Case cases[] = {
      {2.0f, 3.0f, 0.5f, 3},       {2.0f, 3.0f, 0.4999f, 2}, {65535.0f, 65535.0f, 0.3f, 65535},
      {70000.7f, 70000.7f, 0.0f, 65535}, {-3.0f, -3.0f, 0.0f, 0},  {0.0f, 1.0f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    alignas(16) float r0[8], r1[8];
    // Elements 0 to 7 come from the vector function and element 8 from the scalar one, so both
    // must give the same wanted level.
    uint16_t out[9];
    for (int k = 0; k < 8; ++k) {
      r0[k] = c.r0;
      r1[k] = c.r1;
    }
    ownpi_ColLinear16pl(out, 8, c.f, r0, r1);  // the vector group
    ColLinearScalar<uint16_t>(out + 8, 1, c.f, r0, r1);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(c.want, out[k]) << c.r0 << " " << c.f;
  }
}

// ---- Depth blends ---------------------------------------------------------------

template <class T>
void CheckDepthBlend(uint32_t seed) {
  std::mt19937 rng(seed);
  // The source stride is fixed at 64 while the destination step is width + 3, so a kernel that
  // mixes up the two steps reads or writes the wrong elements. Both count elements, not bytes.
  const int32_t stride = 64;
  for (int width = 0; width <= 2 * 16 + 1; ++width) {
    // Heights cycle through 1, 2 and 3 as the width grows, so stepping from row to row is tested
    // along with every tail length.
    const int height = 1 + width % 3;
    Guarded<LinearInter<T>> p0(stride * height), p1(stride * height);
    for (int i = 0; i < stride * height; ++i) {
      if constexpr (std::is_same_v<T, uint8_t>) {
        p0[i] = int16_t(rng() % 16321);
        p1[i] = int16_t(rng() % 16321);
      } else {
        std::uniform_real_distribution<float> d(-5.0f, 66000.0f);
        p0[i] = d(rng);
        p1[i] = d(rng);
      }
    }
    const uint16_t q = RandomQ14(rng);
    LinearYWeight<T> w;
    if constexpr (std::is_same_v<T, uint8_t>)
      w = q;
    else
      w = q / 16384.0f;
    // Three spare elements follow each row. The step also shifts the alignment between rows: for
    // 8u at width 16 the rows start 0, 19 and 38 bytes in.
    const int32_t dstStep = width + 3;
    for (int misalign = 0; misalign < 2; ++misalign) {
      Guarded<T> scalar(dstStep * height, misalign * sizeof(T));
      Guarded<T> vec(dstStep * height, misalign * sizeof(T));
      // Taken before the blend so the gaps can be compared with their old contents. The later
      // memcmp spans the gaps too, so it relies on both buffers starting out with equal contents.
      const auto before = scalar.Snapshot();
      DepLinearScalar<T>(scalar.data(), dstStep, width, height, w, p0.data(), p1.data(), stride);
      DepLinearSse2<T>(vec.data(), dstStep, width, height, w, p0.data(), p1.data(), stride);
      ASSERT_TRUE(scalar.GuardsIntact() && vec.GuardsIntact());
      ASSERT_EQ(0, std::memcmp(scalar.data(), vec.data(), scalar.sizeBytes())) << width;
      const double f = std::is_same_v<T, uint8_t> ? q / 16384.0 : double(w);
      for (int r = 0; r < height; ++r) {
        for (int k = 0; k < dstStep; ++k) {
          const int i = r * dstStep + k;
          if (k >= width) {  // the gap after each row stays untouched
            EXPECT_EQ(0, std::memcmp(&before[i * sizeof(T)], &scalar[i], sizeof(T)));
            continue;
          }
          const double a = p0[r * stride + k], b = p1[r * stride + k];
          const double mix = a * (1 - f) + b * f;
          if constexpr (std::is_same_v<T, uint8_t>) {
            // No clamp is needed in the reference: inputs end at 16320, and 16320 / 64 is exactly
            // 255.
            EXPECT_EQ(RoundHalfUp(mix / 64), scalar[i]);
          } else if constexpr (std::is_same_v<T, uint16_t>) {
            EXPECT_NEAR(std::min(65535.0, std::max(0.0, std::floor(mix + 0.5))), scalar[i], 1.0);
          } else {
            EXPECT_TRUE(NearFloat(scalar[i], mix, std::max(std::fabs(a), std::fabs(b)) + 1, 3));
          }
        }
      }
    }
  }
}

TEST(LinearDepthBlend, VectorEqualsScalarAndMatchesFormula8u) { CheckDepthBlend<uint8_t>(31); }
TEST(LinearDepthBlend, VectorEqualsScalarAndMatchesFormula16u) { CheckDepthBlend<uint16_t>(32); }
TEST(LinearDepthBlend, VectorEqualsScalarAndMatchesFormula32f) { CheckDepthBlend<float>(33); }

TEST(LinearDepthBlend, EightBitRoundingAndFullScale) {
  // w = 0 returns plane0's level rounded half up; 16320 everywhere gives 255.
  struct Case {
    int16_t a, b;
    uint16_t w;
    uint8_t want;
  };
  // 64 * 7 + 31 = 479 is just under 7.5 levels and gives 7, while 480 is exactly 7.5 and gives 8.
  // The last case puts the full weight on the second plane: 576 / 64 = 9.
  const Case cases[] = {
      {64 * 7 + 31, 0, 0, 7}, {64 * 7 + 32, 0, 0, 8},     {16320, 16320, 0, 255},
      {16320, 16320, 9999, 255}, {16320, 16320, 16384, 255}, {0, 64 * 9, 16384, 9},
  };
  for (const Case& c : cases) {
    alignas(16) int16_t a[24], b[24];
    for (int k = 0; k < 24; ++k) {
      a[k] = c.a;
      b[k] = c.b;
    }
    uint8_t out[24];
    ownpr_DepLinear8pl(out, 24, 24, 1, c.w, a, b, 24);  // one group of 16 and a tail
    for (int k = 0; k < 24; ++k) EXPECT_EQ(c.want, out[k]) << c.a << " " << c.w;
  }
}

TEST(LinearDepthBlend, SixteenBitRoundingAndSaturation) {
  struct Case {
    float a, b, f;
    uint16_t want;
  };
  // Where a equals b the exact blend is a for any f, so those cases test rounding and clamping
  // alone. The case 2, 3 at 0.5 gives 2.5, a tie that goes up to 3.
  const Case cases[] = {
      {2.5f, 2.5f, 0.0f, 3},     {2.4999f, 2.4999f, 0.0f, 2}, {70000.7f, 70000.7f, 0.5f, 65535},
      {2.0f, 3.0f, 0.5f, 3},     {-4.0f, -4.0f, 0.25f, 0},    {65535.0f, 65535.0f, 0.75f, 65535},
  };
  for (const Case& c : cases) {
    alignas(16) float a[12], b[12];
    for (int k = 0; k < 12; ++k) {
      a[k] = c.a;
      b[k] = c.b;
    }
    uint16_t out[12];
    ownpr_DepLinear16pl(out, 12, 12, 1, c.f, a, b, 12);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(c.want, out[k]) << c.a << " " << c.f;
  }
}

TEST(LinearDepthBlend, FloatsPassUnclampedAndZeroCountsWriteNothing) {
  alignas(16) float a[8] = {-7.5f, 1e6f, -7.5f, 1e6f, -7.5f, 1e6f, -7.5f, 1e6f};
  float out[8];
  // Both planes are the same array, so the blend is the input itself. -7.5 and 1e6 lie outside the
  // 16-bit range and must come back unchanged.
  ownpr_DepLinear32pl(out, 8, 8, 1, 0.0f, a, a, 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(a[k], out[k]);
  Guarded<float> g(16);
  const auto snap = g.Snapshot();
  // Zero width with four rows, then zero height with four columns. The buffer holds 4 rows of step
  // 4, so a stray write to any of those rows would change the snapshot.
  ownpr_DepLinear32pl(g.data(), 4, 0, 4, 0.5f, a, a, 8);
  ownpr_DepLinear32pl(g.data(), 4, 4, 0, 0.5f, a, a, 8);
  EXPECT_TRUE(g.Unchanged(snap));
  EXPECT_TRUE(g.GuardsIntact());
}

}  // namespace
