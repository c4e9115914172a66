// Linear mode of the six resize exports against a trilinear reference written
// from the centre mapping, with taps clamped to the source volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/zylcore.h"
#include "tests/volume/resize/linear_reference.h"
#include "tests/volume/resize/resize_checks.h"
#include "tests/volume/resize/resize_harness.h"
#include "volume/resize/resize_buffer.h"

#include <sys/mman.h>

namespace {

using resize_test::FillRandom;
using resize_test::RandomSample;
using resize_test::Range;
using resize_test::Ranges;
using resize_test::ResizeArgs;
using resize_test::TestVolume;
using resize_test::WrittenRange;
using resize_test::WrittenRanges;

// Allowed distance from the reference: one level for 8u and 16u, a few units
// in the last place of the largest source magnitude for 32f (three float
// interpolation steps). 0 asks for exact results.
struct Tolerance {
  double levels;
  int ulps;
};
constexpr Tolerance kOneLevel{1.0, 4};
constexpr Tolerance kExact{0.0, 0};

template <class T>
double Allowed(const Tolerance& t, double maxAbs) {
  if (std::is_same_v<T, float>) return t.ulps * std::ldexp(1.0, std::ilogb(maxAbs + 1) - 23);
  return t.levels;
}

// Runs one linear resize into a destination one voxel larger than the region on
// every far side and checks: the status, every written voxel against the
// reference, every other byte of the destination unchanged, guards of
// destination and work buffer intact. Returns the destination.
template <class T>
TestVolume<T> RunLinear(TestVolume<T>& src, const ResizeArgs& a, bool planeArray,
                        const Tolerance& tol, const char* what, bool flipDst = false) {
  const auto reference = [&](int32_t x, int32_t y, int32_t z) {
    return linear_reference::Trilinear(
        a.factor, a.shift, x, y, z, src.width(), src.height(), src.depth(),
        [&](int32_t c, int32_t rr, int32_t p) { return double(src.at(c, rr, p)); });
  };
  return resize_test::RunChecked(src, a, planeArray, Allowed<T>(tol, resize_test::MaxAbs(src)),
                                 reference, what, flipDst);
}

template <class T>
class LinearResize : public ::testing::Test {
 protected:
  void SetUp() override { zylSetNumThreads(1); }
  void TearDown() override { zylSetNumThreads(0); }
};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(LinearResize, SampleTypes);

struct Scaling {
  const char* what;
  VolumeSize src;
  Cuboid srcVoi, dstVoi;
  double f[3], s[3];
};

const Scaling kScalings[] = {
    {"identity", {9, 7, 6}, {0, 0, 0, 9, 7, 6}, {0, 0, 0, 9, 7, 6}, {1, 1, 1}, {0, 0, 0}},
    {"up 2", {9, 7, 6}, {0, 0, 0, 9, 7, 6}, {0, 0, 0, 18, 14, 12}, {2, 2, 2}, {0, 0, 0}},
    {"up mixed with shifts", {9, 7, 6}, {1, 2, 1, 6, 4, 4}, {0, 0, 0, 30, 20, 20},
     {2.5, 1.7, 3.2}, {0.3, -1.1, 2.6}},
    {"down", {9, 7, 6}, {0, 0, 0, 9, 7, 6}, {0, 0, 0, 5, 4, 3}, {0.5, 0.45, 0.37}, {0, 0.2, 0}},
    {"down with shift", {9, 7, 6}, {2, 1, 0, 7, 6, 6}, {0, 0, 0, 8, 8, 8}, {0.33, 0.8, 0.6},
     {1.5, 0.25, 0.9}},
    {"partial region", {9, 7, 6}, {0, 0, 0, 9, 7, 6}, {5, 3, 2, 7, 6, 5}, {2, 1.5, 1.25},
     {0, 0, 0}},
    {"voi inside the volume", {9, 7, 6}, {2, 1, 1, 5, 4, 3}, {0, 0, 0, 20, 20, 20}, {2, 3, 2},
     {-3, -2, -1}},
    {"voi past far side", {9, 7, 6}, {6, 4, 3, 10, 10, 10}, {0, 0, 0, 20, 20, 20}, {2, 3, 2},
     {-10, -10, -5}},
    {"z enlarged 8: window reused", {9, 7, 6}, {0, 0, 0, 9, 7, 6}, {0, 0, 0, 9, 7, 48},
     {1, 1, 8}, {0, 0, 0}},
    {"z reduced 3: window advances 3", {9, 7, 30}, {0, 0, 0, 9, 7, 30}, {0, 0, 0, 9, 7, 10},
     {1.1, 0.9, 1.0 / 3}, {0, 0, 0}},
    {"in-plane 50x: wide border strips", {3, 3, 3}, {0, 0, 0, 3, 3, 3}, {0, 0, 0, 150, 150, 3},
     {50, 50, 1}, {0, 0, 0}},
    {"one-plane source", {9, 7, 1}, {0, 0, 0, 9, 7, 1}, {0, 0, 0, 18, 14, 5}, {2, 2, 5},
     {0, 0, 0}},
    {"one-column source", {1, 7, 6}, {0, 0, 0, 1, 7, 6}, {0, 0, 0, 4, 14, 12}, {4, 2, 2},
     {0, 0, 0}},
    {"empty: left of the image", {9, 7, 6}, {0, 0, 0, 9, 7, 6}, {0, 0, 0, 5, 5, 5}, {1, 1, 1},
     {20, 0, 0}},
};

ResizeArgs ArgsOf(const Scaling& s) {
  return ResizeArgs{s.srcVoi, s.dstVoi, {s.f[0], s.f[1], s.f[2]}, {s.s[0], s.s[1], s.s[2]},
                    InterLinear};
}

TYPED_TEST(LinearResize, MatchesTrilinearReferenceInBothLayouts) {
  using T = TypeParam;
  for (const Scaling& s : kScalings) {
    TestVolume<T> src(s.src.width, s.src.height, s.src.depth, 1, 2);
    FillRandom(src, 5);
    for (bool planeArray : {false, true}) RunLinear(src, ArgsOf(s), planeArray, kOneLevel, s.what);
  }
}

TYPED_TEST(LinearResize, FactorOneReproducesTheSource) {
  using T = TypeParam;
  TestVolume<T> src(11, 6, 5, 2, 1);
  FillRandom(src, 9);
  for (bool planeArray : {false, true}) {
    const ResizeArgs a{{0, 0, 0, 11, 6, 5}, {0, 0, 0, 11, 6, 5}, {1, 1, 1}, {0, 0, 0}, InterLinear};
    TestVolume<T> dst = RunLinear(src, a, planeArray, kExact, "identity");
    for (int z = 0; z < 5; ++z)
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
          ASSERT_TRUE(resize_test::SameBits(src.at(x, y, z), dst.at(x, y, z)));
  }
}

TYPED_TEST(LinearResize, RampEnlargedByTwoIsExact) {
  // a + b x + c y + d z with b, c, d multiples of 4: every quarter-sample
  // position of a factor-2 resize is an integer, and the weights 1/4 and 3/4
  // are exact in Q14 and in float.
  using T = TypeParam;
  TestVolume<T> src(8, 7, 6);
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x) src.at(x, y, z) = T(3 + 8 * x + 12 * y + 4 * z);
  const ResizeArgs a{{0, 0, 0, 8, 7, 6}, {0, 0, 0, 16, 14, 12}, {2, 2, 2}, {0, 0, 0}, InterLinear};
  for (bool planeArray : {false, true}) RunLinear(src, a, planeArray, kExact, "ramp");
}

TYPED_TEST(LinearResize, ConstantStaysConstantForEveryFactorAndShift) {
  using T = TypeParam;
  const T values[] = {T(0), std::is_same_v<T, uint8_t> ? T(200) : T(40000),
                      std::is_same_v<T, uint8_t> ? T(255) : T(65535)};
  const double factors[] = {0.3, 1.0, 2.0, 7.3};
  const double shifts[] = {0.0, 0.37, -1.2};
  for (T value : values) {
    TestVolume<T> src(6, 5, 4);
    for (int z = 0; z < 4; ++z)
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) src.at(x, y, z) = value;
    for (double f : factors)
      for (double sh : shifts)
        for (bool planeArray : {false, true}) {
          ResizeArgs a{{0, 0, 0, 6, 5, 4}, {0, 0, 0, 1, 1, 1}, {f, f * 1.1, f * 0.9},
                       {sh, -sh, sh}, InterLinear};
          Cuboid cub;
          const Status st = zylrGetResizeCuboid(a.srcVoi, &cub, a.factor[0], a.factor[1],
                                                a.factor[2], a.shift[0], a.shift[1], a.shift[2],
                                                InterLinear);
          if (st == StatusEmptyResult) continue;  // shifted wholly below 0
          ASSERT_EQ(StatusOk, st);
          a.dstVoi = cub;
          // Integer types exactly; 32f up to the rounding of a (1 - f) + a f.
          const Tolerance tol{0.0, 2};
          RunLinear(src, a, planeArray, tol, "constant");
        }
  }
}

TYPED_TEST(LinearResize, NegativeStepsAndShuffledPlanesGiveTheSameVoxels) {
  using T = TypeParam;
  const ResizeArgs a = ArgsOf(kScalings[2]);
  TestVolume<T> plain(8, 8, 6), flipped(8, 8, 6, 3, 5, true, true), shuffled(8, 8, 6, 1, 0);
  shuffled.PermutePlanes({3, 0, 5, 1, 4, 2});
  FillRandom(plain, 3);
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) flipped.at(x, y, z) = shuffled.at(x, y, z) = plain.at(x, y, z);
  const TestVolume<T> ref = RunLinear(plain, a, false, kOneLevel, "plain V");
  const TestVolume<T> fromPV = RunLinear(plain, a, true, kOneLevel, "plain PV");
  const TestVolume<T> fromFlipped = RunLinear(flipped, a, false, kOneLevel, "flipped V", true);
  const TestVolume<T> fromShuffled = RunLinear(shuffled, a, true, kOneLevel, "shuffled PV");
  const Ranges r = WrittenRanges(plain, a);
  for (int z = r.z.lo; z < r.z.hi; ++z)
    for (int y = r.y.lo; y < r.y.hi; ++y)
      for (int x = r.x.lo; x < r.x.hi; ++x) {
        ASSERT_TRUE(resize_test::SameBits(ref.at(x, y, z), fromPV.at(x, y, z)));
        ASSERT_TRUE(resize_test::SameBits(ref.at(x, y, z), fromFlipped.at(x, y, z)));
        ASSERT_TRUE(resize_test::SameBits(ref.at(x, y, z), fromShuffled.at(x, y, z)));
      }
}

TYPED_TEST(LinearResize, ZeroStepsReadOneRowAndOnePlane) {
  // A zero plane step reads plane 0 for every plane, a zero row step row 0 for
  // every row: the same voxels as a volume of copies.
  using T = TypeParam;
  TestVolume<T> one(7, 5, 4), copies(7, 5, 4);
  FillRandom(one, 4);
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) copies.at(x, y, z) = one.at(x, 0, 0);
  const ResizeArgs a{{0, 0, 0, 7, 5, 4}, {0, 0, 0, 17, 12, 9}, {2.3, 2.2, 2.1}, {0, 0, 0},
                     InterLinear};
  const TestVolume<T> want = RunLinear(copies, a, false, kOneLevel, "copies");
  TestVolume<T> dst(18, 13, 10);
  int32_t size = 0;
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, InterLinear, &size));
  testing_support::Guarded<uint8_t> buf(size);
  ASSERT_EQ(StatusOk, resize_test::CallV(static_cast<const T*>(one.base()), one.size(), 0, 0,
                                         dst.base(), dst.stepBytes(), dst.planeStepBytes(), a,
                                         buf.data()));
  for (int z = 0; z < 9; ++z)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 17; ++x)
        ASSERT_TRUE(resize_test::SameBits(want.at(x, y, z), dst.at(x, y, z))) << x << y << z;
  EXPECT_TRUE(buf.GuardsIntact());
}

TYPED_TEST(LinearResize, GuardsStayIntactForFactorsFromAHundredthToFifty) {
  using T = TypeParam;
  TestVolume<T> src(5, 4, 3, 1, 1);
  FillRandom(src, 13);
  const double factors[] = {0.01, 0.1, 0.37, 1.0, 2.5, 13.0, 50.0};
  for (int axis = 0; axis < 3; ++axis) {
    for (double f : factors) {
      ResizeArgs a{{0, 0, 0, 5, 4, 3}, {0, 0, 0, 1, 1, 1}, {1.3, 0.8, 1.1}, {0, 0, 0},
                   InterLinear};
      a.factor[axis] = f;
      a.shift[axis] = 0.47;  // lets a hundredth of the volume cover one voxel centre
      Cuboid cub;
      ASSERT_EQ(StatusOk, zylrGetResizeCuboid(a.srcVoi, &cub, a.factor[0], a.factor[1],
                                              a.factor[2], a.shift[0], a.shift[1], a.shift[2],
                                              InterLinear));
      a.dstVoi = cub;
      RunLinear(src, a, axis == 1, kOneLevel, "factor sweep");
      // A region larger than what the resize writes.
      a.dstVoi = Cuboid{0, 0, 0, cub.x + cub.width + 1, cub.y + cub.height + 1,
                        cub.z + cub.depth + 1};
      RunLinear(src, a, axis != 1, kOneLevel, "factor sweep, larger region");
    }
  }
  // Fifty times along x and y at once: 25 border rows and columns per edge.
  TestVolume<T> tiny(4, 4, 2);
  FillRandom(tiny, 14);
  const ResizeArgs a{{0, 0, 0, 4, 4, 2}, {0, 0, 0, 200, 200, 2}, {50, 50, 1}, {0, 0, 0},
                     InterLinear};
  RunLinear(tiny, a, false, kOneLevel, "50x in plane");
}

TYPED_TEST(LinearResize, FailuresWriteNothing) {
  using T = TypeParam;
  TestVolume<T> src(4, 4, 4), dst(8, 8, 8);
  FillRandom(src, 1);
  std::vector<uint8_t> buf(16384, 0x77);
  const std::vector<uint8_t> dstBefore = dst.memory().Snapshot();
  const std::vector<uint8_t> bufBefore = buf;
  const Cuboid voi{0, 0, 0, 4, 4, 4}, region{0, 0, 0, 8, 8, 8};
  const struct {
    ResizeArgs a;
    Status status;
  } cases[] = {
      {{{0, 0, 0, 4, 0, 4}, region, {2, 2, 2}, {0, 0, 0}, InterLinear}, StatusBadSize},
      {{voi, region, {2, -1, 2}, {0, 0, 0}, InterLinear}, StatusBadResizeFactor},
      {{voi, region, {2, 2, 2}, {0, 0, 0}, InterLinear | InterSmoothEdge}, StatusBadInterpolation},
      {{{0, 0, 4, 4, 4, 4}, region, {2, 2, 2}, {0, 0, 0}, InterLinear}, StatusVoiOutsideVolume},
      {{voi, {0, 9, 0, 8, 8, 8}, {2, 2, 2}, {0, 0, 0}, InterLinear}, StatusEmptyResult},
  };
  for (const auto& c : cases) {
    for (bool planeArray : {false, true}) {
      EXPECT_EQ(c.status, resize_test::Resize(planeArray, src, dst, c.a, buf.data()));
      EXPECT_TRUE(dst.memory().Unchanged(dstBefore));
      EXPECT_EQ(bufBefore, buf);
    }
  }
}

// ---- Rounding --------------------------------------------------------------------

// Two planes of 2 and 3 blended at z fraction 1/2 (shift 0.5) or 0.4999 (shift
// 0.5001): 2.5 rounds up to 3, 2.4999 down to 2, in the interior (vector
// kernels) and at the border (scalar kernels) alike.
TYPED_TEST(LinearResize, DepthTiesRoundUp) {
  using T = TypeParam;
  if (std::is_same_v<T, float>) GTEST_SKIP() << "32f is not rounded";
  TestVolume<T> src(20, 4, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x) {
      src.at(x, y, 0) = 2;
      src.at(x, y, 1) = 3;
    }
  const struct {
    double shift;
    int want;
  } cases[] = {{0.5, 3}, {0.5001, 2}};
  for (const auto& c : cases) {
    const ResizeArgs a{{0, 0, 0, 20, 4, 2}, {0, 0, 0, 20, 4, 3}, {1, 1, 1}, {0, 0, c.shift},
                       InterLinear};
    TestVolume<T> dst = RunLinear(src, a, false, kOneLevel, "depth tie");
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(c.want, int(dst.at(x, y, 1))) << x << "," << y;
  }
}

// In one plane: columns alternating 2 and 3 sampled halfway (x shift 0.5).
TYPED_TEST(LinearResize, InPlaneTiesRoundUp) {
  using T = TypeParam;
  if (std::is_same_v<T, float>) GTEST_SKIP() << "32f is not rounded";
  TestVolume<T> src(24, 3, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 24; ++x) src.at(x, y, 0) = T(2 + (x & 1));
  const ResizeArgs a{{0, 0, 0, 24, 3, 1}, {0, 0, 0, 25, 3, 1}, {1, 1, 1}, {0.5, 0, 0},
                     InterLinear};
  TestVolume<T> dst = RunLinear(src, a, true, kOneLevel, "in-plane tie");
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(2, int(dst.at(0, y, 0)));   // left border: column 0
    for (int x = 1; x < 24; ++x) ASSERT_EQ(3, int(dst.at(x, y, 0))) << x;
    EXPECT_EQ(3, int(dst.at(24, y, 0)));  // right border: column 23
  }
}

// The 8u Q14 column and row tables: w = trunc(f 16384 + 1e-7), moved forward
// in their blocks for one or two leading border positions.
TEST(LinearResize8u, Q14TablesHoldTheirWeightsWhereDocumented) {
  zylSetNumThreads(1);
  struct Case {
    double fx, fy;
    int colSkip, rowSkip;
    std::vector<int> colW;  // w of the first columns
  };
  const Case cases[] = {
      {2.0, 4.0, 12, 12, {12288, 4096, 12288, 4096}},  // c' = -0.25, 0.25, ...
      {3.0, 2.0, 12, 14, {10922, 0, 5461, 10922}},      // f = 2/3, 0, 1/3, 2/3
      {4.0, 1.0, 8, 0, {10240, 14336, 2048, 6144}},     // c' = -0.375, -0.125, 0.125, ...
      {1.0, 3.0, 0, 14, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TestVolume<uint8_t> src(6, 6, 2), dst(24, 24, 2);
    FillRandom(src, 2);
    const ResizeArgs a{{0, 0, 0, 6, 6, 2}, {0, 0, 0, 24, 24, 2}, {c.fx, c.fy, 1}, {0, 0, 0},
                       InterLinear};
    int32_t size = 0;
    ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, InterLinear, &size));
    testing_support::Guarded<uint8_t> buf(size, 0, 0);
    ASSERT_EQ(StatusOk, resize_test::Resize(false, src, dst, a, buf.data()));
    const Ranges r = WrittenRanges(src, a);
    ResizeWorkBuffer wb;
    CarveResizeIndexTables(buf.data(), r.x.hi - r.x.lo, r.y.hi - r.y.lo, r.z.hi - r.z.lo, &wb);
    CarveResizeWeightTables(ResizeLayout::Linear8u, r.x.hi - r.x.lo, r.y.hi - r.y.lo,
                            r.z.hi - r.z.lo, &wb);
    for (size_t k = 0; k < c.colW.size(); ++k) {
      ResizeWeightQ14Pair p;
      std::memcpy(&p, wb.xWeights + c.colSkip + 4 * k, 4);
      EXPECT_EQ(c.colW[k], p.w1) << c.fx << " column " << k;
      EXPECT_EQ(16384 - c.colW[k], p.w0) << c.fx << " column " << k;
    }
    // The first row weight: f of row 0 with c' = 0.5 / fy - 0.5.
    const double cy = 0.5 / c.fy - 0.5;
    uint16_t w0;
    std::memcpy(&w0, wb.yWeights + c.rowSkip, 2);
    EXPECT_EQ(uint16_t((cy - std::floor(cy)) * 16384 + 1e-7), w0) << c.fy;
  }
  zylSetNumThreads(0);
}

// ---- Threads ---------------------------------------------------------------------

TEST(LinearResize32f, ParallelRunsGiveTheSerialVoxels) {
  TestVolume<float> src(12, 11, 10);
  FillRandom(src, 21);
  const ResizeArgs a{{0, 0, 0, 12, 11, 10}, {0, 0, 0, 24, 22, 23}, {2, 2, 2.3}, {0, 0, 0.2},
                     InterLinear};
  zylSetNumThreads(1);
  const TestVolume<float> serial = RunLinear(src, a, false, kOneLevel, "serial");
  for (int threads : {2, 3, 4}) {
    zylSetNumThreads(threads);
    const TestVolume<float> parallel = RunLinear(src, a, false, kOneLevel, "parallel");
    ASSERT_TRUE(parallel.memory().Unchanged(serial.memory().Snapshot())) << threads;
  }
  zylSetNumThreads(0);
}

// ---- Row offsets beyond int32 --------------------------------------------------

// Rows 2^30 bytes (8u) or 2^31 - 2 bytes (16u) apart: planes spanning more than
// int32 row offsets can hold. Two 8 x 4 planes share those rows (plane z at
// element 8 z); only the touched pages of the reserved range are backed. The
// voxels equal those of the same data stored compactly.
template <class T>
void CheckLargeRowSteps() {
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  const int32_t stepBytes = sizeof(T) == 1 ? (1 << 30) : INT32_MAX - 1;
  const ptrdiff_t stepE = stepBytes / ptrdiff_t(sizeof(T));
  const size_t span = 3 * size_t(stepBytes) + 64;
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "cannot reserve the address range";
  T* base = static_cast<T*>(map);
  TestVolume<T> compact(8, 4, 2);
  std::mt19937 rng(77);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        base[y * stepE + 8 * z + x] = compact.at(x, y, z) = RandomSample<T>(rng);
  const ResizeArgs a{{0, 0, 0, 8, 4, 2}, {0, 0, 0, 12, 6, 3}, {1.5, 1.5, 1.5}, {0, 0, 0},
                     InterLinear};
  const TestVolume<T> want = RunLinear(compact, a, false, kOneLevel, "compact");
  const T* planes[2] = {base, base + 8};
  int32_t size = 0;
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, InterLinear, &size));
  testing_support::Guarded<uint8_t> buf(size);
  for (bool planeArray : {false, true}) {
    TestVolume<T> dst(13, 7, 4);
    std::vector<T*> dp = dst.planes();
    const Status st =
        planeArray
            ? resize_test::CallPV(planes, VolumeSize{8, 4, 2}, stepBytes, dp.data(),
                                  dst.stepBytes(), a, buf.data())
            : resize_test::CallV(static_cast<const T*>(base), VolumeSize{8, 4, 2}, stepBytes,
                                 int(8 * sizeof(T)), dst.base(), dst.stepBytes(),
                                 dst.planeStepBytes(), a, buf.data());
    ASSERT_EQ(StatusOk, st);
    for (int z = 0; z < 3; ++z)
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
          ASSERT_TRUE(resize_test::SameBits(want.at(x, y, z), dst.at(x, y, z)))
              << planeArray << " " << x << "," << y << "," << z;
    EXPECT_TRUE(buf.GuardsIntact());
  }
  munmap(map, span);
}

TEST(LinearResizeLargeSteps, RowsMoreThanTwoGibibytesApart8u) { CheckLargeRowSteps<uint8_t>(); }
TEST(LinearResizeLargeSteps, RowsMoreThanTwoGibibytesApart16u) { CheckLargeRowSteps<uint16_t>(); }

}  // namespace
