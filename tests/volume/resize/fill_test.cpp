/*
 * Runs eight fill kernels over three sample types and checks that each one writes its pixel
 * repeated over the whole run and nothing beyond it. A table holds every kernel behind one
 * byte-pointer signature, so a single parameterized test can sweep widths, destination offsets and
 * both nonTemporal values. For each run the pixel is expanded into a pattern buffer, the kernel
 * fills the destination from it, and the result is compared with bytes computed from the pixel
 * itself. A second test pins three short runs byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/resize/row_run_support.h"
#include "volume/resize/channel_kernels.h"

namespace {

using row_test::InputRun;
using testing_support::Guarded;

using ByteKernel = void (*)(const uint8_t*, uint8_t*, int32_t, int32_t);

// The kernel is a template argument, so each instantiation is a plain function that fits
// ByteKernel. Only the pointers are cast; n passes through unchanged and stays a byte count for
// every sample type.
template <class T, SetKernel<T> K>
void OnBytes(const uint8_t* p, uint8_t* d, int32_t n, int32_t nonTemporal) {
  K(reinterpret_cast<const T*>(p), reinterpret_cast<T*>(d), n, nonTemporal);
}

struct FillCase {
  const char* name;
  ByteKernel kernel;
  size_t sampleBytes;
  size_t pixelBytes;
  size_t patternBytes;  // the least the member's table allows
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// Except for 8u C1, patternBytes is the least common multiple of 16 and the pixel size, plus 16
// minus the sample size: 48 + 15 = 63 for 8u C3, 16 + 12 = 28 for 32f C4.
const FillCase kFillCases[] = {
    {"owniSet_8u_C1_J4", OnBytes<uint8_t, owniSet_8u_C1_J4>, 1, 1, 16},
    {"owniSet_8u_C3_J4", OnBytes<uint8_t, owniSet_8u_C3_J4>, 1, 3, 63},
    {"owniSet_8u_C4_J4", OnBytes<uint8_t, owniSet_8u_C4_J4>, 1, 4, 31},
    {"owniSet_16s_C1_J4", OnBytes<int16_t, owniSet_16s_C1_J4>, 2, 2, 30},
    {"owniSet_16s_C3_J4", OnBytes<int16_t, owniSet_16s_C3_J4>, 2, 6, 62},
    {"owniSet_16s_C4_J4", OnBytes<int16_t, owniSet_16s_C4_J4>, 2, 8, 30},
    {"owniSet_32f_C3_J4", OnBytes<float, owniSet_32f_C3_J4>, 4, 12, 60},
    {"owniSet_32f_C4_J4", OnBytes<float, owniSet_32f_C4_J4>, 4, 16, 28},
};

// The pattern of a fill: its pixel repeated from the first byte, in a buffer of
// exactly the length the member may read.
void MakePattern(InputRun& pattern, const std::vector<uint8_t>& pixel) {
  // The length need not be a whole number of pixels: 31 bytes of a 4-byte pixel end after its
  // third byte.
  for (size_t i = 0; i < pattern.size(); ++i) pattern.data()[i] = pixel[i % pixel.size()];
}

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, EveryPixelOfEveryWidthAndOffsetHoldsTheValue) {
  const FillCase& c = GetParam();
  EXPECT_EQ(c.patternBytes,
            static_cast<size_t>(SetRowPatternBytes(static_cast<int>(c.sampleBytes),
                                                   static_cast<PixelLayout>(c.pixelBytes / c.sampleBytes))));
  std::mt19937 rng(99);
  for (int width : row_test::SweepWidths())
    for (size_t dstOff : row_test::SampleOffsets(c.sampleBytes))
      for (int32_t nonTemporal : {0, 1}) {
        std::vector<uint8_t> pixel(c.pixelBytes);
        row_test::FillRandom(pixel.data(), pixel.size(), rng);
        InputRun pattern(c.patternBytes, 0);
        MakePattern(pattern, pixel);
        const size_t bytes = static_cast<size_t>(width) * c.pixelBytes;
        Guarded<uint8_t> dst(bytes, dstOff);
        // Random old contents make a byte the kernel skips show up as a mismatch in nearly every
        // case.
        row_test::FillRandom(dst.data(), bytes, rng);
        std::vector<uint8_t> expected(bytes);
        for (size_t i = 0; i < bytes; ++i) expected[i] = pixel[i % c.pixelBytes];
        c.kernel(pattern.data(), dst.data(), static_cast<int32_t>(bytes), nonTemporal);
        // Stopping at the first bad run gives one message per kernel instead of one for each
        // combination.
        if (!dst.Unchanged(expected) || !dst.GuardsIntact()) {
          ADD_FAILURE() << c.name << ": width " << width << ", dst offset " << dstOff << ", nonTemporal "
                        << nonTemporal << (dst.GuardsIntact() ? "" : ", guard bytes overwritten");
          return;
        }
      }
}

INSTANTIATE_TEST_SUITE_P(Members, Fill, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// Runs whose layout the body plan fixes: ten 3-byte pixels (one unaligned
// vector, then pixels laid back from the end) and six 16-byte pixels from a dst
// 4 bytes past a boundary (unaligned head, one block, one pixel ending the run).
TEST(FillCases, PinnedRuns) {
  struct Pinned {
    ByteKernel kernel;
    size_t pixelBytes, patternBytes, dstOff;
    int32_t bytes;
  };
  const Pinned cases[] = {
      {OnBytes<uint8_t, owniSet_8u_C3_J4>, 3, 63, 0, 30},
      {OnBytes<uint8_t, owniSet_8u_C3_J4>, 3, 63, 5, 30},
      {OnBytes<float, owniSet_32f_C4_J4>, 16, 28, 4, 96},
  };
  for (const Pinned& p : cases) {
    std::vector<uint8_t> pixel(p.pixelBytes);
    // Every byte of the pixel differs (0xA0 to 0xAF for 16 bytes), so a swapped channel or a
    // shifted phase cannot pass.
    for (size_t i = 0; i < pixel.size(); ++i) pixel[i] = static_cast<uint8_t>(0xA0 + i);
    InputRun pattern(p.patternBytes, 0);
    MakePattern(pattern, pixel);
    Guarded<uint8_t> dst(static_cast<size_t>(p.bytes), p.dstOff, 0);
    p.kernel(pattern.data(), dst.data(), p.bytes, 0);
    for (int32_t i = 0; i < p.bytes; ++i) ASSERT_EQ(pixel[i % p.pixelBytes], dst[i]) << "byte " << i;
    EXPECT_TRUE(dst.GuardsIntact());
  }
}

}  // namespace
