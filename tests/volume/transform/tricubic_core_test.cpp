// The tricubic rule: weight lookup, tap rule, interior and border sums and
// their conversions; scalar against SSE2 bit for bit, scalar against the
// double reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/volume/transform/support/remap_reference.h"
#include "tests/volume/transform/support/volume_fixture.h"
#include "volume/transform/tricubic_core.h"
#include "volume/transform/tricubic_core_sse2.h"

namespace {

using volume_test::SourceVolume;

// Ties a production table to the mode whose closed form the reference evaluates. The pairing has
// to match, since the reference takes its kernel from the mode alone.
struct TableCase {
  const TricubicTable* table;
  int32_t mode;
};
// InterBCCubic has no case of its own in ReferenceKernel and lands in the default branch, B = 1/2
// and C = 3/10.
const TableCase kTables[] = {{&tblC0, InterCubic},
                             {&tblC1, InterBSpline},
                             {&tblC2, InterCatmullRom},
                             {&tblC3, InterBCCubic}};

std::vector<float> Fractions() {
  // 1.0 belongs here because a position just below a whole voxel can round up to it; the tap
  // distances are then 2, 1, 0, 1. The rest sit on table entries (0.25), between them (0.995), in
  // the denormal range (1e-40) or one float away from 0.5 and 1.
  std::vector<float> f = {0.0f,
                          1.0f,
                          0.5f,
                          0.25f,
                          0.01f,
                          0.99f,
                          0.995f,
                          1e-30f,
                          1e-40f,
                          std::nextafter(1.0f, 0.0f),
                          std::nextafter(0.5f, 0.0f),
                          std::nextafter(0.5f, 1.0f)};
  // Thousandths land on entries and at tenths of the gap between them: 0.125 is halfway between
  // entries 12 and 13.
  for (int k = 0; k <= 1000; ++k) f.push_back(float(k) / 1000.0f);
  std::mt19937 rng(5);
  for (int k = 0; k < 2000; ++k)
    f.push_back(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
  return f;
}

// Both wrappers share one signature, so a braced list of them deduces a single function pointer
// type and the tests can loop over the two implementations.
void ScalarWeights(const TricubicTable& t, float f, float w[4]) { TricubicWeights(t, f, w); }
void VectorWeights(const TricubicTable& t, float f, float w[4]) {
  // The unaligned store is needed because a plain float[4] has no guaranteed 16-byte alignment.
  _mm_storeu_ps(w, tricubic_sse2::Weights(t, f));
}

TEST(TricubicWeights, WholePositionsGiveTheKernelAtWholeDistances) {
  // Rows follow the order of kTables. At fraction 0 the taps lie at distances 1, 0, 1, 2, so the
  // B-spline row is k(1) = 1/6, k(0) = 4/6, k(1) = 1/6, k(2) = 0.
  const float want[4][4] = {{0, 1, 0, 0},
                            {float(1.0 / 6), float(2.0 / 3), float(1.0 / 6), 0},
                            {0, 1, 0, 0},
                            {float(1.0 / 12), float(5.0 / 6), float(1.0 / 12), 0}};
  for (int t = 0; t < 4; ++t)
    for (auto weights : {ScalarWeights, VectorWeights}) {
      float w[4];
      weights(*kTables[t].table, 0.0f, w);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(want[t][k], w[k]) << "table " << t << " tap " << k;
    }
}

// Lagrange and Catmull-Rom share the entries at distances 0.5 and 1.5.
TEST(TricubicWeights, HalfwayLagrangeAndCatmullRomWeights) {
  for (const TricubicTable* table : {&tblC0, &tblC2})
    for (auto weights : {ScalarWeights, VectorWeights}) {
      float w[4];
      weights(*table, 0.5f, w);
      // The distances are 1.5, 0.5, 0.5, 1.5. Both kernels give k(0.5) = 0.5625 and k(1.5) =
      // -0.0625, which binary floats hold exactly, so no tolerance is needed.
      EXPECT_EQ(-0.0625f, w[0]);
      EXPECT_EQ(0.5625f, w[1]);
      EXPECT_EQ(0.5625f, w[2]);
      EXPECT_EQ(-0.0625f, w[3]);
    }
}

TEST(TricubicWeights, VectorLookupHasTheScalarBits) {
  for (const TableCase& c : kTables)
    for (float f : Fractions()) {
      float s[4], v[4];
      ScalarWeights(*c.table, f, s);
      VectorWeights(*c.table, f, v);
      // Comparing bytes also tells -0 from +0, which a float comparison would treat as equal.
      ASSERT_EQ(0, std::memcmp(s, v, sizeof s)) << "mode " << c.mode << " f " << f;
    }
}

TEST(TricubicWeights, LookupFollowsTheTabulatedKernel) {
  for (const TableCase& c : kTables)
    for (float f : Fractions()) {
      float w[4];
      ScalarWeights(*c.table, f, w);
      // Distances are formed in double, so the reference does not inherit the rounding of a
      // single-precision 1 - f.
      const double d[4] = {double(f) + 1.0, double(f), 1.0 - double(f), 2.0 - double(f)};
      for (int k = 0; k < 4; ++k)
        ASSERT_NEAR(volume_test::TabulatedWeight(c.mode, d[k]), double(w[k]), 2.5e-7)
            << "mode " << c.mode << " f " << f << " tap " << k;
    }
}

TEST(TricubicTaps, ClampAtTheVolumeStartAndTheBoxEnd) {
  struct Case {
    int32_t i, b1;
    int32_t want[4];
    bool clamped;
  };
  // The low rule takes precedence over the high one: {0, 1} expects 0, 0, 1, 2 although i is also
  // b1 - 1. With b1 = 9, i = 1 and i = 7 are the first and last unclamped positions.
  const Case cases[] = {
      {0, 9, {0, 0, 1, 2}, true},   {0, 0, {0, 0, 1, 2}, true},  {0, 1, {0, 0, 1, 2}, true},
      {1, 9, {0, 1, 2, 3}, false},  {7, 9, {6, 7, 8, 9}, false}, {8, 9, {7, 8, 9, 9}, true},
      {9, 9, {8, 9, 9, 9}, true},   {1, 2, {0, 1, 2, 2}, true},  {2, 2, {1, 2, 2, 2}, true},
      {5, 20, {4, 5, 6, 7}, false},
  };
  for (const Case& c : cases) {
    int32_t tap[4];
    EXPECT_EQ(c.clamped, TricubicTaps(c.i, c.b1, tap)) << c.i << " in " << c.b1;
    // The interior predicate must be the exact complement of the clamped flag, or a position could
    // be sent to the sum meant for the other case.
    EXPECT_EQ(!c.clamped, TricubicAxisInterior(c.i, c.b1)) << c.i << " in " << c.b1;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(c.want[k], tap[k]) << c.i << " in " << c.b1 << " tap " << k;
  }
}

// A position split as the kernels split it: integer parts, table weights.
struct Split {
  int32_t ix, iy, iz;
  float wx[4], wy[4], wz[4];
};
Split SplitAt(const TricubicTable& t, float x, float y, float z) {
  Split s;
  // The cast truncates toward zero, which equals floor only for non-negative positions; the
  // callers here draw from 0 upwards. 3.25 splits into 3 and 0.25.
  s.ix = int32_t(x), s.iy = int32_t(y), s.iz = int32_t(z);
  TricubicWeights(t, x - float(s.ix), s.wx);
  TricubicWeights(t, y - float(s.iy), s.wy);
  TricubicWeights(t, z - float(s.iz), s.wz);
  return s;
}

// A random position with each coordinate in [lo, hi).
struct Range {
  float lo, hi;
};
float Uniform(std::mt19937& rng, Range r) {
  return std::uniform_real_distribution<float>(r.lo, r.hi)(rng);
}

template <class T>
class TricubicSums : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(TricubicSums, SampleTypes);

// Interior sums at random positions of a random 9 x 8 x 7 volume: the vector
// sum has the scalar bits; both agree with the double reference.
TYPED_TEST(TricubicSums, InteriorVectorSumHasTheScalarBits) {
  using T = TypeParam;
  // A step of 11 on a width of 9 makes confusing the two read wrong voxels.
  SourceVolume<T> src(9, 8, 7, 11);
  volume_test::FillRandom(src, 17);
  const volume_test::Box box{0, 0, 0, 8, 7, 6};
  std::mt19937 rng(3);
  for (const TableCase& c : kTables)
    for (int n = 0; n < 400; ++n) {
      // Interior: 1 <= i <= b1 - 2.
      const float x = Uniform(rng, {1, 7}), y = Uniform(rng, {1, 6}), z = Uniform(rng, {1, 5});
      const Split p = SplitAt(*c.table, x, y, z);
      // Both sums get the same scalar weights, so a difference in bits can only come from the
      // summation.
      const float s =
          TricubicInteriorSum(src.planes(), src.stepElements(), p.ix, p.iy, p.iz, p.wx, p.wy, p.wz);
      const __m128 v =
          tricubic_sse2::InteriorSum(src.planes(), src.stepElements(), p.ix, p.iy, p.iz,
                                     _mm_loadu_ps(p.wx), _mm_loadu_ps(p.wy), _mm_loadu_ps(p.wz));
      const float vs = _mm_cvtss_f32(v);
      ASSERT_EQ(0, std::memcmp(&s, &vs, 4)) << "mode " << c.mode;
      ASSERT_EQ(TricubicInteriorValue<T>(s), tricubic_sse2::InteriorValue<T>(v));
      const volume_test::RefValue ref = volume_test::ReferenceTricubic(src, box, c.mode, x, y, z);
      // The bound scales with the sum of term magnitudes because terms of opposite sign may
      // cancel, leaving a value near zero whose own relative error says little.
      ASSERT_NEAR(ref.value, double(s), 2e-6 * ref.magnitude) << "mode " << c.mode;
    }
}

// Border sums at positions clamped on at least one axis against the reference.
TYPED_TEST(TricubicSums, BorderSumFollowsTheTapRule) {
  using T = TypeParam;
  SourceVolume<T> src(6, 5, 4);
  volume_test::FillRandom(src, 23);
  // Starting x at 1 shows that low taps stop at the volume's first voxel: at ix = 1 the first tap
  // reads voxel 0, outside the box.
  const volume_test::Box box{1, 0, 0, 4, 4, 2};  // x1 < width - 1, z1 < depth - 1
  std::mt19937 rng(4);
  for (const TableCase& c : kTables)
    for (int n = 0; n < 400; ++n) {
      // With z1 = 2, iz is 0 or 1 and either is clamped, so every position is a border one
      // whatever x and y are.
      const float x = Uniform(rng, {1, 4}), y = Uniform(rng, {0, 4}), z = Uniform(rng, {0, 2});
      const Split p = SplitAt(*c.table, x, y, z);
      int32_t tx[4], ty[4], tz[4];
      // Clamping moves taps but leaves weights alone: ix = 3 gives 2, 3, 4, 4, and voxel 4
      // collects the last two weights.
      TricubicTaps(p.ix, box.x1, tx);
      TricubicTaps(p.iy, box.y1, ty);
      TricubicTaps(p.iz, box.z1, tz);
      const float s =
          TricubicBorderSum(src.planes(), src.stepElements(), tx, ty, tz, p.wx, p.wy, p.wz);
      const volume_test::RefValue ref = volume_test::ReferenceTricubic(src, box, c.mode, x, y, z);
      ASSERT_NEAR(ref.value, double(s), 2e-6 * ref.magnitude) << "mode " << c.mode;
    }
}

TEST(TricubicValues, InteriorRoundsTiesToEvenTheBorderUp) {
  // The pairs 2.5 and 3.5 are both needed: ties to even give 2 and 4, while rounding halves up
  // gives 3 and 4.
  EXPECT_EQ(2, TricubicInteriorValue<uint8_t>(2.5f));
  EXPECT_EQ(4, TricubicInteriorValue<uint8_t>(3.5f));
  EXPECT_EQ(10, TricubicInteriorValue<uint8_t>(10.5f));
  EXPECT_EQ(3, TricubicBorderValue<uint8_t>(2.5f));
  EXPECT_EQ(4, TricubicBorderValue<uint8_t>(3.5f));
  EXPECT_EQ(11, TricubicBorderValue<uint8_t>(10.5f));
  EXPECT_EQ(3, TricubicBorderValue<uint8_t>(2.4999999f));  // the bias of 0.5000001
  EXPECT_EQ(2, TricubicBorderValue<uint8_t>(2.4999f));
  EXPECT_EQ(0, TricubicBorderValue<uint8_t>(-0.4f));
  EXPECT_EQ(0, TricubicBorderValue<uint8_t>(-7.0f));
  EXPECT_EQ(255, TricubicBorderValue<uint8_t>(300.0f));
  EXPECT_EQ(65535, TricubicBorderValue<uint16_t>(70000.0f));
  EXPECT_EQ(0, TricubicInteriorValue<uint16_t>(-3.0f));
  // Float samples skip both rounding and clamping, so negative sums survive.
  EXPECT_EQ(-3.25f, TricubicBorderValue<float>(-3.25f));
}

TEST(TricubicValues, VectorInteriorConversionHasTheScalarResult) {
  // The values crowd the limits of both integer types, where rounding and saturation meet: 255.5
  // rounds to 256 and must then saturate to 255 for 8 bits.
  std::vector<float> sums = {-70000.0f, -1.0f,  -0.5f,  -0.49f, 0.0f,     0.5f,     1.5f,    2.5f,
                             254.5f,    255.5f, 256.0f, 1e6f,   65534.5f, 65535.5f, 70000.0f};
  std::mt19937 rng(9);
  // The range runs past 32767 because SSE2 packs 32-bit integers to 16 bits with signed saturation
  // only, so the upper half of uint16_t needs its own coverage.
  for (int k = 0; k < 3000; ++k)
    sums.push_back(std::uniform_real_distribution<float>(-300.0f, 70000.0f)(rng));
  // Odd k give exact ties from -299.5 to 299.5, crossing both 0 and 255.
  for (int k = -600; k <= 600; ++k) sums.push_back(float(k) * 0.5f);
  for (float s : sums) {
    const __m128 v = _mm_set_ss(s);
    ASSERT_EQ(TricubicInteriorValue<uint8_t>(s), tricubic_sse2::InteriorValue<uint8_t>(v)) << s;
    ASSERT_EQ(TricubicInteriorValue<uint16_t>(s), tricubic_sse2::InteriorValue<uint16_t>(v)) << s;
  }
}

}  // namespace
