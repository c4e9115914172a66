// Block copy and fill against the C library's memcpy and memset, 64 B to 64 MiB,
// with aligned and misaligned buffers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/copy.h"

namespace {

// Buffers 64-byte aligned plus the chosen offsets, touched once before timing.
struct Buffers {
  std::vector<uint8_t> srcStore, dstStore;
  uint8_t* src;
  uint8_t* dst;
  Buffers(int64_t n, int srcOffset, int dstOffset)
      : srcStore(static_cast<size_t>(n) + 128), dstStore(static_cast<size_t>(n) + 128) {
    src = Align(srcStore.data()) + srcOffset;
    dst = Align(dstStore.data()) + dstOffset;
    for (int64_t i = 0; i < n; ++i) src[i] = static_cast<uint8_t>(i * 31);
    std::memset(dst, 1, static_cast<size_t>(n));
  }
  static uint8_t* Align(uint8_t* p) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t(63));
  }
};

enum Impl { kLibrary, kLibc };

// Args: bytes, misaligned (source 3 and destination 9 bytes past a 64-byte
// boundary), libc (1: the C library).
void BM_Copy(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool misaligned = state.range(1) != 0;
  const Impl impl = static_cast<Impl>(state.range(2));
  Buffers b(n, misaligned ? 3 : 0, misaligned ? 9 : 0);
  for (auto _ : state) {
    if (impl == kLibrary)
      ownsCopy_8u(b.src, b.dst, n);
    else
      std::memcpy(b.dst, b.src, static_cast<size_t>(n));
    benchmark::DoNotOptimize(b.dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void BM_Fill(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool misaligned = state.range(1) != 0;
  const Impl impl = static_cast<Impl>(state.range(2));
  Buffers b(n, 0, misaligned ? 9 : 0);
  for (auto _ : state) {
    if (impl == kLibrary)
      ownsZero_8u(b.dst, n);
    else
      std::memset(b.dst, 0, static_cast<size_t>(n));
    benchmark::DoNotOptimize(b.dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// 64 B .. 64 MiB by factors of 4, plus the sizes around the streaming thresholds.
void Sizes(benchmark::internal::Benchmark* b) {
  std::vector<int64_t> sizes;
  for (int64_t n = 64; n <= (int64_t(64) << 20); n *= 4) sizes.push_back(n);
  for (int64_t n : {int64_t(128) << 10, int64_t(512) << 10, int64_t(2) << 20, int64_t(8) << 20, int64_t(32) << 20})
    sizes.push_back(n);
  for (int64_t n : sizes)
    for (int mis : {0, 1})
      for (int impl : {kLibrary, kLibc}) b->Args({n, mis, impl});
  b->ArgNames({"bytes", "misaligned", "libc"});
}

BENCHMARK(BM_Copy)->Apply(Sizes);
BENCHMARK(BM_Fill)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
