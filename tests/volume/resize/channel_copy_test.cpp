/*
 * Checks the channel copy kernels by running them over random or constant bytes and comparing the
 * destination with what a plain copy gives. In the two sweeps the expectation starts as a snapshot
 * of the randomly filled destination, so bytes a kernel must leave alone are compared along with
 * those it copies. The guards around each destination show writes past its ends. The last test
 * pins the alignment helper on addresses of known alignment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/resize/row_run_support.h"
#include "volume/resize/channel_kernels.h"

namespace {

using row_test::InputRun;
using testing_support::Guarded;

// The kernel's last argument counts samples, not pixels or bytes: 5 pixels pass 20 for both sample
// types, which is 20 bytes for 8-bit and 40 for 16-bit samples.
template <class T>
void AlphaKeepOnBytes(AlphaKeepCopyKernel<T> k, const uint8_t* s, uint8_t* d, int32_t pixels) {
  k(reinterpret_cast<const T*>(s), reinterpret_cast<T*>(d), 4 * pixels);
}

// Every width, dst offset and src offset: channels 0-2 copied, channel 3 kept.
template <class T>
void SweepAlphaKeep(AlphaKeepCopyKernel<T> kernel, const char* name) {
  constexpr size_t kPixel = 4 * sizeof(T);
  std::mt19937 rng(7);
  for (int width : row_test::SweepWidths())
    for (size_t dstOff : row_test::SampleOffsets(sizeof(T)))
      for (size_t srcOff : row_test::SampleOffsets(sizeof(T))) {
        const size_t bytes = static_cast<size_t>(width) * kPixel;
        InputRun src(bytes, srcOff);
        row_test::FillRandom(src.data(), bytes, rng);
        Guarded<uint8_t> dst(bytes, dstOff);
        row_test::FillRandom(dst.data(), bytes, rng);
        std::vector<uint8_t> expected = dst.Snapshot();
        // The snapshot already holds the old channel 3, so overwriting three samples per pixel
        // completes the expectation; with 16-bit samples that replaces 6 of every 8 bytes.
        for (int i = 0; i < width; ++i) std::memcpy(&expected[i * kPixel], src.data() + i * kPixel, 3 * sizeof(T));
        AlphaKeepOnBytes<T>(kernel, src.data(), dst.data(), width);
        if (!dst.Unchanged(expected) || !dst.GuardsIntact()) {
          ADD_FAILURE() << name << ": width " << width << ", dst offset " << dstOff << ", src offset " << srcOff;
          // Stopping at the first mismatch keeps one broken kernel from reporting every later
          // width and offset.
          return;
        }
      }
}

TEST(AlphaKeepCopy, owniCopy8u_AC4_J4) { SweepAlphaKeep<uint8_t>(owniCopy8u_AC4_J4, "owniCopy8u_AC4_J4"); }
TEST(AlphaKeepCopy, owniCopy16s_AC4_J4) { SweepAlphaKeep<int16_t>(owniCopy16s_AC4_J4, "owniCopy16s_AC4_J4"); }

// 44 bytes from a dst 4 bytes past a boundary (three single pixels, one step)
// and 40 bytes (no step, seven single pixels), from aligned and unaligned
// sources: no alpha byte changes.
TEST(AlphaKeepCopy, AlphaBytesNeverChange) {
  for (int32_t bytes : {44, 40})
    for (size_t srcOff : {size_t{0}, size_t{4}, size_t{8}}) {
      InputRun src(static_cast<size_t>(bytes), srcOff);
      std::memset(src.data(), 0x5A, src.size());
      Guarded<uint8_t> dst(static_cast<size_t>(bytes), 4, 0xE7);
      owniCopy8u_AC4_J4(src.data(), dst.data(), bytes);
      for (int32_t i = 0; i < bytes; ++i) ASSERT_EQ(i % 4 == 3 ? 0xE7 : 0x5A, dst[i]) << bytes << " bytes, byte " << i;
      EXPECT_TRUE(dst.GuardsIntact());
    }
  InputRun src16(64, 0);
  std::memset(src16.data(), 0x5A, src16.size());
  // 32 samples are 8 pixels and 64 bytes, the length of the source run. The fill is given as a
  // byte, so an untouched alpha sample reads 0xE7E7.
  Guarded<int16_t> dst16(32, 8, 0xE7);
  owniCopy16s_AC4_J4(reinterpret_cast<const int16_t*>(src16.data()), dst16.data(), 32);
  for (int i = 0; i < 32; ++i)
    ASSERT_EQ(i % 4 == 3 ? int16_t(0xE7E7) : int16_t(0x5A5A), dst16[i]) << "sample " << i;
  EXPECT_TRUE(dst16.GuardsIntact());
}

// C1 -> C4 writes byte 4i only; C4 -> C1 reads byte 4i of every pixel.
TEST(ChannelCopy, EveryWidthAndOffsetBothDirections) {
  std::mt19937 rng(11);
  for (bool toFour : {true, false})
    for (int width : row_test::SweepWidths())
      for (size_t dstOff : row_test::SampleOffsets(1))
        for (size_t srcOff : row_test::SampleOffsets(1)) {
          const size_t n = static_cast<size_t>(width);
          InputRun src(toFour ? n : 4 * n, srcOff);
          row_test::FillRandom(src.data(), src.size(), rng);
          Guarded<uint8_t> dst(toFour ? 4 * n : n, dstOff);
          // Going to four channels, bytes 4i + 1 to 4i + 3 must keep these random values; a
          // constant fill could hide a kernel that writes that constant there.
          row_test::FillRandom(dst.data(), dst.size(), rng);
          std::vector<uint8_t> expected = dst.Snapshot();
          for (size_t i = 0; i < n; ++i) {
            if (toFour)
              expected[4 * i] = src.data()[i];
            else
              expected[i] = src.data()[4 * i];
          }
          (toFour ? owniCopy8u_C1C4_J4 : owniCopy8u_C4C1_J4)(src.data(), dst.data(), width);
          if (!dst.Unchanged(expected) || !dst.GuardsIntact()) {
            ADD_FAILURE() << (toFour ? "owniCopy8u_C1C4_J4" : "owniCopy8u_C4C1_J4") << ": width " << width
                          << ", dst offset " << dstOff << ", src offset " << srcOff;
            return;
          }
        }
}

TEST(AlignmentRule, IsAlignedTo) {
  // The 16-byte alignment of the array fixes the answers below: buf + 8 is then a multiple of 8
  // but not of 16, and buf + 2 is not a multiple of 4.
  alignas(16) uint8_t buf[32];
  EXPECT_TRUE(IsAlignedTo(buf, 16));
  EXPECT_TRUE(IsAlignedTo(buf + 8, 8));
  EXPECT_FALSE(IsAlignedTo(buf + 8, 16));
  EXPECT_TRUE(IsAlignedTo(buf + 4, 4));
  EXPECT_FALSE(IsAlignedTo(buf + 2, 4));
  EXPECT_TRUE(IsAlignedTo(buf + 3, 1));
}

}  // namespace
