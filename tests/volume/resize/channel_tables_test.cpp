#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "volume/resize/channel_tables.h"

namespace {

// One select table as its documented ranges: chunk c takes the entries
// base .. base + count - 1 for the bits of the pixels first .. first + bits - 1.
struct ChunkRange {
  int base, count, firstPixel;
};

// Byte b of chunk c covers byte 8c + b of the 24-byte group.
void ExpectSelectTable(const uint8_t (*table)[8], int pixelBytes, const ChunkRange (&ranges)[3]) {
  for (int c = 0; c < 3; ++c)
    for (int bits = 0; bits < ranges[c].count; ++bits)
      for (int b = 0; b < 8; ++b) {
        const int pixel = (8 * c + b) / pixelBytes - ranges[c].firstPixel;
        const uint8_t want = ((bits >> pixel) & 1) ? 0xFF : 0x00;
        ASSERT_EQ(want, table[ranges[c].base + bits][b])
            << "pixel size " << pixelBytes << ", chunk " << c << ", bits " << bits << ", byte " << b;
      }
}

TEST(ChannelTables, SelectTablesFollowTheirRanges) {
  ExpectSelectTable(kChannelConsts.mask_8u, 3, {{0, 8, 0}, {8, 16, 2}, {24, 8, 5}});
  ExpectSelectTable(kChannelConsts.mask16s, 6, {{0, 4, 0}, {4, 4, 1}, {8, 4, 2}});
  ExpectSelectTable(kChannelConsts.mask32f, 12, {{0, 2, 0}, {2, 4, 0}, {6, 2, 1}});
}

TEST(ChannelTables, PinnedEntries) {
  const uint8_t entry1[8] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  const uint8_t none[8] = {};
  const uint8_t entry28[8] = {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};  // pixel 7 = bytes 21-23
  EXPECT_EQ(0, std::memcmp(entry1, kChannelConsts.mask_8u[1], 8));
  EXPECT_EQ(0, std::memcmp(none, kChannelConsts.mask_8u[8], 8));
  EXPECT_EQ(0, std::memcmp(entry28, kChannelConsts.mask_8u[28], 8));
  const uint8_t c1Pixel1[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // mask32f entry 2 + 2: pixel 1 only
  EXPECT_EQ(0, std::memcmp(c1Pixel1, kChannelConsts.mask32f[4], 8));
  for (int k = 0; k < 16; ++k)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(((k >> i) & 1) ? 0xFFFFFFFFu : 0u, kChannelConsts.msk32fP[k][i]);
}

TEST(ChannelTables, AlphaMasksAndSaturationAddend) {
  const uint8_t colour8[4] = {0xFF, 0xFF, 0xFF, 0x00};
  const uint8_t alpha8[4] = {0x00, 0x00, 0x00, 0xFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(colour8[i % 4], kChannelConsts.mask3A8u[i]);
    EXPECT_EQ(alpha8[i % 4], kChannelConsts.maskA8u[i]);
    EXPECT_EQ(0x7F, kChannelConsts.c127[i]);
    // Colour and alpha split every byte between them.
    EXPECT_EQ(0xFF, kChannelConsts.mask3A8u[i] ^ kChannelConsts.maskA8u[i]);
  }
  const uint16_t colour16[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(colour16[i % 4], kChannelConsts.mask3A16s[i]);
    EXPECT_EQ(static_cast<uint16_t>(~colour16[i % 4]), kChannelConsts.maskA16s[i]);
  }
  EXPECT_EQ(static_cast<const void*>(TOP_LABEL), static_cast<const void*>(&kChannelConsts));
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&kChannelConsts) % 16);
}

}  // namespace
