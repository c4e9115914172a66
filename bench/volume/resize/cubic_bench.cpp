// Cubic volume resize at one thread against a plain tricubic loop (per voxel:
// the 4 x 4 x 4 clamped taps and their Catmull-Rom weights), in output voxels
// per second. 256^3 -> 384^3, 8u and 32f, all four cubic modes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/volume/resize/bench_volumes.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

using resize_bench::RandomVolume;
using resize_bench::StoreSaturated;

// Catmull-Rom weights of the taps i - 1 .. i + 2 for the fraction f.
inline void CatmullRom(float f, float w[4]) {
  const float f2 = f * f, f3 = f2 * f;
  w[0] = -0.5f * f3 + f2 - 0.5f * f;
  w[1] = 1.5f * f3 - 2.5f * f2 + 1.0f;
  w[2] = -1.5f * f3 + 2.0f * f2 + 0.5f * f;
  w[3] = 0.5f * f3 - 0.5f * f2;
}

// The straightforward loop: map every destination centre back, take the 64
// clamped taps, sum in float.
template <class T>
void PlainTricubic(const T* src, int n, T* dst, int m) {
  const float inv = float(n) / float(m);
  const ptrdiff_t plane = ptrdiff_t(n) * n;
  for (int z = 0; z < m; ++z)
    for (int y = 0; y < m; ++y)
      for (int x = 0; x < m; ++x) {
        const float c[3] = {(x + 0.5f) * inv - 0.5f, (y + 0.5f) * inv - 0.5f,
                            (z + 0.5f) * inv - 0.5f};
        int t[3][4];
        float w[3][4];
        for (int a = 0; a < 3; ++a) {
          const float fl = std::floor(c[a]);
          CatmullRom(c[a] - fl, w[a]);
          for (int j = 0; j < 4; ++j) t[a][j] = std::clamp(int(fl) - 1 + j, 0, n - 1);
        }
        float sum = 0;
        for (int k = 0; k < 4; ++k)
          for (int j = 0; j < 4; ++j) {
            const T* row = src + t[2][k] * plane + ptrdiff_t(t[1][j]) * n;
            float r = 0;
            for (int i = 0; i < 4; ++i) r += w[0][i] * float(row[t[0][i]]);
            sum += w[2][k] * w[1][j] * r;
          }
        dst[(ptrdiff_t(z) * m + y) * m + x] = StoreSaturated<T>(sum);
      }
}

template <class T>
void BM_ResizeCubic(benchmark::State& state) {
  zylSetNumThreads(1);
  resize_bench::RunCubeResize<T>(state, int(state.range(0)), int(state.range(1)),
                                 int(state.range(2)));
  zylSetNumThreads(0);
}

template <class T>
void BM_PlainTricubic(benchmark::State& state) {
  const int n = int(state.range(0)), m = int(state.range(1));
  const std::vector<T> src = RandomVolume<T>(n);
  std::vector<T> dst(size_t(m) * m * m);
  for (auto _ : state) {
    PlainTricubic(src.data(), n, dst.data(), m);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(m) * m * m);
}

void Modes(benchmark::internal::Benchmark* b) {
  for (int mode : {InterCubic, InterBSpline, InterCatmullRom, InterBCCubic})
    b->Args({256, 384, mode});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void Plain(benchmark::internal::Benchmark* b) {
  b->Args({256, 384})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_ResizeCubic, uint8_t)->Apply(Modes);
BENCHMARK_TEMPLATE(BM_PlainTricubic, uint8_t)->Apply(Plain);
BENCHMARK_TEMPLATE(BM_ResizeCubic, float)->Apply(Modes);
BENCHMARK_TEMPLATE(BM_PlainTricubic, float)->Apply(Plain);

}  // namespace

BENCHMARK_MAIN();
