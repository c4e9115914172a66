// Remap slice loops and their table: one row-kernel call per destination row
// with the rows of plane k of the destination and of each map, the box passed
// axis by axis; nothing for zero planes or rows; a kernel for every accepted
// mode and type.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "volume/transform/remap_slices.h"

namespace {

// Arguments of one row-kernel call. Pointers are kept as passed, so the tests compare addresses
// and never the samples behind them.
struct RowCall {
  const float* const* src;
  float* dst;
  int32_t step, x0, x1, y0, y1, z0, z1, width;
  const float *x, *y, *z;
};
// Global because the kernel is a plain function pointer given as a template argument and can carry
// no state. Calls are only appended, so a test clears it before running the loops.
std::vector<RowCall> g_calls;

// Dereferences none of its pointers, so the loops can run on planes that hold no meaningful data.
void RecordingRow(const float* const* pSrc, float* dstRow, int32_t srcStep, int32_t x0, int32_t x1,
                  int32_t y0, int32_t y1, int32_t z0, int32_t z1, int32_t width, const float* xRow,
                  const float* yRow, const float* zRow) {
  g_calls.push_back(
      RowCall{pSrc, dstRow, srcStep, x0, x1, y0, y1, z0, z1, width, xRow, yRow, zRow});
}

constexpr VolumeRemapKernel<float> kRecordingSlices = &RemapSlices<float, &RecordingRow>;

// Start of a row when the step is in bytes: step 52 and row 2 give 104 bytes, 26 floats past base.
template <class T>
const T* At(const T* base, int32_t step, int32_t row) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + ptrdiff_t(step) * row);
}

TEST(RemapSlices, OneRowCallPerDestinationRow) {
  // One block backs all the pointers, at distinct offsets, so a swapped plane or map shows up as a
  // wrong address.
  std::vector<float> storage(4096);
  const float* src[2] = {storage.data(), storage.data() + 8};
  float* dst[3] = {storage.data() + 100, storage.data() + 600, storage.data() + 1100};
  const float* x[3] = {storage.data() + 1600, storage.data() + 2000, storage.data() + 2400};
  const float* y[3] = {storage.data() + 2800, storage.data() + 3000, storage.data() + 3200};
  const float* z[3] = {storage.data() + 3400, storage.data() + 3600, storage.data() + 3800};
  g_calls.clear();
  // The box lists its lower corner and then its upper one, while the kernel takes bounds in pairs
  // per axis; six different values expose a mix-up.
  kRecordingSlices(src, dst, 17, 52, x, y, z, 44, VolumeBox{1, 2, 3, 4, 5, 6}, 9, 4, 3);
  ASSERT_EQ(12u, g_calls.size());
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t j = 0; j < 4; ++j) {
      // Calls must come plane by plane, rows ascending: k = 2, j = 1 is call 9.
      const RowCall& c = g_calls[size_t(k * 4 + j)];
      EXPECT_EQ(src, c.src);
      EXPECT_EQ(At<float>(dst[k], 52, j), c.dst);
      EXPECT_EQ(At(x[k], 44, j), c.x);
      EXPECT_EQ(At(y[k], 44, j), c.y);
      EXPECT_EQ(At(z[k], 44, j), c.z);
      EXPECT_EQ(17, c.step);
      EXPECT_EQ(9, c.width);
      EXPECT_EQ(1, c.x0);
      EXPECT_EQ(4, c.x1);
      EXPECT_EQ(2, c.y0);
      EXPECT_EQ(5, c.y1);
      EXPECT_EQ(3, c.z0);
      EXPECT_EQ(6, c.z1);
    }
}

TEST(RemapSlices, ZeroPlanesOrRowsCallNothing) {
  float* dst[1] = {nullptr};
  const float* map[1] = {nullptr};
  g_calls.clear();
  for (int32_t planes : {0, -1})
    kRecordingSlices(nullptr, dst, 1, 4, map, map, map, 4, VolumeBox{0, 0, 0, 1, 1, 1}, 4, 4,
                     planes);
  for (int32_t height : {0, -3})
    kRecordingSlices(nullptr, dst, 1, 4, map, map, map, 4, VolumeBox{0, 0, 0, 1, 1, 1}, 4, height,
                     1);
  EXPECT_TRUE(g_calls.empty());
}

template <class T>
void ExpectRowComplete(const RemapInterRow<T>& row) {
  // Rejected modes must hold null, not merely go unused.
  for (int32_t mode = 0; mode < kVolumeModeSlots; ++mode)
    EXPECT_EQ(IsVolumeMode(mode), row[size_t(mode)] != nullptr) << "mode " << mode;
  // Each mode has its own kernel.
  for (int32_t a = 1; a < kVolumeModeSlots; ++a)
    for (int32_t b = a + 1; b < kVolumeModeSlots; ++b) {
      // An empty slot a is skipped; an empty slot b passes, since null differs from a kernel.
      if (row[size_t(a)]) {
        EXPECT_NE(row[size_t(a)], row[size_t(b)]) << a << " " << b;
      }
    }
}

TEST(RemapSlices, TableHasAKernelForEveryAcceptedMode) {
  ExpectRowComplete(ownrRemapInter.u8);
  ExpectRowComplete(ownrRemapInter.u16);
  ExpectRowComplete(ownrRemapInter.f32);
  // Comparing addresses shows that the accessor returns the table's own row.
  EXPECT_EQ(&ownrRemapInter.u16, &RemapInterRowOf<uint16_t>());
}

}  // namespace
