// Spherical harmonics: evaluation by state type and order, the scalar and SSE2
// point kernels side by side, and the transforms for one and three channels.
// 2^20 random unit points per iteration, in chunks of 4096 points so that the
// outputs of order 15 (1 KB per point) stay a reusable 4 MB buffer.
// Counters: ns per point and ns per coefficient.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "sh/direct.h"
#include "sh/recurrence.h"
#include "zylr.h"

namespace {

// Measures spherical harmonic evaluation, its point kernels and the transforms on one shared cloud
// of unit points. Each benchmark takes its order and variant from the argument list, builds a
// library state for that order, and times calls that overwrite the same output buffers. A common
// counter helper turns the timing into cost per point and per coefficient. The evaluation loops
// step by whole chunks, so the point count must stay a multiple of the chunk size or the last call
// would read past the arrays.
constexpr int32_t kPoints = 1 << 20;
constexpr int32_t kChunk = 4096;

// Three independent normal samples divided by their length give directions spread evenly over the
// sphere, which normalized uniform cube samples would not. The fixed seed gives every run of the
// same build the same points.
struct Cloud {
  std::vector<float> x, y, z, v;  // v: one sample per point
  std::vector<float> rgb;         // three interleaved samples per point
  Cloud() : x(kPoints), y(kPoints), z(kPoints), v(kPoints), rgb(3 * kPoints) {
    std::mt19937 rng(11);
    std::normal_distribution<double> g(0.0, 1.0);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int32_t i = 0; i < kPoints; ++i) {
      const double a = g(rng), b = g(rng), c = g(rng), r = std::sqrt(a * a + b * b + c * c);
      x[i] = static_cast<float>(a / r);
      y[i] = static_cast<float>(b / r);
      z[i] = static_cast<float>(c / r);
      v[i] = u(rng);
    }
    for (float& s : rgb) s = u(rng);
  }
};

const Cloud& Points() {
  static const Cloud cloud;
  return cloud;
}

// Owns the memory of one library state. p points into block, so a copied State would still refer
// to the source's buffer; the benchmarks only use it as a local.
struct State {
  std::vector<uint8_t> block;
  SHState* p;
  State(uint32_t L, int32_t type) {
    int32_t size = 0;
    zylrSHGetSize_32f(L, type, &size);
    // The 16 extra bytes leave room to round the start up to a 16-byte boundary, which moves it by
    // at most 15. A buffer starting at an address ending in hex 4 is moved by 12.
    block.resize(size + 16);
    p = reinterpret_cast<SHState*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
    zylrSHInit_32f(p, L, type);
  }
};

// Number of coefficients for orders 0 to L together: 9 for L = 2 and 256 for L = 15.
int32_t Coefficients(uint32_t L) { return static_cast<int32_t>((L + 1) * (L + 1)); }

// The points argument is the work of one iteration. The flags multiply it by the iteration count,
// divide by the time and invert the rate, which leaves seconds per point; the console shows such
// small values with an n suffix.
void SetCounters(benchmark::State& st, uint32_t L, int32_t points) {
  st.counters["ns_per_point"] =
      benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate |
                                            benchmark::Counter::kInvert);
  st.counters["ns_per_coef"] = benchmark::Counter(
      double(points) * Coefficients(L),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- Evaluation through the export ----

void BM_SH(benchmark::State& st) {
  const uint32_t L = static_cast<uint32_t>(st.range(0));
  const int32_t type = static_cast<int32_t>(st.range(1));
  const Cloud& c = Points();
  State s(L, type);
  std::vector<float> out(static_cast<size_t>(kChunk) * Coefficients(L));
  for (auto _ : st) {
    for (int32_t i = 0; i < kPoints; i += kChunk)
      zylrSH_32f(&c.x[i], &c.y[i], &c.z[i], kChunk, out.data(), L, s.p);
    benchmark::ClobberMemory();
  }
  SetCounters(st, L, kPoints);
}

// ---- The point kernels, scalar beside SSE2 ----

enum Kernel { kDirectScalar, kDirectSse2, kRecurrenceScalar, kRecurrenceSse2 };

void BM_Kernel(benchmark::State& st) {
  const uint32_t L = static_cast<uint32_t>(st.range(0));
  const Kernel k = static_cast<Kernel>(st.range(1));
  const Cloud& c = Points();
  // The recurrence kernels read table1 and table2 from the state, so it is made with the recurrent
  // type whichever kernel is chosen. The direct kernels take no tables.
  State s(L, SHRecurrent);
  const ptrdiff_t K = Coefficients(L);
  std::vector<float> out(static_cast<size_t>(kChunk) * K);
  for (auto _ : st) {
    for (int32_t i = 0; i < kPoints; i += kChunk) {
      const float *x = &c.x[i], *y = &c.y[i], *z = &c.z[i];
      switch (k) {
        case kDirectScalar: sh::DirectPointsScalar(x, y, z, kChunk, out.data(), K, L); break;
        case kDirectSse2: sh::DirectPointsSse2(x, y, z, kChunk, out.data(), K, L); break;
        case kRecurrenceScalar:
          sh::RecurrencePointsScalar(s.p->table1, s.p->table2, x, y, z, kChunk, out.data(), K, L);
          break;
        case kRecurrenceSse2:
          sh::RecurrencePointsSse2(s.p->table1, s.p->table2, x, y, z, kChunk, out.data(), K, L);
          break;
      }
    }
    benchmark::ClobberMemory();
  }
  SetCounters(st, L, kPoints);
}

// ---- Transforms ----

enum Transform { kFwdC1, kFwdC3P3, kFwdP3, kInvC1, kInvP3, kInvP3C3 };

void BM_Transform(benchmark::State& st) {
  const uint32_t L = static_cast<uint32_t>(st.range(0));
  const int32_t type = static_cast<int32_t>(st.range(1));
  const Transform t = static_cast<Transform>(st.range(2));
  const Cloud& c = Points();
  State s(L, type);
  // Each of the three channels has room for 256 coefficients, enough for the highest registered
  // order, 15.
  std::vector<float> clm(3 * 256, 0.01f);
  float* const clm3[3] = {&clm[0], &clm[256], &clm[512]};
  const float* const cclm3[3] = {&clm[0], &clm[256], &clm[512]};
  // Serves as three planes of kPoints samples or as one interleaved array, depending on the form.
  std::vector<float> outv(3 * kPoints);
  float* const out3[3] = {&outv[0], &outv[kPoints], &outv[2 * kPoints]};
  // Cuts the interleaved samples into three equal runs. They are not the separate colour channels,
  // but the values are random, so only their number matters.
  const float* const src3[3] = {&c.rgb[0], &c.rgb[kPoints], &c.rgb[2 * kPoints]};
  for (auto _ : st) {
    const float *x = c.x.data(), *y = c.y.data(), *z = c.z.data();
    switch (t) {
      case kFwdC1: zylrSHTFwd_32f_C1I(x, y, z, c.v.data(), kPoints, clm3[0], L, s.p); break;
      case kFwdC3P3: zylrSHTFwd_32f_C3P3I(x, y, z, c.rgb.data(), kPoints, clm3, L, s.p); break;
      case kFwdP3: zylrSHTFwd_32f_P3I(x, y, z, src3, kPoints, clm3, L, s.p); break;
      case kInvC1: zylrSHTInv_32f_C1(cclm3[0], L, x, y, z, outv.data(), kPoints, s.p); break;
      case kInvP3: zylrSHTInv_32f_P3(cclm3, L, x, y, z, out3, kPoints, s.p); break;
      case kInvP3C3: zylrSHTInv_32f_P3C3(cclm3, L, x, y, z, outv.data(), kPoints, s.p); break;
    }
    benchmark::ClobberMemory();
  }
  SetCounters(st, L, kPoints);
}

// A negative extra registers order and type only, 4 x 2 = 8 runs. Otherwise a third argument
// counts from 0 to extra - 1, so 6 gives 48 runs.
void Orders(benchmark::internal::Benchmark* b, int extra) {
  for (int L : {2, 4, 8, 15})
    for (int type : {SHDirect, SHRecurrent})
      if (extra < 0)
        b->Args({L, type});
      else
        for (int t = 0; t < extra; ++t) b->Args({L, type, t});
}

BENCHMARK(BM_SH)->ArgNames({"L", "type"})->Apply([](auto* b) { Orders(b, -1); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel)
    ->ArgNames({"L", "kernel"})
    ->ArgsProduct({{2, 4, 8, 15}, {kDirectScalar, kDirectSse2, kRecurrenceScalar, kRecurrenceSse2}})
    ->Unit(benchmark::kMillisecond);
// The 6 is the number of Transform values, so a form added to the enum is run only if this count
// grows with it.
BENCHMARK(BM_Transform)
    ->ArgNames({"L", "type", "form"})
    ->Apply([](auto* b) { Orders(b, 6); })
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
