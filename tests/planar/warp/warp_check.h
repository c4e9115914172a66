// Whole warps checked against the mathematics: random affine maps, one driver
// call into two destinations pre-filled differently (a pixel is written when
// both hold the same value), and a pixel-by-pixel check against the quad and a
// double-precision reference.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>

#include "planar/warp/warp.h"
#include "planar/warp/warp_further.h"
#include "tests/planar/warp/warp_geometry.h"
#include "tests/planar/warp/warp_harness.h"

namespace warp_test {

// One warp: a source plane and region, a destination plane and region, a map.
struct WarpSetup {
  int32_t srcW, srcH, dstW, dstH;
  ImageRect srcRoi, dstRoi;
  AffineMatrix2x3 m;
};

// Rotation, scales (either sign), shear and a translation that puts the
// region's centre near the destination region's centre.
inline WarpSetup RandomSetup(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  WarpSetup s;
  s.srcW = 2 + int32_t(rng() % 23);
  s.srcH = 2 + int32_t(rng() % 19);
  const int32_t x0 = int32_t(rng() % s.srcW), y0 = int32_t(rng() % s.srcH);
  s.srcRoi = {std::min(x0, s.srcW - 2), std::min(y0, s.srcH - 2), 2 + int32_t(rng() % 30),
              2 + int32_t(rng() % 30)};
  s.dstW = 12 + int32_t(rng() % 30);
  s.dstH = 10 + int32_t(rng() % 26);
  const int32_t dx0 = int32_t(rng() % (s.dstW / 2)), dy0 = int32_t(rng() % (s.dstH / 2));
  s.dstRoi = {dx0, dy0, 1 + int32_t(rng() % (s.dstW - dx0)), 1 + int32_t(rng() % (s.dstH - dy0))};
  const double angle = 6.283185307179586 * u(rng);
  const double sx = (0.4 + 1.8 * u(rng)) * (rng() % 4 == 0 ? -1 : 1);
  const double sy = 0.4 + 1.8 * u(rng);
  const double shear = u(rng) - 0.5;
  const double c = std::cos(angle), sn = std::sin(angle);
  // rotation * [[sx, shear], [0, sy]]
  s.m.c00 = c * sx;
  s.m.c01 = c * shear - sn * sy;
  s.m.c10 = sn * sx;
  s.m.c11 = sn * shear + c * sy;
  const int32_t w = std::min(s.srcRoi.width, s.srcW - s.srcRoi.x);
  const int32_t h = std::min(s.srcRoi.height, s.srcH - s.srcRoi.y);
  const double cx = s.srcRoi.x + (w - 1) / 2.0, cy = s.srcRoi.y + (h - 1) / 2.0;
  const double tx = s.dstRoi.x + s.dstRoi.width / 2.0 + 6 * (u(rng) - 0.5);
  const double ty = s.dstRoi.y + s.dstRoi.height / 2.0 + 6 * (u(rng) - 0.5);
  s.m.c02 = tx - (s.m.c00 * cx + s.m.c01 * cy);
  s.m.c12 = ty - (s.m.c10 * cx + s.m.c11 * cy);
  return s;
}

// The quad of the region clipped to the plane.
inline Quad QuadOf(const WarpSetup& s) {
  const double x0 = s.srcRoi.x, y0 = s.srcRoi.y;
  const double x1 = std::min(s.srcRoi.x + s.srcRoi.width, s.srcW) - 1.0;
  const double y1 = std::min(s.srcRoi.y + s.srcRoi.height, s.srcH) - 1.0;
  auto map = [&](double x, double y) {
    return WarpVertex{s.m.c00 * x + s.m.c01 * y + s.m.c02, s.m.c10 * x + s.m.c11 * y + s.m.c12};
  };
  return Quad{{map(x0, y0), map(x1, y0), map(x1, y1), map(x0, y1)}};
}

template <class T>
T FillA() {
  return std::is_same_v<T, float> ? T(-12345.5f) : T(0x5A);
}
template <class T>
T FillB() {
  return std::is_same_v<T, float> ? T(23456.25f) : T(0xC3);
}

// The driver of a sample type: the 64f driver for double, the main one else.
template <class T>
Status Warp(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, void* dst,
            int32_t dstStep, ImageRect dstRoi, int32_t code, const AffineMatrix2x3* m,
            int32_t mode) {
  if constexpr (std::is_same_v<T, double>)
    return ownpi_WarpAffine_64f(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, code, m, mode);
  else
    return ownpi_WarpAffine(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi, code, m, mode);
}

// Runs the warp into two destinations; reference(x, y, c, value) judges a
// written element at source position (x, y). Returns the number of pixels
// written, or -1 after a failure was reported.
template <class T, class L, class Judge>
int RunAndCheck(const WarpSetup& s, int32_t mode, uint32_t seed, Judge judge) {
  TestImage<T, L> src(ImageShape{s.srcW, s.srcH, Placement::Guarded, int(seed % 3)});
  std::mt19937 rng(seed);
  src.Fill([&](int, int, int) { return RandomSample<T>(rng); });
  TestImage<T, L> a(s.dstW, s.dstH), b(s.dstW, s.dstH);
  a.Fill([](int, int, int) { return FillA<T>(); });
  b.Fill([](int, int, int) { return FillB<T>(); });
  const int32_t code = WarpCase<T, L>::kCode;
  const Status sa = Warp<T>(warp_test::SrcOf(src), src.size(), src.step(), s.srcRoi,
                            warp_test::DstOf(a), a.step(), s.dstRoi, code, &s.m, mode);
  const Status sb = Warp<T>(warp_test::SrcOf(src), src.size(), src.step(), s.srcRoi,
                            warp_test::DstOf(b), b.step(), s.dstRoi, code, &s.m, mode);
  EXPECT_EQ(sa, sb);
  if (sa != StatusOk && sa != StatusNoOverlap) {
    ADD_FAILURE() << "status " << sa;
    return -1;
  }
  if (!a.GuardsIntact() || !b.GuardsIntact()) {
    ADD_FAILURE() << "destination guard bytes overwritten";
    return -1;
  }
  const Quad q = QuadOf(s);
  const BackMatrix2x3 back = InverseOf(s.m);
  int written = 0;
  for (int32_t Y = 0; Y < s.dstH; ++Y)
    for (int32_t X = 0; X < s.dstW; ++X) {
      const bool inBox = X >= s.dstRoi.x && X < s.dstRoi.x + s.dstRoi.width && Y >= s.dstRoi.y &&
                         Y < s.dstRoi.y + s.dstRoi.height;
      const double d = inBox ? InsideDistance(q, X, Y) : -1.0;
      bool same = true;
      for (int c = 0; c < planar::kChannels<L>; ++c)
        same = same && std::memcmp(&a.at(X, Y, c), &b.at(X, Y, c), sizeof(T)) == 0;
      if (L::kWritten == 3 && L::kStride == 4) {  // alpha is never written
        if (!(a.at(X, Y, 3) == FillA<T>() && b.at(X, Y, 3) == FillB<T>())) {
          ADD_FAILURE() << "alpha written at " << X << "," << Y;
          return -1;
        }
      }
      if (!same) {
        for (int c = 0; c < TestImage<T, L>::kChannelsAll; ++c)
          if (!(a.at(X, Y, c) == FillA<T>() && b.at(X, Y, c) == FillB<T>())) {
            ADD_FAILURE() << "partly written pixel at " << X << "," << Y;
            return -1;
          }
        if (d > 1e-7) {
          ADD_FAILURE() << "pixel " << X << "," << Y << " inside the quad by " << d
                        << " not written";
          return -1;
        }
        continue;
      }
      if (d < -1e-7) {
        ADD_FAILURE() << "pixel " << X << "," << Y << " outside the quad by " << -d << " written";
        return -1;
      }
      ++written;
      const Position p = BackMap(back, X, Y);
      for (int c = 0; c < planar::kChannels<L>; ++c)
        if (!judge(src, p.x, p.y, c, a.at(X, Y, c))) {
          ADD_FAILURE() << "pixel " << X << "," << Y << " element " << c << " at source (" << p.x
                        << ", " << p.y << ") holds " << double(a.at(X, Y, c));
          return -1;
        }
    }
  return written;
}

}  // namespace warp_test
