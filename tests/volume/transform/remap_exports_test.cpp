// zylrRemap_8u_C1PV, zylrRemap_16u_C1PV and zylrRemap_32f_C1PV: every check
// in order with the destination untouched, one-plane sources through the
// planar engine of their type (destination plane 0 only, its own roundings),
// results against the double reference with padded steps on one and several
// threads, and calls from inside a parallel region that may not fork again.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/zylcore.h"
#include "planar/remap/remap.h"
#include "tests/volume/transform/support/remap_harness.h"

namespace {

using volume_test::Box;
using volume_test::DestVolume;
using volume_test::RemapMaps;
using volume_test::SourceVolume;

// Restores the default thread count when a test ends.
struct ThreadCount {
  explicit ThreadCount(int n) { zylSetNumThreads(n); }
  ~ThreadCount() { zylSetNumThreads(0); }
  void Set(int n) const { zylSetNumThreads(n); }
};

template <class T>
constexpr RemapDriver<T, planar::C1> PlaneDriverOf() {
  if constexpr (std::is_same_v<T, uint8_t>)
    return zyliRemap_8u_C1R;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return zyliRemap_16u_C1R;
  else
    return zyliRemap_32f_C1R;
}

template <class T>
class RemapExports : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(RemapExports, SampleTypes);

// Every argument of one export call, open to one change.
template <class T>
struct Call {
  const T* const* src;
  VolumeSize srcSize;
  int32_t srcStep;
  Cuboid voi;
  const float* const* x;
  const float* const* y;
  const float* const* z;
  int32_t mapStep;
  T* const* dst;
  int32_t dstStep;
  VolumeSize dstSize;
  int32_t mode;

  Status Run() const {
    return volume_test::RemapExportOf<T>()(src, srcSize, srcStep, voi, x, y, z, mapStep, dst,
                                           dstStep, dstSize, mode);
  }
};

TYPED_TEST(RemapExports, ChecksInOrderAndLeaveTheDestinationUntouched) {
  using T = TypeParam;
  SourceVolume<T> src(6, 5, 4), two(6, 5, 2), one(6, 5, 1);
  volume_test::FillRandom(src, 1);
  volume_test::FillRandom(one, 2);
  RemapMaps maps(5, 4, 3);
  volume_test::FillRandomMaps(maps, src.size(), 3, false);
  DestVolume<T> dst(5, 4, 3, T(0x5A));
  const T* const nullSrc[1] = {nullptr};
  T* const nullDst[1] = {nullptr};
  const float* const nullMap[3] = {nullptr, nullptr, nullptr};
  const Call<T> ok{src.planes(),    src.size(),      src.stepBytes(), {0, 0, 0, 6, 5, 4},
                   maps.x.planes(), maps.y.planes(), maps.z.planes(), maps.stepBytes(),
                   dst.planes(),    dst.stepBytes(), dst.size(),      InterCubic};
  Call<T> onePlane = ok;
  onePlane.src = one.planes(), onePlane.srcSize = one.size(), onePlane.voi = Cuboid{0, 0, 0, 6, 5, 1};
  onePlane.mode = InterLinear;
  struct Case {
    const char* what;
    Call<T> call;
    Status want;
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, Status want, const Call<T>& base, auto change) {
    Call<T> c = base;
    change(c);
    cases.push_back(Case{what, c, want});
  };
  // Volumes of two or more planes.
  with("null source", StatusNullPointer, ok, [](Call<T>& c) { c.src = nullptr; });
  with("null destination", StatusNullPointer, ok, [](Call<T>& c) { c.dst = nullptr; });
  with("null x map", StatusNullPointer, ok, [](Call<T>& c) { c.x = nullptr; });
  with("null y map", StatusNullPointer, ok, [](Call<T>& c) { c.y = nullptr; });
  with("null z map", StatusNullPointer, ok, [](Call<T>& c) { c.z = nullptr; });
  with("null z map, depth 0", StatusNullPointer, ok, [](Call<T>& c) {
    c.z = nullptr;
    c.dstSize.depth = 0;
  });
  with("source depth 0", StatusBadSize, ok, [](Call<T>& c) { c.srcSize.depth = 0; });
  with("source width -3", StatusBadSize, ok, [](Call<T>& c) { c.srcSize.width = -3; });
  with("region y -1", StatusBadSize, ok, [](Call<T>& c) { c.voi.y = -1; });
  with("region depth 0", StatusBadSize, ok, [](Call<T>& c) { c.voi.depth = 0; });
  with("destination depth 0", StatusBadSize, ok, [](Call<T>& c) { c.dstSize.depth = 0; });
  with("destination width 0, mode 3", StatusBadSize, ok, [](Call<T>& c) {
    c.dstSize.width = 0;
    c.mode = 3;
  });
  for (int32_t mode : {0, 3, 8, 16, InterCubic | InterSmoothEdge})
    with("mode", StatusBadInterpolation, ok, [mode](Call<T>& c) { c.mode = mode; });
  with("mode 8, region outside", StatusBadInterpolation, ok, [](Call<T>& c) {
    c.mode = 8;
    c.voi.x = 6;
  });
  with("region x at the width", StatusVoiOutsideVolume, ok, [](Call<T>& c) { c.voi.x = 6; });
  with("region z at the depth", StatusVoiOutsideVolume, ok, [](Call<T>& c) { c.voi.z = 4; });
  with("region z 2 on two planes", StatusVoiOutsideVolume, ok, [&two](Call<T>& c) {
    c.src = two.planes();
    c.srcSize = two.size();
    c.voi = Cuboid{0, 0, 2, 6, 5, 1};
  });
  // One plane: the planar engine's checks follow the volume's.
  with("one plane, null plane pointer array", StatusNullPointer, onePlane,
       [](Call<T>& c) { c.z = nullptr; });
  with("one plane, mode 16", StatusBadInterpolation, onePlane,
       [](Call<T>& c) { c.mode = InterLanczos3; });
  with("one plane, null source plane", StatusNullPointer, onePlane,
       [&](Call<T>& c) { c.src = nullSrc; });
  with("one plane, null destination plane", StatusNullPointer, onePlane,
       [&](Call<T>& c) { c.dst = nullDst; });
  with("one plane, null x map plane", StatusNullPointer, onePlane,
       [&](Call<T>& c) { c.x = nullMap; });
  with("one plane, null y map plane", StatusNullPointer, onePlane,
       [&](Call<T>& c) { c.y = nullMap; });
  with("one plane, B-spline", StatusBadInterpolation, onePlane,
       [](Call<T>& c) { c.mode = InterBSpline; });
  with("one plane, BC cubic, map step 0", StatusBadInterpolation, onePlane, [](Call<T>& c) {
    c.mode = InterBCCubic;
    c.mapStep = 0;
  });
  with("one plane, map step 0", StatusBadStep, onePlane, [](Call<T>& c) { c.mapStep = 0; });
  with("one plane, source step 0", StatusBadStep, onePlane, [](Call<T>& c) { c.srcStep = 0; });
  with("one plane, destination step -4", StatusBadStep, onePlane,
       [](Call<T>& c) { c.dstStep = -4; });
  with("one plane, map step 0, region x at the width", StatusBadStep, onePlane, [](Call<T>& c) {
    c.mapStep = 0;
    c.voi.x = 6;
  });
  with("one plane, region x at the width", StatusRoiOutsideImage, onePlane,
       [](Call<T>& c) { c.voi.x = 6; });
  with("one plane, region y at the height", StatusRoiOutsideImage, onePlane,
       [](Call<T>& c) { c.voi.y = 5; });

  const std::vector<uint8_t> before = dst.Snapshot();
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, c.call.Run()) << c.what;
    EXPECT_EQ(before, dst.Snapshot()) << c.what;
  }
  EXPECT_TRUE(dst.GuardsIntact());
  // The unchanged calls go through: each writes something.
  for (const Call<T>& c : {ok, onePlane}) {
    DestVolume<T> fresh(5, 4, 3, T(0x5A));
    Call<T> run = c;
    run.dst = fresh.planes();
    EXPECT_EQ(StatusOk, run.Run());
    EXPECT_NE(before, fresh.Snapshot());
  }
}

// A map step of 0 is refused on one plane but used as given on two: every row
// then reads map row 0.
TYPED_TEST(RemapExports, MapStepZeroRepeatsMapRowZeroOnTwoPlanes) {
  using T = TypeParam;
  SourceVolume<T> src(9, 8, 2);
  volume_test::FillRandom(src, 4);
  RemapMaps maps(7, 5, 3), rowZero(7, 5, 3);
  volume_test::FillRandomMaps(maps, src.size(), 5, true);
  rowZero.Fill([&](int32_t i, int32_t, int32_t k, float* x, float* y, float* z) {
    *x = maps.x.at(i, 0, k), *y = maps.y.at(i, 0, k), *z = maps.z.at(i, 0, k);
  });
  const Cuboid voi = volume_test::WholeVolume(src.size());
  for (int32_t mode : {InterNearest, InterLinear}) {
    DestVolume<T> want(7, 5, 3, T(7)), got(7, 5, 3, T(7));
    ASSERT_EQ(StatusOk, volume_test::RemapThroughExport(src, voi, rowZero, want, mode));
    ASSERT_EQ(StatusOk, volume_test::RemapExportOf<T>()(
                            src.planes(), src.size(), src.stepBytes(), voi, maps.x.planes(),
                            maps.y.planes(), maps.z.planes(), 0, got.planes(), got.stepBytes(),
                            got.size(), mode));
    EXPECT_EQ(want.Snapshot(), got.Snapshot()) << "mode " << mode;
  }
}

// Plane k of a destination against plane 0 of another, element by element.
template <class T>
bool SamePlane(const DestVolume<T>& a, int32_t k, const DestVolume<T>& b) {
  for (int32_t j = 0; j < a.height(); ++j)
    for (int32_t i = 0; i < a.width(); ++i) {
      const T u = a.at(i, j, k), v = b.at(i, j, 0);
      if (std::memcmp(&u, &v, sizeof(T)) != 0) return false;
    }
  return true;
}

// One plane: exactly what the planar driver of the type writes into plane 0,
// with its status, whatever the region's z extent; planes 1 and 2 and the z
// map (null plane pointers here) are never touched. A mode the planar table
// does not serve yet comes back refused with nothing written; nearest and
// linear are always served.
TYPED_TEST(RemapExports, OnePlaneSourcesRemapPlaneZeroThroughThePlanarDriver) {
  using T = TypeParam;
  SourceVolume<T> src(11, 9, 1, 13);
  volume_test::FillRandom(src, 6);
  RemapMaps maps(7, 6, 3, 9);
  volume_test::FillRandomMaps(maps, src.size(), 7, true);
  const float* const nullZ[3] = {nullptr, nullptr, nullptr};
  const T sentinel = T(0x66);
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom}) {
    DestVolume<T> want(7, 6, 1, sentinel, 8), got(7, 6, 3, sentinel, 8);
    const Status direct = PlaneDriverOf<T>()(
        src.planes()[0], ImageSize{11, 9}, src.stepBytes(), ImageRect{1, 2, 100, 100},
        maps.x.planes()[0], maps.stepBytes(), maps.y.planes()[0], maps.stepBytes(),
        want.planes()[0], want.stepBytes(), ImageSize{7, 6}, mode);
    if (mode == InterNearest || mode == InterLinear) {
      ASSERT_EQ(StatusOk, direct);
    }
    const std::vector<uint8_t> before = got.Snapshot();
    EXPECT_EQ(direct, volume_test::RemapExportOf<T>()(
                          src.planes(), src.size(), src.stepBytes(), Cuboid{1, 2, 5, 100, 100, 9},
                          maps.x.planes(), maps.y.planes(), nullZ, maps.stepBytes(), got.planes(),
                          got.stepBytes(), got.size(), mode))
        << "mode " << mode;
    if (direct != StatusOk) {
      EXPECT_EQ(StatusBadInterpolation, direct) << "mode " << mode;
      EXPECT_EQ(before, got.Snapshot()) << "mode " << mode;
      continue;
    }
    EXPECT_TRUE(SamePlane(got, 0, want)) << "mode " << mode;
    DestVolume<T> untouched(7, 6, 1, sentinel, 8);
    EXPECT_TRUE(SamePlane(got, 1, untouched) && SamePlane(got, 2, untouched)) << "mode " << mode;
    EXPECT_NE(before, got.Snapshot()) << "mode " << mode;
    EXPECT_TRUE(got.GuardsIntact());
  }
}

// The planar engine rounds its own way: nearest 2.5 takes column 3 there and
// 2 on the volume path; 8u bilinear halfway between 11 and 12 gives 11 there
// and 12 on the volume path. A plane 3 pixels wide runs cubic as linear.
TEST(RemapExports, OnePlaneSourcesKeepThePlanarRoundings) {
  SourceVolume<uint8_t> one(8, 4, 1), two(8, 4, 2);
  one.Fill([](int32_t x, int32_t, int32_t) { return uint8_t(10 + x); });
  two.Fill([](int32_t x, int32_t, int32_t) { return uint8_t(10 + x); });
  RemapMaps maps(1, 1, 1);
  maps.x.at(0, 0, 0) = 2.5f, maps.y.at(0, 0, 0) = 1.0f, maps.z.at(0, 0, 0) = 0.0f;
  struct Case {
    int32_t mode;
    float x;
    uint8_t plane, volume;
  };
  for (const Case& c : {Case{InterNearest, 2.5f, 13, 12}, Case{InterLinear, 1.5f, 11, 12}}) {
    maps.x.at(0, 0, 0) = c.x;
    DestVolume<uint8_t> a(1, 1, 1, 0), b(1, 1, 1, 0);
    ASSERT_EQ(StatusOk,
              volume_test::RemapThroughExport(one, volume_test::WholeVolume(one.size()), maps, a,
                                              c.mode));
    ASSERT_EQ(StatusOk,
              volume_test::RemapThroughExport(two, volume_test::WholeVolume(two.size()), maps, b,
                                              c.mode));
    EXPECT_EQ(c.plane, a.at(0, 0, 0)) << "mode " << c.mode;
    EXPECT_EQ(c.volume, b.at(0, 0, 0)) << "mode " << c.mode;
  }

  SourceVolume<uint8_t> narrow(3, 10, 1);
  volume_test::FillRandom(narrow, 8);
  RemapMaps random(12, 9, 1);
  volume_test::FillRandomMaps(random, narrow.size(), 9, true);
  DestVolume<uint8_t> cubic(12, 9, 1, 1), linear(12, 9, 1, 1);
  const Cuboid all = volume_test::WholeVolume(narrow.size());
  ASSERT_EQ(StatusOk, volume_test::RemapThroughExport(narrow, all, random, cubic, InterCubic));
  ASSERT_EQ(StatusOk, volume_test::RemapThroughExport(narrow, all, random, linear, InterLinear));
  EXPECT_EQ(linear.Snapshot(), cubic.Snapshot());
}

// Padded source, map and destination rows, a region cut at two far faces, a
// destination large enough to fork: every mode against the double reference
// at one thread, and the same bytes on three (16 planes split 5, 5, 6).
TYPED_TEST(RemapExports, FollowTheReferenceOnAnyThreadCount) {
  using T = TypeParam;
  const ThreadCount threads(1);
  SourceVolume<T> src(23, 19, 18, 27);
  volume_test::FillRandom(src, 10);
  RemapMaps maps(20, 17, 16, 22);
  volume_test::FillRandomMaps(maps, src.size(), 11, true);
  const Cuboid voi{1, 0, 2, 100, 17, 100};
  const Box b = volume_test::BoxOf(src.size(), voi);
  const T sentinel = T(0x2B);
  for (int32_t mode : {1, 2, 4, 5, 6, 7}) {
    threads.Set(1);
    DestVolume<T> serial(20, 17, 16, sentinel, 24, 4);
    ASSERT_EQ(StatusOk, volume_test::RemapThroughExport(src, voi, maps, serial, mode));
    EXPECT_EQ("", volume_test::CompareWithReference(src, b, mode, maps, sentinel, serial))
        << "mode " << mode;
    EXPECT_TRUE(serial.GuardsIntact());
    threads.Set(3);
    DestVolume<T> parallel(20, 17, 16, sentinel, 24, 4);
    ASSERT_EQ(StatusOk, volume_test::RemapThroughExport(src, voi, maps, parallel, mode));
    EXPECT_EQ(serial.Snapshot(), parallel.Snapshot()) << "mode " << mode;
    EXPECT_TRUE(parallel.GuardsIntact());
  }
}

// Called from inside an active region with no further level allowed, each
// call runs on its own thread and gives the serial voxels.
TEST(RemapExports, InsideAParallelRegionTheCallRunsOnItsThread) {
  const ThreadCount threads(1);
  SourceVolume<float> src(21, 18, 17);
  volume_test::FillRandom(src, 12);
  RemapMaps maps(20, 18, 17);
  volume_test::FillRandomMaps(maps, src.size(), 13, true);
  const Cuboid voi = volume_test::WholeVolume(src.size());
  for (int32_t mode : {InterLinear, InterCatmullRom}) {
    threads.Set(1);
    DestVolume<float> serial(20, 18, 17, 0.5f);
    ASSERT_EQ(StatusOk, volume_test::RemapThroughExport(src, voi, maps, serial, mode));
    threads.Set(4);
    const int levels = omp_get_max_active_levels();
    omp_set_max_active_levels(1);
    std::vector<std::vector<uint8_t>> got(2);
    std::vector<Status> status(2, StatusBadSize);
    // The fixtures' pointer arrays are taken once, outside the region.
    const float* const* s = src.planes();
    const float *const *x = maps.x.planes(), *const *y = maps.y.planes(), *const *z = maps.z.planes();
#pragma omp parallel num_threads(2)
    {
      const size_t t = size_t(omp_get_thread_num());
      DestVolume<float> mine(20, 18, 17, 0.5f);
      status[t] = zylrRemap_32f_C1PV(s, src.size(), src.stepBytes(), voi, x, y, z,
                                     maps.stepBytes(), mine.planes(), mine.stepBytes(),
                                     mine.size(), mode);
      got[t] = mine.Snapshot();
    }
    omp_set_max_active_levels(levels);
    for (size_t t = 0; t < got.size(); ++t) {
      if (got[t].empty()) continue;  // the runtime granted one thread
      EXPECT_EQ(StatusOk, status[t]);
      EXPECT_EQ(serial.Snapshot(), got[t]) << "mode " << mode << " thread " << t;
    }
  }
}

}  // namespace
