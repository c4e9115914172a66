// Random sweep over the six resize exports: every mode, both layouts, flipped
// and padded volumes, sources of one to forty voxels per axis (cubic below three
// included), strong enlargements and reductions, clipped regions and one to four
// threads. Written voxels near the reference, nothing else touched, the work
// buffer of the queried size not overrun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>

#include "core/zylcore.h"
#include "tests/volume/resize/cubic_reference.h"
#include "tests/volume/resize/linear_reference.h"
#include "tests/volume/resize/resize_checks.h"
#include "tests/volume/resize/resize_harness.h"

namespace {

using resize_test::ResizeArgs;
using resize_test::TestVolume;

// Limits a reference value to the range of T without rounding it; the tolerance covers the
// rounding. The lower bound of 0 suits the unsigned sample types, and float passes through
// unlimited.
template <class T>
double Sat(double v) {
  if (std::is_same_v<T, float>) return v;
  return std::clamp(v, 0.0, double(std::numeric_limits<T>::max()));
}

template <class T>
void Sweep(uint32_t seed, int iterations) {
  // The fixed seed repeats the same cases in a given build. Adding, removing or reordering a draw
  // changes all the cases after it.
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const double factors[] = {0.3, 0.5, 0.77, 1.0, 1.6, 2.0, 3.0, 5.0, 9.0, 17.0};
  const int modes[] = {InterNearest, InterLinear, InterCubic, InterBSpline, InterCatmullRom,
                       InterBCCubic};
  int ran = 0;
  for (int it = 0; it < iterations; ++it) {
    // Half the cases stay within 9 voxels per axis, which makes sizes below three frequent.
    const int big = pick(0, 1) ? 9 : 40;
    const int w = pick(1, big), h = pick(1, big), d = pick(1, big);
    TestVolume<T> src(w, h, d, pick(0, 3), pick(0, 5), pick(0, 1), pick(0, 1));
    resize_test::FillRandom(src, seed + it);
    ResizeArgs a;
    a.srcVoi.x = pick(0, w - 1);
    a.srcVoi.y = pick(0, h - 1);
    a.srcVoi.z = pick(0, d - 1);
    // With the start at up to w - 1 and a width of up to w + 2, the region may run past the far
    // side and need trimming.
    a.srcVoi.width = pick(1, w + 2);
    a.srcVoi.height = pick(1, h + 2);
    a.srcVoi.depth = pick(1, d + 2);
    for (int k = 0; k < 3; ++k) {
      // The bounds of this draw and of the mode draw below must follow the lengths of their
      // tables.
      a.factor[k] = factors[pick(0, 9)];
      a.shift[k] = pick(-30, 30) / 10.0;
    }
    a.interpolation = modes[pick(0, 5)];
    Cuboid full;
    // Empty results are skipped here. Success also means sizes of at least 1, which the clipping
    // draws below need for valid bounds.
    if (zylrGetResizeCuboid(a.srcVoi, &full, a.factor[0], a.factor[1], a.factor[2], a.shift[0],
                            a.shift[1], a.shift[2], a.interpolation) != StatusOk)
      continue;
    // Keeps the run short: 40 voxels at factor 17 give 680 per axis, far over the limit.
    if (full.width * double(full.height) * full.depth > 150000) continue;
    a.dstVoi = full;
    // About one case in three moves and resizes the region in x and z, and it may then reach past
    // the image; y keeps its full range.
    if (pick(0, 2) == 0) {
      a.dstVoi.x += pick(0, full.width / 2);
      a.dstVoi.width = pick(1, full.width);
      a.dstVoi.z += pick(0, full.depth / 2);
      a.dstVoi.depth = pick(1, full.depth + 2);
    }
    ++ran;
    const bool pv = pick(0, 1);
    zylSetNumThreads(pick(1, 4));
    // Samples come from the whole volume, not just the region of interest, so the references may
    // use neighbours outside that region.
    const auto sample = [&](int32_t x, int32_t y, int32_t z) { return double(src.at(x, y, z)); };
    const auto reference = [&](int32_t x, int32_t y, int32_t z) {
      if (a.interpolation == InterNearest)
        return sample(resize_test::NearestSource(x, a.factor[0], a.shift[0], w),
                      resize_test::NearestSource(y, a.factor[1], a.shift[1], h),
                      resize_test::NearestSource(z, a.factor[2], a.shift[2], d));
      if (a.interpolation == InterLinear)
        return Sat<T>(linear_reference::Trilinear(a.factor, a.shift, x, y, z, w, h, d, sample));
      return Sat<T>(cubic_reference::Tricubic(a.interpolation, a.factor, a.shift, x, y, z, w, h,
                                              d, sample));
    };
    // 8u linear border strips round to whole levels after each axis: up to 1.5.
    const double allowed =
        std::is_same_v<T, float> ? 1e-4 * (resize_test::MaxAbs(src) + 1)
        : (std::is_same_v<T, uint8_t> && a.interpolation == InterLinear ? 1.5 : 1.0);
    char what[160];
    snprintf(what, sizeof what, "it %d src %dx%dx%d mode %d pv %d", it, w, h, d, a.interpolation,
             int(pv));
    resize_test::RunChecked(src, a, pv, allowed, reference, what);
    // Stops at the first failing case, whose text carries the iteration; the thread count is still
    // reset below.
    if (::testing::Test::HasFailure()) break;
  }
  zylSetNumThreads(0);
  // Fails if the skips above leave almost nothing tested: 500 iterations need more than 50 cases
  // run.
  EXPECT_GT(ran, iterations / 10);
}

TEST(ResizeSweep, U8) { Sweep<uint8_t>(1, 500); }
TEST(ResizeSweep, U16) { Sweep<uint16_t>(2, 500); }
TEST(ResizeSweep, F32) { Sweep<float>(3, 500); }

}  // namespace
