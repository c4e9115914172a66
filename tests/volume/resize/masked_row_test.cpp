/*
 * Checks twelve masked row kernels, six copies and six pattern fills, against a plain per-pixel
 * loop. Each table entry carries a byte-typed wrapper of its kernel and the sizes needed to build
 * input for it. Sweep builds source, mask and destination, works out the wanted bytes, then calls
 * the kernel and compares. Two further tests call copy kernels directly with fixed masks, without
 * the reference loop.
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

using ByteKernel = void (*)(const uint8_t*, uint8_t*, int32_t, const uint8_t*);

// The kernel is a template argument, so each instantiation is a plain function that fits
// ByteKernel, and kernels of different sample types can share one table. n is passed on unchanged
// and counts pixels, not samples or bytes.
template <class T, MaskedCopyKernel<T> K>
void OnBytes(const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
  K(reinterpret_cast<const T*>(s), reinterpret_cast<T*>(d), n, m);
}

struct MaskedCase {
  const char* name;
  ByteKernel kernel;
  size_t sampleBytes;
  size_t pixelBytes;
  bool fill;           // source is a pattern of repeated pixels, not a run
  // Each fill uses a whole number of pixels, such as 24 = 8 pixels of 3 bytes or 2 pixels of 12
  // bytes, so the repeated pixel never breaks off inside the pattern. Copies leave it 0 because
  // their source is as long as the row.
  size_t patternBytes; // pattern bytes the fill may read
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its kernel name
// instead of the raw bytes of the struct.
void PrintTo(const MaskedCase& c, std::ostream* os) { *os << c.name; }

const MaskedCase kMaskedCases[] = {
    {"owniCopy_8u_C1M_J4", OnBytes<uint8_t, owniCopy_8u_C1M_J4>, 1, 1, false, 0},
    {"owniCopy_8u_C3M_J4", OnBytes<uint8_t, owniCopy_8u_C3M_J4>, 1, 3, false, 0},
    {"owniCopy_16s_C1M_J4", OnBytes<int16_t, owniCopy_16s_C1M_J4>, 2, 2, false, 0},
    {"owniCopy_16s_C3M_J4", OnBytes<int16_t, owniCopy_16s_C3M_J4>, 2, 6, false, 0},
    {"owniCopy_32f_C1M_J4", OnBytes<float, owniCopy_32f_C1M_J4>, 4, 4, false, 0},
    {"owniCopy_32f_C3M_J4", OnBytes<float, owniCopy_32f_C3M_J4>, 4, 12, false, 0},
    {"owniSet_8u_C1M_J4", OnBytes<uint8_t, owniSet_8u_C1M_J4>, 1, 1, true, 16},
    {"owniSet_8u_C3M_J4", OnBytes<uint8_t, owniSet_8u_C3M_J4>, 1, 3, true, 24},
    {"owniSet_16s_C1M_J4", OnBytes<int16_t, owniSet_16s_C1M_J4>, 2, 2, true, 8},
    {"owniSet_16s_C3M_J4", OnBytes<int16_t, owniSet_16s_C3M_J4>, 2, 6, true, 24},
    {"owniSet_32f_C1M_J4", OnBytes<float, owniSet_32f_C1M_J4>, 4, 4, true, 4},
    {"owniSet_32f_C3M_J4", OnBytes<float, owniSet_32f_C3M_J4>, 4, 12, true, 24},
};

enum class MaskKind { Zero, AllSet, Alternating, OddSet, Random };
const MaskKind kMaskKinds[] = {MaskKind::Zero, MaskKind::AllSet, MaskKind::Alternating, MaskKind::OddSet,
                               MaskKind::Random};

// Non-zero mask bytes vary (1, 128, 255, anything else): only 0 deselects.
uint8_t Selecting(std::mt19937& rng) {
  // A kernel that tested only bit 7 would miss 1, 2 and 0x7F, and one that tested only bit 0 would
  // miss 128, 2 and 0xFE.
  static const uint8_t kValues[] = {1, 128, 255, 0x7F, 0x80, 0x81, 2, 0xFE};
  return kValues[rng() % 8];
}

void MakeMask(MaskKind kind, uint8_t* m, size_t n, std::mt19937& rng) {
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case MaskKind::Zero: m[i] = 0; break;
      case MaskKind::AllSet: m[i] = Selecting(rng); break;
      // Alternating selects pixel 0 first and OddSet pixel 1, so between them each position is
      // seen both selected and skipped.
      case MaskKind::Alternating: m[i] = (i % 2 == 0) ? Selecting(rng) : 0; break;
      case MaskKind::OddSet: m[i] = (i % 2 == 1) ? Selecting(rng) : 0; break;
      case MaskKind::Random: m[i] = (rng() & 1) ? Selecting(rng) : 0; break;
    }
  }
}

// Reference: each selected pixel takes the source pixel (or the pattern's first
// pixel); every other byte keeps its value.
std::vector<uint8_t> Reference(const MaskedCase& c, const std::vector<uint8_t>& before, const uint8_t* src,
                               const uint8_t* mask, size_t n) {
  std::vector<uint8_t> out = before;
  for (size_t i = 0; i < n; ++i)
    if (mask[i] != 0) std::memcpy(&out[i * c.pixelBytes], c.fill ? src : src + i * c.pixelBytes, c.pixelBytes);
  return out;
}

// Runs one case over every width, dst offset, source offset and mask kind;
// reports the first mismatch only.
void Sweep(const MaskedCase& c) {
  // The fixed seed repeats the same engine sequence in each run. Pixels, masks and destinations
  // all draw from this one engine, so adding or moving a draw changes the data of the combinations
  // after it.
  std::mt19937 rng(1234);
  const std::vector<size_t> srcOffsets = c.fill ? std::vector<size_t>{0} : row_test::SampleOffsets(c.sampleBytes);
  for (int width : row_test::SweepWidths()) {
    const size_t n = static_cast<size_t>(width);
    const size_t bytes = n * c.pixelBytes;
    for (size_t dstOff : row_test::SampleOffsets(c.sampleBytes))
      for (size_t srcOff : srcOffsets)
        for (MaskKind kind : kMaskKinds) {
          // A fill reads one pixel-repeated pattern, a copy its own run.
          InputRun src(c.fill ? c.patternBytes : bytes, srcOff);
          if (c.fill) {
            std::vector<uint8_t> pixel(c.pixelBytes);
            row_test::FillRandom(pixel.data(), pixel.size(), rng);
            for (size_t i = 0; i < src.size(); ++i) src.data()[i] = pixel[i % c.pixelBytes];
          } else {
            row_test::FillRandom(src.data(), bytes, rng);
          }
          InputRun mask(n, 0);
          MakeMask(kind, mask.data(), n, rng);
          Guarded<uint8_t> dst(bytes, dstOff);
          row_test::FillRandom(dst.data(), bytes, rng);
          // The snapshot has to precede the kernel call: it supplies the old bytes that skipped
          // pixels must still hold afterwards.
          const std::vector<uint8_t> expected = Reference(c, dst.Snapshot(), src.data(), mask.data(), n);
          c.kernel(src.data(), dst.data(), width, mask.data());
          if (!dst.Unchanged(expected) || !dst.GuardsIntact()) {
            ADD_FAILURE() << c.name << ": width " << width << ", dst offset " << dstOff << ", src offset "
                          << srcOff << ", mask kind " << static_cast<int>(kind)
                          << (dst.GuardsIntact() ? "" : ", guard bytes overwritten");
            return;
          }
        }
  }
}

class MaskedRow : public ::testing::TestWithParam<MaskedCase> {};

TEST_P(MaskedRow, MatchesPixelLoopForEveryWidthOffsetAndMask) { Sweep(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Members, MaskedRow, ::testing::ValuesIn(kMaskedCases),
                         [](const ::testing::TestParamInfo<MaskedCase>& info) {
                           // GoogleTest accepts only unique names made of letters, digits and
                           // underscores here, which the kernel names satisfy.
                           return std::string(info.param.name);
                         });

// Mask (1, 0, 0, 0, 0, 0, 0, 255) over one aligned step of 8 three-byte pixels
// selects through entries 1, 8 and 28: exactly pixels 0 and 7 change.
TEST(MaskedRowCases, FirstAndLastPixelOfOneThreeByteStep) {
  Guarded<uint8_t> dst(24, 0, 0x11);
  std::vector<uint8_t> src(24);
  // Source bytes run from 0x40 to 0x57 and so never equal the 0x11 fill. They also differ from
  // each other, which exposes a pixel taken from the wrong place.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(0x40 + i);
  const uint8_t mask[8] = {1, 0, 0, 0, 0, 0, 0, 255};
  owniCopy_8u_C3M_J4(src.data(), dst.data(), 8, mask);
  for (size_t i = 0; i < 24; ++i) {
    const bool copied = i < 3 || i >= 21;
    EXPECT_EQ(copied ? src[i] : 0x11, dst[i]) << "byte " << i;
  }
  EXPECT_TRUE(dst.GuardsIntact());
}

// Mask bytes 128 and 255 select like 1 in the head, the body and the tail.
TEST(MaskedRowCases, AnyNonZeroMaskByteSelects) {
  for (uint8_t v : {uint8_t{1}, uint8_t{128}, uint8_t{255}}) {
    // The destination starts at 0 and the source is 0xC3 throughout, so a pixel that is not
    // selected reads 0. A run of 37 leaves pixels over after whole steps of 2, 4, 8 or 16.
    Guarded<uint8_t> dst(37, 3, 0);
    std::vector<uint8_t> src(37, 0xC3), mask(37, v);
    owniCopy_8u_C1M_J4(src.data(), dst.data(), 37, mask.data());
    for (size_t i = 0; i < 37; ++i) ASSERT_EQ(0xC3, dst[i]) << "mask byte " << int(v) << ", pixel " << i;
    EXPECT_TRUE(dst.GuardsIntact());
  }
}

}  // namespace
