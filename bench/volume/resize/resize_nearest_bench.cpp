// Nearest resize of whole volumes against a plain memory copy of the bytes it
// moves (every output voxel is one sample read and one written).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/zylcore.h"
#include "zylr.h"

namespace {

Status Resize(const uint8_t* s, VolumeSize ss, int st, int sp, Cuboid voi, uint8_t* d, int dt,
              int dp, Cuboid dvoi, double f, uint8_t* buf) {
  return zylrResize_8u_C1V(s, ss, st, sp, voi, d, dt, dp, dvoi, f, f, f, 0, 0, 0, InterNearest,
                           buf);
}
Status Resize(const float* s, VolumeSize ss, int st, int sp, Cuboid voi, float* d, int dt, int dp,
              Cuboid dvoi, double f, uint8_t* buf) {
  return zylrResize_32f_C1V(s, ss, st, sp, voi, d, dt, dp, dvoi, f, f, f, 0, 0, 0, InterNearest,
                            buf);
}

// Nearest resize of an n^3 volume by factor f; output voxels per second, and
// bytes moved (one sample read and one written per output voxel).
template <class T>
void BM_ResizeNearest(benchmark::State& state) {
  zylSetNumThreads(1);
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const double f = static_cast<double>(m) / n;
  std::vector<T> src(static_cast<size_t>(n) * n * n);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<T>(i * 2654435761u >> 24);
  std::vector<T> dst(static_cast<size_t>(m) * m * m);
  const Cuboid voi{0, 0, 0, n, n, n};
  const Cuboid dvoi{0, 0, 0, m, m, m};
  int32_t size = 0;
  zylrResizeGetBufSize(voi, dvoi, 1, InterNearest, &size);
  std::vector<uint8_t> buf(size);
  const int e = static_cast<int>(sizeof(T));
  for (auto _ : state) {
    Resize(src.data(), VolumeSize{n, n, n}, n * e, n * n * e, voi, dst.data(), m * e, m * m * e,
           dvoi, f, buf.data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const int64_t voxels = static_cast<int64_t>(m) * m * m;
  state.SetItemsProcessed(state.iterations() * voxels);
  state.SetBytesProcessed(state.iterations() * voxels * 2 * e);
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
