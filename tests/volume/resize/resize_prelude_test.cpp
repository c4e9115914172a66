/*
 * Checks the work that precedes resizing: the destination box of a scaled region, the work buffer
 * size, the argument checks that fill a ResizeContext, and the clamps that turn a destination
 * index into a source index. The query tests preset their output to a marker, run table rows and
 * compare both status and output, so a refused call must also leave the output as it was. The
 * check-order tables break several arguments at once, and the status tells which check came first.
 * The global thread count scales the buffer size, so tests that depend on it set it first and the
 * fixture passes 0 afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/zylcore.h"
#include "volume/resize/resize_buffer.h"
#include "volume/resize/resize_context.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const Cuboid kCube10{0, 0, 0, 10, 10, 10};
// Marker for an output that was not written. A successful query cannot yield it, since its sizes
// are negative, so finding it after a call proves the box was left alone.
const Cuboid kUnset{-7, -7, -7, -7, -7, -7};

// Compares raw bytes, so it relies on Cuboid having no padding between or after its fields.
bool SameCuboid(const Cuboid& a, const Cuboid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ResizeQueries : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves a test early, so a count such as 8 does not leak into the next
  // test and change its buffer sizes.
  void TearDown() override { zylSetNumThreads(0); }
};

// ---- zylrGetResizeCuboid ------------------------------------------------

TEST_F(ResizeQueries, CuboidWorkedExamples) {
  struct Case {
    Cuboid voi;
    // Factors and shifts in x, y, z order. A source edge p lands at p * f + s.
    double f[3], s[3];
    Status status;
    Cuboid expected;
  };
  // The last row differs on all axes. In x the edges are 3 * 1.5 + 0.25 = 4.75 and 5 * 1.5 + 0.25
  // = 7.75, giving 5 to 8, width 3. In y they are 4 and 5.5, giving 4 to 6: a half goes down at
  // the start and up at the end. In z they are 14 and 26, depth 12.
  const Case cases[] = {
      {kCube10, {2, 2, 2}, {0, 0, 0}, StatusOk, {0, 0, 0, 20, 20, 20}},
      // Factor 1, shift 0.5: start 0.5 gives lo 0, end 10.5 gives hi 11.
      {kCube10, {1, 1, 1}, {0.5, 0, 0}, StatusOk, {0, 0, 0, 11, 10, 10}},
      // Factor 0.1 of one voxel: lo = hi = 0.
      {{0, 0, 0, 1, 10, 10}, {0.1, 1, 1}, {0, 0, 0}, StatusEmptyResult, kUnset},
      // A shift that moves the whole image below 0.
      {kCube10, {1, 1, 1}, {0, -30, 0}, StatusEmptyResult, kUnset},
      {kCube10, {kNaN, 1, 1}, {0, 0, 0}, StatusEmptyResult, kUnset},
      {kCube10, {1, 1, 1}, {0, 0, kNaN}, StatusEmptyResult, kUnset},
      {kCube10, {kInf, 1, 1}, {0, 0, 0}, StatusEmptyResult, kUnset},
      {kCube10, {1, 1, 1}, {1e20, 0, 0}, StatusEmptyResult, kUnset},  // beyond int32: 0
      {{3, 4, 5, 2, 3, 4}, {1.5, 0.5, 3}, {0.25, 2, -1},
       StatusOk, {5, 4, 14, 3, 2, 12}},
  };
  for (const Case& c : cases) {
    Cuboid out = kUnset;
    EXPECT_EQ(c.status, zylrGetResizeCuboid(c.voi, &out, c.f[0], c.f[1], c.f[2], c.s[0], c.s[1],
                                            c.s[2], InterNearest));
    EXPECT_TRUE(SameCuboid(c.expected, out)) << out.x << " " << out.y << " " << out.z << " "
                                             << out.width << " " << out.height << " "
                                             << out.depth;
  }
}

TEST_F(ResizeQueries, CuboidChecksInOrder) {
  const Cuboid bad{0, 0, 0, 0, 10, 10};
  struct Case {
    bool nullOut;
    Cuboid voi;
    double fx;
    int32_t mode;
    Status status;
  };
  // Rows carry later faults too. The first has a null output, zero width, factor 0 and mode 3 and
  // must report the null pointer; the second drops only the null and must report the size.
  const Case cases[] = {
      {true, bad, 0, 3, StatusNullPointer},
      {false, bad, 0, 3, StatusBadSize},
      {false, {-1, 0, 0, 1, 1, 1}, 1, 1, StatusBadSize},
      {false, {0, 0, -1, 1, 1, 0}, 1, 1, StatusBadSize},
      {false, kCube10, 0, 3, StatusBadResizeFactor},  // factors before the mode
      {false, kCube10, -1, 1, StatusBadResizeFactor},
      {false, kCube10, 1, 3, StatusBadInterpolation},
      {false, kCube10, 1, InterLinear | InterSmoothEdge, StatusBadInterpolation},
      {false, kCube10, 1, InterLanczos3, StatusBadInterpolation},
      {false, kCube10, 1, 0, StatusBadInterpolation},
  };
  for (const Case& c : cases) {
    Cuboid out = kUnset;
    EXPECT_EQ(c.status, zylrGetResizeCuboid(c.voi, c.nullOut ? nullptr : &out, c.fx, 1, 1, 0, 0,
                                            0, c.mode));
    EXPECT_TRUE(SameCuboid(kUnset, out));
  }
  for (int32_t mode : {1, 2, 4, 5, 6, 7}) {
    Cuboid out = kUnset;
    EXPECT_EQ(StatusOk, zylrGetResizeCuboid(kCube10, &out, 2, 2, 2, 0, 0, 0, mode));
    EXPECT_TRUE(SameCuboid(Cuboid{0, 0, 0, 20, 20, 20}, out));  // the mode has no effect
  }
}

// ---- zylrResizeGetBufSize ----------------------------------------------

TEST_F(ResizeQueries, BufferSizeWorkedExamples) {
  // The expected sizes hold for one thread, so the count is pinned before the table runs.
  zylSetNumThreads(1);
  struct Case {
    Cuboid dst;
    int32_t nearest, linear, cubic;
  };
  const Case cases[] = {
      {{0, 0, 0, 10, 10, 10}, 256, 7680, 26368},
      {{0, 0, 0, 1, 1, 1}, 256, 2560, 7936},
      {{0, 0, 0, 100, 50, 20}, 896, 59520, 190080},
  };
  for (const Case& c : cases) {
    int32_t size = -1;
    ASSERT_EQ(StatusOk, zylrResizeGetBufSize(kCube10, c.dst, 1, InterNearest, &size));
    EXPECT_EQ(c.nearest, size);
    ASSERT_EQ(StatusOk, zylrResizeGetBufSize(kCube10, c.dst, 1, InterLinear, &size));
    EXPECT_EQ(c.linear, size);
    // The four cubic modes share one size, so a buffer queried for one of them is large enough for
    // the others.
    for (int32_t mode : {4, 5, 6, 7}) {
      ASSERT_EQ(StatusOk, zylrResizeGetBufSize(kCube10, c.dst, 1, mode, &size));
      EXPECT_EQ(c.cubic, size);
    }
  }
}

TEST_F(ResizeQueries, BufferSizeScalesWithThreadsAndIgnoresSourceVoi) {
  const Cuboid dst{0, 0, 0, 100, 50, 20};
  int32_t one = 0, three = 0, other = 0;
  zylSetNumThreads(1);
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(kCube10, dst, 1, InterLinear, &one));
  zylSetNumThreads(3);
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(kCube10, dst, 1, InterLinear, &three));
  // The total is an exact multiple of the one-thread size: 59520 bytes become 178560 for three
  // threads, with no shared part on top.
  EXPECT_EQ(3 * one, three);
  ASSERT_EQ(StatusOk,
            zylrResizeGetBufSize(Cuboid{5, 7, 9, 1, 2, 3}, dst, 1, InterLinear, &other));
  EXPECT_EQ(three, other);
}

TEST_F(ResizeQueries, BufferSizeChecksInOrder) {
  struct Case {
    bool nullOut;
    Cuboid src, dst;
    int32_t channels, mode;
    Status status;
  };
  const Cuboid zeroW{0, 0, 0, 0, 10, 10};
  // The order is null pointer, sizes of both regions, channel count, then mode. Each row keeps a
  // later fault where one is left to break.
  const Case cases[] = {
      {true, zeroW, zeroW, 3, 3, StatusNullPointer},
      {false, zeroW, kCube10, 3, 3, StatusBadSize},  // sizes before the channel count
      {false, kCube10, {0, 0, 0, 1, 1, 0}, 3, 3, StatusBadSize},
      {false, kCube10, {0, -1, 0, 1, 1, 1}, 1, 1, StatusBadSize},
      {false, kCube10, kCube10, 3, 3, StatusBadChannelCount},
      {false, kCube10, kCube10, 0, 1, StatusBadChannelCount},
      {false, kCube10, kCube10, 1, 3, StatusBadInterpolation},
      {false, kCube10, kCube10, 1, 16, StatusBadInterpolation},
  };
  for (const Case& c : cases) {
    // A value no size query can return, so a write on a refused call shows up.
    int32_t size = -123;
    EXPECT_EQ(c.status,
              zylrResizeGetBufSize(c.src, c.dst, c.channels, c.mode, c.nullOut ? nullptr : &size));
    EXPECT_EQ(-123, size);
  }
}

TEST_F(ResizeQueries, BufferSizeThatWouldWrapIsRefused) {
  // Cubic 4096 x 4096 needs about 1.07e9 bytes per thread: two threads do not fit.
  const Cuboid big{0, 0, 0, 4096, 4096, 16};
  int32_t size = -123;
  zylSetNumThreads(1);
  ASSERT_EQ(StatusOk, zylrResizeGetBufSize(kCube10, big, 1, InterCubic, &size));
  EXPECT_EQ(ResizeSliceBytes(4096, 4096, 16, InterCubic), size);
  // Eight slices of about 1.07e9 bytes come to some 8.6e9, beyond the int32_t result, so the query
  // has to refuse instead of returning a truncated size.
  zylSetNumThreads(8);
  // The successful call above overwrote the marker, so it is set again before the refusals.
  size = -123;
  EXPECT_EQ(StatusBadSize, zylrResizeGetBufSize(kCube10, big, 1, InterCubic, &size));
  EXPECT_EQ(-123, size);
  const Cuboid huge{0, 0, 0, INT32_MAX, INT32_MAX, INT32_MAX};
  zylSetNumThreads(1);
  EXPECT_EQ(StatusBadSize, zylrResizeGetBufSize(kCube10, huge, 1, InterNearest, &size));
  EXPECT_EQ(-123, size);
}

// Plane terms near 2^62 (wide and high regions) must not wrap the 64-bit sum
// into a small size reported as a success.
TEST_F(ResizeQueries, WidePlanesAreRefusedWithoutWrapping) {
  zylSetNumThreads(1);
  // The planes hold just under 2^62 or exactly 2^60 voxels. A 64-bit product wraps quickly from
  // there: 2^60 * 16 is 2^64, which would come out as 0.
  const Cuboid regions[] = {{0, 0, 0, INT32_MAX, INT32_MAX, 1},
                            {0, 0, 0, INT32_MAX, INT32_MAX, INT32_MAX},
                            {0, 0, 0, 1 << 30, 1 << 30, 1}};
  for (const Cuboid& r : regions)
    for (int32_t mode : {InterLinear, InterCubic, InterBSpline, InterCatmullRom, InterBCCubic}) {
      int32_t size = -123;
      EXPECT_EQ(StatusBadSize, zylrResizeGetBufSize(kCube10, r, 1, mode, &size))
          << r.width << " mode " << mode;
      EXPECT_EQ(-123, size);
    }
}

// ---- ownrPreludeToResize -----------------------------------------------

struct PreludeCall {
  // The defaults form a valid call that doubles a 10-voxel cube into a 20-voxel one, so a test
  // edits only the fields it is about.
  VolumeSize srcSize{10, 10, 10};
  Cuboid srcVoi{0, 0, 0, 10, 10, 10};
  Cuboid dstVoi{0, 0, 0, 20, 20, 20};
  double f[3] = {2, 2, 2};
  double s[3] = {0, 0, 0};
  int32_t mode = InterNearest;
  bool nullSrc = false, nullDst = false, nullBuf = false;

  Status Run(ResizeContext* ctx) const {
    // Four constant bytes serve as source, destination and work buffer. That is enough only while
    // the prelude tests these pointers without reading voxels or writing through them.
    static const uint8_t dummy[4] = {};
    return ownrPreludeToResize(nullSrc ? nullptr : dummy, srcSize, srcVoi,
                               nullDst ? nullptr : dummy, dstVoi, f[0], f[1], f[2], s[0], s[1],
                               s[2], mode, nullBuf ? nullptr : dummy, ctx);
  }
};

TEST(ResizePrelude, ChecksInOrder) {
  struct Case {
    const char* what;
    PreludeCall call;
    Status status;
  };
  std::vector<Case> cases;
  // Starts from a valid call and applies the edit, so the faults in a case are exactly those its
  // lambda sets.
  auto add = [&](const char* what, Status st, auto edit) {
    PreludeCall c;
    edit(c);
    cases.push_back(Case{what, c, st});
  };
  // Each case breaks its own check and every later one.
  auto breakAllAfterNull = [](PreludeCall& c) {
    // Breaks size, factor, mode and region position together; the null pointer added by the caller
    // must still win.
    c.srcSize.width = 0;
    c.f[0] = 0;
    c.mode = 3;
    c.srcVoi.x = 12;
  };
  add("null src", StatusNullPointer, [&](PreludeCall& c) { breakAllAfterNull(c); c.nullSrc = true; });
  add("null dst", StatusNullPointer, [&](PreludeCall& c) { breakAllAfterNull(c); c.nullDst = true; });
  add("null buffer", StatusNullPointer, [&](PreludeCall& c) { breakAllAfterNull(c); c.nullBuf = true; });
  add("src depth", StatusBadSize, [](PreludeCall& c) { c.srcSize.depth = 0; c.f[1] = 0; c.mode = 3; });
  add("voi x", StatusBadSize, [](PreludeCall& c) { c.srcVoi.x = -1; c.f[1] = 0; });
  add("voi depth", StatusBadSize, [](PreludeCall& c) { c.srcVoi.depth = 0; c.mode = 3; });
  add("dst height", StatusBadSize, [](PreludeCall& c) { c.dstVoi.height = -2; c.f[2] = -1; });
  add("dst z", StatusBadSize, [](PreludeCall& c) { c.dstVoi.z = -1; c.srcVoi.x = 10; });
  add("factor with mode 3", StatusBadResizeFactor, [](PreludeCall& c) { c.f[2] = 0; c.mode = 3; });
  add("negative factor", StatusBadResizeFactor, [](PreludeCall& c) { c.f[0] = -2; c.srcVoi.x = 10; });
  add("mode 3", StatusBadInterpolation, [](PreludeCall& c) { c.mode = 3; c.srcVoi.y = 10; });
  add("flag bit", StatusBadInterpolation, [](PreludeCall& c) { c.mode = InterNearest | InterSmoothEdge; });
  // Column 10 is the first one outside a 10-wide volume. The NaN shift alone would give an empty
  // result, so this also fixes that the position is checked before the destination range.
  add("voi outside", StatusVoiOutsideVolume, [](PreludeCall& c) { c.srcVoi.x = 10; c.s[0] = kNaN; });
  add("voi z outside", StatusVoiOutsideVolume, [](PreludeCall& c) { c.srcVoi.z = 11; });
  add("NaN shift", StatusEmptyResult, [](PreludeCall& c) { c.s[1] = kNaN; });
  // NaN is not reported as a bad factor, unlike 0 and negative values; it passes on to the range
  // computation, which finds nothing to write.
  add("NaN factor", StatusEmptyResult, [](PreludeCall& c) { c.f[2] = kNaN; });
  add("infinite factor", StatusEmptyResult, [](PreludeCall& c) { c.f[0] = kInf; });
  add("infinite shift", StatusEmptyResult, [](PreludeCall& c) { c.s[0] = -kInf; });
  // The image spans 50 to 70 while the destination region ends at 20, so they do not meet.
  add("region left of image", StatusEmptyResult, [](PreludeCall& c) { c.s[0] = 50; });
  add("huge shift", StatusEmptyResult, [](PreludeCall& c) { c.s[2] = 1e20; });
  add("huge negative shift", StatusEmptyResult, [](PreludeCall& c) { c.s[1] = -1e20; });
  for (const Case& c : cases) {
    ResizeContext ctx;
    // Fills the context with junk so that a status cannot depend on it starting out zeroed.
    std::memset(&ctx, 0x5A, sizeof ctx);
    EXPECT_EQ(c.status, c.call.Run(&ctx)) << c.what;
  }
}

TEST(ResizePrelude, ContextOfWorkedCases) {
  PreludeCall c;
  // start 2.5 and end 5.5 give x0 = 2 and x1 = 6.
  c.srcVoi = Cuboid{1, 0, 0, 2, 10, 10};
  c.f[0] = 1.5;
  c.s[0] = 1.0;
  c.dstVoi = Cuboid{0, 3, 0, 20, 5, 20};
  ResizeContext ctx;
  ASSERT_EQ(StatusOk, c.Run(&ctx));
  EXPECT_EQ(2, ctx.x0);
  EXPECT_EQ(6, ctx.x1);
  EXPECT_EQ(4, ctx.width);
  EXPECT_EQ(3, ctx.y0);  // cut to the destination region
  EXPECT_EQ(8, ctx.y1);
  EXPECT_EQ(5, ctx.height);
  EXPECT_EQ(0, ctx.z0);
  EXPECT_EQ(20, ctx.z1);
  EXPECT_EQ(20, ctx.depth);
  // The context keeps the inverse mapping, 1 / factor and -shift / factor, which takes destination
  // positions back to the source. The comparison is exact, so a change in how these are computed
  // may fail here by one last bit.
  EXPECT_EQ(1.0 / 1.5, ctx.invX);
  EXPECT_EQ(-1.0 / 1.5, ctx.offX);
  EXPECT_EQ(0.5, ctx.invY);
  EXPECT_EQ(0.0, ctx.offY);
}

TEST(ResizePrelude, VolumeOfInterestPastTheFarSideIsTrimmed) {
  PreludeCall c;
  c.srcVoi = Cuboid{8, 0, 0, 5, 10, 10};  // clipped to 2 columns
  // At factor 1 the untrimmed region would end at 13, and the 100-wide destination would not hide
  // that; only the cut at the volume's edge gives 10.
  c.f[0] = 1;
  c.dstVoi = Cuboid{0, 0, 0, 100, 20, 20};
  ResizeContext ctx;
  ASSERT_EQ(StatusOk, c.Run(&ctx));
  EXPECT_EQ(8, ctx.x0);
  EXPECT_EQ(10, ctx.x1);
}

TEST(ResizePrelude, RangesNeverWrapForExtremeRegionsAndFactors) {
  PreludeCall c;
  c.dstVoi = Cuboid{INT32_MAX - 10, 0, 0, INT32_MAX, 20, 20};  // its end is beyond int32
  // The image ends at 10 * 1e12 = 1e13, so both it and the region's end must be limited to
  // INT32_MAX before they are stored as int32.
  c.f[0] = 1e12;
  ResizeContext ctx;
  ASSERT_EQ(StatusOk, c.Run(&ctx));
  EXPECT_EQ(INT32_MAX - 10, ctx.x0);
  EXPECT_EQ(INT32_MAX, ctx.x1);
  EXPECT_EQ(10, ctx.width);
}

// ---- coordinate clamps ---------------------------------------------------

TEST(ResizeCoordinates, NearestIndexFollowsTheFormulaAndStaysInside) {
  // Factor 2: destination 2k and 2k + 1 come from source k; the far edge clamps.
  for (int d = 0; d < 20; ++d) EXPECT_EQ(d / 2, ResizeNearestIndex(d, 0.5, 0.0, 10));
  // Exactly on a voxel boundary the 1e-10 nudge picks the lower voxel.
  EXPECT_EQ(0, ResizeNearestIndex(0, 2.0, 0.0, 10));  // c = 1.0
  EXPECT_EQ(9, ResizeNearestIndex(9, 1.0, 0.6, 10));   // c = 10.1, clamped
  // Tiny factors: infinite inverse and NaN coordinates land on an edge.
  const double inv = 1.0 / 1e-310;
  // The inverse overflows to infinity, so 0.5 * inf plus an offset of -inf is NaN, which must give
  // index 0. With offset 0 below, 3.5 * inf stays infinite and gives the last index.
  EXPECT_EQ(0, ResizeNearestIndex(0, inv, -0.5 / 1e-310, 10));  // NaN
  EXPECT_EQ(9, ResizeNearestIndex(3, inv, 0.0, 10));
  // The coordinate is about -2.5e300, which no int can hold, so the clamp has to come before the
  // conversion.
  EXPECT_EQ(0, ResizeNearestIndex(-3, 1e300, 0.0, 10));
}

TEST(ResizeCoordinates, TapClampKeepsTheIndexInsideMinusOneToSizeMinusOne) {
  // The index is the floor and f the distance above it: -0.25 lies 0.75 above -1.
  EXPECT_EQ(-1, ResizeTapOf(ClampResizeTapCoord(-0.25, 8)).i);
  EXPECT_EQ(0.75, ResizeTapOf(ClampResizeTapCoord(-0.25, 8)).f);
  EXPECT_EQ(3, ResizeTapOf(ClampResizeTapCoord(3.5, 8)).i);
  EXPECT_EQ(-1, ResizeTapOf(ClampResizeTapCoord(-1e300, 8)).i);
  EXPECT_EQ(-1, ResizeTapOf(ClampResizeTapCoord(kNaN, 8)).i);
  EXPECT_EQ(7, ResizeTapOf(ClampResizeTapCoord(1e300, 8)).i);
  // The upper limit is size - 0.5, here 7.5, hence index 7 and fraction 0.5.
  EXPECT_EQ(0.5, ResizeTapOf(ClampResizeTapCoord(kInf, 8)).f);
}

}  // namespace
