// The general path of the 3D convolution: the divisor rule with its rounding
// and saturation, wrapped products, the reversed window, and the SSE2 row
// kernels against the scalar one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "tests/volume/transform/support/filter_harness.h"
#include "tests/volume/transform/support/filter_reference.h"
#include "volume/transform/filter_kernel.h"

namespace {

using filter_test::FilterShape;
using filter_test::FilterSource;

TEST(FilterDivisor, PowersOfTwoShiftAndEveryOtherValueDividesAsAFloat) {
  struct Case {
    int32_t divisor;
    FilterRuleKind kind;
    int32_t shift;
    double divideBy;
  };
  const Case cases[] = {
      {1, FilterRuleKind::None, 0, 0},
      {2, FilterRuleKind::Shift, 1, 0},
      {16, FilterRuleKind::Shift, 4, 0},
      {1 << 30, FilterRuleKind::Shift, 30, 0},
      {3, FilterRuleKind::Divide, 0, 3.0},
      {-2, FilterRuleKind::Divide, 0, -2.0},
      {-1, FilterRuleKind::Divide, 0, -1.0},
      {INT_MIN, FilterRuleKind::Divide, 0, -2147483648.0},
      {INT_MAX, FilterRuleKind::Divide, 0, 2147483648.0},
      {16777217, FilterRuleKind::Divide, 0, 16777216.0},
  };
  for (const Case& c : cases) {
    const FilterDivisor r = FilterDivisorOf(c.divisor);
    EXPECT_EQ(c.kind, r.kind) << c.divisor;
    if (c.kind == FilterRuleKind::Shift) {
      EXPECT_EQ(c.shift, r.shift) << c.divisor;
    }
    if (c.kind == FilterRuleKind::Divide) {
      EXPECT_EQ(c.divideBy, r.divisor) << c.divisor;
    }
  }
}

// The voxels of a 9 x 1 x 1 block (one 8-column step and one column for the
// scalar kernel) under a 1 x 1 x kd kernel: source plane p holds samples[p]
// everywhere and the reversal multiplies it by taps[kd - 1 - p], so every
// voxel has the same window sum. Returns that voxel, or -12345 if they differ.
int16_t OneVoxel(const std::vector<int16_t>& samples, const std::vector<int32_t>& taps,
                 int32_t divisor) {
  const int32_t kd = int32_t(taps.size());
  const FilterShape s{{9, 1, 1}, {1, 1, kd}, {0, 0, kd - 1}};
  FilterSource src(s);
  src.FillWith([&](int64_t, int64_t, int64_t p) { return samples[size_t(p)]; });
  const std::vector<int16_t> got = filter_test::FilterThroughExport(src, s, taps, divisor);
  for (int16_t v : got)
    if (v != got[0]) return -12345;
  return got[0];
}

TEST(FilterGeneral, DivisorRoundingAndSaturation) {
  struct Case {
    int32_t divisor;
    std::vector<int16_t> samples;
    std::vector<int32_t> taps;
    int16_t want;
  };
  const Case cases[] = {
      // Shift by 1 and 2: halves to even, negative sums too.
      {2, {5}, {1}, 2}, {2, {7}, {1}, 4}, {2, {-5}, {1}, -2}, {2, {-7}, {1}, -4},
      {2, {6}, {1}, 3}, {4, {6}, {1}, 2}, {4, {10}, {1}, 2}, {4, {-6}, {1}, -2},
      {4, {-10}, {1}, -2}, {4, {11}, {1}, 3},
      // Division.
      {-2, {5}, {1}, -2}, {-2, {7}, {1}, -4}, {6, {3}, {1}, 0}, {6, {-3}, {1}, 0},
      {6, {9}, {1}, 2}, {6, {15}, {1}, 2}, {6, {16}, {1}, 3},
      // Saturation: 40000, -40000, 100000, -98305, 98300 (32766.67).
      {1, {20000}, {2}, 32767}, {1, {-20000}, {2}, -32768}, {3, {25000}, {4}, 32767},
      {3, {-19661}, {5}, -32768}, {3, {19660}, {5}, 32767},
      // 16777217 divides as 16777216: 25165824 is 1.5, a tie to even 2.
      {16777217, {24576}, {1024}, 2},
      // -65536 * 32767 over 65536; -65536 * -32768 = 2^31 wraps to -2^31.
      {65536, {32767}, {-65536}, -32767}, {65536, {-32768}, {-65536}, -32768},
      // The most negative divisor divides: two products of 2^30 sum to 2^31.
      {INT_MIN, {-32768, -32768}, {-32768, -32768}, -1},
      // Shift of the largest power of two, and of a negative sum near a tie.
      {1 << 30, {-32768, -32768}, {32768, 32768}, -2}, {1 << 30, {16384}, {32768}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, OneVoxel(c.samples, c.taps, c.divisor))
        << "divisor " << c.divisor << " first sample " << c.samples[0];
}

// Shapes that take the general path, anchors inside and outside the kernel.
struct RandomCase {
  FilterShape shape;
  int32_t divisor;
  int32_t tapLo, tapHi;
};

const RandomCase kRandomCases[] = {
    {{{11, 4, 3}, {3, 3, 5}, {1, 2, 3}}, 1, -40, 40},
    {{{9, 3, 2}, {7, 7, 7}, {6, 0, 2}}, 8, -40, 40},
    {{{10, 3, 4}, {4, 2, 3}, {-2, 3, 1}}, 7, -40, 40},
    {{{17, 2, 2}, {5, 5, 3}, {2, 2, 1}}, -3, -40, 40},
    {{{9, 2, 3}, {1, 1, 1}, {0, 0, 0}}, 16, -40, 40},
    {{{19, 2, 2}, {9, 2, 1}, {4, -1, 5}}, 27, -40, 40},
    // Wide taps: products wrap to 32 bits, the sum of them stays exact.
    {{{13, 3, 2}, {3, 3, 5}, {0, 2, 4}}, 1 << 20, INT_MIN, INT_MAX},
    {{{12, 2, 2}, {2, 3, 2}, {1, 1, 1}}, 1000003, INT_MIN, INT_MAX},
};

TEST(FilterGeneral, RandomKernelsGiveTheExactSum) {
  uint32_t seed = 7;
  for (const RandomCase& c : kRandomCases) {
    FilterSource src(c.shape, 1);  // odd byte step: used as whole elements
    src.FillRandom(seed++, -32768, 32767);
    const std::vector<int32_t> taps =
        filter_test::RandomTaps(c.shape.kernel, seed++, c.tapLo, c.tapHi);
    EXPECT_EQ(filter_test::ExactReference(src, c.shape, taps, c.divisor),
              filter_test::FilterThroughExport(src, c.shape, taps, c.divisor))
        << "kernel " << c.shape.kernel.width << "x" << c.shape.kernel.height << "x"
        << c.shape.kernel.depth;
  }
}

// Where the general path is exact: taps in [-65535, 65536] keep every product
// inside int32, and a divisor up to 2^24 in magnitude, or a power of two, is
// used as it is; the quotient is then exactly rounded.
TEST(FilterGeneral, ExactForTapsThatKeepProductsInsideInt32) {
  const FilterShape s{{19, 3, 2}, {5, 4, 3}, {2, 1, 1}};
  FilterSource src(s);
  uint32_t seed = 60;
  for (int trial = 0; trial < 3; ++trial) {
    src.FillRandom(seed++, -32768, 32767);
    std::vector<int32_t> taps = filter_test::RandomTaps(s.kernel, seed++, -65535, 65536);
    taps[0] = 65536;
    taps[1] = -65535;
    for (int32_t divisor : {1, 3, -2, 1 << 30, 16777215, -16777216, 1000003})
      EXPECT_EQ(filter_test::ExactReference(src, s, taps, divisor),
                filter_test::FilterThroughExport(src, s, taps, divisor))
          << "divisor " << divisor;
  }
  // Every sample -32768 under taps 65536: products of -2^31, not wrapped.
  src.Fill(-32768, 0);
  const std::vector<int32_t> taps(60, 65536);
  EXPECT_EQ(std::vector<int16_t>(19 * 3 * 2, -30720),
            filter_test::FilterThroughExport(src, s, taps, 1 << 22));
}

TEST(FilterGeneral, DeltaKernelsCopyAndShift) {
  const FilterShape copy{{9, 3, 2}, {1, 1, 1}, {0, 0, 0}};
  const FilterShape shift{{9, 3, 2}, {1, 1, 1}, {1, 0, 0}};
  for (const FilterShape& s : {copy, shift}) {
    FilterSource src(s);
    src.FillRandom(3, -32768, 32767);
    const std::vector<int16_t> got = filter_test::FilterThroughExport(src, s, {1}, 1);
    size_t n = 0;
    for (int32_t z = 0; z < s.dst.depth; ++z)
      for (int32_t y = 0; y < s.dst.height; ++y)
        for (int32_t x = 0; x < s.dst.width; ++x)
          ASSERT_EQ(src.at(x + s.anchor.x, y, z), got[n++]) << x << "," << y << "," << z;
  }
}

TEST(FilterGeneral, TapsAreNarrowInsideMinus32767To32767) {
  const std::vector<int32_t> narrow = {-32767, 0, 32767, 5};
  EXPECT_TRUE(FilterTapsNarrow(narrow.data(), 4));
  EXPECT_TRUE(FilterTapsNarrow(narrow.data(), 0));
  for (int32_t wide : {-32768, 32768, INT_MIN, INT_MAX}) {
    std::vector<int32_t> t = narrow;
    t[3] = wide;
    EXPECT_FALSE(FilterTapsNarrow(t.data(), 4)) << wide;
    EXPECT_TRUE(FilterTapsNarrow(t.data(), 3)) << "only the first count taps are looked at";
  }
}

// Every width around the 8-column step, narrow and wide taps; kernel widths
// 1 to 9 cover the odd last tap of a pair and a row of more than 8 taps.
// Full-range data saturates most voxels, so small samples and taps, whose
// quotients are mostly in range and often ties, run as well.
TEST(FilterGeneral, Sse2RowKernelsMatchTheScalarKernel) {
  struct Range {
    int32_t sample, narrowTap;
  };
  uint32_t seed = 100;
  for (Range r : {Range{32767, 32767}, Range{40, 40}}) {
    for (int32_t kw : {1, 2, 3, 8, 9}) {
      for (int32_t width = 1; width <= 17; ++width) {
        const FilterShape s{{width, 2, 2}, {kw, 2, 2}, {kw / 2, 1, 0}};
        FilterSource src(s);
        src.FillRandom(seed++, -r.sample - 1, r.sample);
        const std::vector<int32_t> narrow =
            filter_test::RandomTaps(s.kernel, seed++, -r.narrowTap, r.narrowTap);
        const std::vector<int32_t> wide =
            filter_test::RandomTaps(s.kernel, seed++, INT_MIN, INT_MAX);
        for (int32_t divisor : {1, 4, 27, -2, 6, -1, INT_MIN, 1 << 30}) {
          const auto scalar = filter_test::GeneralWith(&FilterGeneralRow, src, s, narrow, divisor);
          EXPECT_EQ(scalar,
                    filter_test::GeneralWith(&FilterGeneralRowSse2Narrow, src, s, narrow, divisor))
              << "kw " << kw << " width " << width << " divisor " << divisor;
          EXPECT_EQ(scalar,
                    filter_test::GeneralWith(&FilterGeneralRowSse2Wide, src, s, narrow, divisor))
              << "kw " << kw << " width " << width << " divisor " << divisor;
          EXPECT_EQ(filter_test::GeneralWith(&FilterGeneralRow, src, s, wide, divisor),
                    filter_test::GeneralWith(&FilterGeneralRowSse2Wide, src, s, wide, divisor))
              << "kw " << kw << " width " << width << " divisor " << divisor;
        }
      }
    }
  }
}

// The extreme samples with the extreme narrow taps: pair sums of 2 * 32767 *
// 32768 stay inside int32 on the pmaddwd form.
TEST(FilterGeneral, ExtremeSamplesAndNarrowTaps) {
  const FilterShape s{{16, 1, 1}, {8, 1, 1}, {7, 0, 0}};
  for (int32_t tap : {-32767, 32767}) {
    for (int16_t sample : {int16_t(-32768), int16_t(32767)}) {
      FilterSource src(s);
      src.Fill(sample, 0);
      const std::vector<int32_t> taps(8, tap);
      EXPECT_EQ(filter_test::ExactReference(src, s, taps, 1 << 20),
                filter_test::GeneralWith(&FilterGeneralRowSse2Narrow, src, s, taps, 1 << 20));
    }
  }
}

}  // namespace
