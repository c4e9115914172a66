// zylrFilter_16s_C1PV on a 256^3 16s destination, by kernel, divisor and
// thread count, beside a plain exact loop (per voxel the 64-bit sum of the
// reversed window, rounded half to even in double), in voxels per second.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/volume/transform/filter_bench_data.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

using filter_bench::kSize;

// The scratch buffer, taps and volumes are set up before the timed loop, so each iteration
// measures one filter call and no allocation.
void BM_Filter(benchmark::State& state) {
  const int kernel = int(state.range(0));
  const int32_t divisor = int32_t(state.range(1));
  const int threads = filter_bench::ThreadsOf(state.range(2));
  filter_bench::Volumes& v = filter_bench::Shared();
  const VolumeSize k = filter_bench::KernelSize(kernel);
  const std::vector<int32_t> taps = filter_bench::KernelTaps(kernel);
  const VolumeSize dst{kSize, kSize, kSize};
  // The anchor is the middle tap on each axis: a 3x3x5 kernel gives {1, 1, 2}. The widest kernel,
  // 7, reaches 3 voxels to either side, which is exactly the halo.
  const VolumePoint anchor{k.width / 2, k.height / 2, k.depth / 2};
  zylSetNumThreads(threads);
  int32_t size = 0;
  if (zylrFilterGetBufSize(dst, k, 1, &size) != StatusOk) state.SkipWithError("buffer size");
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  for (auto _ : state) {
    // Steps are in bytes: a source row is 262 samples or 524 bytes, halo included, while a
    // destination row is 512.
    const Status s = zylrFilter_16s_C1PV(v.Source(), 2 * filter_bench::kSrc, v.dstPlanes.data(),
                                         2 * kSize, dst, taps.data(), k, anchor, divisor,
                                         buffer.data());
    if (s != StatusOk) state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(v.dst.data());
  }
  // The thread setting outlives this run, so it is put back to 0 for the benchmarks that follow.
  zylSetNumThreads(0);
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize * kSize);
  state.SetLabel(filter_bench::KernelName(kernel));
  state.counters["threads"] = threads;
}

// The straightforward exact convolution, planes spread over threads.
void PlainFilter(const filter_bench::Volumes& v, VolumeSize k, const std::vector<int32_t>& taps,
                 int32_t divisor, int16_t* dst, int threads) {
  const int ax = k.width / 2, ay = k.height / 2, az = k.depth / 2;
  // This step counts samples, not bytes, because it is added to int16_t pointers.
  const ptrdiff_t step = filter_bench::kSrc;
#pragma omp parallel for num_threads(threads) schedule(static)
  for (int z = 0; z < kSize; ++z)
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // 32 bits would not do: a wide tap reaches 280000, and 27 of those times 2048 come to
        // about 1.5e10. That is still far below 2^53, so the later conversion to double is exact.
        int64_t sum = 0;
        for (int kk = 0; kk < k.depth; ++kk)
          for (int j = 0; j < k.height; ++j) {
            // Planes, rows and samples run backwards while the taps run forwards. With a width of
            // 3 at x = 0, tap 0 reads sample 1 and tap 2 reads sample -1, which lies in the halo.
            const int16_t* row = v.Source()[z + az - kk] + (y + ay - j) * step + x + ax;
            const int32_t* t = &taps[size_t((kk * k.height + j) * k.width)];
            for (int i = 0; i < k.width; ++i) sum += int64_t(t[i]) * row[-i];
          }
        // In the default rounding mode ties go to the even neighbour: 40 / 16 = 2.5 gives 2, and
        // 56 / 16 = 3.5 gives 4.
        const double q = std::nearbyint(double(sum) / divisor);
        // Saturation comes before the cast, since converting an out-of-range double to int16_t is
        // undefined.
        dst[(ptrdiff_t(z) * kSize + y) * kSize + x] =
            int16_t(q > 32767 ? 32767 : (q < -32768 ? -32768 : q));
      }
}

void BM_PlainFilter(benchmark::State& state) {
  const int kernel = int(state.range(0));
  const int32_t divisor = int32_t(state.range(1));
  const int threads = filter_bench::ThreadsOf(state.range(2));
  filter_bench::Volumes& v = filter_bench::Shared();
  const std::vector<int32_t> taps = filter_bench::KernelTaps(kernel);
  for (auto _ : state) {
    // The thread count goes straight to the OpenMP clause here, so the library's own setting is
    // left alone.
    PlainFilter(v, filter_bench::KernelSize(kernel), taps, divisor, v.dst.data(), threads);
    benchmark::DoNotOptimize(v.dst.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize * kSize);
  state.SetLabel(filter_bench::KernelName(kernel));
  state.counters["threads"] = threads;
}

// Every kernel with divisors 1, 16 and 27 at one and all threads; the wide
// 3x3x3 with divisor 27 only.
void Cases(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 0})
    for (int kernel = 0; kernel < 5; ++kernel)
      for (int divisor : {1, 16, 27}) b->Args({kernel, divisor, threads});
  for (int threads : {1, 0}) b->Args({5, 27, threads});
  // Wall time is what counts, as the main thread's CPU time would miss the work of the other
  // threads.
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Filter)->Apply(Cases);
BENCHMARK(BM_PlainFilter)->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
