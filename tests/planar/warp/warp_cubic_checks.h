// Cubic warp kernels through the driver: whole warps against the double
// Lagrange reference, the identity, and the hold of positions under maps that
// leave the plane by far. The bodies, for one case each; the suites over the
// sample types are split across files (warp_cubic_*_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>

#include "planar/warp/warp.h"
#include "tests/planar/warp/warp_check.h"
#include "tests/planar/warp/warp_harness.h"
#include "tests/support/core_double.h"

namespace warp_cubic_test {

using planar_test::TestImage;

// Random planes from 2 x 2 up (below 4 x 4 the driver runs bilinear).
template <class Case>
void RandomWarpsMatchTheDoubleReference() {
  using T = typename Case::Sample;
  using L = typename Case::Layout;
  std::mt19937 rng(800 + Case::kCode);
  int written = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const warp_test::WarpSetup s = warp_test::RandomSetup(rng);
    const int n = warp_test::RunAndCheck<T, L>(s, InterCubic, trial, warp_test::CubicMatches<T, L>);
    ASSERT_GE(n, 0) << "trial " << trial;
    written += n;
  }
  EXPECT_GT(written, 200);
}

// Whole-number positions: the table weighs one tap, the single-precision
// polynomial (0, 1, 0, 0) exactly between the first and the last two columns
// and rows, and a tap-0 weight of about -3e-8 on those, which 16u rounds away
// and 32f keeps within a few float steps of the sample.
template <class Case>
void IdentityReproducesTheSource() {
  using T = typename Case::Sample;
  using L = typename Case::Layout;
  std::mt19937 rng(900 + Case::kCode);
  TestImage<T, L> src(9, 7), dst(9, 7);
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  dst.Fill([](int, int, int) { return warp_test::FillA<T>(); });
  const AffineMatrix2x3 identity{1, 0, 0, 0, 1, 0};
  ASSERT_EQ(StatusOk, ownpi_WarpAffine(warp_test::SrcOf(src), src.size(), src.step(),
                                       {0, 0, 9, 7}, warp_test::DstOf(dst), dst.step(),
                                       {0, 0, 9, 7}, Case::kCode, &identity, InterCubic));
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 9; ++x)
      for (int c = 0; c < planar::kChannels<L>; ++c) {
        const bool edge = x >= 7 || y >= 5;
        if (std::is_same_v<T, float> && edge)
          ASSERT_NEAR(double(src.at(x, y, c)), double(dst.at(x, y, c)), 2e-5)
              << x << "," << y << " " << c;
        else
          ASSERT_EQ(src.at(x, y, c), dst.at(x, y, c)) << x << "," << y << " " << c;
      }
}

// Tiny-scale shears (c00 down to 1e-14) on a region from column 0: the back
// map lands positions far outside the plane, which end on the box edge, so the
// table position stays in 0 .. 1536, no window leaves a source that ends where
// its allocation ends, and the span pixels are written.
template <class Case>
void TinyScaleShearsStayInsideTheSource() {
  using T = typename Case::Sample;
  using L = typename Case::Layout;
  std::mt19937 rng(1000 + Case::kCode);
  TestImage<T, L> src(warp_test::ImageShape{9, 9, warp_test::Placement::AtAllocationEnd});
  src.Fill([&](int, int, int) { return planar_test::RandomSample<T>(rng); });
  for (double tiny : {1e-11, 1e-12, 1e-14})
    for (double shift : {5e-14, -(8 * tiny + 5e-14)})
      for (int transposed = 0; transposed < 2; ++transposed) {
        const AffineMatrix2x3 m = transposed ? AffineMatrix2x3{1, 0, 0, 1, tiny, shift}
                                             : AffineMatrix2x3{tiny, 1, shift, 0, 1, 0};
        TestImage<T, L> dst(20, 20);
        dst.Fill([](int, int, int) { return warp_test::FillA<T>(); });
        ASSERT_EQ(StatusOk, ownpi_WarpAffine(warp_test::SrcOf(src), src.size(), src.step(),
                                             {0, 0, 9, 9}, warp_test::DstOf(dst), dst.step(),
                                             {0, 0, 20, 20}, Case::kCode, &m, InterCubic))
            << tiny << " " << shift << " " << transposed;
        int written = 0;
        for (int32_t k = 0; k < 9; ++k) written += dst.at(k, k, 0) != warp_test::FillA<T>();
        EXPECT_GE(written, 6) << tiny << " " << shift << " " << transposed;
      }
}

}  // namespace warp_cubic_test
