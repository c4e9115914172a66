// Remap drivers: the argument checks in their order (one table, every driver,
// the destination byte for byte untouched after each refusal), the clip into
// the box and the small-image fallback.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "planar/remap/remap.h"
#include "planar/remap/remap_tables.h"
#include "tests/planar/support/reference.h"
#include "tests/planar/support/remap_harness.h"

namespace {

using namespace planar_test;

// Tests the remap drivers on refused arguments, on the region's clip, on the mode chosen for small
// sources and on the layout of the kernel tables. For refusals, a table of edits is applied one at
// a time to a call that would otherwise succeed, and both the status and the destination bytes are
// compared. The clip and the fallback are each tested first as plain functions and then through
// Remap, where source values that encode their own coordinates show which sample or kernel
// produced a pixel.
template <class T, class L>
struct CheckCase {
  const char* what;
  Status want;
  // Set on the rows that null a single plane pointer; the test skips them for layouts that are not
  // planar.
  bool planarOnly;
  // Edits a freshly built valid call, so the faults of one row do not carry over into the next.
  std::function<void(RemapCall<T, L>&)> spoil;
};

// Rows with two faults pin the order of the checks: null arguments, sizes, interpolation, steps,
// region outside the image, and last the single plane pointers. For example, a null destination
// plane together with roi.y = height must report StatusRoiOutsideImage, so a plane check moved to
// the front would fail here.
template <class T, class L>
std::vector<CheckCase<T, L>> CheckCases() {
  using Call = RemapCall<T, L>;
  // Being constexpr, it can be used in the lambdas below without a capture.
  constexpr int last = L::kPlanes - 1;
  // The mode rows require an exact match: a valid mode with a stray bit, 1 | (1 << 30), is refused
  // rather than masked down to 1.
  return {
      {"null source", StatusNullPointer, false, [](Call& c) { c.srcArg = nullptr; }},
      {"null destination", StatusNullPointer, false, [](Call& c) { c.dstArg = nullptr; }},
      {"null x map", StatusNullPointer, false, [](Call& c) { c.xMap = nullptr; }},
      {"null y map", StatusNullPointer, false, [](Call& c) { c.yMap = nullptr; }},
      {"null source, width 0", StatusNullPointer, false,
       [](Call& c) { c.srcArg = nullptr, c.srcSize.width = 0; }},
      {"source width 0", StatusBadSize, false, [](Call& c) { c.srcSize.width = 0; }},
      {"source height -1", StatusBadSize, false, [](Call& c) { c.srcSize.height = -1; }},
      {"roi x -1", StatusBadSize, false, [](Call& c) { c.roi.x = -1; }},
      {"roi y -1", StatusBadSize, false, [](Call& c) { c.roi.y = -1; }},
      {"roi width 0", StatusBadSize, false, [](Call& c) { c.roi.width = 0; }},
      {"roi height -5", StatusBadSize, false, [](Call& c) { c.roi.height = -5; }},
      {"destination width 0", StatusBadSize, false, [](Call& c) { c.dstSize.width = 0; }},
      {"destination height 0", StatusBadSize, false, [](Call& c) { c.dstSize.height = 0; }},
      {"roi width 0, mode 5", StatusBadSize, false,
       [](Call& c) { c.roi.width = 0, c.interpolation = 5; }},
      {"the flag alone", StatusBadInterpolation, false,
       [](Call& c) { c.interpolation = InterSmoothEdge; }},
      {"mode 0", StatusBadInterpolation, false, [](Call& c) { c.interpolation = 0; }},
      {"mode 3", StatusBadInterpolation, false, [](Call& c) { c.interpolation = 3; }},
      {"mode 5", StatusBadInterpolation, false, [](Call& c) { c.interpolation = 5; }},
      {"mode 7", StatusBadInterpolation, false, [](Call& c) { c.interpolation = 7; }},
      {"mode 8", StatusBadInterpolation, false, [](Call& c) { c.interpolation = 8; }},
      {"mode 1 | bit 30", StatusBadInterpolation, false,
       [](Call& c) { c.interpolation = 1 | (1 << 30); }},
      {"mode 7 with the flag", StatusBadInterpolation, false,
       [](Call& c) { c.interpolation = 7 | InterSmoothEdge; }},
      {"mode 5, source step 0", StatusBadInterpolation, false,
       [](Call& c) { c.interpolation = 5, c.srcStep = 0; }},
      {"source step 0", StatusBadStep, false, [](Call& c) { c.srcStep = 0; }},
      {"destination step -4", StatusBadStep, false, [](Call& c) { c.dstStep = -4; }},
      {"x map step 0", StatusBadStep, false, [](Call& c) { c.xStep = 0; }},
      {"y map step -1", StatusBadStep, false, [](Call& c) { c.yStep = -1; }},
      {"source step 0, roi outside", StatusBadStep, false,
       [](Call& c) { c.srcStep = 0, c.roi.x = 100; }},
      {"roi x = width", StatusRoiOutsideImage, false, [](Call& c) { c.roi.x = c.srcSize.width; }},
      {"roi y = height", StatusRoiOutsideImage, false,
       [](Call& c) { c.roi.y = c.srcSize.height; }},
      {"roi far outside", StatusRoiOutsideImage, false, [](Call& c) { c.roi.x = INT_MAX; }},
      {"null last source plane", StatusNullPointer, true,
       [](Call& c) { c.srcPlanes[last] = nullptr; }},
      {"null first destination plane", StatusNullPointer, true,
       [](Call& c) { c.dstPlanes[0] = nullptr; }},
      {"null destination plane, roi y >= height", StatusRoiOutsideImage, true,
       [](Call& c) { c.dstPlanes[last] = nullptr, c.roi.y = c.srcSize.height; }},
      {"null source plane, step 0", StatusBadStep, true,
       [](Call& c) { c.srcPlanes[0] = nullptr, c.dstStep = 0; }},
      {"null source plane, mode 3", StatusBadInterpolation, true,
       [](Call& c) { c.srcPlanes[0] = nullptr, c.interpolation = 3; }},
  };
}

// An 8 x 8 source and a 4 x 3 destination whose positions all lie inside.
template <class C>
class RemapChecks : public ::testing::Test {
 protected:
  using T = typename C::Sample;
  using L = typename C::Layout;
  using M = typename C::Map;

  // The positions cover columns 1 to 4 and rows 2 to 4, well within the box 0..7, so a row of the
  // table fails only through its own edit.
  RemapChecks() : src(8, 8), maps(4, 3) {
    FillPattern(src, 1);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) maps.Set(i, j, M(i + 1), M(j + 2));
  }

  TestImage<T, L> src;
  CoordinateMaps<M> maps;
};
TYPED_TEST_SUITE(RemapChecks, AllRemapCases);

TYPED_TEST(RemapChecks, RefusalsComeInOrderAndWriteNothing) {
  using T = typename TypeParam::Sample;
  using L = typename TypeParam::Layout;
  // The fixture's base depends on the type parameter, so its members are reachable only through
  // this.
  const auto& src = this->src;
  const auto& maps = this->maps;
  for (const CheckCase<T, L>& cc : CheckCases<T, L>()) {
    if (cc.planarOnly && !L::kPlanar) continue;
    TestImage<T, L> dst(4, 3);
    FillPattern(dst, 2);
    // Taken before the call runs, so that even a partial write ahead of a refusal shows up.
    const std::vector<uint8_t> before = dst.Snapshot();
    RemapCall<T, L> call(src, {0, 0, 8, 8}, maps, dst, InterNearest);
    cc.spoil(call);
    EXPECT_EQ(cc.want, call.Run()) << cc.what;
    EXPECT_TRUE(dst.Unchanged(before)) << cc.what;
  }
  // The unspoiled call goes through and writes.
  TestImage<T, L> dst(4, 3);
  // The final check needs at least one written sample to differ from the old contents, hence a
  // fill argument other than the source's.
  FillPattern(dst, 2);
  const std::vector<uint8_t> before = dst.Snapshot();
  EXPECT_EQ(StatusOk, Remap(src, {0, 0, 8, 8}, maps, dst, InterNearest));
  EXPECT_FALSE(dst.Unchanged(before));
}

// ---- Clip ---------------------------------------------------------------------

TEST(RemapClip, TheRegionIsCutToTheImageWithoutOverflow) {
  // The box holds inclusive ends, so {4, 5, 2, 1} ends at 4 + 2 - 1 = 5 and 5 + 1 - 1 = 5. In the
  // INT_MAX rows x + width does not fit in an int, so the clip must not form that sum: from x = 3
  // the end still has to be 9.
  struct {
    ImageSize size;
    ImageRect roi;
    ImageBox want;
  } const cases[] = {
      {{10, 8}, {2, 3, 1000, 1000}, {2, 3, 9, 7}},
      {{10, 8}, {9, 0, 10, 8}, {9, 0, 9, 7}},  // one column wide at the last column
      {{10, 8}, {0, 0, 10, 8}, {0, 0, 9, 7}},
      {{10, 8}, {4, 5, 2, 1}, {4, 5, 5, 5}},
      {{10, 8}, {3, 7, INT_MAX, INT_MAX}, {3, 7, 9, 7}},
      {{INT_MAX, INT_MAX}, {INT_MAX - 1, 1, INT_MAX, INT_MAX}, {INT_MAX - 1, 1, INT_MAX - 1,
                                                                INT_MAX - 1}},
  };
  for (const auto& c : cases) {
    const ImageBox b = RemapClip(c.size, c.roi);
    EXPECT_EQ(c.want.x0, b.x0);
    EXPECT_EQ(c.want.y0, b.y0);
    EXPECT_EQ(c.want.x1, b.x1);
    EXPECT_EQ(c.want.y1, b.y1);
  }
}

// Through a driver: on a 10 x 8 image the region {2, 3, 1000, 1000} accepts
// positions in [2, 9] x [3, 7] and nothing beyond.
TEST(RemapClip, TheBoxDecidesWhichPixelsAreWritten) {
  TestImage<uint8_t, C1> src(10, 8);
  // Each pixel gets its own value because y stays below 10, and the largest, 97, cannot be
  // confused with the background of 200.
  src.Fill([](int x, int y, int) { return uint8_t(10 * x + y); });
  // The four fractional points each round to an index inside the box, 1.75 to 2 and 7.25 to 7 for
  // instance. They must still be skipped, because the box is compared with the position itself and
  // not with the rounded index.
  const float pts[][2] = {{2, 3}, {9, 7}, {1.75f, 4}, {9.25f, 4}, {5, 2.75f}, {5, 7.25f}, {9, 3}};
  // A -1 stands for a pixel that must keep the background.
  const int want[] = {23, 97, -1, -1, -1, -1, 93};
  CoordinateMaps<float> maps(7, 1);
  for (int k = 0; k < 7; ++k) maps.Set(k, 0, pts[k][0], pts[k][1]);
  TestImage<uint8_t, C1> dst(7, 1);
  dst.Fill([](int, int, int) { return uint8_t(200); });
  ASSERT_EQ(StatusOk, Remap(src, {2, 3, 1000, 1000}, maps, dst, InterNearest));
  for (int k = 0; k < 7; ++k) EXPECT_EQ(want[k] < 0 ? 200 : want[k], dst.at(k, 0, 0)) << k;

  // A region starting at the last column gives a one-column box.
  TestImage<uint8_t, C1> dst2(7, 1);
  dst2.Fill([](int, int, int) { return uint8_t(200); });
  ASSERT_EQ(StatusOk, Remap(src, {9, 0, 10, 8}, maps, dst2, InterNearest));
  // The box is now column 9 with rows 0 to 7, so only (9, 7) and (9, 3) are accepted; 9.25 lies
  // past its right edge.
  const int want2[] = {-1, 97, -1, -1, -1, -1, 93};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(want2[k] < 0 ? 200 : want2[k], dst2.at(k, 0, 0)) << k;
}

// ---- Small-image fallback ------------------------------------------------------

// The mode that reaches the kernel, by m = min(width, height) and request.
TEST(RemapFallback, TheModeFollowsTheSmallerSideOfTheWholeImage) {
  // The columns of run below follow this order.
  const int32_t requested[5] = {1, 2, 4, 6, 16};
  // A side of 1 leaves only mode 1, and sides of 2 or 3 turn every mode above 2 into 2. Sides of 4
  // or 5 change only 16, which becomes 4, and from 6 on the request stands. The size pairs come in
  // both orientations so that neither width nor height alone can decide.
  struct {
    ImageSize size;
    int32_t run[5];
  } const rows[] = {
      {{6, 6}, {1, 2, 4, 6, 16}},     {{100, 100}, {1, 2, 4, 6, 16}}, {{5, 100}, {1, 2, 4, 6, 4}},
      {{100, 4}, {1, 2, 4, 6, 4}},    {{3, 100}, {1, 2, 2, 2, 2}},    {{100, 3}, {1, 2, 2, 2, 2}},
      {{2, 2}, {1, 2, 2, 2, 2}},      {{1, 100}, {1, 1, 1, 1, 1}},    {{100, 1}, {1, 1, 1, 1, 1}},
      {{1, 1}, {1, 1, 1, 1, 1}},
  };
  for (const auto& r : rows)
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(r.run[k], RemapFallbackMode(requested[k], r.size))
          << r.size.width << " x " << r.size.height << " mode " << requested[k];
}

// Observable cells: the source holds 1000 y + x, so nearest gives the value
// at the rounded position and bilinear the position's own value; a cell that
// keeps Catmull-Rom or Lanczos-3 gives what that mode's kernel gives when
// called directly (cells that run cubic: remap_cubic_test.cpp). The fallback
// reads the whole image, never the region: a 3 x 3 region of a 100 x 100
// image keeps Lanczos-3.
TEST(RemapFallback, EachCellRunsTheKernelOfItsMode) {
  // Nearest and Linear cells have their expected value computed in the test, while Kept cells are
  // compared with a direct kernel call.
  enum Runs { Nearest, Linear, Kept };
  struct {
    ImageSize size;
    ImageRect roi;
    int32_t mode;
    Runs runs;
  } const cells[] = {
      {{1, 100}, {0, 0, 1, 100}, InterLanczos3, Nearest},
      {{1, 100}, {0, 0, 1, 100}, InterLinear, Nearest},
      {{100, 1}, {0, 0, 100, 1}, InterLinear, Nearest},
      {{100, 1}, {0, 0, 100, 1}, InterCatmullRom, Nearest},
      {{1, 1}, {0, 0, 1, 1}, InterCubic, Nearest},
      {{2, 2}, {0, 0, 2, 2}, InterLinear, Linear},
      {{3, 100}, {0, 0, 3, 100}, InterLanczos3, Linear},
      {{100, 3}, {0, 0, 100, 3}, InterCatmullRom, Linear},
      {{3, 3}, {0, 0, 3, 3}, InterCubic, Linear},
      {{100, 100}, {10, 10, 3, 3}, InterLinear, Linear},
      {{100, 100}, {10, 10, 3, 3}, InterLanczos3, Kept},
      {{6, 6}, {0, 0, 6, 6}, InterLanczos3, Kept},
      {{4, 4}, {0, 0, 4, 4}, InterCatmullRom, Kept},
      {{100, 100}, {10, 10, 3, 3}, InterCatmullRom, Kept},
  };
  for (const auto& cell : cells) {
    TestImage<float, C1> src(cell.size.width, cell.size.height);
    src.Fill([](int x, int y, int) { return float(1000 * y + x); });
    CoordinateMaps<float> maps(2, 1);
    // A side of one pixel has a box that holds only coordinate 0, so a fraction there would be
    // skipped and nothing tested. Elsewhere the fractions separate the modes: at (0.75, 0.25)
    // bilinear gives 250.75 and nearest gives 1.
    const float x = (cell.size.width > 1 ? 0.75f : 0.0f) + float(cell.roi.x);
    const float y = (cell.size.height > 1 ? 0.25f : 0.0f) + float(cell.roi.y);
    maps.Set(0, 0, x, y);
    // Left of every box, so this pixel must keep the fill of -5, a value the non-negative source
    // cannot produce.
    maps.Set(1, 0, -1, 0);
    TestImage<float, C1> dst(2, 1);
    dst.Fill([](int, int, int) { return -5.0f; });
    const Status st = Remap(src, cell.roi, maps, dst, cell.mode);
    const std::string what = std::to_string(cell.size.width) + " x " +
                             std::to_string(cell.size.height) + " mode " +
                             std::to_string(cell.mode);
    ASSERT_EQ(StatusOk, st) << what;
    if (cell.runs == Kept) {
      TestImage<float, C1> direct(2, 1);
      direct.Fill([](int, int, int) { return -5.0f; });
      // Only Lanczos-3 and Catmull-Rom cells are marked Kept, so two kernels are enough; a Kept
      // cell of another mode would need its own branch.
      const RemapKernel k = cell.mode == InterLanczos3 ? ownpi_Remap_L3_32f_C1 : ownpi_Remap_CR_32f_C1;
      const ImageBox b = RemapClip(src.size(), cell.roi);
      // The kernel takes the clipped box for deciding which positions count, and separately the
      // last column and row of the whole image. For the 3 x 3 region at (10, 10) these are 10..12
      // and 99.
      k(src.src(), src.step(), direct.dst(), direct.step(), &maps.x.at(0, 0, 0), maps.x.step(),
        &maps.y.at(0, 0, 0), maps.y.step(), 2, 1, b.x0, b.y0, b.x1, b.y1, src.width() - 1,
        src.height() - 1);
      EXPECT_TRUE(SameImage(direct, dst)) << what;
      continue;
    }
    // The ramp is linear in x and y, so bilinear weights reproduce it at fractional positions, and
    // these values are exact in float, which allows EXPECT_EQ.
    const float want = cell.runs == Nearest
                           ? float(1000 * NearestIndex(y) + NearestIndex(x))
                           : 1000 * y + x;
    EXPECT_EQ(want, dst.at(0, 0, 0)) << what;
    EXPECT_EQ(-5.0f, dst.at(1, 0, 0)) << what;
  }
}

// The slots: the nearest family of 16u and 16s is one set of kernels, and
// every slot is a kernel or the not-built marker.
TEST(RemapTables, SlotsFollowBlockAndModeIndex) {
  for (int slot = 0; slot < kRemapSlots; ++slot) {
    EXPECT_NE(nullptr, ownpi_RemapFunc[slot]) << slot;
    EXPECT_NE(nullptr, ownpi_RemapSFunc[slot]) << slot;
  }
  // A slot is 5 * block + mode index, so multiples of five are the nearest entries. This loop
  // pairs blocks 12 to 17 with blocks 24 to 29; slot 135 below is block 27 and therefore the same
  // kernel as slot 75.
  for (int l = 0; l < 6; ++l) EXPECT_EQ(ownpi_RemapFunc[60 + 5 * l], ownpi_RemapFunc[120 + 5 * l]);
  EXPECT_EQ(ownpi_Remap_NN_8_C4, ownpi_RemapFunc[40]);
  EXPECT_EQ(ownpi_Remap_NN_32_P4, ownpi_RemapFunc[55]);
  EXPECT_EQ(ownpi_Remap_NN_64_AC4, ownpi_RemapFunc[100]);
  EXPECT_EQ(ownpi_Remap_NN_16_P3, ownpi_RemapFunc[135]);
}

}  // namespace
