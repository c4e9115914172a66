// Planar warp at one thread, destination pixels per second (items/s): the
// rotation by 30 degrees with scale 1.25 onto 1920 x 1080, 8u C1 with and
// without the smooth-edge pass, the pass alone, and the 64f driver beside the
// 32f driver for each mode they share.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "planar/image.h"
#include "planar/warp/smooth_border.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_further.h"

namespace {

// Times the planar warp drivers on one fixed rotation over random planes, and the smooth-border
// pass by itself. The matrix, the quad and the buffers are built before each timing loop, so the
// loop measures little beyond the library call. The element type selects the driver at compile
// time, while the registered arguments select the mode and the edge flag.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

AffineMatrix2x3 Rotation() {
  const double a = 30.0 * 3.14159265358979323846 / 180.0, s = 1.25;
  const double cx = (kWidth - 1) / 2.0, cy = (kHeight - 1) / 2.0;
  AffineMatrix2x3 m{s * std::cos(a), -s * std::sin(a), 0, s * std::sin(a), s * std::cos(a), 0};
  // The offsets are solved last so that the centre maps onto itself: with cx = 959.5 and cy =
  // 539.5, c02 = 959.5 - (1.0825 * 959.5 - 0.625 * 539.5), about 258.
  m.c02 = cx - (m.c00 * cx + m.c01 * cy);
  m.c12 = cy - (m.c10 * cx + m.c11 * cy);
  return m;
}

template <class T>
struct Planes {
  std::vector<T> src, dst;
  int32_t step = int32_t(kWidth * sizeof(T));
  Planes() : src(size_t(kWidth) * kHeight), dst(size_t(kWidth) * kHeight) {
    // The fixed seed gives the same pixels on each run, and whole values 0 to 255 fit all three
    // element types, so the drivers see equal images.
    std::mt19937 rng(7);
    for (T& v : src) v = T(rng() % 256);
  }
};

const ImageRect kFull{0, 0, kWidth, kHeight};

// Arg: interpolation (1, 2, 4, 6), optionally with the edge flag.
template <class T>
void BM_Warp(benchmark::State& state) {
  Planes<T> p;
  const AffineMatrix2x3 m = Rotation();
  const int32_t interpolation = int32_t(state.range(0)) | (state.range(1) ? InterSmoothEdge : 0);
  for (auto _ : state) {
    Status s;
    if constexpr (std::is_same_v<T, double>)
      s = ownpi_WarpAffine_64f(p.src.data(), {kWidth, kHeight}, p.step, kFull, p.dst.data(), p.step,
                               kFull, WarpTypeCode(kWarpType64f, 0), &m, interpolation);
    else
      s = ownpi_WarpAffine(p.src.data(), {kWidth, kHeight}, p.step, kFull, p.dst.data(), p.step,
                           kFull,
                           WarpTypeCode(std::is_same_v<T, float> ? kWarpType32f : kWarpType8u, 0),
                           &m, interpolation);
    if (s != StatusOk) state.SkipWithError("warp refused");
    benchmark::DoNotOptimize(p.dst.data());
  }
  // Counts the full 2,073,600 destination pixels per iteration, including those outside the warped
  // quad.
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// The pass alone over the warp's quad (8u C1).
void BM_SmoothBorderOnly(benchmark::State& state) {
  // No warp runs here: the pass starts on a zero-filled destination, and each later iteration gets
  // what the previous one left.
  Planes<uint8_t> p;
  const AffineMatrix2x3 m = Rotation();
  Quad q;
  zyliGetAffineQuad(kFull, &q, &m);
  const int32_t orientation = ownpi_CheckQuad(&q);
  for (auto _ : state) {
    ownpi_SmoothBorder(p.dst.data(), p.step, WarpTypeCode(kWarpType8u, 0), &q, 0, 0, kWidth - 1,
                       kHeight - 1, orientation);
    benchmark::DoNotOptimize(p.dst.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

BENCHMARK_TEMPLATE(BM_Warp, uint8_t)
    ->ArgNames({"mode", "smooth"})
    ->Args({InterNearest, 0})
    ->Args({InterNearest, 1})
    ->Args({InterLinear, 0})
    ->Args({InterLinear, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothBorderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Warp, float)
    ->ArgNames({"mode", "smooth"})
    ->Args({InterNearest, 0})
    ->Args({InterLinear, 0})
    ->Unit(benchmark::kMillisecond);
// Only nearest and linear have a float row to compare with.
BENCHMARK_TEMPLATE(BM_Warp, double)
    ->ArgNames({"mode", "smooth"})
    ->Args({InterNearest, 0})
    ->Args({InterLinear, 0})
    ->Args({InterCubic, 0})
    ->Args({InterCatmullRom, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
