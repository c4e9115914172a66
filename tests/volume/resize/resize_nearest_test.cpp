/*
 * Tests nearest-neighbour volume resizing at three levels: the plane kernels, which gather samples
 * through ready-made row offsets and column indices, the 32f worker over runs of planes, and the
 * status-returning resize calls in packed and plane-array form. For the typed tests over many
 * scalings, data runs from a seeded random source through one resize into a padded destination,
 * whose bytes are then compared with an image built from NearestSource and WrittenRange. Work
 * buffers are either sized beforehand by zylrResizeGetBufSize or given a fixed size. Comparisons
 * are made on bits, since float samples may be NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/zylcore.h"
#include "tests/volume/resize/resize_harness.h"
#include "volume/resize/resize_driver.h"
#include "volume/resize/resize_nearest.h"
#include "volume/resize/resize_volume.h"

#include <sys/mman.h>

namespace {

using resize_test::NearestSource;
using resize_test::Range;
using resize_test::ResizeArgs;
using resize_test::TestVolume;
using resize_test::WrittenRange;

// ---- plane kernels -------------------------------------------------------

// Every width 0 .. 2 * 8 + 1 (groups of 8, 4 or 2 samples and their tails),
// heights 0..4 with repeated and changing source rows, destination offsets.
template <class W>
void SweepPlaneKernel(NearestPlaneKernel<W> kernel) {
  // The row step exceeds the row width by 4 samples, so a kernel that mixed up the two would read
  // the wrong column. Steps and offsets here count samples, not bytes.
  const int32_t srcW = 23, srcH = 5, step = 27;
  std::vector<W> src(step * srcH);
  // The multiplication binds before the shift, so consecutive samples get widely spread values and
  // a gather from a neighbouring index is likely to show.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<W>(0x9E3779B9u * (i + 1) >> 7);
  const int32_t rowOf[] = {2, 2, 0, 4, 4};  // rows 0 and 1, 3 and 4 repeat
  for (int32_t width = 0; width <= 17; ++width)
    for (int32_t height = 0; height <= 4; ++height)
      for (size_t offset : {size_t(0), sizeof(W)}) {
        // At width 0 or height 0 these vectors are empty and their data() may be null, so the
        // kernel must not touch them before testing its counts.
        std::vector<int32_t> xIdx(width), yOff(height);
        // The indices run 3, 10, 17, 1, 8, 15, 22, 6 and so on: they step backwards as well as
        // forwards and reach 22, the last sample of a source row.
        for (int32_t x = 0; x < width; ++x) xIdx[x] = (x * 7 + 3) % srcW;  // any order, repeats
        for (int32_t y = 0; y < height; ++y) yOff[y] = rowOf[y] * step;
        // Three samples after each row, and one whole row after the last, belong to the
        // destination but lie outside the written area. They catch a group store that runs past
        // the width.
        const int32_t dstStep = width + 3;
        testing_support::Guarded<W> dst(static_cast<size_t>(dstStep) * (height + 1), offset);
        // Taken before the kernel runs, because the untouched samples are later compared with
        // whatever fill they held.
        const std::vector<uint8_t> before = dst.Snapshot();
        kernel(src.data(), dst.data(), dstStep, width, height, yOff.data(), xIdx.data());
        for (int32_t y = 0; y <= height; ++y)
          for (int32_t x = 0; x < dstStep; ++x) {
            W expected;
            // The snapshot is a byte array, so the sample index is scaled by sizeof(W) and the
            // value is copied out rather than read through a cast pointer.
            std::memcpy(&expected, &before[sizeof(W) * (y * dstStep + x)], sizeof(W));
            if (y < height && x < width) expected = src[yOff[y] + xIdx[x]];
            ASSERT_EQ(expected, dst[y * dstStep + x]) << width << "x" << height << " at " << x
                                                      << "," << y;
          }
        ASSERT_TRUE(dst.GuardsIntact());
      }
}

// A failed ASSERT inside the sweep returns from that sweep alone, so the kernels of the other
// sample widths still run.
TEST(NearestPlaneKernel, GathersEveryWidthAndLeavesTheRestAlone) {
  SweepPlaneKernel<uint8_t>(&ownResize8plN);
  SweepPlaneKernel<uint16_t>(&ownResize16plN);
  SweepPlaneKernel<uint32_t>(&ownResize32plN);
}

// The words are chosen so that a copy through float arithmetic would show: it could set the quiet
// bit of 0x7F800001 or flush 0x00000001 to zero. Width 7 splits into groups of 4, 2 and 1, and the
// last two columns repeat index 5. The 8-bit part then checks a pure reordering: indices 2, 0, 1
// turn 1, 2, 3 into 3, 1, 2.
TEST(NearestPlaneKernel, Words32CopyEveryBitPattern) {
  const uint32_t patterns[] = {0x7F800001u /* sNaN */, 0x80000000u /* -0 */, 0x00000001u,
                               0x807FFFFFu /* denormals */, 0xFFC00001u, 0x7F800000u};
  const int32_t xIdx[] = {0, 1, 2, 3, 4, 5, 5};
  const int32_t yOff[] = {0};
  uint32_t dst[7] = {};
  ownResize32plN(patterns, dst, 7, 7, 1, yOff, xIdx);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(patterns[xIdx[i]], dst[i]);
  uint8_t src8[3] = {1, 2, 3}, dst8[3] = {9, 9, 9};
  const int32_t x8[] = {2, 0, 1};
  ownResize8plN(src8, dst8, 3, 3, 1, yOff, x8);
  EXPECT_EQ(3, dst8[0]);
  EXPECT_EQ(1, dst8[1]);
  EXPECT_EQ(2, dst8[2]);
}

// ---- whole resizes against the index formula ---------------------------

template <class T>
T SampleValue(std::mt19937& rng);
template <>
uint8_t SampleValue<uint8_t>(std::mt19937& rng) {
  // The cast keeps the low 8 bits of the draw, so the whole range 0 to 255 occurs.
  return static_cast<uint8_t>(rng());
}
template <>
uint16_t SampleValue<uint16_t>(std::mt19937& rng) {
  return static_cast<uint16_t>(rng());
}
template <>
float SampleValue<float>(std::mt19937& rng) {
  // Any 32-bit pattern, NaNs and denormals included: nearest mode copies bits.
  const uint32_t bits = rng();
  // Copying the bits avoids a numeric conversion, which could never yield a NaN from an integer.
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// Draws one value per voxel in x, y, z order of logical coordinates, not of memory. Two volumes of
// the same size filled from the same seed therefore hold the same voxels however their rows and
// planes are stored.
template <class T>
void FillRandom(TestVolume<T>& v, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int z = 0; z < v.depth(); ++z)
    for (int y = 0; y < v.height(); ++y)
      for (int x = 0; x < v.width(); ++x) v.at(x, y, z) = SampleValue<T>(rng);
}

// Storage of a destination test volume: how it is laid out in memory.
struct DstShape {
  int rowPad, planePad;
  bool flipRows, flipPlanes;
};

// Runs one nearest resize and checks every byte of the destination storage:
// in the written range the source voxel the formula names, elsewhere the
// bytes that were there; guards of destination and work buffer intact.
template <class T>
void CheckNearest(TestVolume<T>& src, const ResizeArgs& a, bool planeArray, const DstShape& shape,
                  const char* what) {
  const Cuboid& dv = a.dstVoi;
  // The destination reaches one voxel past the region on each axis. A region starting at x 5 with
  // width 7 gives 13 columns, of which 0 to 4 and 12 must keep their bytes.
  TestVolume<T> dst(dv.x + dv.width + 1, dv.y + dv.height + 1, dv.z + dv.depth + 1, shape.rowPad,
                    shape.planePad, shape.flipRows, shape.flipPlanes);
  int32_t bufSize = 0;
  // The query gets the same regions and mode as the resize below, so a resize that needs more than
  // it reported runs into the guards of buf.
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, a.interpolation, &bufSize));
  testing_support::Guarded<uint8_t> buf(bufSize, 5);
  const std::vector<uint8_t> before = dst.memory().Snapshot();

  // Each axis is solved on its own as a half-open range lo to hi, and the written box is the
  // product of the three.
  const Range rx = WrittenRange(src.width(), a.srcVoi.x, a.srcVoi.width, dv.x, dv.width,
                                a.factor[0], a.shift[0]);
  const Range ry = WrittenRange(src.height(), a.srcVoi.y, a.srcVoi.height, dv.y, dv.height,
                                a.factor[1], a.shift[1]);
  const Range rz = WrittenRange(src.depth(), a.srcVoi.z, a.srcVoi.depth, dv.z, dv.depth,
                                a.factor[2], a.shift[2]);
  // One empty axis empties the whole box. The call must then report StatusEmptyResult, and
  // expected stays equal to before, so a single stray write fails the test.
  const bool empty = rx.lo >= rx.hi || ry.lo >= ry.hi || rz.lo >= rz.hi;
  const Status status = resize_test::Resize(planeArray, src, dst, a, buf.data());
  ASSERT_EQ(empty ? StatusEmptyResult : StatusOk, status) << what;

  std::vector<uint8_t> expected = before;
  if (!empty) {
    for (int z = rz.lo; z < rz.hi; ++z)
      for (int y = ry.lo; y < ry.hi; ++y)
        for (int x = rx.lo; x < rx.hi; ++x) {
          // The source index is limited by the full volume extent, not by the volume of interest,
          // because src.width() and its counterparts are passed here.
          const T& s = src.at(NearestSource(x, a.factor[0], a.shift[0], src.width()),
                              NearestSource(y, a.factor[1], a.shift[1], src.height()),
                              NearestSource(z, a.factor[2], a.shift[2], src.depth()));
          // Index gives the position in samples for the layout of dst, flipped rows and planes
          // included, hence the scaling to bytes.
          std::memcpy(&expected[dst.Index(x, y, z) * sizeof(T)], &s, sizeof(T));
        }
  }
  // Comparing storage bytes covers padding as well as voxels and works for floats, where a NaN
  // differs from itself and -0 equals 0 by value.
  ASSERT_TRUE(dst.memory().Unchanged(expected)) << what;
  EXPECT_TRUE(dst.memory().GuardsIntact()) << what;
  EXPECT_TRUE(buf.GuardsIntact()) << what;
}

// The thread count is a library setting that outlives the fixture object, so SetUp pins it to 1
// for both the buffer query and the resize, and TearDown passes 0 so that the pin does not carry
// over into later tests.
template <class T>
class NearestResize : public ::testing::Test {
 protected:
  void SetUp() override { zylSetNumThreads(1); }
  void TearDown() override { zylSetNumThreads(0); }
};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
// The three types give sample sizes of 1, 2 and 4 bytes, matching the three plane kernels tested
// above.
TYPED_TEST_SUITE(NearestResize, SampleTypes);

// One row of the scaling table. Entries of f and s are in x, y, z order, and the shift is in
// destination voxels: a shift of 20 moves a 9-wide source to columns 20 to 28, clear of a region
// covering 0 to 4.
struct Scaling {
  const char* what;
  Cuboid srcVoi, dstVoi;
  double f[3], s[3];
};

// Up- and down-scaling with shifts, partial regions, a volume of interest
// inside the volume and one reaching past its far side (far-edge clamp).
const Scaling kScalings[] = {
    {"identity", {0, 0, 0, 9, 7, 6}, {0, 0, 0, 9, 7, 6}, {1, 1, 1}, {0, 0, 0}},
    {"up 2", {0, 0, 0, 9, 7, 6}, {0, 0, 0, 18, 14, 12}, {2, 2, 2}, {0, 0, 0}},
    {"up mixed with shifts", {1, 2, 1, 6, 4, 4}, {0, 0, 0, 30, 20, 20},
     {2.5, 1.7, 3.2}, {0.3, -1.1, 2.6}},
    {"down", {0, 0, 0, 9, 7, 6}, {0, 0, 0, 5, 4, 3}, {0.5, 0.45, 0.37}, {0, 0.2, 0}},
    {"down with shift", {2, 1, 0, 7, 6, 6}, {0, 0, 0, 8, 8, 8}, {0.33, 0.8, 0.6}, {1.5, 0.25, 0.9}},
    {"partial region", {0, 0, 0, 9, 7, 6}, {5, 3, 2, 7, 6, 5}, {2, 1.5, 1.25}, {0, 0, 0}},
    {"voi past far side", {6, 4, 3, 10, 10, 10}, {0, 0, 0, 20, 20, 20}, {2, 3, 2}, {-10, -10, -5}},
    {"boundary centres", {0, 0, 0, 9, 7, 6}, {0, 0, 0, 40, 30, 20}, {4, 4, 2.5}, {-0.5, 0, 1}},
    {"empty: left of the image", {0, 0, 0, 9, 7, 6}, {0, 0, 0, 5, 5, 5}, {1, 1, 1}, {20, 0, 0}},
};

TYPED_TEST(NearestResize, MatchesTheIndexFormulaInBothLayouts) {
  using T = TypeParam;
  // The padding behind rows and planes differs from that of the destination shape, so source and
  // destination steps cannot be swapped unnoticed.
  TestVolume<T> src(9, 7, 6, 3, 5);
  FillRandom(src, 7);
  const DstShape shape{2, 3, false, false};
  for (const Scaling& s : kScalings) {
    const ResizeArgs a{s.srcVoi, s.dstVoi, {s.f[0], s.f[1], s.f[2]}, {s.s[0], s.s[1], s.s[2]},
                       InterNearest};
    CheckNearest(src, a, false, shape, s.what);
    CheckNearest(src, a, true, shape, s.what);
  }
}

TYPED_TEST(NearestResize, NegativeStepsAndShuffledPlanesGiveTheSameVoxels) {
  using T = TypeParam;
  // Both sources use seed 11 and so hold equal voxels. The shuffled one goes through the
  // plane-array form because the plane order 3, 0, 5, 1, 4, 2 cannot be expressed by a single
  // plane step.
  TestVolume<T> flipped(9, 7, 6, 1, 2, true, true);
  FillRandom(flipped, 11);
  TestVolume<T> shuffled(9, 7, 6, 0, 0);
  shuffled.PermutePlanes({3, 0, 5, 1, 4, 2});
  FillRandom(shuffled, 11);
  const DstShape down{1, 0, true, true};
  for (const Scaling& s : kScalings) {
    const ResizeArgs a{s.srcVoi, s.dstVoi, {s.f[0], s.f[1], s.f[2]}, {s.s[0], s.s[1], s.s[2]},
                       InterNearest};
    CheckNearest(flipped, a, false, down, s.what);
    CheckNearest(shuffled, a, true, down, s.what);
  }
}

TYPED_TEST(NearestResize, PackedAndPlaneArrayFormsWriteIdenticalVoxels) {
  using T = TypeParam;
  TestVolume<T> src(8, 6, 5, 2, 0);
  FillRandom(src, 3);
  const ResizeArgs a{{0, 0, 0, 8, 6, 5}, {0, 0, 0, 13, 11, 9}, {1.6, 1.8, 1.7}, {0.1, 0.2, 0.3},
                     InterNearest};
  // Equal sizes and padding give the two destinations the same storage layout, which is what lets
  // the final check compare them byte for byte, gaps included.
  TestVolume<T> v(13, 11, 9, 1, 4), pv(13, 11, 9, 1, 4);
  int32_t size = 0;
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, InterNearest, &size));
  std::vector<uint8_t> buf(size);
  ASSERT_EQ(StatusOk, resize_test::Resize(false, src, v, a, buf.data()));
  ASSERT_EQ(StatusOk, resize_test::Resize(true, src, pv, a, buf.data()));
  EXPECT_TRUE(v.memory().Unchanged(pv.memory().Snapshot()));
}

TYPED_TEST(NearestResize, ZeroStepsSampleOneRowAndOnePlane) {
  using T = TypeParam;
  // One source row stands for every row and plane: row and plane steps 0.
  TestVolume<T> row(7, 1, 1);
  FillRandom(row, 5);
  // The call is told the source is 7 x 5 x 4 although only 7 samples exist, so any nonzero row or
  // plane offset would leave the row. The scaled extents 9.8, 8 and 6 cover the centre of each
  // destination voxel: the last column, centre 9.5, maps to 9.5 / 1.4 = 6.79, source column 6.
  const ResizeArgs a{{0, 0, 0, 7, 5, 4}, {0, 0, 0, 10, 8, 6}, {1.4, 1.6, 1.5}, {0, 0, 0},
                     InterNearest};
  TestVolume<T> dst(10, 8, 6);
  int32_t size = 0;
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, InterNearest, &size));
  testing_support::Guarded<uint8_t> buf(size);
  ASSERT_EQ(StatusOk, resize_test::CallV(static_cast<const T*>(row.base()), VolumeSize{7, 5, 4}, 0,
                                         0, dst.base(), dst.stepBytes(), dst.planeStepBytes(), a,
                                         buf.data()));
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_TRUE(resize_test::SameBits(row.at(NearestSource(x, 1.4, 0, 7), 0, 0),
                                          dst.at(x, y, z)));
  EXPECT_TRUE(buf.GuardsIntact());
  // A destination plane step of 0: every plane lands on the same storage, which
  // ends up holding the last one.
  TestVolume<T> one(10, 8, 1);
  // Since the source planes are identical here, the surviving plane has the same contents
  // whichever one was written last. Row 7, the last, is compared.
  ASSERT_EQ(StatusOk,
            resize_test::CallV(static_cast<const T*>(row.base()), VolumeSize{7, 5, 4}, 0, 0,
                               one.base(), one.stepBytes(), 0, a, buf.data()));
  for (int x = 0; x < 10; ++x)
    EXPECT_TRUE(resize_test::SameBits(row.at(NearestSource(x, 1.4, 0, 7), 0, 0), one.at(x, 7, 0)));
}

TYPED_TEST(NearestResize, RepeatedSourcePlanesGiveIdenticalPlanes) {
  using T = TypeParam;
  // With x and y factors of 1 the columns and rows map to themselves, so source and destination
  // can be compared directly. For z, centres 2k + 0.5 and 2k + 1.5 halve to k + 0.25 and k + 0.75,
  // both inside source plane k.
  TestVolume<T> src(6, 5, 4);
  FillRandom(src, 9);
  // zFactor 2: destination planes 2k and 2k + 1 both come from source plane k.
  const ResizeArgs a{{0, 0, 0, 6, 5, 4}, {0, 0, 0, 6, 5, 8}, {1, 1, 2}, {0, 0, 0}, InterNearest};
  for (bool planeArray : {false, true}) {
    TestVolume<T> dst(6, 5, 8, 3, 1);
    std::vector<uint8_t> buf(256);
    ASSERT_EQ(StatusOk, resize_test::Resize(planeArray, src, dst, a, buf.data()));
    for (int k = 0; k < 4; ++k)
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
          ASSERT_TRUE(resize_test::SameBits(src.at(x, y, k), dst.at(x, y, 2 * k)));
          ASSERT_TRUE(resize_test::SameBits(src.at(x, y, k), dst.at(x, y, 2 * k + 1)));
        }
  }
}

TYPED_TEST(NearestResize, GuardsStayIntactForFactorsFromAHundredthToFifty) {
  using T = TypeParam;
  TestVolume<T> src(5, 4, 3, 1, 1);
  FillRandom(src, 13);
  const double factors[] = {0.01, 0.1, 0.37, 1.0, 2.5, 13.0, 50.0};
  const DstShape shape{1, 2, false, false};
  for (int axis = 0; axis < 3; ++axis) {
    for (double f : factors) {
      // The region is a stand-by value: the cuboid query takes the source region, factors and
      // shifts, and its result replaces dstVoi below.
      ResizeArgs a{{0, 0, 0, 5, 4, 3}, {0, 0, 0, 1, 1, 1}, {1.3, 0.8, 1.1}, {0, 0, 0},
                   InterNearest};
      a.factor[axis] = f;
      // At factor 0.01 the 5 source columns shrink to 0.05, which the shift places at 0.47 to
      // 0.52, around the centre 0.5 of voxel 0. Without the shift they would end at 0.05 and the
      // result would be empty.
      a.shift[axis] = 0.47;  // lets a hundredth of the volume cover one voxel centre
      Cuboid cub;
      ASSERT_EQ(StatusOk, zylrGetResizeCuboid(a.srcVoi, &cub, a.factor[0], a.factor[1],
                                              a.factor[2], a.shift[0], a.shift[1], a.shift[2],
                                              InterNearest));
      a.dstVoi = cub;
      // The layout depends on the axis, and the second check below takes the opposite one, so each
      // axis and factor meets both the packed and the plane-array form.
      CheckNearest(src, a, axis == 1, shape, "factor sweep");
      // A region one voxel larger on every side than what the resize writes.
      a.dstVoi = Cuboid{0, 0, 0, cub.x + cub.width + 1, cub.y + cub.height + 1,
                        cub.z + cub.depth + 1};
      CheckNearest(src, a, axis != 1, shape, "factor sweep, larger region");
    }
  }
}

TYPED_TEST(NearestResize, TinyFactorsStayInsideTheSource) {
  using T = TypeParam;
  TestVolume<T> src(4, 3, 2);
  FillRandom(src, 17);
  // Infinite inverses (a denormal factor) and a NaN source coordinate.
  for (double f : {1e-300, 4.9e-324, 1e-310}) {
    // The shift of 0.5 puts the centre of column 0 exactly at source position 0. The inverse of
    // 1e-300 is still finite, but those of the two denormals overflow to infinity, and 0 times
    // infinity is NaN. An index taken from that without a clamp could lie anywhere, so either edge
    // column is accepted.
    const ResizeArgs a{{0, 0, 0, 4, 3, 2}, {0, 0, 0, 3, 3, 3}, {f, 1, 1}, {0.5, 0, 0},
                       InterNearest};
    TestVolume<T> dst(3, 3, 3);
    int32_t size = 0;
    ASSERT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, InterNearest, &size));
    testing_support::Guarded<uint8_t> buf(size);
    ASSERT_EQ(StatusOk, resize_test::Resize(false, src, dst, a, buf.data()));
    // Column 0 is written from a voxel of the source volume's edge columns.
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 3; ++y)
        EXPECT_TRUE(resize_test::SameBits(src.at(0, y, z), dst.at(0, y, z)) ||
                    resize_test::SameBits(src.at(3, y, z), dst.at(0, y, z)));
    EXPECT_TRUE(dst.memory().GuardsIntact());
    EXPECT_TRUE(buf.GuardsIntact());
  }
}

TYPED_TEST(NearestResize, FailuresWriteNothing) {
  using T = TypeParam;
  TestVolume<T> src(4, 4, 4), dst(8, 8, 8);
  FillRandom(src, 1);
  // A known fill lets the last check show that the failing calls left the work buffer alone too.
  std::vector<uint8_t> buf(4096, 0x77);
  const std::vector<uint8_t> dstBefore = dst.memory().Snapshot();
  const std::vector<uint8_t> bufBefore = buf;
  struct Case {
    ResizeArgs a;
    Status status;
  };
  const Cuboid voi{0, 0, 0, 4, 4, 4}, region{0, 0, 0, 8, 8, 8};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The table also fixes the order of the tests: the second case has both a zero factor and mode
  // 3, which the third case shows to be refused on its own, and the factor error must win. NaN and
  // 1e20 shifts must end as an empty result rather than reach an integer conversion, and a region
  // starting at x 9 lies past the scaled source, which ends at 8.
  const Case cases[] = {
      {{{0, 0, 0, 0, 4, 4}, region, {2, 2, 2}, {0, 0, 0}, 1}, StatusBadSize},
      {{voi, region, {0, 2, 2}, {0, 0, 0}, 3}, StatusBadResizeFactor},
      {{voi, region, {2, 2, 2}, {0, 0, 0}, 3}, StatusBadInterpolation},
      {{{4, 0, 0, 4, 4, 4}, region, {2, 2, 2}, {0, 0, 0}, 1}, StatusVoiOutsideVolume},
      {{voi, region, {2, 2, 2}, {0, nan, 0}, 1}, StatusEmptyResult},
      {{voi, region, {2, 2, 2}, {0, 0, 1e20}, 1}, StatusEmptyResult},
      {{voi, {9, 0, 0, 8, 8, 8}, {2, 2, 2}, {0, 0, 0}, 1}, StatusEmptyResult},
  };
  for (const Case& c : cases) {
    for (bool planeArray : {false, true}) {
      EXPECT_EQ(c.status, resize_test::Resize(planeArray, src, dst, c.a, buf.data()));
      EXPECT_TRUE(dst.memory().Unchanged(dstBefore));
    }
  }
  // Null pointers, tested first.
  std::vector<T*> planes = dst.planes();
  // These arguments are valid, so the one null pointer in each call is the sole reason to fail.
  // The literal steps fit 4-byte samples (4 x 4 = 16, 8 x 4 = 32) and are merely roomy for smaller
  // ones.
  const ResizeArgs ok{voi, region, {2, 2, 2}, {0, 0, 0}, 1};
  EXPECT_EQ(StatusNullPointer, resize_test::CallV(static_cast<const T*>(nullptr), src.size(), 16,
                                                  64, dst.base(), 32, 256, ok, buf.data()));
  EXPECT_EQ(StatusNullPointer, resize_test::CallV(static_cast<const T*>(src.base()), src.size(),
                                                  16, 64, static_cast<T*>(nullptr), 32, 256, ok,
                                                  buf.data()));
  EXPECT_EQ(StatusNullPointer, resize_test::CallV(static_cast<const T*>(src.base()), src.size(),
                                                  16, 64, dst.base(), 32, 256, ok, nullptr));
  EXPECT_EQ(StatusNullPointer, resize_test::CallPV(static_cast<const T* const*>(nullptr),
                                                   src.size(), 16, planes.data(), 32, ok,
                                                   buf.data()));
  EXPECT_TRUE(dst.memory().Unchanged(dstBefore));
  EXPECT_EQ(bufBefore, buf);
}

TEST(NearestResize32f, SignallingNaNsNegativeZerosAndDenormalsSurvive) {
  TestVolume<float> src(4, 1, 1);
  // In order: a signalling NaN, negative zero, a denormal and a negative signalling NaN. They are
  // moved in and out with memcpy, so the test itself does no float arithmetic on them.
  const uint32_t bits[4] = {0x7F800001u, 0x80000000u, 0x00000003u, 0xFFBFFFFFu};
  for (int x = 0; x < 4; ++x) std::memcpy(&src.at(x, 0, 0), &bits[x], 4);
  const ResizeArgs a{{0, 0, 0, 4, 1, 1}, {0, 0, 0, 8, 2, 2}, {2, 2, 2}, {0, 0, 0}, InterNearest};
  for (bool planeArray : {false, true}) {
    TestVolume<float> dst(8, 2, 2);
    std::vector<uint8_t> buf(256);
    ASSERT_EQ(StatusOk, resize_test::Resize(planeArray, src, dst, a, buf.data()));
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) {
          uint32_t got;
          std::memcpy(&got, &dst.at(x, y, z), 4);
          // Factor 2 sends columns 0 and 1 to source 0, 2 and 3 to source 1, and so on. The
          // integer comparison is needed because a NaN never equals itself.
          EXPECT_EQ(bits[x / 2], got);  // planes 1 come through the plane copy
        }
  }
}

TEST(NearestResize16u, ByteStepsRoundTowardMinusInfinity) {
  // A row step of 2 * width + 1 bytes reads rows 2 * width bytes apart; -201 acts as -202.
  std::vector<uint16_t> src(3 * 5);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i + 1);
  const ResizeArgs a{{0, 0, 0, 5, 3, 1}, {0, 0, 0, 5, 3, 1}, {1, 1, 1}, {0, 0, 0}, InterNearest};
  std::vector<uint16_t> dst(15, 0);
  std::vector<uint8_t> buf(256);
  // A row of 5 samples takes 10 bytes, so the step of 11 must act as 10 and the plane step of 31
  // as 30 for dst to equal the tightly packed src.
  ASSERT_EQ(StatusOk, resize_test::CallV(static_cast<const uint16_t*>(src.data()),
                                         VolumeSize{5, 3, 1}, 11, 31, dst.data(), 10, 30, a,
                                         buf.data()));
  EXPECT_EQ(src, dst);
  std::vector<uint16_t> up(15, 0);
  // The base is row 2 and the step leads back to row 0. Half of -9 rounds down to -5 samples,
  // exactly one row; truncation toward zero would give -4 and shift the later rows by a sample.
  ASSERT_EQ(StatusOk, resize_test::CallV(static_cast<const uint16_t*>(src.data() + 10),
                                         VolumeSize{5, 3, 1}, -9, 0, up.data(), 10, 0, a,
                                         buf.data()));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(src[(2 - y) * 5 + x], up[y * 5 + x]);
}

// The packed 32f worker over a run of planes writes exactly those planes, the
// first of them sampled afresh, as the whole-range call does.
TEST(NearestResize32f, WorkerRunsEqualTheWholeRange) {
  TestVolume<float> src(6, 5, 4);
  FillRandom(src, 21);
  const ResizeArgs a{{0, 0, 0, 6, 5, 4}, {0, 0, 0, 9, 7, 10}, {1.5, 1.4, 2.5}, {0, 0, 0},
                     InterNearest};
  TestVolume<float> whole(9, 7, 10), runs(9, 7, 10);
  std::vector<uint8_t> buf(1024);
  ASSERT_EQ(StatusOk, resize_test::Resize(false, src, whole, a, buf.data()));
  // The worker takes steps in float samples while stepBytes() and planeStepBytes() give bytes, so
  // both are divided by the sample size.
  const int e = 4;
  for (int start : {0, 3, 4, 9}) {
    // The runs cover planes 0 to 2, 3, 4 to 8 and 9: ten planes without gap or overlap. Source
    // planes repeat across the joins: planes 3 and 4 have centres 3.5 / 2.5 = 1.4 and 4.5 / 2.5 =
    // 1.8, both in source plane 1, yet they fall into different runs.
    const int count = start == 0 ? 3 : (start == 3 ? 1 : (start == 4 ? 5 : 1));
    // The worker takes inverse factors, 1 / 1.5 where the public call takes 1.5, and the full
    // destination base together with the first plane and the plane count.
    ASSERT_EQ(StatusOk,
              ownrResize_32f_C1V(src.base(), 6, 5, 4, src.stepBytes() / e, src.planeStepBytes() / e,
                                 runs.base(), runs.stepBytes() / e, runs.planeStepBytes() / e, 0, 0,
                                 start, 9, 7, count, 1 / 1.5, 1 / 1.4, 1 / 2.5, 0, 0, 0,
                                 InterNearest, buf.data()));
    if (start == 0) {
      // Plane 3 is not written yet: it still holds the fill pattern.
      for (int x = 0; x < 9; ++x) {
        uint32_t bits;
        std::memcpy(&bits, &runs.at(x, 6, 3), 4);
        EXPECT_EQ(0x33333333u, bits);
      }
    }
  }
  // The storage comparison holds only if the runs together wrote each plane and left the same fill
  // elsewhere as the single call.
  EXPECT_TRUE(runs.memory().Unchanged(whole.memory().Snapshot()));
}

TEST(ResizeRowOffsets, FitWhileThePlaneRowsSpanAtMostInt32Max) {
  // What must fit is the offset of the last row, (rows - 1) times the size of the step. Two rows
  // at INT32_MAX just fit, and three rows at -1073741823 reach 2147483646, one below the limit.
  // Four rows at 2^30 reach 3221225472 and fail with either sign.
  EXPECT_TRUE(ResizeRowOffsetsFit(1, INT32_MAX));
  EXPECT_TRUE(ResizeRowOffsetsFit(2, INT32_MAX));
  EXPECT_FALSE(ResizeRowOffsetsFit(3, INT32_MAX));
  EXPECT_TRUE(ResizeRowOffsetsFit(3, -1073741823));
  EXPECT_FALSE(ResizeRowOffsetsFit(4, 1 << 30));
  EXPECT_FALSE(ResizeRowOffsetsFit(4, -(1 << 30)));
  EXPECT_TRUE(ResizeRowOffsetsFit(50000, 40000));
  EXPECT_TRUE(ResizeRowOffsetsFit(5, 0));
}

// Rows 2^30 bytes apart: a plane spanning 3 GiB, beyond int32 row offsets. Only
// the touched pages of the reserved range are ever backed.
TEST(NearestResizeLargeSteps, RowsMoreThanTwoGibibytesApartAreAddressedExactly) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  const size_t step = size_t(1) << 30;
  // Four rows have three gaps between them. The 64 bytes at the end hold the last row, which needs
  // 16 for its two interleaved planes.
  const size_t span = 3 * step + 64;
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "cannot reserve 3 GiB";
  uint8_t* base = static_cast<uint8_t*>(map);
  // Two planes of 8 x 4 interleaved in the same rows: plane z at base + 8 z.
  auto voxel = [&](int x, int y, int z) -> uint8_t& { return base[y * step + 8 * z + x]; };
  // The values are distinct and at most 137, so they fit a byte and identify their origin: 127 is
  // plane 1, row 2, column 7.
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) voxel(x, y, z) = static_cast<uint8_t>(100 * z + 10 * y + x);
  // The last source row starts at 3 x 2^30 bytes, the case ResizeRowOffsetsFit(4, 1 << 30)
  // refuses. The region matches the scaled size exactly, 12 x 6 x 3, so each destination byte is
  // checked.
  const ResizeArgs a{{0, 0, 0, 8, 4, 2}, {0, 0, 0, 12, 6, 3}, {1.5, 1.5, 1.5}, {0, 0, 0},
                     InterNearest};
  const uint8_t* planes[2] = {base, base + 8};
  std::vector<uint8_t> buf(512);
  for (bool planeArray : {false, true}) {
    std::vector<uint8_t> dst(12 * 6 * 3, 0);
    // Planes of 12 x 6 = 72 bytes lie back to back, so the plane-array form fills the same layout
    // as the packed form with plane step 72.
    uint8_t* dstPlanes[3] = {dst.data(), dst.data() + 72, dst.data() + 144};
    const Status st =
        planeArray ? resize_test::CallPV(planes, VolumeSize{8, 4, 2}, 1 << 30, dstPlanes, 12, a,
                                         buf.data())
                   : resize_test::CallV(static_cast<const uint8_t*>(base), VolumeSize{8, 4, 2},
                                        1 << 30, 8, dst.data(), 12, 72, a, buf.data());
    ASSERT_EQ(StatusOk, st);
    for (int z = 0; z < 3; ++z)
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
          ASSERT_EQ(voxel(NearestSource(x, 1.5, 0, 8), NearestSource(y, 1.5, 0, 4),
                          NearestSource(z, 1.5, 0, 2)),
                    dst[z * 72 + y * 12 + x])
              << planeArray << " " << x << "," << y << "," << z;
  }
  // The mapping has to last until here, since the comparisons above still read their expected
  // values from it through voxel.
  munmap(map, span);
}

}  // namespace
