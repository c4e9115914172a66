// Dot product and multiply-by-constant against plain loops.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frame/arith.h"
#include "frame/signal.h"

namespace {

// Times two float array operations, a dot product and a multiply by a constant, each beside a
// plain loop on equal input. Values builds repeatable data before the timed loop, an integer
// pattern within -50 to 50 times the scale. Lengths registers every length with both settings of
// the plain flag, and the benchmarks read them back as range(0) and range(1), so the argument
// order must agree in both places.
std::vector<float> Values(int64_t n, float scale) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[i] = scale * static_cast<float>((i * 37) % 101 - 50);
  return v;
}

// A loop the compiler may vectorise for the multiply; the dot product's strict
// order keeps it scalar.
__attribute__((noinline)) float PlainDot(const float* a, const float* b, int64_t n) {
  float s = 0.0f;
  for (int64_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// Each element is read before the same index is written, so s and d may be the same array, as
// BM_MulCInPlace needs.
__attribute__((noinline)) void PlainMulC(const float* s, float v, float* d, int64_t n) {
  for (int64_t i = 0; i < n; ++i) d[i] = s[i] * v;
}

void BM_DotProd(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool plain = state.range(1) != 0;
  const std::vector<float> a = Values(n, 0.01f), b = Values(n + 3, 0.02f);
  for (auto _ : state) {
    float r;
    if (plain)
      r = PlainDot(a.data(), b.data(), n);
    else
      zylsDotProd_32f(a.data(), b.data(), static_cast<int32_t>(n), &r);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MulC(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool plain = state.range(1) != 0;
  const std::vector<float> a = Values(n, 0.01f);
  std::vector<float> d(static_cast<size_t>(n));
  for (auto _ : state) {
    if (plain)
      PlainMulC(a.data(), 1.5f, d.data(), n);
    else
      zylsMulC_32f(a.data(), 1.5f, d.data(), static_cast<int32_t>(n));
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MulCInPlace(benchmark::State& state) {
  const int64_t n = state.range(0);
  const bool plain = state.range(1) != 0;
  std::vector<float> d = Values(n, 0.01f);
  // Alternating factors keep the values bounded.
  float v = 1.5f;
  for (auto _ : state) {
    if (plain)
      PlainMulC(d.data(), v, d.data(), n);
    else
      zylsMulC_32f_I(v, d.data(), static_cast<int32_t>(n));
    // The factor swaps between 1.5 and about 0.6667, so two passes multiply by about 1. A constant
    // 1.5 would overflow float after some 220 passes.
    v = 1.0f / v;
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Lengths(benchmark::internal::Benchmark* b) {
  for (int64_t n : {16, 256, 4096, 65536, 1 << 20, 1 << 24})
    for (int plain : {0, 1}) b->Args({n, plain});
  b->ArgNames({"len", "plain"});
}

BENCHMARK(BM_DotProd)->Apply(Lengths);
BENCHMARK(BM_MulC)->Apply(Lengths);
BENCHMARK(BM_MulCInPlace)->Apply(Lengths);

}  // namespace

BENCHMARK_MAIN();
