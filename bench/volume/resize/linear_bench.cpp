// Linear volume resize at one thread against a plain trilinear loop (the
// per-voxel formula with clamped taps), in output voxels per second.
//   256^3 -> 384^3 (enlarge by 1.5) and 512^3 -> 256^3 (reduce by 2), 8u, 16u, 32f.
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

// The straightforward loop: map every destination centre back, take the eight
// clamped taps, blend in float.
template <class T>
void PlainTrilinear(const T* src, int n, T* dst, int m) {
  // Source voxels per destination voxel: about 0.667 for 256 to 384, and 2 for 512 to 256.
  const float inv = float(n) / float(m);
  const ptrdiff_t plane = ptrdiff_t(n) * n;
  for (int z = 0; z < m; ++z)
    for (int y = 0; y < m; ++y)
      for (int x = 0; x < m; ++x) {
        // The half-voxel shifts line up centres, not corners. Reducing by 2, destination 0 maps to
        // 0.5 * 2 - 0.5 = 0.5, halfway between source voxels 0 and 1.
        const float c[3] = {(x + 0.5f) * inv - 0.5f, (y + 0.5f) * inv - 0.5f,
                            (z + 0.5f) * inv - 0.5f};
        int t0[3], t1[3];
        float f[3];
        for (int a = 0; a < 3; ++a) {
          // floor, not truncation, keeps the fraction in [0, 1) below zero. Enlarging by 1.5,
          // destination 0 maps to about -0.167, which gives index -1 and fraction 0.833; both taps
          // then clamp to voxel 0, so the border value is repeated.
          const float fl = std::floor(c[a]);
          const int i = int(fl);
          f[a] = c[a] - fl;
          t0[a] = std::clamp(i, 0, n - 1);
          t1[a] = std::clamp(i + 1, 0, n - 1);
        }
        auto s = [&](int xi, int yi, int zi) {
          return float(src[zi * plane + ptrdiff_t(yi) * n + xi]);
        };
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        const float p0 = lerp(lerp(s(t0[0], t0[1], t0[2]), s(t1[0], t0[1], t0[2]), f[0]),
                              lerp(s(t0[0], t1[1], t0[2]), s(t1[0], t1[1], t0[2]), f[0]), f[1]);
        const float p1 = lerp(lerp(s(t0[0], t0[1], t1[2]), s(t1[0], t0[1], t1[2]), f[0]),
                              lerp(s(t0[0], t1[1], t1[2]), s(t1[0], t1[1], t1[2]), f[0]), f[1]);
        // Blends x first, then y, then z; rounding happens only here, once per voxel.
        dst[(ptrdiff_t(z) * m + y) * m + x] = StoreSaturated<T>(lerp(p0, p1, f[2]));
      }
}

template <class T>
void BM_ResizeLinear(benchmark::State& state) {
  // The plain loop runs on the calling thread alone, so the library is held to one thread for a
  // like comparison. The setting is global and goes back to the default afterwards.
  zylSetNumThreads(1);
  resize_bench::RunCubeResize<T>(state, int(state.range(0)), int(state.range(1)), InterLinear);
  zylSetNumThreads(0);
}

template <class T>
void BM_PlainTrilinear(benchmark::State& state) {
  const int n = int(state.range(0)), m = int(state.range(1));
  const std::vector<T> src = RandomVolume<T>(n);
  std::vector<T> dst(size_t(m) * m * m);
  for (auto _ : state) {
    PlainTrilinear(src.data(), n, dst.data(), m);
    benchmark::DoNotOptimize(dst.data());
  }
  // Counts output voxels just as RunCubeResize does, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * int64_t(m) * m * m);
}

// Shared by both sides so that they run the same sizes. For float, the 512^3 source alone takes
// 512 MiB.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({256, 384})->Args({512, 256})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_ResizeLinear, uint8_t)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_PlainTrilinear, uint8_t)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_ResizeLinear, uint16_t)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_PlainTrilinear, uint16_t)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_ResizeLinear, float)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_PlainTrilinear, float)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
