// The smooth-edge table: 150 distinct kernels in block and mode order, two
// zero words after them; the driver takes it for the flag, after the
// small-image fallback, and still refuses the flag without a mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "planar/remap/remap_tables.h"
#include "planar/remap_smooth/remap_smooth.h"
#include "tests/planar/remap_smooth/smooth_check.h"

namespace {

using namespace smooth_test;

TEST(SmoothTable, HoldsOneDistinctKernelPerSlotInBlockAndModeOrder) {
  std::set<RemapKernel> distinct(ownpi_RemapSFunc.begin(), ownpi_RemapSFunc.begin() + kRemapSlots);
  EXPECT_EQ(150u, distinct.size());
  EXPECT_EQ(0u, distinct.count(nullptr));
  EXPECT_EQ(0u, distinct.count(&ownpi_RemapNotBuilt));
  for (RemapKernel k : ownpi_RemapFunc) EXPECT_EQ(0u, distinct.count(k));
  EXPECT_EQ(nullptr, ownpi_RemapSFunc[150]);
  EXPECT_EQ(nullptr, ownpi_RemapSFunc[151]);
  EXPECT_EQ(ownpi_RemapS_NN_8u_C1, ownpi_RemapSFunc[0]);
  EXPECT_EQ(ownpi_RemapS_L_8u_C1, ownpi_RemapSFunc[1]);
  EXPECT_EQ(ownpi_RemapS_CR_8u_C4, ownpi_RemapSFunc[43]);
  EXPECT_EQ(ownpi_RemapS_NN_64f_C1, ownpi_RemapSFunc[90]);
  EXPECT_EQ(ownpi_RemapS_L3_16s_P4, ownpi_RemapSFunc[149]);
  EXPECT_EQ(ownpi_RemapS_C_16s_P4, ownpi_RemapSFunc[147]);
  EXPECT_EQ(ownpi_RemapS_NN_16u_C1, ownpi_RemapSFunc[60]);
  EXPECT_EQ(ownpi_RemapS_NN_16s_C1, ownpi_RemapSFunc[120]);
  EXPECT_EQ(ownpi_RemapS_L3_32f_P3, ownpi_RemapSFunc[39]);
  EXPECT_EQ(ownpi_RemapS_L_64f_AC4, ownpi_RemapSFunc[101]);
}

// Each slot's kernel is the one its block and mode name: a remap through the
// driver with the flag equals a direct call of the slot's kernel.
template <class T, class L>
void CheckSlots() {
  using M = RemapMapOf<T>;
  std::mt19937 rng(11);
  TestImage<T, L> src(9, 8);
  FillPattern(src, 5);
  const ImageRect roi{1, 1, 7, 6};
  const ImageBox box = RemapClip(src.size(), roi);
  CoordinateMaps<M> maps(8, 4);
  FillSmoothPositions(maps, box, src.size(), rng);
  const int32_t modes[] = {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3};
  for (int m = 0; m < 5; ++m) {
    TestImage<T, L> viaDriver(8, 4), direct(8, 4);
    FillPattern(viaDriver, 6);
    FillPattern(direct, 6);
    ASSERT_EQ(StatusOk, Remap(src, roi, maps, viaDriver, modes[m] | InterSmoothEdge));
    const void* s = src.src();
    ownpi_RemapSFunc[size_t(5 * RemapBlock<T, L>() + m)](
        s, src.step(), KernelDst(direct), direct.step(), &maps.x.at(0, 0, 0), maps.x.step(),
        &maps.y.at(0, 0, 0), maps.y.step(), 8, 4, box.x0, box.y0, box.x1, box.y1, 8, 7);
    EXPECT_TRUE(SameImage(direct, viaDriver)) << "mode " << modes[m];
  }
}

TEST(SmoothTable, TheDriverCallsTheSlotOfItsBlockAndMode) {
  CheckSlots<uint8_t, C4>();
  CheckSlots<uint16_t, P3>();
  CheckSlots<int16_t, AC4>();
  CheckSlots<float, P4>();
  CheckSlots<double, C3>();
}

// The fallback runs before the table is read: Lanczos-3 on a 5 x 5 source
// runs the smooth-edge cubic kernel; a 3-pixel side runs bilinear, one pixel
// nearest; the flag alone is refused with nothing written.
TEST(SmoothTable, TheFallbackChoosesWithinTheSmoothEdgeTable) {
  std::mt19937 rng(12);
  const struct {
    ImageSize size;
    int32_t mode, runs;
  } cells[] = {{{5, 5}, InterLanczos3, InterCubic},
               {{3, 9}, InterLanczos3, InterLinear},
               {{9, 3}, InterCatmullRom, InterLinear},
               {{1, 9}, InterCubic, InterNearest}};
  for (const auto& c : cells) {
    TestImage<float, C1> src(c.size.width, c.size.height);
    FillPattern(src, 7);
    const ImageRect roi{0, 0, c.size.width, c.size.height};
    CoordinateMaps<float> maps(10, 3);
    FillSmoothPositions(maps, RemapClip(src.size(), roi), src.size(), rng);
    TestImage<float, C1> got(10, 3), want(10, 3);
    FillPattern(got, 8);
    FillPattern(want, 8);
    ASSERT_EQ(StatusOk, Remap(src, roi, maps, got, c.mode | InterSmoothEdge));
    ASSERT_EQ(StatusOk, Remap(src, roi, maps, want, c.runs | InterSmoothEdge));
    EXPECT_TRUE(SameImage(want, got)) << c.size.width << " x " << c.size.height;
  }
  TestImage<float, C1> src(6, 6);
  CoordinateMaps<float> maps(2, 2);
  TestImage<float, C1> dst(2, 2);
  const std::vector<uint8_t> before = dst.Snapshot();
  EXPECT_EQ(StatusBadInterpolation, Remap(src, {0, 0, 6, 6}, maps, dst, int32_t(InterSmoothEdge)));
  EXPECT_TRUE(dst.Unchanged(before));
}

}  // namespace
