// The packed 32f resize at 1, 2, 4, 8 and all threads (256^3 -> 384^3, linear
// and Catmull-Rom), in output voxels per second and bytes read + written per
// second, beside the machine's copy bandwidth at the same thread counts (an
// OpenMP streaming copy of 512 MB) as the yardstick.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/volume/resize/bench_volumes.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

int ThreadsOf(int64_t arg) { return arg > 0 ? int(arg) : omp_get_num_procs(); }

void BM_Resize32fThreads(benchmark::State& state) {
  const int threads = ThreadsOf(state.range(0));
  const int mode = int(state.range(1));
  const int n = 256, m = 384;
  zylSetNumThreads(threads);
  resize_bench::RunCubeResize<float>(state, n, m, mode);
  state.SetBytesProcessed(state.iterations() * 4 * (int64_t(n) * n * n + int64_t(m) * m * m));
  state.counters["threads"] = threads;
  zylSetNumThreads(0);
}

// Bytes read + written per second of a parallel memcpy in 1 MB blocks.
void BM_CopyBandwidth(benchmark::State& state) {
  const int threads = ThreadsOf(state.range(0));
  const size_t bytes = size_t(512) << 20, block = size_t(1) << 20;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  const int64_t blocks = int64_t(bytes / block);
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t i = 0; i < blocks; ++i) std::memcpy(&b[i * block], &a[i * block], block);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 * int64_t(bytes));
  state.counters["threads"] = threads;
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
  for (int mode : {InterLinear, InterCatmullRom})
    for (int t : {1, 2, 4, 8, 0}) b->Args({t, mode});  // 0: all processors
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void CopyThreads(benchmark::internal::Benchmark* b) {
  for (int t : {1, 2, 4, 8, 0}) b->Args({t});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Resize32fThreads)->Apply(ThreadCounts);
BENCHMARK(BM_CopyBandwidth)->Apply(CopyThreads);

}  // namespace

BENCHMARK_MAIN();
