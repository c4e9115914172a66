// zylrFilter_16s_C1PV and zylrFilterGetBufSize: every check in order with
// nothing written on failure, the buffer size in 64-bit, the byte steps, and
// the same voxels on any number of threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/zylcore.h"
#include "tests/support/guarded.h"
#include "tests/volume/transform/support/filter_harness.h"
#include "tests/volume/transform/support/filter_reference.h"
#include "volume/transform/filter_kernel.h"

namespace {

using filter_test::FilterDest;
using filter_test::FilterShape;
using filter_test::FilterSource;

// Restores the default thread count when a test ends.
struct ThreadCount {
  explicit ThreadCount(int n) { zylSetNumThreads(n); }
  ~ThreadCount() { zylSetNumThreads(0); }
  void Set(int n) const { zylSetNumThreads(n); }
};

TEST(FilterExports, BufferQuery) {
  const ThreadCount threads(4);
  struct Case {
    const char* what;
    VolumeSize dst, kernel;
    int32_t channels;
    int threads;
    bool nullSize;
    Status want;
    int32_t size;
  };
  const Case cases[] = {
      {"width 100, 4 threads", {100, 5, 5}, {3, 3, 3}, 1, 4, false, StatusOk, 1856},
      {"16 cube, 4 threads", {16, 16, 16}, {7, 1, 2}, 1, 4, false, StatusOk, 512},
      {"one thread", {100, 1, 1}, {1, 1, 1}, 1, 1, false, StatusOk, 464},
      {"three channels", {100, 5, 5}, {3, 3, 3}, 3, 4, false, StatusBadChannelCount, 0},
      {"null size first", {0, 5, 5}, {3, 3, 3}, 3, 4, true, StatusNullPointer, 0},
      {"depth 0", {100, 5, 0}, {3, 3, 3}, 1, 4, false, StatusBadSize, 0},
      {"kernel 3x3x0", {100, 5, 5}, {3, 3, 0}, 1, 4, false, StatusBadSize, 0},
      {"kernel size before channels", {100, 5, 5}, {-1, 3, 3}, 3, 4, false, StatusBadSize, 0},
      // (4 w + 64) * N against INT32_MAX: the last width that fits and the first
      // that does not, at 4 threads and at 1; and widths where the int32 form
      // wraps to a small or negative size.
      {"largest at 4", {134217711, 1, 1}, {3, 3, 3}, 1, 4, false, StatusOk, 2147483632},
      {"too large at 4", {134217712, 1, 1}, {3, 3, 3}, 1, 4, false, StatusBadSize, 0},
      {"largest at 1", {536870895, 1, 1}, {3, 3, 3}, 1, 1, false, StatusOk, 2147483644},
      {"too large at 1", {536870896, 1, 1}, {3, 3, 3}, 1, 1, false, StatusBadSize, 0},
      {"wraps small", {1073741808, 1, 1}, {3, 3, 3}, 1, 1, false, StatusBadSize, 0},
      {"wraps negative", {INT_MAX, 1, 1}, {5, 5, 5}, 1, 15, false, StatusBadSize, 0},
  };
  for (const Case& c : cases) {
    threads.Set(c.threads);
    int32_t size = -77;
    EXPECT_EQ(c.want, zylrFilterGetBufSize(c.dst, c.kernel, c.channels, c.nullSize ? nullptr : &size))
        << c.what;
    EXPECT_EQ(c.want == StatusOk ? c.size : -77, size) << c.what;
  }
}

// A valid 3x3x3 call on 8 x 4 x 3 voxels; each case breaks one thing.
struct Call {
  bool nullSrc = false, nullDst = false, nullKernel = false, nullBuffer = false;
  VolumeSize dst{8, 4, 3};
  VolumeSize kernel{3, 3, 3};
  int32_t divisor = 9;
};

TEST(FilterExports, ChecksInOrderAndWritesNothingOnFailure) {
  const ThreadCount threads(1);
  struct Case {
    const char* what;
    Call call;
    Status want;
  };
  auto with = [](auto change) {
    Call c;
    change(c);
    return c;
  };
  const Case cases[] = {
      {"divisor 0", with([](Call& c) { c.divisor = 0; }), StatusBadSize},
      {"null kernel before divisor 0", with([](Call& c) {
         c.nullKernel = true;
         c.divisor = 0;
       }),
       StatusNullPointer},
      {"null source", with([](Call& c) { c.nullSrc = true; }), StatusNullPointer},
      {"null destination", with([](Call& c) { c.nullDst = true; }), StatusNullPointer},
      {"kernel 3x3x0", with([](Call& c) { c.kernel = {3, 3, 0}; }), StatusBadSize},
      {"kernel width -1", with([](Call& c) { c.kernel = {-1, 3, 3}; }), StatusBadSize},
      {"destination height 0", with([](Call& c) { c.dst.height = 0; }), StatusBadSize},
      {"destination width -5", with([](Call& c) { c.dst.width = -5; }), StatusBadSize},
      {"null buffer, 3x3x3", with([](Call& c) { c.nullBuffer = true; }), StatusNullPointer},
      {"null buffer, 5x5x5, before sizes", with([](Call& c) {
         c.nullBuffer = true;
         c.kernel = {5, 5, 5};
         c.divisor = 0;
       }),
       StatusNullPointer},
      {"null buffer, 3x3x5 never uses it", with([](Call& c) {
         c.nullBuffer = true;
         c.kernel = {3, 3, 5};
       }),
       StatusOk},
      {"null buffer, 1x1x1 never uses it", with([](Call& c) {
         c.nullBuffer = true;
         c.kernel = {1, 1, 1};
       }),
       StatusOk},
  };
  for (const Case& c : cases) {
    const Call& a = c.call;
    // The source reaches what every accepted shape needs; a failing call reads nothing.
    const FilterShape s{{8, 4, 3}, {5, 5, 7}, {2, 2, 3}};
    FilterSource src(s);
    src.FillRandom(5, -1000, 1000);
    const std::vector<int32_t> taps(125, 1);
    FilterDest dst(s.dst);
    testing_support::Guarded<uint8_t> buffer(size_t(FilterBufferBytes(8, 1)), 0, 0xC3);
    const std::vector<uint8_t> before = dst.Snapshot(), bufferBefore = buffer.Snapshot();
    const Status got = zylrFilter_16s_C1PV(
        a.nullSrc ? nullptr : src.planes(), src.stepBytes(), a.nullDst ? nullptr : dst.planes(),
        dst.stepBytes(), a.dst, a.nullKernel ? nullptr : taps.data(), a.kernel, {1, 1, 1},
        a.divisor, a.nullBuffer ? nullptr : buffer.data());
    EXPECT_EQ(c.want, got) << c.what;
    if (c.want != StatusOk) {
      EXPECT_TRUE(dst.Unchanged(before)) << c.what;
      EXPECT_TRUE(buffer.Unchanged(bufferBefore)) << c.what;
    } else {
      EXPECT_TRUE(dst.OnlyBlockWritten()) << c.what;
    }
  }
}

// A width whose buffer size the query refuses is refused by the filter as
// well, before anything is read: the source and destination arrays here hold
// no planes at all.
TEST(FilterExports, RefusesTheWidthsTheQueryRefuses) {
  const ThreadCount threads(4);
  const int16_t* const src[1] = {nullptr};
  int16_t* const dst[1] = {nullptr};
  uint8_t buffer[64];
  const std::vector<int32_t> taps(27, 1);
  for (VolumeSize k : {VolumeSize{3, 3, 3}, VolumeSize{1, 1, 1}}) {
    EXPECT_EQ(StatusBadSize, zylrFilter_16s_C1PV(src, 2, dst, 2, {134217712, 1, 1}, taps.data(), k,
                                                 {0, 0, 0}, 1, buffer));
    threads.Set(1);
    EXPECT_EQ(StatusBadSize, zylrFilter_16s_C1PV(src, 2, dst, 2, {536870896, 1, 1}, taps.data(), k,
                                                 {0, 0, 0}, 1, buffer));
    threads.Set(4);
  }
}

// Steps are used as whole elements rounded down: a destination step of
// -2 s + 1 bytes acts as -s elements, so planes that point at their last row
// receive the block upside down; a source step of 2 s + 1 bytes acts as s.
TEST(FilterExports, ByteStepsRoundDownAndMayBeNegative) {
  const ThreadCount threads(1);
  const FilterShape s{{9, 4, 2}, {3, 3, 3}, {1, 1, 1}};
  FilterSource src(s, 1);
  src.FillRandom(17, -32768, 32767);
  const std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, 18, -18, 18);
  const std::vector<int16_t> want = filter_test::ExactReference(src, s, taps, 1);

  FilterDest dst(s.dst);
  std::vector<int16_t*> lastRows;
  for (int32_t z = 0; z < s.dst.depth; ++z)
    lastRows.push_back(dst.planes()[z] + (s.dst.height - 1) * dst.stepElements());
  int32_t size = 0;
  ASSERT_EQ(StatusOk, zylrFilterGetBufSize(s.dst, s.kernel, 1, &size));
  testing_support::Guarded<uint8_t> buffer{size_t(size)};
  ASSERT_EQ(StatusOk, zylrFilter_16s_C1PV(src.planes(), src.stepBytes(), lastRows.data(),
                                          -dst.stepBytes() + 1, s.dst, taps.data(), s.kernel,
                                          s.anchor, 1, buffer.data()));
  EXPECT_TRUE(dst.OnlyBlockWritten());
  size_t n = 0;
  for (int32_t z = 0; z < s.dst.depth; ++z)
    for (int32_t y = 0; y < s.dst.height; ++y)
      for (int32_t x = 0; x < s.dst.width; ++x)
        EXPECT_EQ(want[n++], dst.at(x, s.dst.height - 1 - y, z)) << x << "," << y << "," << z;
}

// Results on several threads, each with the buffer sized under its own count,
// are those of one thread. With the threads granted as requested, the slices
// lie (4 w + 64) bytes apart and the last byte of each is never written.
TEST(FilterExports, EveryThreadCountGivesTheSameVoxels) {
  const ThreadCount threads(1);
  struct Case {
    FilterShape shape;
    int32_t divisor;
  };
  const Case cases[] = {
      {{{32, 32, 32}, {3, 3, 3}, {1, 1, 1}}, 27},
      {{{32, 32, 32}, {5, 5, 5}, {2, 0, 4}}, 125},
      {{{32, 32, 32}, {3, 3, 5}, {1, 1, 2}}, 16},
      {{{16, 16, 17}, {3, 3, 3}, {0, 2, 1}}, 1},  // the remainder plane on the last thread
      {{{15, 20, 20}, {5, 5, 5}, {2, 2, 2}}, 3},  // too narrow to fork
  };
  uint32_t seed = 900;
  for (const Case& c : cases) {
    const FilterShape& s = c.shape;
    FilterSource src(s);
    src.FillRandom(seed++, -32768, 32767);
    const std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, seed++, -300, 300);
    threads.Set(1);
    const std::vector<int16_t> serial = filter_test::FilterThroughExport(src, s, taps, c.divisor);
    for (int n : {3, 4}) {
      threads.Set(n);
      int32_t size = 0;
      ASSERT_EQ(StatusOk, zylrFilterGetBufSize(s.dst, s.kernel, 1, &size));
      const int64_t slice = FilterSliceBytes(s.dst.width);
      ASSERT_EQ(slice * n, size);
      testing_support::Guarded<uint8_t> buffer(size_t(size), 0, 0xC3);
      FilterDest dst(s.dst);
      ASSERT_EQ(StatusOk, zylrFilter_16s_C1PV(src.planes(), src.stepBytes(), dst.planes(),
                                              dst.stepBytes(), s.dst, taps.data(), s.kernel,
                                              s.anchor, c.divisor, buffer.data()));
      EXPECT_EQ(serial, dst.Block()) << "threads " << n << " depth " << s.dst.depth;
      EXPECT_TRUE(dst.OnlyBlockWritten());
      EXPECT_TRUE(buffer.GuardsIntact());
      if (!omp_get_dynamic()) {
        for (int t = 0; t < n; ++t)
          EXPECT_EQ(0xC3, buffer[size_t((t + 1) * slice - 1)]) << "slice " << t;
      }
    }
  }
}

// Called from inside an active parallel region with no further level
// allowed, each call runs on its own thread in the first slice.
TEST(FilterExports, InsideAParallelRegionTheCallRunsOnItsThread) {
  const ThreadCount threads(1);
  const FilterShape s{{20, 18, 17}, {5, 5, 5}, {2, 2, 2}};
  FilterSource src(s);
  src.FillRandom(77, -32768, 32767);
  const std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, 78, -1000, 1000);
  const std::vector<int16_t> serial = filter_test::FilterThroughExport(src, s, taps, 7);
  threads.Set(4);
  const int levels = omp_get_max_active_levels();
  omp_set_max_active_levels(1);
  std::vector<std::vector<int16_t>> got(2);
#pragma omp parallel num_threads(2)
  got[size_t(omp_get_thread_num())] = filter_test::FilterThroughExport(src, s, taps, 7);
  omp_set_max_active_levels(levels);
  for (const auto& g : got) {
    if (!g.empty()) {
      EXPECT_EQ(serial, g);
    }
  }
}

}  // namespace
