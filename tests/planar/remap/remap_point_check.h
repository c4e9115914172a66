// Shared checks of the Catmull-Rom and Lanczos-3 remap tests: a remapped
// destination against the clamped-window reference, and the random remaps
// over sizes, regions and placements that every driver runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>

#include "planar/remap/remap.h"
#include "tests/planar/support/remap_harness.h"
#include "tests/planar/support/window_reference.h"

namespace remap_point_test {

using namespace planar_test;
using point_reference::Kernel;

// The thirty drivers' cases in two halves, one test file each, so that no
// file instantiates all of them.
using IntegerRemapCases = ::testing::Types<
    Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, AC4>, Case<uint8_t, P3>,
    Case<uint8_t, C4>, Case<uint8_t, P4>, Case<uint16_t, C1>, Case<uint16_t, C3>,
    Case<uint16_t, AC4>, Case<uint16_t, P3>, Case<uint16_t, C4>, Case<uint16_t, P4>,
    Case<int16_t, C1>, Case<int16_t, C3>, Case<int16_t, AC4>, Case<int16_t, P3>,
    Case<int16_t, C4>, Case<int16_t, P4>>;
using FloatRemapCases = ::testing::Types<
    Case<float, C1>, Case<float, C3>, Case<float, AC4>, Case<float, P3>, Case<float, C4>,
    Case<float, P4>, Case<double, C1>, Case<double, C3>, Case<double, AC4>, Case<double, P3>,
    Case<double, C4>, Case<double, P4>>;

// 32f results may differ from the reference by this many units in the last
// place: one for the rounding of the double sum, one more for the sine.
constexpr int UlpsOf(Kernel k) { return k == Kernel::kLanczos3 ? 2 : 1; }

// Every pixel whose position lies in the box has its written elements at the
// reference value; every other element (AC4 alpha included) and every guard
// byte is as before.
template <class T, class L, class M>
::testing::AssertionResult MatchesWindows(Kernel kernel, const TestImage<T, L>& src,
                                          const TestImage<T, L>& before,
                                          const TestImage<T, L>& dst,
                                          const CoordinateMaps<M>& maps, const ImageBox& box) {
  if (!dst.GuardsIntact()) return ::testing::AssertionFailure() << "guard bytes overwritten";
  constexpr int kWritten = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i) {
      const M x = maps.x.at(i, j, 0), y = maps.y.at(i, j, 0);
      const bool inside = InsideBox(double(x), double(y), box);
      for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c) {
        const T got = dst.at(i, j, c);
        if (inside && c < kWritten) {
          const point_reference::Value want = window_reference::RemapExpected(
              kernel, x, y, src.width() - 1, src.height() - 1,
              [&](int32_t cx, int32_t cy) { return src.at(cx, cy, c); });
          const ::testing::AssertionResult r = point_reference::Agrees(got, want, UlpsOf(kernel));
          if (!r)
            return ::testing::AssertionFailure() << "pixel (" << i << ", " << j << ") at (" << x
                                                 << ", " << y << ") element " << c << ": "
                                                 << r.message();
        } else if (std::memcmp(&got, &before.at(i, j, c), sizeof(T)) != 0) {
          return ::testing::AssertionFailure()
                 << "pixel (" << i << ", " << j << ") element " << c << " written";
        }
      }
    }
  return ::testing::AssertionSuccess();
}

struct SourceCase {
  ImageSize size;
  ImageRect roi;
};

// Random samples over the type's range (floats in [-1000, 1000]).
template <class T>
T WideSample(std::mt19937& rng) {
  if constexpr (std::is_floating_point_v<T>)
    return T(std::uniform_real_distribution<double>(-1000, 1000)(rng));
  else
    return T(rng());
}

// One driver call per case and placement (last row ending the allocation, so
// AddressSanitizer sees a read past it, or guarded rows), with positions
// inside, on and across the box, NaN and far away.
template <class T, class L>
void RandomRemaps(Kernel kernel, int32_t mode, uint32_t seed,
                  std::initializer_list<SourceCase> cases) {
  using M = RemapMapOf<T>;
  std::mt19937 rng(seed);
  for (Placement placement : {Placement::AtAllocationEnd, Placement::Guarded})
    for (const SourceCase& cs : cases) {
      TestImage<T, L> src(ImageShape{cs.size.width, cs.size.height, placement});
      src.Fill([&](int, int, int) { return WideSample<T>(rng); });
      const ImageBox box = RemapClip(src.size(), cs.roi);
      CoordinateMaps<M> maps(ImageShape{12, 6, placement});
      FillMixedPositions(maps, box, src.size(), rng);
      TestImage<T, L> dst(ImageShape{12, 6, placement, 2, 0});
      FillPattern(dst, int(seed));
      const TestImage<T, L> before(dst);
      ASSERT_EQ(StatusOk, Remap(src, cs.roi, maps, dst, mode));
      EXPECT_TRUE(MatchesWindows(kernel, src, before, dst, maps, box))
          << cs.size.width << " x " << cs.size.height << " roi " << cs.roi.x << ", " << cs.roi.y
          << ", " << cs.roi.width << ", " << cs.roi.height;
    }
}

// Whole-number positions at every pixel of the box, in an order that jumps
// across the image.
template <class M>
CoordinateMaps<M> WholeNumberMaps(int32_t w, int32_t h) {
  CoordinateMaps<M> maps(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) maps.Set(i, j, M((i * 5) % w), M((j * 3 + i) % h));
  return maps;
}

// Whole-number positions at every pixel take the sample there, on the
// interior and on the edge paths: exactly for every type with Catmull-Rom
// (weights (0, 1, 0, 0)), for the integer types with Lanczos-3 (the other
// weights are sines of multiples of pi, about 1e-17; floats stay within the
// reference). A constant image gives the constant at any position, exactly
// but for 64f, which stays within the reference.
template <class T, class L>
void WholeNumbersAndConstants(Kernel kernel, int32_t mode) {
  using M = RemapMapOf<T>;
  constexpr int kWritten = L::kPlanar ? L::kPlanes : L::kWritten;
  std::mt19937 rng(77);
  for (ImageSize size : {ImageSize{6, 6}, ImageSize{9, 7}}) {
    TestImage<T, L> src(ImageShape{size.width, size.height, Placement::AtAllocationEnd});
    src.Fill([&](int, int, int) { return WideSample<T>(rng); });
    const ImageRect roi{0, 0, size.width, size.height};
    const CoordinateMaps<M> whole = WholeNumberMaps<M>(size.width, size.height);
    TestImage<T, L> dst(size.width, size.height);
    ASSERT_EQ(StatusOk, Remap(src, roi, whole, dst, mode));
    const bool exact = kernel == Kernel::kCatmullRom || std::is_integral_v<T>;
    for (int j = 0; j < size.height; ++j)
      for (int i = 0; i < size.width; ++i)
        for (int c = 0; c < kWritten; ++c) {
          const int x = int(whole.x.at(i, j, 0)), y = int(whole.y.at(i, j, 0));
          if (exact) {
            ASSERT_EQ(src.at(x, y, c), dst.at(i, j, c)) << x << ", " << y << " element " << c;
          } else {
            const point_reference::Value want = window_reference::RemapExpected(
                kernel, M(x), M(y), size.width - 1, size.height - 1,
                [&](int32_t cx, int32_t cy) { return src.at(cx, cy, c); });
            ASSERT_TRUE(point_reference::Agrees(dst.at(i, j, c), want, UlpsOf(kernel)))
                << x << ", " << y << " element " << c;
          }
        }

    const T constant = std::is_signed_v<T> ? T(-5) : T(200);
    src.Fill([&](int, int, int) { return constant; });
    CoordinateMaps<M> maps(16, 4);
    FillMixedPositions(maps, ImageBox{0, 0, size.width - 1, size.height - 1}, size, rng);
    TestImage<T, L> flat(16, 4);
    ASSERT_EQ(StatusOk, Remap(src, roi, maps, flat, mode));
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 16; ++i) {
        const double x = maps.x.at(i, j, 0), y = maps.y.at(i, j, 0);
        if (!InsideBox(x, y, {0, 0, size.width - 1, size.height - 1})) continue;
        for (int c = 0; c < kWritten; ++c) {
          if constexpr (std::is_same_v<T, double>)
            ASSERT_NEAR(constant, flat.at(i, j, c), 1e-13) << x << ", " << y;
          else
            ASSERT_EQ(constant, flat.at(i, j, c)) << x << ", " << y;
        }
      }
  }
}

}  // namespace remap_point_test
