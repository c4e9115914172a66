// Nearest resize of whole volumes against a plain memory copy of the bytes it
// moves (every output voxel is one sample read and one written).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/volume/resize/bench_volumes.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

// Nearest resize of an n^3 volume by factor f; output voxels per second, and
// bytes moved (one sample read and one written per output voxel).
template <class T>
void BM_ResizeNearest(benchmark::State& state) {
  zylSetNumThreads(1);
  const int m = int(state.range(1));
  resize_bench::RunCubeResize<T>(state, int(state.range(0)), m, InterNearest);
  state.SetBytesProcessed(state.iterations() * int64_t(m) * m * m * 2 * int64_t(sizeof(T)));
  zylSetNumThreads(0);
}

// One thread's plain copy bandwidth: memcpy of a 256 MiB block, far beyond the
// caches, counted as bytes read plus bytes written.
void BM_CopyRate(benchmark::State& state) {
  const size_t bytes = size_t(256) << 20;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({256, 384})->Args({512, 256})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CopyRate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeNearest<uint8_t>)->Apply(Sizes);
BENCHMARK(BM_ResizeNearest<float>)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
