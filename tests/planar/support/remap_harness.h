// Harness of the planar remap tests: one driver call with all its arguments
// (so a test can spoil one of them), and the expected destination built from a
// per-element reference.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "planar/image.h"
#include "planar/remap/remap.h"
#include "tests/planar/support/coordinate_maps.h"
#include "tests/planar/support/test_image.h"

namespace planar_test {

// A sample type and a layout, for typed tests.
template <class T, class L>
struct Case {
  using Sample = T;
  using Layout = L;
  using Map = RemapMapOf<T>;
};

using planar::AC4;
using planar::C1;
using planar::C3;
using planar::C4;
using planar::P3;
using planar::P4;

// The thirty drivers' (sample type, layout) pairs.
using AllRemapCases = ::testing::Types<
    Case<uint8_t, C1>, Case<uint8_t, C3>, Case<uint8_t, AC4>, Case<uint8_t, P3>,
    Case<uint8_t, C4>, Case<uint8_t, P4>, Case<uint16_t, C1>, Case<uint16_t, C3>,
    Case<uint16_t, AC4>, Case<uint16_t, P3>, Case<uint16_t, C4>, Case<uint16_t, P4>,
    Case<int16_t, C1>, Case<int16_t, C3>, Case<int16_t, AC4>, Case<int16_t, P3>,
    Case<int16_t, C4>, Case<int16_t, P4>, Case<float, C1>, Case<float, C3>, Case<float, AC4>,
    Case<float, P3>, Case<float, C4>, Case<float, P4>, Case<double, C1>, Case<double, C3>,
    Case<double, AC4>, Case<double, P3>, Case<double, C4>, Case<double, P4>>;

template <class T, class L>
struct RemapCall {
  using M = RemapMapOf<T>;

  const TestImage<T, L>* src;
  ImageRect roi;
  const CoordinateMaps<M>* maps;
  TestImage<T, L>* dst;
  int32_t interpolation;

  // Everything as handed to the driver; a test may change any of it.
  planar::SrcArg<T, L> srcArg;
  ImageSize srcSize;
  int32_t srcStep, xStep, yStep, dstStep;
  const M* xMap;
  const M* yMap;
  planar::DstArg<T, L> dstArg;
  ImageSize dstSize;
  // Private plane-pointer arrays of P3 / P4 calls, to null one of them.
  const T* srcPlanes[L::kPlanes];
  T* dstPlanes[L::kPlanes];

  RemapCall(const TestImage<T, L>& s, ImageRect r, const CoordinateMaps<M>& m, TestImage<T, L>& d,
            int32_t interp)
      : src(&s), roi(r), maps(&m), dst(&d), interpolation(interp) {
    srcSize = s.size();
    srcStep = s.step();
    xStep = m.x.step();
    yStep = m.y.step();
    dstStep = d.step();
    xMap = &m.x.at(0, 0, 0);
    yMap = &m.y.at(0, 0, 0);
    dstSize = {m.width(), m.height()};
    if constexpr (L::kPlanar) {
      for (int p = 0; p < L::kPlanes; ++p) {
        srcPlanes[p] = s.src()[p];
        dstPlanes[p] = d.dst()[p];
      }
      srcArg = srcPlanes;
      dstArg = dstPlanes;
    } else {
      srcArg = s.src();
      dstArg = d.dst();
    }
  }

  RemapCall(const RemapCall&) = delete;
  RemapCall& operator=(const RemapCall&) = delete;

  Status Run() const {
    return RemapPlane<T, L>(srcArg, srcSize, srcStep, roi, xMap, xStep, yMap, yStep, dstArg,
                            dstStep, dstSize, interpolation);
  }
};

template <class T, class L>
Status Remap(const TestImage<T, L>& src, ImageRect roi, const CoordinateMaps<RemapMapOf<T>>& maps,
             TestImage<T, L>& dst, int32_t interpolation) {
  return RemapCall<T, L>(src, roi, maps, dst, interpolation).Run();
}

// An image as a kernel's erased destination argument (the plane-pointer array
// of P3 / P4 is only read).
template <class T, class L>
void* KernelDst(TestImage<T, L>& img) {
  if constexpr (L::kPlanar) {
    return const_cast<T**>(img.dst());
  } else {
    return img.dst();
  }
}

// The expected destination: a copy of the destination before the call in
// which every pixel whose position lies in the box has its written elements
// (never AC4 alpha) set to value(x, y, c).
template <class T, class L, class M, class F>
TestImage<T, L> ExpectedRemap(const TestImage<T, L>& before, const CoordinateMaps<M>& maps,
                              const ImageBox& box, F value) {
  TestImage<T, L> out(before);
  const int written = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i) {
      const double x = maps.x.at(i, j, 0), y = maps.y.at(i, j, 0);
      if (!InsideBox(x, y, box)) continue;
      for (int c = 0; c < written; ++c) out.at(i, j, c) = value(x, y, c);
    }
  return out;
}

// A reference value and the largest magnitude among its taps, which scales
// the rounding error a single-precision kernel may add.
struct RefValue {
  double value, scale;
};

// Allowed error of a kernel result against its double reference:
// abs + rel * scale.
struct Tolerance {
  double abs, rel;
};

// Checks a remapped destination against a per-element reference: every pixel
// whose position lies in the box has its written elements within tol of
// ref(x, y, c); every other element (AC4 alpha included) and every guard byte
// is as before.
template <class T, class L, class M, class F>
::testing::AssertionResult MatchesReference(const TestImage<T, L>& got,
                                            const TestImage<T, L>& before,
                                            const CoordinateMaps<M>& maps, const ImageBox& box,
                                            F ref, Tolerance tol) {
  if (!got.GuardsIntact()) return ::testing::AssertionFailure() << "guard bytes overwritten";
  const int written = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i) {
      const double x = maps.x.at(i, j, 0), y = maps.y.at(i, j, 0);
      const bool inside = InsideBox(x, y, box);
      for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c) {
        if (inside && c < written) {
          const RefValue r = ref(x, y, c);
          const double g = double(got.at(i, j, c));
          if (!(std::fabs(g - r.value) <= tol.abs + tol.rel * r.scale))
            return ::testing::AssertionFailure()
                   << "pixel (" << i << ", " << j << ") at (" << x << ", " << y << ") element "
                   << c << ": reference " << r.value << ", got " << g;
        } else if (std::memcmp(&got.at(i, j, c), &before.at(i, j, c), sizeof(T)) != 0) {
          return ::testing::AssertionFailure() << "pixel (" << i << ", " << j << ") element " << c
                                               << " changed though not written";
        }
      }
    }
  return ::testing::AssertionSuccess();
}

// Byte-for-byte comparison of two images, guards and untouched pixels
// included; reports the first differing element.
template <class T, class L>
::testing::AssertionResult SameImage(const TestImage<T, L>& want, const TestImage<T, L>& got) {
  if (!got.GuardsIntact()) return ::testing::AssertionFailure() << "guard bytes overwritten";
  for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c)
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        if (std::memcmp(&want.at(x, y, c), &got.at(x, y, c), sizeof(T)) != 0)
          return ::testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") element " << c << ": want "
                 << +want.at(x, y, c) << ", got " << +got.at(x, y, c);
  if (want.Snapshot() != got.Snapshot())
    return ::testing::AssertionFailure() << "bytes between the rows differ";
  return ::testing::AssertionSuccess();
}

// Deterministic contents that differ per pixel, element and type; floats are
// small integers and quarters, so every sum and blend below is exact.
template <class T>
T PatternValue(int x, int y, int c, int seed) {
  // Products in uint32 (they wrap): the same bits as int32 products that fit.
  const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^
                     uint32_t(c) * 83492791u ^ uint32_t(seed) * 2654435761u;
  const uint32_t v = (h ^ (h >> 13)) * 0x5bd1e995u;
  if constexpr (std::is_floating_point_v<T>) {
    return T(int32_t(v >> 16) % 4096 - 2048) / T(4);
  } else {
    return T(v >> 8);
  }
}

template <class T, class L>
void FillPattern(TestImage<T, L>& img, int seed) {
  img.Fill([seed](int x, int y, int c) { return PatternValue<T>(x, y, c, seed); });
}

// One remap per placement (rows ending their allocation, guarded rows) and
// region of interest, on a 13 x 11 source with positions from
// positions(maps, box, srcSize, rng) (by default random ones inside, on and
// across the box); check(src, box, maps, before, dst) judges each result.
template <class T, class L, class Check, class Positions>
void RandomRemaps(int32_t mode, int seed, std::initializer_list<ImageRect> rois, Check check,
                  Positions positions) {
  using M = RemapMapOf<T>;
  std::mt19937 rng{uint32_t(seed)};
  for (Placement placement : {Placement::AtAllocationEnd, Placement::Guarded})
    for (const ImageRect& roi : rois) {
      SCOPED_TRACE(::testing::Message() << "roi " << roi.x << ", " << roi.y << ", " << roi.width
                                        << ", " << roi.height);
      TestImage<T, L> src(ImageShape{13, 11, placement});
      FillPattern(src, seed);
      const ImageBox box = RemapClip(src.size(), roi);
      CoordinateMaps<M> maps(ImageShape{10, 6, placement});
      positions(maps, box, src.size(), rng);
      TestImage<T, L> dst(ImageShape{10, 6, placement, 1});
      FillPattern(dst, seed + 1);
      const TestImage<T, L> before(dst);
      ASSERT_EQ(StatusOk, Remap(src, roi, maps, dst, mode));
      check(src, box, maps, before, dst);
    }
}
template <class T, class L, class Check>
void RandomRemaps(int32_t mode, int seed, std::initializer_list<ImageRect> rois, Check check) {
  RandomRemaps<T, L>(mode, seed, rois, check, &FillMixedPositions<RemapMapOf<T>>);
}

}  // namespace planar_test
