// Checked runs of the interpolating resize modes: random test volumes, the
// written range of a resize, and one call that compares every written voxel
// with a reference and requires every other byte and every guard unchanged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "tests/volume/resize/resize_harness.h"

namespace resize_test {

template <class T>
T RandomSample(std::mt19937& rng) {
  if constexpr (std::is_same_v<T, float>)
    return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
  else
    return T(rng());
}

template <class T>
void FillRandom(TestVolume<T>& v, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int z = 0; z < v.depth(); ++z)
    for (int y = 0; y < v.height(); ++y)
      for (int x = 0; x < v.width(); ++x) v.at(x, y, z) = RandomSample<T>(rng);
}

template <class T>
double MaxAbs(const TestVolume<T>& v) {
  double m = 0;
  for (int z = 0; z < v.depth(); ++z)
    for (int y = 0; y < v.height(); ++y)
      for (int x = 0; x < v.width(); ++x) m = std::max(m, std::fabs(double(v.at(x, y, z))));
  return m;
}

struct Ranges {
  Range x, y, z;
  bool empty() const { return x.lo >= x.hi || y.lo >= y.hi || z.lo >= z.hi; }
};

template <class T>
Ranges WrittenRanges(const TestVolume<T>& src, const ResizeArgs& a) {
  const Cuboid& v = a.srcVoi;
  const Cuboid& d = a.dstVoi;
  return {WrittenRange(src.width(), v.x, v.width, d.x, d.width, a.factor[0], a.shift[0]),
          WrittenRange(src.height(), v.y, v.height, d.y, d.height, a.factor[1], a.shift[1]),
          WrittenRange(src.depth(), v.z, v.depth, d.z, d.depth, a.factor[2], a.shift[2])};
}

// Runs one resize into a destination one voxel larger than the region on every
// far side, with a guarded work buffer of the queried size, and checks: the
// status, every written voxel within allowed of reference(x, y, z), every
// other byte of the destination unchanged, the guards of destination and work
// buffer intact. Returns the destination.
template <class T, class Reference>
TestVolume<T> RunChecked(TestVolume<T>& src, const ResizeArgs& a, bool planeArray, double allowed,
                         Reference reference, const char* what, bool flipDst = false) {
  const Cuboid& dv = a.dstVoi;
  TestVolume<T> dst(dv.x + dv.width + 1, dv.y + dv.height + 1, dv.z + dv.depth + 1, 2, 3, flipDst,
                    flipDst);
  int32_t bufSize = 0;
  EXPECT_EQ(StatusOk, zylrResizeGetBufSize(a.srcVoi, a.dstVoi, 1, a.interpolation, &bufSize));
  testing_support::Guarded<uint8_t> buf(size_t(std::max(bufSize, 1)), 7);
  const std::vector<uint8_t> before = dst.memory().Snapshot();
  const Ranges r = WrittenRanges(src, a);
  const Status status = Resize(planeArray, src, dst, a, buf.data());
  EXPECT_EQ(r.empty() ? StatusEmptyResult : StatusOk, status) << what;

  std::vector<uint8_t> expected = before;
  int reported = 0;
  if (!r.empty()) {
    for (int z = r.z.lo; z < r.z.hi; ++z)
      for (int y = r.y.lo; y < r.y.hi; ++y)
        for (int x = r.x.lo; x < r.x.hi; ++x) {
          const T got = dst.at(x, y, z);
          std::memcpy(&expected[dst.Index(x, y, z) * sizeof(T)], &got, sizeof(T));
          const double ref = reference(x, y, z);
          if (!(std::fabs(double(got) - ref) <= allowed) && reported++ < 5)
            ADD_FAILURE() << what << " mode " << a.interpolation << (planeArray ? " PV" : " V")
                          << " at " << x << "," << y << "," << z << ": got " << double(got)
                          << " want " << ref;
        }
  }
  EXPECT_TRUE(dst.memory().Unchanged(expected)) << what << ": bytes outside the range written";
  EXPECT_TRUE(dst.memory().GuardsIntact()) << what;
  EXPECT_TRUE(buf.GuardsIntact()) << what << ": work buffer overrun";
  return dst;
}

}  // namespace resize_test
