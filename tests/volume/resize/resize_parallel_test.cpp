// The packed 32f resize on several threads: the same voxels as one thread for
// every mode, thread count and region size around the fork threshold (the
// division rules are the shared plane split's, tested with it).
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/zylcore.h"
#include "tests/volume/resize/resize_harness.h"

namespace {

using resize_test::ResizeArgs;
using resize_test::TestVolume;

void FillRandom(TestVolume<float>& v, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int z = 0; z < v.depth(); ++z)
    for (int y = 0; y < v.height(); ++y)
      for (int x = 0; x < v.width(); ++x)
        v.at(x, y, z) = std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
}

// One resize into a fresh destination with a guarded buffer sized by the query
// under the configured thread count.
std::vector<uint8_t> RunResize(TestVolume<float>& src, const ResizeArgs& a) {
  const Cuboid& dv = a.dstVoi;
  TestVolume<float> dst(dv.x + dv.width + 1, dv.y + dv.height + 1, dv.z + dv.depth + 1, 1, 2);
  int32_t size = 0;
  EXPECT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, a.interpolation, &size));
  testing_support::Guarded<uint8_t> buf(size_t(size), 5);
  EXPECT_EQ(StatusOk, resize_test::Resize(false, src, dst, a, buf.data()));
  EXPECT_TRUE(buf.GuardsIntact()) << "slice overrun";
  EXPECT_TRUE(dst.memory().GuardsIntact());
  return dst.memory().Snapshot();
}

std::vector<uint8_t> RunWithThreads(TestVolume<float>& src, const ResizeArgs& a, int threads) {
  zylSetNumThreads(threads);
  return RunResize(src, a);
}

TEST(ResizeParallel, EveryThreadCountGivesTheSerialVoxels) {
  TestVolume<float> src(11, 10, 9);
  FillRandom(src, 41);
  const int modes[] = {InterNearest, InterLinear, InterCubic, InterBSpline, InterCatmullRom,
                       InterBCCubic};
  for (int extent : {15, 16, 19}) {
    for (int mode : modes) {
      // z factor 1.7: nearest repeats planes across run boundaries.
      const ResizeArgs a{{0, 0, 0, 11, 10, 9},
                         {0, 0, 0, extent, extent, extent},
                         {extent / 11.0, extent / 10.0, 1.7},
                         {0, 0, 0.1},
                         mode};
      const std::vector<uint8_t> serial = RunWithThreads(src, a, 1);
      for (int threads : {2, 3, 8, 16})
        ASSERT_EQ(serial, RunWithThreads(src, a, threads)) << "extent " << extent << " mode " << mode
                                                << " threads " << threads;
    }
  }
  zylSetNumThreads(0);
}

// A destination region far wider than what is written, whose buffer size the
// query refuses: the slices cannot be derived from it, so the call runs on the
// calling thread in a buffer sized for the written range, with the same voxels.
TEST(ResizeParallel, RegionTooLargeToSizeRunsOnOneSlice) {
  TestVolume<float> src(16, 16, 16);
  FillRandom(src, 43);
  for (int mode : {InterLinear, InterCatmullRom}) {
    const ResizeArgs clipped{{0, 0, 0, 16, 16, 16}, {0, 0, 0, 16, 16, 16}, {1, 1, 1}, {0, 0, 0},
                             mode};
    const std::vector<uint8_t> serial = RunWithThreads(src, clipped, 1);
    ResizeArgs wide = clipped;
    wide.dstVoi = Cuboid{0, 0, 0, 1 << 30, 1 << 30, 1 << 30};
    int32_t size = 0;
    zylSetNumThreads(4);
    ASSERT_EQ(StatusBadSize, zylrResizeGetBufSize(wide.srcVoi, wide.dstVoi, 1, mode, &size));
    zylSetNumThreads(1);
    ASSERT_EQ(StatusOk, zylrResizeGetBufSize(clipped.srcVoi, clipped.dstVoi, 1, mode, &size));
    zylSetNumThreads(4);
    TestVolume<float> dst(17, 17, 17, 1, 2);
    testing_support::Guarded<uint8_t> buf(size_t(size), 5);
    EXPECT_EQ(StatusOk, resize_test::Resize(false, src, dst, wide, buf.data()));
    EXPECT_TRUE(buf.GuardsIntact()) << "slice overrun";
    EXPECT_TRUE(dst.memory().GuardsIntact());
    EXPECT_EQ(serial, dst.memory().Snapshot()) << "mode " << mode;
  }
  zylSetNumThreads(0);
}

// Called from inside an active parallel region with no further active level
// allowed, the runtime may not fork: each call runs its whole region on its
// own thread at the start of its buffer and still gives the serial voxels.
TEST(ResizeParallel, InsideAParallelRegionTheBodyRunsOnTheCallingThread) {
  TestVolume<float> src(11, 10, 9);
  FillRandom(src, 42);
  const ResizeArgs a{{0, 0, 0, 11, 10, 9}, {0, 0, 0, 20, 18, 17}, {20 / 11.0, 1.8, 17 / 9.0},
                     {0, 0, 0}, InterBSpline};
  const std::vector<uint8_t> serial = RunWithThreads(src, a, 1);
  zylSetNumThreads(4);
  const int levels = omp_get_max_active_levels();
  omp_set_max_active_levels(1);
  std::vector<std::vector<uint8_t>> got(2);
#pragma omp parallel num_threads(2)
  got[size_t(omp_get_thread_num())] = RunResize(src, a);
  omp_set_max_active_levels(levels);
  zylSetNumThreads(0);
  for (const auto& g : got) EXPECT_EQ(serial, g);
}

}  // namespace
