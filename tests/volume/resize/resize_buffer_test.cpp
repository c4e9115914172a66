/*
 * Checks where the tables and blocks of a resize land inside one work buffer. The carve calls run
 * in a fixed order, index tables, weight tables, then plane blocks, and each goes on from where
 * the one before ended; the nearest layout stops after the first. Exact offsets are checked for
 * small sizes, and a sweep then checks that each layout ends within the queried slice at several
 * base alignments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "volume/resize/resize_buffer.h"

namespace {

ptrdiff_t At(const void* p, const uint8_t* base) {
  return static_cast<const uint8_t*>(p) - base;
}

TEST(ResizeWorkBuffer, IndexTablesOnSixteenByteBoundaries) {
  alignas(64) uint8_t storage[512];
  ResizeWorkBuffer wb;
  // Starting at byte 3, the first table moves up to 16. Entries take 4 bytes, so the five x
  // entries end at 36.
  CarveResizeIndexTables(storage + 3, 5, 2, 7, &wb);
  EXPECT_EQ(16, At(wb.xIndex, storage));
  EXPECT_EQ(48, At(wb.yOffset, storage));  // a16(16 + 20)
  EXPECT_EQ(64, At(wb.zOffset, storage));  // a16(48 + 8)
  // Seven z entries end at 64 + 28 = 92; the end itself is not rounded up.
  EXPECT_EQ(92, At(wb.end, storage));
  EXPECT_EQ(nullptr, wb.xWeights);
  EXPECT_EQ(nullptr, wb.border[0]);
}

TEST(ResizeWorkBuffer, LinearLayoutsAsDocumented) {
  // The carve calls round addresses, not offsets. With the storage on a 64-byte boundary the two
  // agree, so the expected offsets can be worked out from 0.
  alignas(64) uint8_t storage[64];
  uint8_t* base = storage;
  ResizeWorkBuffer wb;
  // width 10, height 6, depth 3; interior 7 x 4.
  CarveResizeIndexTables(base, 10, 6, 3, &wb);  // x 0, y 48, z 80
  CarveResizeWeightTables(ResizeLayout::Linear8u, 10, 6, 3, &wb);
  EXPECT_EQ(128, At(wb.xWeights, base));  // a64(80 + 12)
  EXPECT_EQ(192, At(wb.yWeights, base));  // a64(128 + 40 + 16)
  EXPECT_EQ(256, At(wb.zWeights, base));  // a64(192 + 12 + 16)
  CarveResizePlaneBlocks(ResizeLayout::Linear8u, 10, 6, 3, 7, 4, &wb);
  // The stride counts samples: a 7-wide interior gets 64, and a plane of 4 rows at 2 bytes per
  // sample takes 512 bytes.
  EXPECT_EQ(64, wb.interStride);
  EXPECT_EQ(320, At(wb.rowBuf[0], base));
  EXPECT_EQ(384, At(wb.rowBuf[1], base));
  EXPECT_EQ(448, At(wb.inter[0], base));
  EXPECT_EQ(448 + 512, At(wb.inter[1], base));  // 2 * 64 * 4 bytes per plane
  EXPECT_EQ(448 + 1024, At(wb.border[0], base));
  EXPECT_EQ(448 + 1024 + 128, At(wb.border[1], base));  // a64(8 * 16)

  // Carving again from base starts over: the offsets below are those of a fresh buffer, so the end
  // of the first layout does not carry over.
  CarveResizeIndexTables(base, 10, 6, 3, &wb);
  CarveResizeWeightTables(ResizeLayout::LinearFloat, 10, 6, 3, &wb);
  EXPECT_EQ(128, At(wb.xWeights, base));
  EXPECT_EQ(192, At(wb.yWeights, base));  // a64(128 + 40)
  EXPECT_EQ(256, At(wb.zWeights, base));  // a64(192 + 24)
  CarveResizePlaneBlocks(ResizeLayout::LinearFloat, 10, 6, 3, 7, 4, &wb);
  EXPECT_EQ(320, At(wb.rowBuf[0], base));
  EXPECT_EQ(384, At(wb.rowBuf[1], base));
  EXPECT_EQ(448, At(wb.inter[0], base));
  // Samples take 4 bytes here rather than 2, so a plane doubles to 4 * 64 * 4 = 1024 bytes.
  EXPECT_EQ(448 + 1024, At(wb.inter[1], base));
  EXPECT_EQ(448 + 2048, At(wb.border[0], base));
  EXPECT_EQ(448 + 2048 + 256, At(wb.border[1], base));
}

TEST(ResizeWorkBuffer, CubicLayoutAsDocumented) {
  alignas(64) uint8_t storage[64];
  uint8_t* base = storage;
  ResizeWorkBuffer wb;
  CarveResizeIndexTables(base, 10, 6, 3, &wb);
  CarveResizeWeightTables(ResizeLayout::Cubic, 10, 6, 3, &wb);
  // Cubic has four row buffers and four planes where the linear layouts have two of each: rows at
  // 320, 384, 448 and 512, planes from 576.
  CarveResizePlaneBlocks(ResizeLayout::Cubic, 10, 6, 3, 5, 2, &wb);
  EXPECT_EQ(320, At(wb.rowBuf[0], base));
  EXPECT_EQ(384, At(wb.rowBuf[1], base));
  EXPECT_EQ(512, At(wb.rowBuf[3], base));
  EXPECT_EQ(576, At(wb.inter[0], base));
  EXPECT_EQ(576 + 3 * 512, At(wb.inter[3], base));  // 4 * 64 * 2 bytes per plane
  // Each position takes 16 bytes in the cubic tables: 10, 6 and 3 positions need 160, 96 and 48
  // bytes, rounded up to 192, 128 and 64.
  EXPECT_EQ(576 + 4 * 512, At(wb.xCubic, base));
  EXPECT_EQ(576 + 4 * 512 + 192, At(wb.yCubic, base));        // a64(160)
  EXPECT_EQ(576 + 4 * 512 + 192 + 128, At(wb.zCubic, base));  // a64(96)
  EXPECT_EQ(576 + 4 * 512 + 192 + 128 + 64, At(wb.border[0], base));
  EXPECT_EQ(576 + 4 * 512 + 192 + 128 + 64 + 2048, At(wb.border[1], base));  // 128 * 16
}

TEST(ResizeWorkBuffer, Q14TablesMoveForLeadingBorderPositions) {
  alignas(64) uint8_t block[64];
  EXPECT_EQ(0, At(ResizeQ14ColumnTable(block, 0), block));
  EXPECT_EQ(12, At(ResizeQ14ColumnTable(block, 1), block));
  EXPECT_EQ(8, At(ResizeQ14ColumnTable(block, 2), block));
  // Leads of 1 and 2 move the column table by 16 - 4 * lead, but 5 gives 8 again, so that rule
  // does not extend to longer leads.
  EXPECT_EQ(8, At(ResizeQ14ColumnTable(block, 5), block));
  EXPECT_EQ(0, At(ResizeQ14RowTable(block, 0), block));
  EXPECT_EQ(14, At(ResizeQ14RowTable(block, 1), block));
  EXPECT_EQ(12, At(ResizeQ14RowTable(block, 2), block));
}

// The carve-up of every layout fits one slice at any buffer alignment, for
// every interior extent up to the region's.
TEST(ResizeWorkBuffer, EveryLayoutFitsTheQueriedSlice) {
  struct Layout {
    ResizeLayout layout;
    int32_t mode;
  };
  const Layout layouts[] = {{ResizeLayout::Nearest, InterNearest},
                            {ResizeLayout::Linear8u, InterLinear},
                            {ResizeLayout::LinearFloat, InterLinear},
                            {ResizeLayout::Cubic, InterCubic}};
  // Several values sit on and beside 16 and 64, where rounding up changes a size.
  const int32_t extents[] = {1, 2, 3, 15, 16, 17, 63, 64, 65, 130};
  for (const Layout& l : layouts)
    for (int32_t w : extents)
      for (int32_t h : extents)
        for (int32_t d : {1, 5, 64, 65}) {
          // The query is not given the base address, so the slice has to include the padding for
          // the worst start: at misalignment 1 the first table alone loses 15 bytes.
          const int64_t slice = ResizeSliceBytes(w, h, d, l.mode);
          for (uintptr_t mis : {0, 1, 15, 17, 63}) {
            uint8_t* base = reinterpret_cast<uint8_t*>(uintptr_t(1) << 20) + mis;  // never touched
            for (int32_t iw : {0, w / 2, w})
              for (int32_t ih : {0, h - 1, h}) {
                ResizeWorkBuffer wb;
                CarveResizeIndexTables(base, w, h, d, &wb);
                // Nearest has no weights or planes, so its end is the one left by the index
                // tables.
                if (l.layout != ResizeLayout::Nearest) {
                  CarveResizeWeightTables(l.layout, w, h, d, &wb);
                  CarveResizePlaneBlocks(l.layout, w, h, d, iw, ih < 0 ? 0 : ih, &wb);
                }
                ASSERT_LE(wb.end - base, slice) << int(l.layout) << " " << w << "x" << h << "x"
                                                << d << " mis " << mis;
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wb.xIndex) % 16);
                if (l.layout != ResizeLayout::Nearest) {
                  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wb.inter[0]) % 64);
                  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wb.border[1]) % 64);
                }
              }
          }
        }
}

}  // namespace
