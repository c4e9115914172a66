// The 3x3x3 and 5x5x5 paths: single-precision accumulation and where it
// departs from the exact sum, the reversed window, the SSE2 kernels against
// the scalar ones, and the accumulator row's place in the buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/transform/support/filter_harness.h"
#include "tests/volume/transform/support/filter_reference.h"
#include "volume/transform/filter_kernel.h"

namespace {

using filter_test::FilterShape;
using filter_test::FilterSource;

TEST(FilterCube, OnlyExactCubesOfThreeAndFiveTakeTheCubePaths) {
  EXPECT_EQ(FilterPath::Cube3, FilterPathOf({3, 3, 3}));
  EXPECT_EQ(FilterPath::Cube5, FilterPathOf({5, 5, 5}));
  for (VolumeSize k : {VolumeSize{3, 3, 5}, VolumeSize{5, 5, 3}, VolumeSize{3, 3, 4},
                       VolumeSize{1, 1, 1}, VolumeSize{7, 7, 7}, VolumeSize{5, 3, 3}})
    EXPECT_EQ(FilterPath::General, FilterPathOf(k)) << k.width << "x" << k.height << "x" << k.depth;
}

// Delta kernels on the cube paths: the 1 at the centre with the centre as
// anchor copies; the 1 at tap 0 with anchor (1, 1, 1) reads src(x + 1, y + 1,
// z + 1), which only the reversal gives.
TEST(FilterCube, DeltaKernelsCopyAndProveTheReversal) {
  struct Case {
    int32_t n, tap, shift;
  };
  for (const Case c : {Case{3, 13, 0}, Case{3, 0, 1}, Case{5, 62, 0}, Case{5, 0, 2}}) {
    const int32_t a = c.n / 2;
    const FilterShape s{{9, 3, 3}, {c.n, c.n, c.n}, {a, a, a}};
    FilterSource src(s);
    src.FillRandom(uint32_t(c.tap + c.n), -32768, 32767);
    std::vector<int32_t> taps(size_t(c.n * c.n * c.n), 0);
    taps[size_t(c.tap)] = 1;
    const std::vector<int16_t> got = filter_test::FilterThroughExport(src, s, taps, 1);
    size_t n = 0;
    for (int32_t z = 0; z < 3; ++z)
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x)
          ASSERT_EQ(src.at(x + c.shift, y + c.shift, z + c.shift), got[n++])
              << "n " << c.n << " tap " << c.tap << " at " << x << "," << y << "," << z;
  }
}

// On a uniform source every voxel of a block has the same window sum; 9
// columns take the 8-column steps and the scalar kernels. Returns that voxel,
// or -12345 if they differ.
int16_t UniformVoxel(const std::vector<int16_t>& block) {
  for (int16_t v : block)
    if (v != block[0]) return -12345;
  return block[0];
}

// The cube path and the general path on a 3 x 3 x 4 kernel whose last plane
// of taps is 0: the same window sum.
struct Pair {
  int16_t cube, general;
};
Pair CubeAndGeneral(const std::vector<int32_t>& cubeTaps, int16_t sample, int32_t divisor) {
  const FilterShape cube{{9, 1, 1}, {3, 3, 3}, {1, 1, 1}};
  const FilterShape general{{9, 1, 1}, {3, 3, 4}, {1, 1, 1}};
  FilterSource cubeSrc(cube), generalSrc(general);
  cubeSrc.Fill(sample, 0);
  generalSrc.Fill(sample, 0);
  std::vector<int32_t> generalTaps = cubeTaps;
  generalTaps.resize(36, 0);
  return Pair{UniformVoxel(filter_test::FilterThroughExport(cubeSrc, cube, cubeTaps, divisor)),
              UniformVoxel(
                  filter_test::FilterThroughExport(generalSrc, general, generalTaps, divisor))};
}

TEST(FilterCube, SinglePrecisionDepartsFromTheExactSumWhereItMust) {
  // 91 / 14: 91 * float(1 / 14) is 6.5000005, so 7; exactly 6.5, a tie to 6.
  std::vector<int32_t> taps(27, 0);
  taps[13] = 91;
  Pair p = CubeAndGeneral(taps, 1, 14);
  EXPECT_EQ(7, p.cube);
  EXPECT_EQ(6, p.general);

  // Kernel rows of one plane summing to 33554433 and -33554432: the first
  // becomes 33554432 as a float, so 0 where the exact sum is 1. Window row
  // j of plane k, column 0, takes tap 26 - 3 (3 k + j).
  taps.assign(27, 0);
  taps[26] = 33554433;
  taps[23] = -33554432;
  p = CubeAndGeneral(taps, 1, 1);
  EXPECT_EQ(0, p.cube);
  EXPECT_EQ(1, p.general);

  // Three taps of 40000 in one kernel row over 32767: the row sum 3932040000
  // wraps to -362927296 before the conversion; exact products do not wrap.
  taps.assign(27, 0);
  taps[0] = taps[1] = taps[2] = 40000;
  p = CubeAndGeneral(taps, 32767, -200000);
  EXPECT_EQ(1815, p.cube);
  EXPECT_EQ(-19660, p.general);
}

TEST(FilterCube, SmallSumsAndSaturation) {
  struct Case {
    int32_t n;
    int16_t sample;
    int32_t centreTap;  // the others 0; 0 here means every tap 1
    int32_t divisor;
    int16_t want;
  };
  const Case cases[] = {
      {3, 32767, 0, 1, 32767},    // 884709 clamped
      {3, -32768, 0, 1, -32768},  // -884736 clamped
      {5, 32767, 0, 1, 32767},
      {5, -32768, 0, 1, -32768},
      {3, 5, 1, 2, 2},  // 2.5 to even
      {3, 7, 1, 2, 4},  // 3.5 to even
      {3, 5, 1, -2, -2},
      {5, -5, 1, 2, -2},
      {3, 1, 0, 27, 1},
      {5, 3, 0, 125, 3},
  };
  for (const Case& c : cases) {
    const int32_t a = c.n / 2;
    const FilterShape s{{9, 1, 1}, {c.n, c.n, c.n}, {a, a, a}};
    FilterSource src(s);
    src.Fill(c.sample, 0);
    std::vector<int32_t> taps(size_t(c.n * c.n * c.n), c.centreTap == 0 ? 1 : 0);
    if (c.centreTap != 0) taps[taps.size() / 2] = c.centreTap;
    EXPECT_EQ(c.want, UniformVoxel(filter_test::FilterThroughExport(src, s, taps, c.divisor)))
        << "n " << c.n << " sample " << c.sample << " divisor " << c.divisor;
  }
}

// Taps small enough that every float sum is exact: the cube paths give the
// exact convolution for divisors whose reciprocal cannot move a result
// across a tie (1, 8, and odd ones), on every width the SSE2 steps make special.
TEST(FilterCube, SmallTapsGiveTheExactSumOnEveryWidth) {
  uint32_t seed = 300;
  for (int32_t n : {3, 5}) {
    // |sum| <= n^3 * tapMax * 32768 < 2^24.
    const int32_t tapMax = n == 3 ? 18 : 4;
    for (int32_t width : {1, 7, 8, 9, 24, 25, 33}) {
      const FilterShape s{{width, 3, 2}, {n, n, n}, {n - 1 - (width % n), (width % 2), n / 2}};
      FilterSource src(s);
      src.FillRandom(seed++, -32768, 32767);
      const std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, seed++, -tapMax, tapMax);
      // The buffer one byte past a 64-byte boundary: the row starts 63 bytes in.
      for (int32_t divisor : {1, 8, 7, -3})
        EXPECT_EQ(filter_test::ExactReference(src, s, taps, divisor),
                  filter_test::FilterThroughExport(src, s, taps, divisor, 1))
            << "n " << n << " width " << width << " divisor " << divisor;
    }
  }
}

// Where the cube paths are exact: with the taps' magnitudes summing to at
// most 511 every row sum and float sum stays below 2^24 for any samples; a
// divisor whose magnitude is a power of two scales exactly, and one that is
// odd and at most 127 keeps the float scaling error (below 2^-8 for results
// in range) under its distance to a tie, 1 / (2 |divisor|).
TEST(FilterCube, ExactForTapMagnitudesUpTo511AndSmallOddOrPowerOfTwoDivisors) {
  uint32_t seed = 350;
  for (int32_t n : {3, 5}) {
    const FilterShape s{{21, 3, 2}, {n, n, n}, {n / 2, n / 2, n / 2}};
    FilterSource src(s);
    for (int trial = 0; trial < 4; ++trial) {
      src.FillRandom(seed++, -32768, 32767);
      // Random taps scaled down until their magnitudes sum to 511 at most,
      // and a last tap that brings the sum to exactly 511.
      std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, seed++, -60, 60);
      int32_t total = 0;
      for (int32_t& t : taps) {
        t = total + std::abs(t) > 511 ? 0 : t;
        total += std::abs(t);
      }
      taps.back() += taps.back() < 0 ? -(511 - total) : 511 - total;
      for (int32_t divisor : {1, -1, 2, -64, 1 << 20, 127, -125, 7})
        EXPECT_EQ(filter_test::ExactReference(src, s, taps, divisor),
                  filter_test::FilterThroughExport(src, s, taps, divisor))
            << "n " << n << " divisor " << divisor;
    }
    // All samples at an extreme, every tap of one sign.
    std::vector<int32_t> taps(size_t(n * n * n), 0);
    for (size_t i = 0; i < taps.size(); ++i) taps[i] = int32_t(511 / taps.size());
    taps[0] += int32_t(511 % taps.size());
    for (int16_t sample : {int16_t(-32768), int16_t(32767)}) {
      src.Fill(sample, 0);
      for (int32_t divisor : {1, 512, 127, -1024})
        EXPECT_EQ(filter_test::ExactReference(src, s, taps, divisor),
                  filter_test::FilterThroughExport(src, s, taps, divisor))
            << "n " << n << " sample " << sample << " divisor " << divisor;
    }
  }
}

// Any taps: the single-precision arithmetic as written per voxel, row sums
// wrapping, results saturating.
TEST(FilterCube, AnyTapsFollowTheSinglePrecisionSum) {
  uint32_t seed = 400;
  for (int32_t n : {3, 5}) {
    for (int32_t width : {8, 13}) {
      const FilterShape s{{width, 2, 3}, {n, n, n}, {0, n - 1, 1}};
      FilterSource src(s, 1);
      src.FillRandom(seed++, -32768, 32767);
      for (int32_t range : {200, 70000, INT_MAX}) {
        const std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, seed++, -range, range);
        for (int32_t divisor : {1, 6, 1 << 16, -200000, INT_MIN, 16777217})
          EXPECT_EQ(filter_test::SingleReference(src, s, taps, divisor),
                    filter_test::FilterThroughExport(src, s, taps, divisor))
              << "n " << n << " width " << width << " range " << range << " divisor " << divisor;
      }
    }
  }
}

// Every width around the 8- and 4-column steps; full-range data and small
// data whose results are mostly in range.
template <int N>
void ExpectSse2MatchesScalar(uint32_t seed) {
  for (int32_t range : {32767, 40}) {
    for (int32_t width = 1; width <= 35; ++width) {
      const FilterShape s{{width, 2, 2}, {N, N, N}, {N / 2, N / 2, N / 2}};
      FilterSource src(s);
      src.FillRandom(seed++, -range - 1, range);
      const std::vector<int32_t> narrow = filter_test::RandomTaps(s.kernel, seed++, -range, range);
      const std::vector<int32_t> wide = filter_test::RandomTaps(s.kernel, seed++, INT_MIN, INT_MAX);
      for (int32_t divisor : {1, 3, -2, 50000}) {
        const auto scalar =
            filter_test::CubeWith<N>(filter_test::kCubeScalar<N>, src, s, narrow, divisor);
        EXPECT_EQ(scalar,
                  filter_test::CubeWith<N>(filter_test::kCubeSse2Narrow<N>, src, s, narrow, divisor))
            << "width " << width << " divisor " << divisor;
        EXPECT_EQ(scalar,
                  filter_test::CubeWith<N>(filter_test::kCubeSse2Wide<N>, src, s, narrow, divisor))
            << "width " << width << " divisor " << divisor;
        EXPECT_EQ(filter_test::CubeWith<N>(filter_test::kCubeScalar<N>, src, s, wide, divisor),
                  filter_test::CubeWith<N>(filter_test::kCubeSse2Wide<N>, src, s, wide, divisor))
            << "width " << width << " divisor " << divisor;
      }
    }
  }
}

TEST(FilterCube, Sse2KernelsMatchTheScalarKernels) {
  ExpectSse2MatchesScalar<3>(500);
  ExpectSse2MatchesScalar<5>(600);
}

// The store on values around every rounding and clamping boundary, at every
// position of the 8- and 4-column steps.
TEST(FilterCube, StoreRoundsHalfToEvenAfterClamping) {
  const float special[] = {0.5f,     1.5f,     2.5f,     -0.5f,    -1.5f,     -2.5f,
                           -0.0f,    0.49999997f, 6.5000005f, 32766.5f, 32767.5f, 32768.0f,
                           -32767.5f, -32768.5f, -32769.0f, 1e9f,   -1e9f,     3.4e38f,
                           -3.4e38f, 16383.5f, -16384.5f, 1e-30f,    4.5f,      -4.4999995f};
  const int32_t count = int32_t(sizeof(special) / sizeof(special[0]));
  for (int32_t width = 0; width <= count; ++width) {
    for (int32_t rotate = 0; rotate < 8; ++rotate) {
      alignas(16) float acc[32];
      for (int32_t x = 0; x < width; ++x) acc[x] = special[(x + rotate) % count];
      testing_support::Guarded<int16_t> scalar{size_t(width)}, sse2{size_t(width)};
      FilterCubeStore(acc, 1.0f, scalar.data(), width);
      FilterCubeStoreSse2(acc, 1.0f, sse2.data(), width);
      for (int32_t x = 0; x < width; ++x) {
        const float v = std::fmin(std::fmax(acc[x], -32768.0f), 32767.0f);
        EXPECT_EQ(int16_t(std::nearbyint(v)), scalar[size_t(x)]) << acc[x];
        EXPECT_EQ(scalar[size_t(x)], sse2[size_t(x)]) << acc[x];
      }
      EXPECT_TRUE(scalar.GuardsIntact());
      EXPECT_TRUE(sse2.GuardsIntact());
    }
  }
}

// The accumulator row starts at the first 64-byte boundary at or after the
// slice and spans 4 * width bytes: with the slice one byte past a boundary it
// lies at bytes 63 .. 4 * width + 62, and no other byte is touched. Other
// kernels leave the buffer alone.
TEST(FilterCube, AccumulatorRowAtTheFirst64ByteBoundaryOfTheSlice) {
  for (int32_t n : {3, 5, 4}) {
    for (int32_t width : {1, 9, 33}) {
      const FilterShape s{{width, 2, 2}, {n, n, n}, {1, 1, 1}};
      FilterSource src(s);
      src.FillRandom(uint32_t(width * n), -32768, 32767);
      const std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, 9, -9, 9);
      const size_t bytes = size_t(FilterSliceBytes(width));
      testing_support::Guarded<uint8_t> slice(bytes, 1, 0xC3);
      filter_test::FilterDest dst(s.dst);
      ownrFilter_16s_C1PV(src.planes(), int32_t(src.stepElements()), dst.planes(),
                          int32_t(dst.stepElements()), width, 2, 2, taps.data(), s.kernel,
                          s.anchor, 3, slice.data());
      EXPECT_EQ(n == 4 ? filter_test::ExactReference(src, s, taps, 3)
                       : filter_test::SingleReference(src, s, taps, 3),
                dst.Block())
          << "n " << n;
      const size_t first = n == 4 ? bytes : 63, end = n == 4 ? bytes : 63 + 4 * size_t(width);
      bool touched = false;
      for (size_t b = 0; b < bytes; ++b) {
        if (b >= first && b < end) {
          touched = touched || slice[b] != 0xC3;
        } else {
          ASSERT_EQ(0xC3, slice[b]) << "n " << n << " width " << width << " byte " << b;
        }
      }
      EXPECT_EQ(n != 4, touched) << "n " << n << " width " << width;
      EXPECT_TRUE(slice.GuardsIntact());
    }
  }
}

TEST(FilterCube, ARunOfNoPlanesWritesNothing) {
  const FilterShape s{{8, 2, 1}, {3, 3, 3}, {1, 1, 1}};
  FilterSource src(s);
  const std::vector<int32_t> taps(27, 1);
  testing_support::Guarded<uint8_t> slice(size_t(FilterSliceBytes(8)), 0, 0xC3);
  filter_test::FilterDest dst(s.dst);
  const std::vector<uint8_t> before = dst.Snapshot();
  const std::vector<uint8_t> sliceBefore = slice.Snapshot();
  for (int32_t planes : {0, -1})
    ownrFilter_16s_C1PV(src.planes(), int32_t(src.stepElements()), dst.planes(),
                        int32_t(dst.stepElements()), 8, 2, planes, taps.data(), s.kernel, s.anchor,
                        1, slice.data());
  EXPECT_TRUE(dst.Unchanged(before));
  EXPECT_TRUE(slice.Unchanged(sliceBefore));
}

}  // namespace
