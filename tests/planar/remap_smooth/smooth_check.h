// Harness of the smooth-edge remap tests: map positions that exercise the
// band (its outer edges, just beyond them, corners, specials), and the check
// of a whole remapped destination against the reference of
// tests/planar/support/smooth_reference.h.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "planar/remap/remap.h"
#include "tests/planar/support/remap_harness.h"
#include "tests/planar/support/smooth_reference.h"

namespace smooth_test {

using namespace planar_test;

// A coordinate on the 1/1024 grid (sums and fractions exact in float) around
// the box lo .. hi of an image whose last index is last.
template <class M>
M SmoothCoordinate(std::mt19937& rng, int lo, int hi, int last) {
  const int kind = int(rng() % 100);
  auto grid = [&](double a, double b) {
    const uint32_t steps = uint32_t(std::floor((b - a) * 1024.0));
    return M(a + double(steps == 0 ? 0 : rng() % (steps + 1)) / 1024.0);
  };
  if (kind < 50) return grid(lo, hi);
  if (kind < 54) return M(lo);
  if (kind < 58) return M(hi);
  if (kind < 68) return grid(lo - 1, lo);  // the band before the box
  if (kind < 78) return grid(hi, hi + 1);  // the band after it
  if (kind < 81) return M(lo - 1);         // outer edges: edge weight 0
  if (kind < 84) return M(hi + 1);
  if (kind < 87) return M(lo - 1 - 1.0 / 1024);  // just beyond
  if (kind < 90) return M(hi + 1 + 1.0 / 1024);
  if (kind < 93) return grid(0, last);
  if (kind < 95) return M(kind & 1 ? -1e6 : 1e9);
  if (kind < 97) return std::numeric_limits<M>::quiet_NaN();
  return kind & 1 ? std::numeric_limits<M>::infinity() : -std::numeric_limits<M>::infinity();
}

template <class M>
void FillSmoothPositions(CoordinateMaps<M>& maps, const ImageBox& box, ImageSize image,
                         std::mt19937& rng) {
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i)
      maps.Set(i, j, SmoothCoordinate<M>(rng, box.x0, box.x1, image.width - 1),
               SmoothCoordinate<M>(rng, box.y0, box.y1, image.height - 1));
}

// Every pixel of a smooth-edge remap in mode `mode` (after the fallback):
// beyond the band (NaN included) unchanged; in the band every processed
// element the blend of the box's edge pixel; inside the family's value; AC4
// alpha and the guard bytes untouched.
template <class T, class L, class M>
::testing::AssertionResult SmoothMatches(int32_t mode, const TestImage<T, L>& src,
                                         const ImageBox& box, const CoordinateMaps<M>& maps,
                                         const TestImage<T, L>& before,
                                         const TestImage<T, L>& got) {
  namespace ref = smooth_reference;
  if (!got.GuardsIntact()) return ::testing::AssertionFailure() << "guard bytes overwritten";
  const int written = planar::kChannels<L>;
  const int32_t xLast = src.width() - 1, yLast = src.height() - 1;
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i) {
      const M x = maps.x.at(i, j, 0), y = maps.y.at(i, j, 0);
      const bool reached = ref::Reaches(x, box.x0, box.x1) && ref::Reaches(y, box.y0, box.y1);
      for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c) {
        const T g = got.at(i, j, c);
        ::testing::AssertionResult r = ::testing::AssertionSuccess();
        if (!reached || c >= written) {
          if (std::memcmp(&g, &before.at(i, j, c), sizeof(T)) != 0)
            r = ::testing::AssertionFailure() << "changed though not written";
        } else {
          const ref::Place px = ref::PlaceOf(x, box.x0, box.x1);
          const ref::Place py = ref::PlaceOf(y, box.y0, box.y1);
          if (px.band || py.band) {
            r = ref::BandAgrees<T>(g, double(src.at(px.edge, py.edge, c)),
                                   double(before.at(i, j, c)), ref::SourceWeight(px, py));
          } else {
            r = ref::InsideAgrees<T, M>(
                ref::FamilyOf(mode), g,
                [&](int32_t col, int32_t row) { return src.at(col, row, c); }, x, y, xLast,
                yLast);
          }
        }
        if (!r)
          return r << " at pixel (" << i << ", " << j << "), position (" << x << ", " << y
                   << "), element " << c;
      }
    }
  return ::testing::AssertionSuccess();
}

// Smooth-edge remaps in mode `mode` on random sources, per placement and
// region of interest (whole image, inner, one column at the right edge, one
// pixel), every result judged by SmoothMatches.
template <class T, class L>
void RandomSmoothRemaps(int32_t mode, int seed) {
  RandomRemaps<T, L>(
      mode | InterSmoothEdge, seed, {{0, 0, 13, 11}, {3, 2, 6, 5}, {12, 4, 5, 1}, {6, 6, 1, 1}},
      [mode](const TestImage<T, L>& src, const ImageBox& box,
             const CoordinateMaps<RemapMapOf<T>>& maps, const TestImage<T, L>& before,
             const TestImage<T, L>& dst) {
        EXPECT_TRUE(SmoothMatches(mode, src, box, maps, before, dst)) << "mode " << mode;
      },
      &FillSmoothPositions<RemapMapOf<T>>);
}

// Every family against the reference.
template <class T, class L>
void AllFamiliesMatchTheReference() {
  int seed = 100;
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3})
    RandomSmoothRemaps<T, L>(mode, seed++);
}

// Inside the box the smooth-edge kernel of `mode` stores exactly what the
// plain kernel stores: the same maps (every point inside the whole image:
// interior windows, windows across each edge, whole and nudged positions)
// through both tables.
template <class T, class L>
void SameInsideAsPlain(int32_t mode, int seed) {
  using M = RemapMapOf<T>;
  std::mt19937 rng{uint32_t(seed)};
  std::uniform_real_distribution<double> ux(0, 12), uy(0, 10);
  TestImage<T, L> src(13, 11);
  src.Fill([&](int, int, int) {
    if constexpr (std::is_floating_point_v<T>) {
      return T(std::uniform_real_distribution<double>(-1000, 1000)(rng));
    } else {
      return T(rng());
    }
  });
  CoordinateMaps<M> maps(16, 8);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 16; ++i) maps.Set(i, j, M(ux(rng)), M(uy(rng)));
  const M specials[][2] = {{0, 0}, {12, 10}, {1, 1}, {11, 9}, {2, 8}, {10, 2},
                           {std::nextafter(M(1), M(0)), std::nextafter(M(2), M(0))},
                           {std::nextafter(M(12), M(0)), M(3 - 5e-8)}};
  for (int k = 0; k < 8; ++k) maps.Set(k, 0, specials[k][0], specials[k][1]);
  TestImage<T, L> plain(16, 8), smooth(16, 8);
  FillPattern(plain, seed);
  FillPattern(smooth, seed);
  const ImageRect all{0, 0, 13, 11};
  ASSERT_EQ(StatusOk, Remap(src, all, maps, plain, mode));
  ASSERT_EQ(StatusOk, Remap(src, all, maps, smooth, mode | InterSmoothEdge));
  EXPECT_TRUE(SameImage(plain, smooth)) << "mode " << mode;
}

// The families whose inside path is the plain kernel's: CR and L3 for every
// type, C and L for 16s and 64f (the plain 8u, 16u and 32f C and L kernels
// use the row interpolators).
template <class T, class L>
void SharedInsidePathsEqualThePlainKernels() {
  SameInsideAsPlain<T, L>(InterCatmullRom, 5);
  SameInsideAsPlain<T, L>(InterLanczos3, 6);
  if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, double>) {
    SameInsideAsPlain<T, L>(InterCubic, 7);
    SameInsideAsPlain<T, L>(InterLinear, 8);
  }
}

}  // namespace smooth_test

namespace smooth_test {

// The value a one-channel smooth-edge remap stores for one map point over a
// destination pixel holding `before`.
template <class T>
T SmoothPoint(const TestImage<T, C1>& src, ImageRect roi, RemapMapOf<T> x, RemapMapOf<T> y,
              T before, int32_t mode) {
  CoordinateMaps<RemapMapOf<T>> maps(1, 1);
  maps.Set(0, 0, x, y);
  TestImage<T, C1> dst(1, 1);
  dst.at(0, 0, 0) = before;
  EXPECT_EQ(StatusOk, Remap(src, roi, maps, dst, mode | InterSmoothEdge));
  EXPECT_TRUE(dst.GuardsIntact());
  return dst.at(0, 0, 0);
}

// Bit patterns, so that -0.0 and NaN payloads compare as what they are.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace smooth_test
