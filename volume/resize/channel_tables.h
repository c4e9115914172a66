// Constant block of the channel copy, masked copy and fill kernels: the
// alpha-keeping masks, the saturation addend that turns mask bytes into
// selection bits, and the byte-select tables of the masked three-sample forms.
// One contiguous 16-byte aligned block; every table is built at compile time
// from the rule it encodes.
#pragma once

#include <cstddef>
#include <cstdint>

struct alignas(16) ChannelConstBlock {
  uint8_t mask3A8u[16];      // FF FF FF 00 x4: colour bytes of four 8-bit AC4 pixels
  uint8_t maskA8u[16];       // 00 00 00 FF x4: their alpha bytes
  uint16_t mask3A16s[8];     // FFFF FFFF FFFF 0000 x2: colour samples of two 16-bit AC4 pixels
  uint16_t maskA16s[8];      // 0000 0000 0000 FFFF x2: their alpha samples
  uint8_t c127[16];          // 0x7F: adds_epu8 with it sets the top bit of every non-zero byte
  uint8_t mask_8u[32][8];    // 8 pixels of 3 bytes: chunk 0 at 0-7, chunk 1 at 8-23, chunk 2 at 24-31
  uint8_t mask16s[12][8];    // 4 pixels of 6 bytes: chunk 0 at 0-3, chunk 1 at 4-7, chunk 2 at 8-11
  uint8_t mask32f[8][8];     // 2 pixels of 12 bytes: chunk 0 at 0-1, chunk 1 at 2-5, chunk 2 at 6-7
  uint32_t msk32fP[16][4];   // lane i all ones when bit i of the index is set
};
static_assert(offsetof(ChannelConstBlock, mask3A8u) == 0, "block order");
static_assert(offsetof(ChannelConstBlock, maskA8u) == 16, "block order");
static_assert(offsetof(ChannelConstBlock, mask3A16s) == 32, "block order");
static_assert(offsetof(ChannelConstBlock, maskA16s) == 48, "block order");
static_assert(offsetof(ChannelConstBlock, c127) == 64, "block order");
static_assert(offsetof(ChannelConstBlock, mask_8u) == 80, "block order");
static_assert(offsetof(ChannelConstBlock, mask16s) == 336, "block order");
static_assert(offsetof(ChannelConstBlock, mask32f) == 432, "block order");
static_assert(offsetof(ChannelConstBlock, msk32fP) == 496, "msk32fP entries are aligned vectors");
static_assert(sizeof(ChannelConstBlock) == 752, "no padding inside the block");

// A 24-byte group of pixels of pixelBytes (3, 6 or 12) splits into three 8-byte
// chunks. Chunk c covers the pixels FirstPixel .. LastPixel; its table entries
// follow those of the chunks before it, one per combination of their bits.
constexpr int SelectFirstPixel(int pixelBytes, int chunk) { return 8 * chunk / pixelBytes; }
constexpr int SelectLastPixel(int pixelBytes, int chunk) { return (8 * chunk + 7) / pixelBytes; }
constexpr int SelectChunkEntries(int pixelBytes, int chunk) {
  return 1 << (SelectLastPixel(pixelBytes, chunk) - SelectFirstPixel(pixelBytes, chunk) + 1);
}
constexpr int SelectChunkBase(int pixelBytes, int chunk) {
  return chunk == 0 ? 0
                    : SelectChunkBase(pixelBytes, chunk - 1) + SelectChunkEntries(pixelBytes, chunk - 1);
}

// Fills one select table: a byte is FF exactly when its pixel's bit is set.
template <int Entries>
constexpr void BuildSelectTable(uint8_t (&table)[Entries][8], int pixelBytes) {
  for (int chunk = 0; chunk < 3; ++chunk) {
    const int first = SelectFirstPixel(pixelBytes, chunk);
    const int base = SelectChunkBase(pixelBytes, chunk);
    for (int bits = 0; bits < SelectChunkEntries(pixelBytes, chunk); ++bits)
      for (int b = 0; b < 8; ++b) {
        const int pixel = (8 * chunk + b) / pixelBytes - first;
        table[base + bits][b] = ((bits >> pixel) & 1) ? 0xFF : 0x00;
      }
  }
}

constexpr ChannelConstBlock MakeChannelConstBlock() {
  ChannelConstBlock t{};
  for (int i = 0; i < 16; ++i) {
    t.mask3A8u[i] = (i % 4 == 3) ? 0x00 : 0xFF;
    t.maskA8u[i] = (i % 4 == 3) ? 0xFF : 0x00;
    t.c127[i] = 0x7F;
  }
  for (int i = 0; i < 8; ++i) {
    t.mask3A16s[i] = (i % 4 == 3) ? 0x0000 : 0xFFFF;
    t.maskA16s[i] = (i % 4 == 3) ? 0xFFFF : 0x0000;
  }
  BuildSelectTable(t.mask_8u, 3);
  BuildSelectTable(t.mask16s, 6);
  BuildSelectTable(t.mask32f, 12);
  for (int k = 0; k < 16; ++k)
    for (int i = 0; i < 4; ++i) t.msk32fP[k][i] = ((k >> i) & 1) ? 0xFFFFFFFFu : 0u;
  return t;
}

static_assert(SelectChunkBase(3, 2) + SelectChunkEntries(3, 2) == 32, "mask_8u has 32 entries");
static_assert(SelectChunkBase(6, 2) + SelectChunkEntries(6, 2) == 12, "mask16s has 12 entries");
static_assert(SelectChunkBase(12, 2) + SelectChunkEntries(12, 2) == 8, "mask32f has 8 entries");

inline constexpr ChannelConstBlock kChannelConsts = MakeChannelConstBlock();

// The block's label is its first table.
inline constexpr const uint8_t (&TOP_LABEL)[16] = kChannelConsts.mask3A8u;
