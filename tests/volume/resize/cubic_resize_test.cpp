// Cubic modes of the six resize exports against a tricubic reference written
// from the textbook kernels, with every tap clamped to the source volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

#include "core/zylcore.h"
#include "tests/volume/resize/cubic_reference.h"
#include "tests/volume/resize/resize_checks.h"
#include "tests/volume/resize/resize_harness.h"

namespace {

using resize_test::FillRandom;
using resize_test::Ranges;
using resize_test::ResizeArgs;
using resize_test::TestVolume;
using resize_test::WrittenRanges;

// The order matters to the tests that pick a mode by a running number modulo 4.
constexpr int kModes[] = {InterCubic, InterBSpline, InterCatmullRom, InterBCCubic};

// Allowed distance from the reference: one level for 8u and 16u (after the
// reference is saturated to the type's range); for 32f a few units in the
// last place of the largest magnitude along the float chain (three passes of
// four products each, weights up to about 1.2 per axis).
template <class T>
double Allowed(double maxAbs) {
  // ldexp gives the spacing of floats at the largest magnitude: for maxAbs 1000, ilogb(1001) is 9,
  // the spacing is 2^-14 and the allowance 48 * 2^-14, about 0.0029. Adding 1 keeps ilogb defined
  // for an all-zero source.
  if (std::is_same_v<T, float>) return 48 * std::ldexp(1.0, std::ilogb(maxAbs + 1) - 23);
  return 1.0;
}
template <class T>
double Saturated(double v) {
  if (std::is_same_v<T, float>) return v;
  // The value is clamped but not rounded, so the reference keeps its fraction and the one-level
  // allowance has to cover the kernel's rounding.
  return std::clamp(v, 0.0, double(std::numeric_limits<T>::max()));
}

// One cubic resize checked voxel by voxel against the tricubic reference.
template <class T>
TestVolume<T> RunCubic(TestVolume<T>& src, const ResizeArgs& a, bool planeArray, const char* what) {
  // The reference gets the size of the whole volume, not of a.srcVoi. Taps beyond the edge of the
  // source region therefore read real neighbours, and clamping starts only at the volume's own
  // faces.
  const auto reference = [&](int32_t x, int32_t y, int32_t z) {
    return Saturated<T>(cubic_reference::Tricubic(
        a.interpolation, a.factor, a.shift, x, y, z, src.width(), src.height(), src.depth(),
        [&](int32_t c, int32_t rr, int32_t p) { return double(src.at(c, rr, p)); }));
  };
  return resize_test::RunChecked(src, a, planeArray, Allowed<T>(resize_test::MaxAbs(src)),
                                 reference, what);
}

template <class T>
class CubicResize : public ::testing::Test {
 protected:
  // gtest runs this pair around every typed test, and TearDown also after an ASSERT has ended the
  // body early, so the single-thread setting does not carry over into other tests.
  void SetUp() override { zylSetNumThreads(1); }
  void TearDown() override { zylSetNumThreads(0); }
};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(CubicResize, SampleTypes);

// One row of the sweep: f and s are the factors and shifts along x, y and z, and what is the label
// handed to the checker.
struct Scaling {
  const char* what;
  VolumeSize src;
  Cuboid srcVoi, dstVoi;
  double f[3], s[3];
};

// Row positions matter: the large rows take their mode and layout from their index, so inserting a
// row above them changes what they run. The 50x, 12x and 16x rows have 120000, 20736 and 46080
// destination voxels and are the ones above the limit of 20000. The last row shifts the image 20
// columns to the right of a region 5 columns wide, so the two do not meet.
const Scaling kScalings[] = {
    {"identity", {9, 8, 7}, {0, 0, 0, 9, 8, 7}, {0, 0, 0, 9, 8, 7}, {1, 1, 1}, {0, 0, 0}},
    {"up 2", {9, 8, 7}, {0, 0, 0, 9, 8, 7}, {0, 0, 0, 18, 16, 14}, {2, 2, 2}, {0, 0, 0}},
    {"up mixed with shifts", {9, 8, 7}, {1, 2, 1, 7, 5, 5}, {0, 0, 0, 30, 22, 20},
     {2.5, 1.7, 3.2}, {0.3, -1.1, 2.6}},
    {"down", {12, 10, 9}, {0, 0, 0, 12, 10, 9}, {0, 0, 0, 6, 5, 4}, {0.5, 0.45, 0.4},
     {0, 0.2, 0}},
    {"partial region", {9, 8, 7}, {0, 0, 0, 9, 8, 7}, {5, 3, 2, 9, 8, 6}, {2, 1.5, 1.25},
     {0, 0, 0}},
    {"voi inside the volume", {9, 8, 7}, {2, 1, 1, 5, 4, 4}, {0, 0, 0, 20, 20, 20}, {2, 3, 2},
     {-3, -2, -1}},
    {"z enlarged 8: window reused", {9, 8, 7}, {0, 0, 0, 9, 8, 7}, {0, 0, 0, 9, 8, 56},
     {1, 1, 8}, {0, 0, 0}},
    {"z reduced 3: window advances 3", {7, 6, 30}, {0, 0, 0, 7, 6, 30}, {0, 0, 0, 7, 6, 10},
     {1.1, 0.9, 1.0 / 3}, {0, 0, 0}},
    {"z reduced 5: window refilled", {6, 6, 40}, {0, 0, 0, 6, 6, 40}, {0, 0, 0, 6, 6, 8},
     {1, 1, 0.2}, {0, 0, 0}},
    {"three samples per axis", {3, 3, 3}, {0, 0, 0, 3, 3, 3}, {0, 0, 0, 9, 9, 9}, {3, 3, 3},
     {0, 0, 0}},
    {"one-column source", {1, 9, 8}, {0, 0, 0, 1, 9, 8}, {0, 0, 0, 4, 18, 16}, {4, 2, 2},
     {0, 0, 0}},
    {"one-row source", {9, 1, 8}, {0, 0, 0, 9, 1, 8}, {0, 0, 0, 18, 3, 16}, {2, 3, 2},
     {0, 0, 0}},
    {"one-plane source", {9, 8, 1}, {0, 0, 0, 9, 8, 1}, {0, 0, 0, 18, 16, 5}, {2, 2, 5},
     {0, 0, 0}},
    {"two columns", {2, 9, 8}, {0, 0, 0, 2, 9, 8}, {0, 0, 0, 7, 9, 8}, {3.5, 1, 1}, {0, 0, 0}},
    {"two rows", {9, 2, 8}, {0, 0, 0, 9, 2, 8}, {0, 0, 0, 9, 7, 8}, {1, 3.5, 1}, {0, 0, 0}},
    {"two planes", {9, 8, 2}, {0, 0, 0, 9, 8, 2}, {0, 0, 0, 9, 8, 7}, {1, 1, 3.5}, {0, 0, 0}},
    {"one voxel", {1, 1, 1}, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 5, 4, 3}, {5, 4, 3}, {0, 0, 0}},
    {"2 x 2 x 2", {2, 2, 2}, {0, 0, 0, 2, 2, 2}, {0, 0, 0, 6, 5, 7}, {3, 2.5, 3.5}, {0, 0, 0}},
    {"in-plane 50x: direct border pixels", {4, 4, 3}, {0, 0, 0, 4, 4, 3},
     {0, 0, 0, 200, 200, 3}, {50, 50, 1}, {0, 0, 0}},
    {"in-plane 12x: border buffers nearly full", {6, 6, 4}, {0, 0, 0, 6, 6, 4},
     {0, 0, 0, 72, 72, 4}, {12, 12, 1}, {0, 0, 0}},
    {"in-plane 16x: just past the border buffers", {6, 6, 5}, {0, 0, 0, 6, 6, 5},
     {0, 0, 0, 96, 96, 5}, {16, 16, 1}, {0, 0, 0}},
    {"empty: left of the image", {9, 8, 7}, {0, 0, 0, 9, 8, 7}, {0, 0, 0, 5, 5, 5}, {1, 1, 1},
     {20, 0, 0}},
};

// The factors and shifts are listed one by one because a C array cannot initialize another array
// as a whole.
ResizeArgs ArgsOf(const Scaling& s, int mode) {
  return ResizeArgs{s.srcVoi, s.dstVoi, {s.f[0], s.f[1], s.f[2]}, {s.s[0], s.s[1], s.s[2]}, mode};
}

TYPED_TEST(CubicResize, MatchesTricubicReferenceInBothLayouts) {
  using T = TypeParam;
  int index = 0;
  for (const Scaling& s : kScalings) {
    TestVolume<T> src(s.src.width, s.src.height, s.src.depth, 1, 2);
    FillRandom(src, 3);
    // Large regions (the strong enlargements) run one mode in one layout each,
    // in turn, to keep the reference's 64 taps per voxel affordable.
    const bool large = int64_t(s.dstVoi.width) * s.dstVoi.height * s.dstVoi.depth > 20000;
    // Small scalings run all eight combinations. A large one runs one: index 18 (50x) takes mode
    // 2, Catmull-Rom, with a single volume; index 19 (12x) takes mode 3 with plane pointers; index
    // 20 (16x) takes mode 0 with a single volume again.
    for (int m = 0; m < 4; ++m)
      for (bool planeArray : {false, true})
        if (!large || (m == index % 4 && planeArray == (index % 2 == 1)))
          RunCubic(src, ArgsOf(s, kModes[m]), planeArray, s.what);
    // Counts the small scalings too, so it equals the row number in the table.
    ++index;
  }
}

// Factor 1, shift 0: Lagrange and Catmull-Rom interpolate (the source comes back
// exactly for 8u and 16u); the B-spline and B = 1/2, C = 3/10 kernels smooth.
TYPED_TEST(CubicResize, FactorOneReproducesForInterpolatingKernels) {
  using T = TypeParam;
  if (std::is_same_v<T, float>) GTEST_SKIP() << "32f sums are not rounded";
  TestVolume<T> src(8, 7, 6);
  FillRandom(src, 4);
  for (int mode : kModes) {
    const ResizeArgs a{{0, 0, 0, 8, 7, 6}, {0, 0, 0, 8, 7, 6}, {1, 1, 1}, {0, 0, 0}, mode};
    TestVolume<T> dst = RunCubic(src, a, false, "identity");
    // Counting exact differences is stricter than the check inside RunCubic, which lets 8u and 16u
    // results be off by one level.
    int differ = 0;
    for (int z = 0; z < 6; ++z)
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) differ += dst.at(x, y, z) != src.at(x, y, z);
    // At fraction 0 the interpolating kernels have the weights 0, 1, 0, 0 on each axis. The
    // B-spline puts only 2/3 on the centre tap, so (2/3)^3 = 8/27 of a voxel's own value remains,
    // and the other kernel keeps (5/6)^3 = 125/216. On random data more than half of the 336
    // voxels must then change.
    if (mode == InterCubic || mode == InterCatmullRom)
      EXPECT_EQ(0, differ) << mode;
    else
      EXPECT_GT(differ, 8 * 7 * 6 / 2) << mode;
  }
}

TYPED_TEST(CubicResize, ConstantStaysConstant) {
  using T = TypeParam;
  TestVolume<T> src(7, 6, 5);
  // The integer value lies 3 below the maximum (252 for 8u), so a sum that comes out slightly too
  // high shows as a wrong level instead of being hidden by saturation.
  const T value = std::is_same_v<T, float> ? T(1234.5) : T(std::numeric_limits<T>::max() - 3);
  for (int z = 0; z < 5; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) src.at(x, y, z) = value;
  for (int mode : kModes) {
    const ResizeArgs a{{0, 0, 0, 7, 6, 5}, {0, 0, 0, 17, 9, 12}, {2.4, 1.5, 2.3}, {0.2, 0, -0.3},
                       mode};
    TestVolume<T> dst = RunCubic(src, a, true, "constant");
    // The region is rounded up to whole voxels, for example 17 columns for 7 * 2.4 = 16.8, so only
    // the voxels reported as written are compared. The check for an empty range keeps the loops
    // from passing without comparing anything.
    const Ranges r = WrittenRanges(src, a);
    ASSERT_FALSE(r.empty());
    for (int z = r.z.lo; z < r.z.hi; ++z)
      for (int y = r.y.lo; y < r.y.hi; ++y)
        for (int x = r.x.lo; x < r.x.hi; ++x)
          ASSERT_NEAR(double(value), double(dst.at(x, y, z)), (std::is_same_v<T, float> ? 1e-3 : 0))
              << mode << " " << x << "," << y << "," << z;
  }
}

// A sharp step from 0 to 255 doubled along x with Catmull-Rom: 32f overshoots
// below 0 and above 255 next to the step, 8u saturates there.
TYPED_TEST(CubicResize, CatmullRomOvershootIsKeptFor32fAndSaturatedOtherwise) {
  using T = TypeParam;
  TestVolume<T> src(12, 4, 4);
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 12; ++x) src.at(x, y, z) = T(x < 6 ? 0 : 255);
  // Worked along x, where c' = (x + 0.5) / 2 - 0.5: x = 10 gives 4.75, and its last tap, column 6,
  // has weight -9/128, so the sum is 255 * -9/128, about -17.9. On the other side x = 13 gives
  // 6.25, whose first tap is a 0 with weight -9/128, so the sum is 255 * 137/128, about 272.9.
  // Factor 1 in y and z leaves these values as they are.
  const ResizeArgs a{{0, 0, 0, 12, 4, 4}, {0, 0, 0, 24, 4, 4}, {2, 1, 1}, {0, 0, 0},
                     InterCatmullRom};
  TestVolume<T> dst = RunCubic(src, a, false, "step");
  double lo = 1e9, hi = -1e9;
  // The source does not vary along y or z, so one row shows the whole profile.
  for (int x = 0; x < 24; ++x) {
    lo = std::min(lo, double(dst.at(x, 1, 1)));
    hi = std::max(hi, double(dst.at(x, 1, 1)));
  }
  if (std::is_same_v<T, float>) {
    EXPECT_LT(lo, 0.0);
    EXPECT_GT(hi, 255.0);
  } else if (std::is_same_v<T, uint8_t>) {
    EXPECT_EQ(0.0, lo);
    EXPECT_EQ(255.0, hi);
  } else {
    EXPECT_EQ(0.0, lo);
    // 16u has room above 255, so only the undershoot saturates; the overshoot of about 272.9 is
    // kept as a level near 273.
    EXPECT_GT(hi, 255.0);
  }
}

TYPED_TEST(CubicResize, NegativeStepsShuffledPlanesAndZeroStepsGiveTheSameVoxels) {
  using T = TypeParam;
  TestVolume<T> straight(9, 8, 7), flipped(9, 8, 7, 3, 5, true, true), shuffled(9, 8, 7);
  // Planes in this order have no constant distance from one to the next, so this volume is resized
  // through the plane pointers below.
  shuffled.PermutePlanes({4, 0, 6, 2, 1, 5, 3});
  FillRandom(straight, 8);
  // All three volumes are filled through at(), so they agree voxel by voxel although their storage
  // differs.
  for (int z = 0; z < 7; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 9; ++x) flipped.at(x, y, z) = shuffled.at(x, y, z) = straight.at(x, y, z);
  const ResizeArgs a{{0, 0, 0, 9, 8, 7}, {0, 0, 0, 20, 13, 17}, {2.2, 1.6, 2.5}, {0.1, 0, 0.4},
                     InterBCCubic};
  const TestVolume<T> want = RunCubic(straight, a, false, "straight");
  const TestVolume<T> got1 = RunCubic(flipped, a, false, "flipped");
  const TestVolume<T> got2 = RunCubic(shuffled, a, true, "shuffled planes");
  for (int z = 0; z < 17; ++z)
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 20; ++x) {
        // Bits are compared, with no tolerance: the layout may change the addresses but not the
        // order of the float operations.
        ASSERT_TRUE(resize_test::SameBits(want.at(x, y, z), got1.at(x, y, z))) << x << y << z;
        ASSERT_TRUE(resize_test::SameBits(want.at(x, y, z), got2.at(x, y, z))) << x << y << z;
      }

  // Row step 0 and plane step 0: every tap reads row 0 of plane 0, so the
  // result is that row resized in x, the same on every row and plane.
  std::vector<uint8_t> buf;
  int32_t size = 0;
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, a.interpolation, &size));
  buf.resize(size);
  TestVolume<T> dst(20, 13, 17);
  // The two zeros are the row step and the plane step of the source; the destination keeps its
  // real steps.
  ASSERT_EQ(StatusOk, resize_test::CallV(static_cast<const T*>(straight.base()), straight.size(), 0,
                                         0, dst.base(), dst.stepBytes(), dst.planeStepBytes(), a,
                                         buf.data()));
  // Row 0 of the same result serves as the reference. The y and z weights differ from row to row
  // and add up to 1 only within rounding, hence the small tolerance.
  for (int z = 0; z < 17; ++z)
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_NEAR(double(dst.at(x, 0, 0)), double(dst.at(x, y, z)),
                    (std::is_same_v<T, float> ? 1e-2 : 1.0))
            << x << "," << y << "," << z;
}

// Enlargements up to 50 along each axis and sources of one and two voxels
// along each axis: nothing outside the destination range or the buffer moves.
TYPED_TEST(CubicResize, GuardsStayIntactForStrongEnlargementsAndTinySources) {
  using T = TypeParam;
  const int sizes[] = {1, 2, 5};
  const double factors[] = {0.3, 3.0, 50.0};
  int run = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (int n : sizes)
      for (double f : factors) {
        // One axis at a time takes the size and factor under test; the other two keep moderate
        // values, which bounds the work of the 50x runs.
        int ext[3] = {5, 4, 4};
        ext[axis] = n;
        TestVolume<T> src(ext[0], ext[1], ext[2], 1, 1);
        FillRandom(src, 20 + run);
        // The 1 x 1 x 1 destination is only a placeholder until the computed cuboid replaces it.
        ResizeArgs a{{0, 0, 0, ext[0], ext[1], ext[2]}, {0, 0, 0, 1, 1, 1}, {1.3, 0.9, 1.1},
                     {0, 0, 0}, kModes[run % 4]};
        a.factor[axis] = f;
        a.shift[axis] = 0.2;
        Cuboid cub;
        // The destination is the cuboid the library reports for this source and scaling. A
        // combination for which it returns another status is left out and does not advance run.
        if (zylrGetResizeCuboid(a.srcVoi, &cub, a.factor[0], a.factor[1], a.factor[2], a.shift[0],
                                a.shift[1], a.shift[2], a.interpolation) != StatusOk)
          continue;
        a.dstVoi = cub;
        // run picks the seed, the mode and the layout together, so even runs (Lagrange and
        // Catmull-Rom) use a single volume and odd runs (the other two modes) use plane pointers.
        RunCubic(src, a, (run & 1) != 0, "enlargement sweep");
        ++run;
      }
  // Three axes, three sizes and three factors make 27 combinations; at most six may drop out, so
  // the sweep cannot become empty unnoticed.
  EXPECT_GT(run, 20);
  // Fifty times in x and y at once from a 2 x 2 source, and from 3 x 3.
  for (int n : {2, 3}) {
    TestVolume<T> tiny(n, n, 2);
    FillRandom(tiny, 40 + n);
    const ResizeArgs a{{0, 0, 0, n, n, 2}, {0, 0, 0, 50 * n, 50 * n, 2}, {50, 50, 1}, {0, 0, 0},
                       InterCatmullRom};
    RunCubic(tiny, a, false, "50x in plane");
  }
}

TYPED_TEST(CubicResize, FailuresWriteNothing) {
  using T = TypeParam;
  TestVolume<T> src(4, 4, 4), dst(8, 8, 8);
  FillRandom(src, 1);
  std::vector<uint8_t> buf(65536, 0x77);
  // Destination and work buffer are both recorded before the first call and compared after each
  // one, so a failing call may not even use the buffer as scratch space.
  const std::vector<uint8_t> dstBefore = dst.memory().Snapshot();
  const std::vector<uint8_t> bufBefore = buf;
  const Cuboid voi{0, 0, 0, 4, 4, 4}, region{0, 0, 0, 8, 8, 8};
  // Each row breaks one argument: a source region of depth 0, a factor of 0, a mode combined with
  // the edge flag, a source region starting at row 4 of a 4-row volume, and a destination starting
  // at plane 9 when the enlarged image ends after 8 planes.
  const struct {
    ResizeArgs a;
    Status status;
  } cases[] = {
      {{{0, 0, 0, 4, 4, 0}, region, {2, 2, 2}, {0, 0, 0}, InterCubic}, StatusBadSize},
      {{voi, region, {2, 2, 0}, {0, 0, 0}, InterBSpline}, StatusBadResizeFactor},
      {{voi, region, {2, 2, 2}, {0, 0, 0}, InterCatmullRom | InterSmoothEdge},
       StatusBadInterpolation},
      {{{0, 4, 0, 4, 4, 4}, region, {2, 2, 2}, {0, 0, 0}, InterBCCubic}, StatusVoiOutsideVolume},
      {{voi, {0, 0, 9, 8, 8, 8}, {2, 2, 2}, {0, 0, 0}, InterCubic}, StatusEmptyResult},
  };
  for (const auto& c : cases)
    for (bool planeArray : {false, true}) {
      EXPECT_EQ(c.status, resize_test::Resize(planeArray, src, dst, c.a, buf.data()));
      EXPECT_TRUE(dst.memory().Unchanged(dstBefore));
      EXPECT_EQ(bufBefore, buf);
    }
}

// Rows about 2^30 elements apart: planes spanning more than int32 row offsets
// can hold. Two 8 x 6 planes share those rows (plane z at element 8 z); only
// the touched pages of the reserved range are backed. The voxels equal those
// of the same data stored compactly, with the border values buffered (2.5x)
// and computed directly (16x).
TYPED_TEST(CubicResize, RowsBeyondInt32OffsetsAreAddressedFromRowIndices) {
  using T = TypeParam;
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  // The mask rounds the largest int32 down to a multiple of two elements, so the division below is
  // exact: 2147483644 bytes or 1073741822 elements for 16u, 2147483640 bytes or 536870910 elements
  // for 32f.
  const int32_t stepBytes = sizeof(T) == 1 ? (1 << 30) : int32_t(INT32_MAX & ~int32_t(sizeof(T) * 2 - 1));
  const ptrdiff_t stepE = stepBytes / ptrdiff_t(sizeof(T));
  // Six rows are needed: for 32f, row 4 starts at element 2147483640, which still fits in int32,
  // and only row 5 at 2684354550 does not.
  const int H = 6;
  // The last row needs just its first 16 elements, 8 for each plane, so a short tail replaces a
  // full row step.
  const size_t span = size_t(H - 1) * size_t(stepBytes) + 64 * sizeof(T);
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "cannot reserve the address range";
  T* base = static_cast<T*>(map);
  TestVolume<T> compact(8, H, 2);
  std::mt19937 rng(78);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < 8; ++x)
        base[y * stepE + 8 * z + x] = compact.at(x, y, z) = resize_test::RandomSample<T>(rng);
  // The same two planes written as pointers; the single-volume call below describes them with a
  // plane step of 8 elements.
  const T* planes[2] = {base, base + 8};
  for (double f : {2.5, 16.0}) {
    const int w = int(8 * f), h = int(H * f);
    const ResizeArgs a{{0, 0, 0, 8, H, 2}, {0, 0, 0, w, h, 3}, {f, f, 1.5}, {0, 0, 0},
                       InterCatmullRom};
    // The compact copy is checked against the reference here, so the far-apart rows need only
    // match it bit for bit.
    const TestVolume<T> want = RunCubic(compact, a, false, "compact");
    int32_t size = 0;
    ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, a.interpolation, &size));
    testing_support::Guarded<uint8_t> buf(size);
    for (bool planeArray : {false, true}) {
      // One column, row and plane more than the region, so the destination steps differ from the
      // region's extents.
      TestVolume<T> dst(w + 1, h + 1, 4);
      std::vector<T*> dp = dst.planes();
      const Status st =
          planeArray
              ? resize_test::CallPV(planes, VolumeSize{8, H, 2}, stepBytes, dp.data(),
                                    dst.stepBytes(), a, buf.data())
              : resize_test::CallV(static_cast<const T*>(base), VolumeSize{8, H, 2}, stepBytes,
                                   int(8 * sizeof(T)), dst.base(), dst.stepBytes(),
                                   dst.planeStepBytes(), a, buf.data());
      ASSERT_EQ(StatusOk, st);
      for (int z = 0; z < 3; ++z)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            ASSERT_TRUE(resize_test::SameBits(want.at(x, y, z), dst.at(x, y, z)))
                << f << " " << planeArray << " " << x << "," << y << "," << z;
      EXPECT_TRUE(buf.GuardsIntact());
    }
  }
  munmap(map, span);
}

}  // namespace
