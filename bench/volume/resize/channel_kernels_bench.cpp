// One-row channel kernels against the plain pixel loop each replaces, on rows
// of 1920 pixels that stay in the cache. Masks: all set, or every byte random
// (about half the pixels selected).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "volume/resize/channel_kernels.h"

namespace {

// Compares masked copy, fill and alpha-keeping copy kernels with simple memcpy loops doing the
// same job. A fresh row of buffers is built before each timed loop, and the pixel size comes from
// the benchmark argument. Kernel and loop work on the same number of pixels, so their items per
// second can be compared directly.
constexpr int kWidth = 1920;

// The fixed seed gives a kernel and its loop identical pixels and masks. Source and destination
// have 64 spare bytes at the end, which leaves room for a shifted start.
struct Row {
  explicit Row(size_t pixelBytes, bool randomMask)
      : src(kWidth * pixelBytes + 64), dst(kWidth * pixelBytes + 64), mask(kWidth), pattern(64) {
    std::mt19937 rng(3);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (auto& m : mask) m = randomMask ? static_cast<uint8_t>(rng() & 1) : 1;
    // Repeats the first source pixel across 64 bytes. With 3-byte pixels the last repeat is cut
    // short, as 64 = 21 * 3 + 1.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = src[i % pixelBytes];
  }
  std::vector<uint8_t> src, dst, mask, pattern;
};

template <class T, MaskedCopyKernel<T> K>
void BM_MaskedCopy(benchmark::State& state) {
  // Must match the pixel size of kernel K, since it sizes the rows: a three-channel float kernel
  // needs 12. A smaller value would let the kernel run past the buffers.
  const size_t pixelBytes = static_cast<size_t>(state.range(0));
  Row row(pixelBytes, state.range(1) != 0);
  for (auto _ : state) {
    K(reinterpret_cast<const T*>(row.src.data()), reinterpret_cast<T*>(row.dst.data()), kWidth, row.mask.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

// The loop the masked copy replaces.
void BM_MaskedCopyLoop(benchmark::State& state) {
  const size_t pixelBytes = static_cast<size_t>(state.range(0));
  Row row(pixelBytes, state.range(1) != 0);
  for (auto _ : state) {
    for (int i = 0; i < kWidth; ++i)
      if (row.mask[i] != 0) std::memcpy(&row.dst[i * pixelBytes], &row.src[i * pixelBytes], pixelBytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

template <class T, SetKernel<T> K>
void BM_Set(benchmark::State& state) {
  const size_t pixelBytes = static_cast<size_t>(state.range(0));
  Row row(pixelBytes, false);
  // The set kernels are given the row length in bytes, not pixels: 1920 pixels of 3 bytes make
  // 5760.
  const int32_t bytes = static_cast<int32_t>(kWidth * pixelBytes);
  for (auto _ : state) {
    K(reinterpret_cast<const T*>(row.pattern.data()), reinterpret_cast<T*>(row.dst.data() + 4), bytes, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_SetLoop(benchmark::State& state) {
  const size_t pixelBytes = static_cast<size_t>(state.range(0));
  Row row(pixelBytes, false);
  for (auto _ : state) {
    // Starts 4 bytes into the row, as the kernel call does, so both write to the same alignment;
    // the spare bytes absorb the shift.
    for (int i = 0; i < kWidth; ++i) std::memcpy(&row.dst[4 + i * pixelBytes], row.pattern.data(), pixelBytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_AlphaKeep8u(benchmark::State& state) {
  Row row(4, false);
  for (auto _ : state) {
    owniCopy8u_AC4_J4(row.src.data(), row.dst.data(), 4 * kWidth);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_AlphaKeep8uLoop(benchmark::State& state) {
  Row row(4, false);
  for (auto _ : state) {
    // Copies three of every four bytes and leaves the fourth byte of each destination pixel as it
    // was.
    for (int i = 0; i < kWidth; ++i) std::memcpy(&row.dst[4 * i], &row.src[4 * i], 3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}

// Args: pixel bytes, random mask.
BENCHMARK(BM_MaskedCopy<uint8_t, owniCopy_8u_C1M_J4>)->Args({1, 0})->Args({1, 1});
BENCHMARK(BM_MaskedCopy<uint8_t, owniCopy_8u_C3M_J4>)->Args({3, 0})->Args({3, 1});
BENCHMARK(BM_MaskedCopy<int16_t, owniCopy_16s_C3M_J4>)->Args({6, 0})->Args({6, 1});
BENCHMARK(BM_MaskedCopy<float, owniCopy_32f_C1M_J4>)->Args({4, 0})->Args({4, 1});
BENCHMARK(BM_MaskedCopy<float, owniCopy_32f_C3M_J4>)->Args({12, 0})->Args({12, 1});
// Lists the same pixel sizes and mask kinds as the kernels above, so each kernel result has a loop
// result to set beside it.
BENCHMARK(BM_MaskedCopyLoop)->Args({1, 0})->Args({1, 1})->Args({3, 0})->Args({3, 1})->Args({6, 0})->Args({6, 1})
    ->Args({4, 0})->Args({4, 1})->Args({12, 0})->Args({12, 1});
BENCHMARK(BM_Set<uint8_t, owniSet_8u_C3_J4>)->Arg(3);
BENCHMARK(BM_Set<float, owniSet_32f_C3_J4>)->Arg(12);
BENCHMARK(BM_Set<float, owniSet_32f_C4_J4>)->Arg(16);
BENCHMARK(BM_SetLoop)->Arg(3)->Arg(12)->Arg(16);
BENCHMARK(BM_AlphaKeep8u);
BENCHMARK(BM_AlphaKeep8uLoop);

}  // namespace

BENCHMARK_MAIN();
