// Warp slice loops and their table: one row-kernel call per destination row
// of the box, row pointers into the planes named by absolute z at column 0,
// the source box passed axis by axis, the row's first point from the back
// matrix and column 0 of the matrix as the step; nothing for an empty run of
// planes; a kernel for every accepted mode and type.
#include "volume/transform/warp_slices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct RowCall {
  const float* const* src;
  float* dst;
  int32_t step, sx0, sx1, sy0, sy1, sz0, sz1, dx0, dx1;
  double xs, ys, zs, dxs, dys, dzs;
};
std::vector<RowCall> g_calls;

void RecordingRow(const float* const* pSrc, float* dstRow, int32_t srcStep, int32_t sx0,
                  int32_t sx1, int32_t sy0, int32_t sy1, int32_t sz0, int32_t sz1, int32_t dx0,
                  int32_t dx1, double xs, double ys, double zs, double dxs, double dys,
                  double dzs) {
  g_calls.push_back(RowCall{pSrc, dstRow, srcStep, sx0, sx1, sy0, sy1, sz0, sz1, dx0, dx1, xs, ys,
                            zs, dxs, dys, dzs});
}

constexpr VolumeWarpAffineKernel<float> kRecordingSlices = &WarpSlices<float, &RecordingRow>;

// A box starting at (5, 7, 9): rows 7.. of planes 9.., each pointer at column
// 0 of its row; dyadic entries, so every point is exact.
TEST(WarpSlices, OneRowCallPerRowOfTheBox) {
  std::vector<float> storage(4096);
  const float* src[2] = {storage.data(), storage.data() + 8};
  float* dst[12] = {};
  for (int z = 9; z < 12; ++z) dst[z] = storage.data() + 1000 * (z - 9);
  const BackMatrix3x4 back{0.5, 0.25, -1.0, 3.0, -0.75, 2.0, 0.125, -4.0, 1.5, -0.5, 0.25, 8.0};
  g_calls.clear();
  kRecordingSlices(src, dst, 17, 40, VolumeBox{1, 2, 3, 4, 5, 6}, VolumeBox{5, 7, 9, 12, 10, 11},
                   &back);
  ASSERT_EQ(12u, g_calls.size());
  for (int32_t z = 9; z <= 11; ++z)
    for (int32_t y = 7; y <= 10; ++y) {
      const RowCall& c = g_calls[size_t((z - 9) * 4 + (y - 7))];
      EXPECT_EQ(src, c.src);
      EXPECT_EQ(dst[z] + 10 * y, c.dst);  // 40 bytes a row
      EXPECT_EQ(17, c.step);
      EXPECT_EQ(1, c.sx0);
      EXPECT_EQ(4, c.sx1);
      EXPECT_EQ(2, c.sy0);
      EXPECT_EQ(5, c.sy1);
      EXPECT_EQ(3, c.sz0);
      EXPECT_EQ(6, c.sz1);
      EXPECT_EQ(5, c.dx0);
      EXPECT_EQ(12, c.dx1);
      EXPECT_EQ(0.5 * 5 + 0.25 * y - 1.0 * z + 3.0, c.xs);
      EXPECT_EQ(-0.75 * 5 + 2.0 * y + 0.125 * z - 4.0, c.ys);
      EXPECT_EQ(1.5 * 5 - 0.5 * y + 0.25 * z + 8.0, c.zs);
      EXPECT_EQ(0.5, c.dxs);
      EXPECT_EQ(-0.75, c.dys);
      EXPECT_EQ(1.5, c.dzs);
    }
}

TEST(WarpSlices, IdentityWithAHalfVoxelShift) {
  std::vector<float> storage(64);
  float* dst[3] = {storage.data(), storage.data(), storage.data()};
  const BackMatrix3x4 back{1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0};
  g_calls.clear();
  kRecordingSlices(nullptr, dst, 1, 4, VolumeBox{0, 0, 0, 3, 3, 3}, VolumeBox{2, 0, 1, 9, 1, 2},
                   &back);
  ASSERT_EQ(4u, g_calls.size());
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(2.5, g_calls[i].xs);
    EXPECT_EQ(double(i % 2), g_calls[i].ys);
    EXPECT_EQ(double(1 + i / 2), g_calls[i].zs);
  }
}

// An empty share (z1 < z0) and a box without rows make no call; the point of
// the next plane still advances past a plane without rows.
TEST(WarpSlices, EmptyRunsMakeNoCall) {
  float* dst[4] = {};
  const BackMatrix3x4 back{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  g_calls.clear();
  kRecordingSlices(nullptr, dst, 1, 4, VolumeBox{0, 0, 0, 3, 3, 3}, VolumeBox{0, 0, 3, 3, 3, 2},
                   &back);
  kRecordingSlices(nullptr, dst, 1, 4, VolumeBox{0, 0, 0, 3, 3, 3}, VolumeBox{0, 2, 0, 3, 1, 3},
                   &back);
  EXPECT_TRUE(g_calls.empty());
}

template <class T>
void ExpectRow(const WarpAffineInterRow<T>& row) {
  for (int mode = 0; mode < 8; ++mode) {
    const bool accepted = mode == 1 || mode == 2 || (mode >= 4 && mode <= 7);
    EXPECT_EQ(accepted, row[size_t(mode)] != nullptr) << "mode " << mode;
  }
}

TEST(WarpSlices, TableHoldsEveryAcceptedMode) {
  ExpectRow(ownrWarpAffineInter.u8);
  ExpectRow(ownrWarpAffineInter.u16);
  ExpectRow(ownrWarpAffineInter.f32);
  EXPECT_EQ(ownrWarpAffine16C2, WarpAffineInterRowOf<uint16_t>()[6]);
  EXPECT_EQ(ownrWarpAffine32L, WarpAffineInterRowOf<float>()[2]);
  EXPECT_EQ(ownrWarpAffine8N, WarpAffineInterRowOf<uint8_t>()[1]);
}

}  // namespace
