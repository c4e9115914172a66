// The volume remap driver: its checks in order with nothing written on
// refusal, the hand-off of one-plane sources, the source box, the mode
// adaptation, the steps, and results that do not depend on the thread count.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/zylcore.h"
#include "tests/volume/transform/support/remap_harness.h"

namespace {

using volume_test::DestVolume;
using volume_test::PlaneRemapSpy;
using volume_test::RemapMaps;
using volume_test::SourceVolume;

// A valid call on a 6 x 5 x 4 source and a 5 x 4 x 3 destination, each
// argument open to one change.
struct Call {
  // One pointer per source plane. The null cases clear the array pointer itself, not an entry in
  // it.
  const uint8_t* const* src;
  VolumeSize srcSize;
  // Bytes between rows, shared by all source planes; the driver takes no step between planes
  // because each plane has its own pointer.
  int32_t srcStep;
  // Region of the source as an origin followed by extents, so {0, 0, 0, 6, 5, 4} covers the whole
  // 6 x 5 x 4 source.
  Cuboid voi;
  const float* const* x;
  const float* const* y;
  const float* const* z;
  // One byte step serves the x, y and z maps alike, so the three must be laid out with the same
  // row length.
  int32_t mapStep;
  uint8_t* const* dst;
  int32_t dstStep;
  VolumeSize dstSize;
  int32_t mode;
};

// The spy stands in for the planar remap, so its call counter tells whether the driver handed the
// job on or answered by itself.
Status CallDriver(const Call& c) {
  return ownrRemapVolume<uint8_t>(&PlaneRemapSpy<uint8_t>::Remap, c.src, c.srcSize, c.srcStep,
                                  c.voi, c.x, c.y, c.z, c.mapStep, c.dst, c.dstStep, c.dstSize,
                                  c.mode);
}

// Most cases break one argument of a valid call. Those that break two show which check comes
// first: null pointers, then sizes, then the mode, then the position of the region.
TEST(RemapDriver, ChecksInOrderAndWritesNothingOnRefusal) {
  SourceVolume<uint8_t> src(6, 5, 4);
  volume_test::FillRandom(src, 1);
  RemapMaps maps(5, 4, 3);
  volume_test::FillRandomMaps(maps, src.size(), 2, false);
  DestVolume<uint8_t> dst(5, 4, 3, 0xC3);
  // Has two planes rather than one, because a one-plane source would go to the planar remap and
  // never reach the volume region test.
  SourceVolume<uint8_t> two(6, 5, 2);
  const Call ok{src.planes(),    src.size(),      src.stepBytes(), {0, 0, 0, 6, 5, 4},
                maps.x.planes(), maps.y.planes(), maps.z.planes(), maps.stepBytes(),
                dst.planes(),    dst.stepBytes(), dst.size(),      InterLinear};
  struct Case {
    const char* what;
    Call call;
    Status want;
  };
  std::vector<Case> cases;
  // Copies the valid call before changing it, so no case inherits the fault of an earlier one.
  auto with = [&](const char* what, Status want, auto change) {
    Call c = ok;
    change(c);
    cases.push_back(Case{what, c, want});
  };
  with("null source", StatusNullPointer, [](Call& c) { c.src = nullptr; });
  with("null destination", StatusNullPointer, [](Call& c) { c.dst = nullptr; });
  with("null x map", StatusNullPointer, [](Call& c) { c.x = nullptr; });
  with("null y map", StatusNullPointer, [](Call& c) { c.y = nullptr; });
  with("null z map", StatusNullPointer, [](Call& c) { c.z = nullptr; });
  // Two faults at once: the null map must win over the zero depth, so the pointer checks have to
  // precede the size checks.
  with("null z map, depth 0", StatusNullPointer, [](Call& c) {
    c.z = nullptr;
    c.dstSize.depth = 0;
  });
  with("null map, bad mode", StatusNullPointer, [](Call& c) {
    c.x = nullptr;
    c.mode = 3;
  });
  with("source width 0", StatusBadSize, [](Call& c) { c.srcSize.width = 0; });
  with("source height -1", StatusBadSize, [](Call& c) { c.srcSize.height = -1; });
  with("source depth 0", StatusBadSize, [](Call& c) { c.srcSize.depth = 0; });
  with("region x -1", StatusBadSize, [](Call& c) { c.voi.x = -1; });
  with("region y -1", StatusBadSize, [](Call& c) { c.voi.y = -1; });
  with("region z -1", StatusBadSize, [](Call& c) { c.voi.z = -1; });
  with("region width 0", StatusBadSize, [](Call& c) { c.voi.width = 0; });
  with("region height 0", StatusBadSize, [](Call& c) { c.voi.height = 0; });
  with("region depth -5", StatusBadSize, [](Call& c) { c.voi.depth = -5; });
  with("destination width 0", StatusBadSize, [](Call& c) { c.dstSize.width = 0; });
  with("destination height 0", StatusBadSize, [](Call& c) { c.dstSize.height = 0; });
  with("destination depth 0", StatusBadSize, [](Call& c) { c.dstSize.depth = 0; });
  // The zero depth must be reported although mode 0 is refused as well, which places the size
  // checks before the mode check.
  with("bad size, bad mode", StatusBadSize, [](Call& c) {
    c.dstSize.depth = 0;
    c.mode = 0;
  });
  // Mode 3 is a gap inside the accepted range: the thread count test runs 1, 2, 4, 5, 6 and 7. The
  // smooth edge flag is refused both alone and combined with a cubic mode that is accepted without
  // it.
  for (int32_t mode : {0, 3, 8, 16, -1, InterCubic | InterSmoothEdge, int32_t(InterSmoothEdge)})
    with("mode", StatusBadInterpolation, [mode](Call& c) { c.mode = mode; });
  // Region z 4 on a source of depth 4 is outside by itself, so getting the mode error here shows
  // that the mode is tested before the region.
  with("bad mode, region outside", StatusBadInterpolation, [](Call& c) {
    c.mode = 8;
    c.voi.z = 4;
  });
  // An origin equal to the extent is the first one with no voxel in common: the source columns are
  // 0 to 5 and the region starts at 6. The next two cases do the same for y and z.
  with("region x at the width", StatusVoiOutsideVolume, [](Call& c) { c.voi.x = 6; });
  with("region y at the height", StatusVoiOutsideVolume, [](Call& c) { c.voi.y = 5; });
  with("region z at the depth", StatusVoiOutsideVolume, [](Call& c) { c.voi.z = 4; });
  with("region z 2 on two planes", StatusVoiOutsideVolume, [&two](Call& c) {
    c.src = two.planes();
    c.srcSize = two.size();
    c.voi = Cuboid{0, 0, 2, 6, 5, 1};
  });

  // One snapshot serves all the refusals: since none may write, the destination must still equal
  // it after the last case.
  const std::vector<uint8_t> before = dst.Snapshot();
  for (const Case& c : cases) {
    // The spy's counter is static and would carry over from the previous case without this.
    PlaneRemapSpy<uint8_t>::Reset();
    EXPECT_EQ(c.want, CallDriver(c.call)) << c.what;
    EXPECT_EQ(0, PlaneRemapSpy<uint8_t>::calls) << c.what;
    EXPECT_EQ(before, dst.Snapshot()) << c.what;
  }
  // The unchanged call has to succeed and alter the destination; otherwise the refusals above
  // could pass merely because the base call was invalid or never wrote anything.
  EXPECT_EQ(StatusOk, CallDriver(ok));
  EXPECT_NE(before, dst.Snapshot());
  EXPECT_TRUE(dst.GuardsIntact());
}

// A one-plane source goes to the planar remap with plane 0 of every array,
// the byte steps and the region as given, and its status comes back; the z
// map, the region's z extent and the destination planes past 0 are not used.
TEST(RemapDriver, OnePlaneSourcesGoToThePlanarRemap) {
  SourceVolume<uint16_t> src(7, 6, 1);
  RemapMaps maps(5, 4, 3);
  DestVolume<uint16_t> dst(5, 4, 3, 0x1234);
  // The array is not null, so it passes the pointer check, but its entries are; reading any z map
  // voxel through it would fail at once.
  const float* const nullPlanes[3] = {nullptr, nullptr, nullptr};
  // The spy returns each status in turn, errors included, to show that the driver passes the
  // answer back without translating it.
  for (Status answer : {StatusOk, StatusRoiOutsideImage, StatusBadInterpolation, StatusBadStep}) {
    PlaneRemapSpy<uint16_t>::Reset(answer);
    // The values are ones a volume remap could not use as they stand: the region starts at x 7 on
    // a width of 7 and at z 5 on a depth of 1, the source step is odd and the map step is 0. They
    // are harmless because the spy records its arguments, and any clamping or rounding on the way
    // would show in the checks below.
    const Status got = ownrRemapVolume<uint16_t>(
        &PlaneRemapSpy<uint16_t>::Remap, src.planes(), src.size(), 201, Cuboid{7, 2, 5, 100, 50, 9},
        maps.x.planes(), maps.y.planes(), nullPlanes, 0, dst.planes(), 999, VolumeSize{5, 4, 3},
        InterBSpline);
    EXPECT_EQ(answer, got);
    using Spy = PlaneRemapSpy<uint16_t>;
    // Stops here if the spy was not called, since the recorded arguments compared below would then
    // mean nothing.
    ASSERT_EQ(1, Spy::calls);
    EXPECT_EQ(src.planes()[0], Spy::src);
    EXPECT_EQ(7, Spy::srcSize.width);
    EXPECT_EQ(6, Spy::srcSize.height);
    EXPECT_EQ(201, Spy::srcStep);
    EXPECT_EQ(7, Spy::roi.x);
    EXPECT_EQ(2, Spy::roi.y);
    EXPECT_EQ(100, Spy::roi.width);
    EXPECT_EQ(50, Spy::roi.height);
    EXPECT_EQ(maps.x.planes()[0], Spy::xMap);
    EXPECT_EQ(maps.y.planes()[0], Spy::yMap);
    // The driver's single map step has to arrive as the step of both planar maps.
    EXPECT_EQ(0, Spy::xMapStep);
    EXPECT_EQ(0, Spy::yMapStep);
    EXPECT_EQ(dst.planes()[0], Spy::dst);
    EXPECT_EQ(999, Spy::dstStep);
    EXPECT_EQ(5, Spy::dstSize.width);
    EXPECT_EQ(4, Spy::dstSize.height);
    EXPECT_EQ(InterBSpline, Spy::mode);
  }
  // The volume checks still come first.
  PlaneRemapSpy<uint16_t>::Reset();
  // The steps are exact row lengths (7 * 2 = 14 and 5 * 2 = 10 bytes for the 16-bit samples, 5 * 4
  // = 20 for the float maps) and the region fits, which leaves the mode as the only thing to
  // refuse. The spy must not be reached.
  EXPECT_EQ(
      StatusBadInterpolation,
      ownrRemapVolume<uint16_t>(&PlaneRemapSpy<uint16_t>::Remap, src.planes(), src.size(), 14,
                                Cuboid{0, 0, 0, 7, 6, 1}, maps.x.planes(), maps.y.planes(),
                                maps.z.planes(), 20, dst.planes(), 10, dst.size(), InterLanczos3));
  EXPECT_EQ(0, PlaneRemapSpy<uint16_t>::calls);
}

// The planar driver's region test answers where the volume test would: a
// one-plane source never gets StatusVoiOutsideVolume.
TEST(RemapDriver, OnePlaneSourcesSkipTheVolumeRegionTest) {
  SourceVolume<float> src(7, 6, 1);
  RemapMaps maps(5, 4, 1);
  DestVolume<float> dst(5, 4, 1, 0.0f);
  PlaneRemapSpy<float>::Reset(StatusRoiOutsideImage);
  // Region x 7 on a width of 7 is what the volume test refuses with its own status. The status
  // expected here is the one the spy was told to return, so it can only come from the planar side.
  EXPECT_EQ(StatusRoiOutsideImage,
            volume_test::Remap(src, Cuboid{7, 0, 0, 1, 1, 1}, maps, dst, InterNearest));
  EXPECT_EQ(1, PlaneRemapSpy<float>::calls);
}

// Runs one remap of random data into a fresh destination; returns its bytes.
template <class T>
std::vector<uint8_t> RemapBytes(const SourceVolume<T>& src, Cuboid voi, RemapMaps& maps,
                                int32_t mode) {
  // The destination takes its size from the maps. Its fill is the same on each run, so voxels that
  // a remap leaves alone compare equal between two results.
  DestVolume<T> dst(maps.x.width(), maps.x.height(), maps.x.depth(), T(3));
  EXPECT_EQ(StatusOk, volume_test::Remap(src, voi, maps, dst, mode));
  EXPECT_TRUE(dst.GuardsIntact());
  return dst.Snapshot();
}

TEST(RemapDriver, SmallVolumesFallBackToSimplerModes) {
  struct Case {
    VolumeSize size;
    int32_t mode, same;
  };
  // A smallest extent of 3 turns the cubic modes into linear, and an extent of 1 turns linear and
  // cubic alike into nearest. The short side is moved between axes because any one of them is
  // enough. Depth 1 is left out, since such a source goes to the planar remap.
  const Case cases[] = {{{3, 100, 100}, InterCatmullRom, InterLinear},
                        {{100, 100, 3}, InterCubic, InterLinear},
                        {{100, 3, 100}, InterBCCubic, InterLinear},
                        {{1, 100, 100}, InterLinear, InterNearest},
                        {{100, 1, 100}, InterCubic, InterNearest}};
  for (const Case& c : cases) {
    SourceVolume<uint8_t> src(c.size.width, c.size.height, c.size.depth);
    volume_test::FillRandom(src, 7);
    RemapMaps maps(20, 20, 4);
    volume_test::FillRandomMaps(maps, c.size, 8, true);
    const Cuboid voi = volume_test::WholeVolume(c.size);
    // Both runs share the source, maps and region, so the bytes can differ only through the mode
    // that is really used.
    EXPECT_EQ(RemapBytes(src, voi, maps, c.same), RemapBytes(src, voi, maps, c.mode))
        << c.size.width << "x" << c.size.height << "x" << c.size.depth << " mode " << c.mode;
  }
}

// Steps of volumes with two or more planes are used as given: an odd 16u byte
// step acts as the even step below it, a negative step walks rows upwards.
TEST(RemapDriver, SourceStepsAreElementStepsRoundedDown) {
  SourceVolume<uint16_t> src(9, 8, 5, 100);  // rows 200 bytes apart
  volume_test::FillRandom(src, 9);
  RemapMaps maps(9, 8, 5);
  volume_test::FillRandomMaps(maps, src.size(), 10, false);
  const Cuboid voi = volume_test::WholeVolume(src.size());
  for (int32_t mode : {InterNearest, InterLinear, InterCatmullRom}) {
    DestVolume<uint16_t> even(9, 8, 5, 0), odd(9, 8, 5, 0);
    const auto call = [&](int32_t step, DestVolume<uint16_t>& d) {
      return ownrRemapVolume<uint16_t>(&PlaneRemapSpy<uint16_t>::Remap, src.planes(), src.size(),
                                       step, voi, maps.x.planes(), maps.y.planes(), maps.z.planes(),
                                       maps.stepBytes(), d.planes(), d.stepBytes(), d.size(), mode);
    };
    ASSERT_EQ(StatusOk, call(200, even));
    // 201 bytes hold 100 whole 16-bit elements, the same as 200. Keeping the odd byte would
    // misalign every second row and change the voxels.
    ASSERT_EQ(StatusOk, call(201, odd));
    EXPECT_EQ(even.Snapshot(), odd.Snapshot()) << "mode " << mode;
  }
}

// The same volume is described twice: once stored upside down and read with a positive step, and
// once in place, starting from the last row with a negative step. The results must agree byte for
// byte.
TEST(RemapDriver, NegativeSourceStepsAreUsedUnchanged) {
  SourceVolume<float> src(9, 8, 5);
  volume_test::FillRandom(src, 11);
  SourceVolume<float> flipped(9, 8, 5);
  flipped.Fill([&](int32_t x, int32_t y, int32_t z) { return src.at(x, 7 - y, z); });
  std::vector<const float*> bottomUp;
  // Row 7 is the last of 8 rows, so with the negative step the driver's row y is stored row 7 - y;
  // its row 2, for example, is stored row 5. That is the order in which flipped holds them.
  for (int32_t z = 0; z < 5; ++z) bottomUp.push_back(&src.at(0, 7, z));
  RemapMaps maps(9, 8, 5);
  volume_test::FillRandomMaps(maps, src.size(), 12, true);
  const Cuboid voi = volume_test::WholeVolume(src.size());
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterBSpline}) {
    DestVolume<float> want(9, 8, 5, 0.0f), got(9, 8, 5, 0.0f);
    ASSERT_EQ(StatusOk, volume_test::Remap(flipped, voi, maps, want, mode));
    ASSERT_EQ(StatusOk, ownrRemapVolume<float>(&PlaneRemapSpy<float>::Remap, bottomUp.data(),
                                               src.size(), -src.stepBytes(), voi, maps.x.planes(),
                                               maps.y.planes(), maps.z.planes(), maps.stepBytes(),
                                               got.planes(), got.stepBytes(), got.size(), mode));
    EXPECT_EQ(want.Snapshot(), got.Snapshot()) << "mode " << mode;
  }
}

// Rows 2^30 bytes apart (8u) or nearly 2^31 (16u, 32f): row offsets past the
// int32 range, with positive and negative steps. Four 8 x 4 planes share those
// rows (plane z at element 8 z); only the touched pages of the reservation are
// backed. The voxels equal those of the same data stored compactly.
template <class T>
void CheckRowsFarApart() {
  if constexpr (sizeof(void*) < 8) {
    GTEST_SKIP() << "needs a 64-bit address space";
  } else {
    // For the wider types this is the largest multiple of the sample size that fits in int32:
    // 2147483646 for 16u and 2147483644 for 32f. It has to be a multiple, or the division into
    // elements below would lose bytes and the rows written here would not match the driver's.
    const int32_t stepBytes = sizeof(T) == 1 ? (1 << 30) : int32_t(INT32_MAX - sizeof(T) + 1);
    const ptrdiff_t stepE = stepBytes / ptrdiff_t(sizeof(T));
    // The last row starts three steps in and holds 32 samples, so four steps and a little more
    // cover it: about 4 GiB for 8u and 8 GiB for the other types.
    const size_t span = 4 * size_t(stepBytes) + 64 * sizeof(T);
    void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // A system that refuses so large a reservation gets a skipped test, not a failed one.
    if (map == MAP_FAILED) GTEST_SKIP() << "cannot reserve the address range";
    T* base = static_cast<T*>(map);
    SourceVolume<T> compact(8, 4, 4);
    volume_test::FillRandom(compact, 61);
    // Each far row holds the same row of all four planes side by side: plane 3 takes elements 24
    // to 31, and voxel (5, 2, 3) lies at 2 * stepE + 29. For 8u the offset of row 2 is already
    // 2^31, one more than int32 can hold.
    for (int32_t z = 0; z < 4; ++z)
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) base[y * stepE + 8 * z + x] = compact.at(x, y, z);
    const T *down[4], *up[4];  // rows top-down, and bottom-up with a negative step
    // The upward pointers start at row 3, so a negative step takes row y to stored row 3 - y,
    // matching the flipped copy below.
    for (int32_t z = 0; z < 4; ++z) down[z] = base + 8 * z, up[z] = base + 3 * stepE + 8 * z;
    SourceVolume<T> flipped(8, 4, 4);
    flipped.Fill([&](int32_t x, int32_t y, int32_t z) { return compact.at(x, 3 - y, z); });
    RemapMaps maps(13, 3, 2);
    volume_test::FillRandomMaps(maps, compact.size(), 62, true);
    const Cuboid voi = volume_test::WholeVolume(compact.size());
    for (int32_t mode : {1, 2, 4, 5, 6, 7})
      for (bool negative : {false, true}) {
        DestVolume<T> want(13, 3, 2, T(9)), got(13, 3, 2, T(9));
        // The expected voxels come from the same driver on compact storage, where row offsets are
        // small, so a difference points at the address arithmetic and not at the interpolation.
        ASSERT_EQ(StatusOk,
                  volume_test::Remap(negative ? flipped : compact, voi, maps, want, mode));
        ASSERT_EQ(StatusOk,
                  ownrRemapVolume<T>(&PlaneRemapSpy<T>::Remap, negative ? up : down, compact.size(),
                                     negative ? -stepBytes : stepBytes, voi, maps.x.planes(),
                                     maps.y.planes(), maps.z.planes(), maps.stepBytes(),
                                     got.planes(), got.stepBytes(), got.size(), mode));
        EXPECT_EQ(want.Snapshot(), got.Snapshot()) << "mode " << mode << " negative " << negative;
      }
    munmap(map, span);
  }
}

// Neighbouring 8u rows are 1 GiB apart; it is the distance from the first row to the last, 3 GiB,
// that passes the int32 range.
TEST(RemapDriver, RowsMoreThanTwoGibibytesApart8u) { CheckRowsFarApart<uint8_t>(); }
TEST(RemapDriver, RowsMoreThanTwoGibibytesApart16u) { CheckRowsFarApart<uint16_t>(); }
TEST(RemapDriver, RowsMoreThanTwoGibibytesApart32f) { CheckRowsFarApart<float>(); }

// 48 x 40 x 33 with random data and maps: every thread count gives the voxels
// of one thread, in every mode and type (33 planes split unevenly, 17 threads
// leave some with two planes and the last with the remainder).
template <class T>
class RemapThreads : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
// Runs the suite once per sample type, and has to come before the typed test that uses it.
TYPED_TEST_SUITE(RemapThreads, SampleTypes);

TYPED_TEST(RemapThreads, EveryThreadCountGivesTheSameVoxels) {
  using T = TypeParam;
  SourceVolume<T> src(21, 19, 17);
  volume_test::FillRandom(src, 21);
  // All three extents are above 16, the smallest for which PlaneSplitForks allows a fork.
  RemapMaps maps(48, 40, 33);
  volume_test::FillRandomMaps(maps, src.size(), 22, true);
  // The region stays inside the source but is smaller than it: columns 1 to 19 of 21, all 19 rows
  // and planes 2 to 15 of 17. Its edges in x and z therefore differ from those of the volume.
  const Cuboid voi{1, 0, 2, 19, 19, 14};
  for (int32_t mode : {1, 2, 4, 5, 6, 7}) {
    zylSetNumThreads(1);
    const std::vector<uint8_t> one = RemapBytes(src, voi, maps, mode);
    // 33 planes divide evenly by 3, leave one over at 2 and 4 threads, and leave 16 over at 17, so
    // both even and uneven splits are covered.
    for (int threads : {2, 3, 4, 17}) {
      zylSetNumThreads(threads);
      ASSERT_EQ(one, RemapBytes(src, voi, maps, mode)) << "mode " << mode << " threads " << threads;
    }
  }
  // Zero brings back the default thread count, so the 17 set last does not carry over into later
  // tests.
  zylSetNumThreads(0);
}

}  // namespace
