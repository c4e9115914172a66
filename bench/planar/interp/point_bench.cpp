// Point interpolators, scalar against SSE2, in points per second: one call per
// point of a walk across a 512 x 512 plane (sub-pixel steps along x, slow drift
// in y, as a remap of a mild rotation visits it), plain pixel form, per
// kernel, sample type and layout.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/interp/catmull_rom.h"
#include "planar/interp/lanczos3.h"
#include "planar/interp/point_interp.h"
#include "planar/interp/point_interp_sse2.h"

namespace {

constexpr int32_t kSize = 512;
constexpr int kPoints = 1 << 16;

template <class T>
std::vector<T> RandomPlane(int32_t elements) {
  std::mt19937 rng(3);
  std::vector<T> v(size_t(elements) * kSize * kSize);
  for (T& s : v) {
    if constexpr (std::is_floating_point_v<T>)
      s = T(std::uniform_real_distribution<double>(0, 255)(rng));
    else
      s = T(rng());
  }
  return v;
}

// Fractions and window corners of random interior points.
template <class K, class F>
struct Points {
  std::vector<int32_t> x, y;
  std::vector<F> fx, fy;
  Points() {
    for (int i = 0; i < kPoints; ++i) {
      const double px = 3 + std::fmod(i * 0.731, kSize - 8);
      const double py = 3 + std::fmod(i * 0.0071, kSize - 8);
      const int32_t ix = int32_t(px), iy = int32_t(py);
      constexpr int32_t first = K::kTaps / 2 - 1;
      x.push_back(ix - first);
      y.push_back(iy - first);
      if constexpr (K::kTaps == 4) {
        fx.push_back(F(px - ix));
        fy.push_back(F(py - iy));
      } else {
        fx.push_back(F(ix - 2 - px));
        fy.push_back(F(iy - 2 - py));
      }
    }
  }
};

// Pixel form over interleaved pixels of `stride` elements, `channels` written.
template <class K, class T, bool Sse2>
void BM_PointPixel(benchmark::State& state) {
  const int32_t stride = int32_t(state.range(0)), channels = int32_t(state.range(1));
  const std::vector<T> src = RandomPlane<T>(stride);
  const Points<K, planar::PointFrac<T>> pts;
  const int32_t step = int32_t(kSize * stride * sizeof(T));
  std::vector<T> dst(size_t(kPoints) * stride);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const T* tap = src.data() + (size_t(pts.y[i]) * kSize + pts.x[i]) * stride;
      T* out = dst.data() + size_t(i) * stride;
      if constexpr (Sse2)
        planar::InterPointPixelSse2<K, T>(tap, step, stride, out, channels, pts.fx[i], pts.fy[i]);
      else
        planar::InterPointPixel<K, T>(tap, step, stride, out, channels, pts.fx[i], pts.fy[i]);
    }
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void Layouts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"stride", "channels"})->Args({1, 1})->Args({3, 3})->Args({4, 3});
}

BENCHMARK(BM_PointPixel<planar::CatmullRom, uint8_t, false>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::CatmullRom, uint8_t, true>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::CatmullRom, float, false>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::CatmullRom, float, true>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::CatmullRom, double, false>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::CatmullRom, double, true>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::Lanczos3, uint8_t, false>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::Lanczos3, uint8_t, true>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::Lanczos3, float, false>)->Apply(Layouts);
BENCHMARK(BM_PointPixel<planar::Lanczos3, float, true>)->Apply(Layouts);

}  // namespace

BENCHMARK_MAIN();
