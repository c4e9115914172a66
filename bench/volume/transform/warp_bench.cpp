// Volume affine warp of 256^3 8u/16u/32f volumes under four matrices
// (identity, a shift of (0.5, 0.25, 0), a 15 degree oblique rotation with
// scale 1.1, a 90 degree rotation about y), nearest, trilinear and Lagrange
// tricubic, at one thread and at all threads; beside a plain per-voxel
// back-mapping loop of each mode at one thread. Counter: Mvox/s of the
// destination. VTK's vtkImageReslice runs in the same binary when VTK is
// installed (warp_vtk_bench.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "bench/volume/transform/warp_bench_data.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

using warp_bench::kN;
using warp_bench::kVoxels;
using warp_bench::Volume;

// Source and destination have the same size, step and full-volume region, so one set of values
// serves both sides.
template <class T>
Status WarpExport(const T* const* src, T* const* dst, const AffineMatrix3x4* m, int32_t mode) {
  const VolumeSize size{kN, kN, kN};
  const Cuboid whole{0, 0, 0, kN, kN, kN};
  const int32_t step = kN * int32_t(sizeof(T));
  // The sample size picks the export: 1 byte is 8u, 2 bytes 16u and anything else 32f.
  if constexpr (sizeof(T) == 1)
    return zylrWarpAffine_8u_C1PV(src, size, step, whole, dst, step, whole, m, mode, nullptr);
  else if constexpr (sizeof(T) == 2)
    return zylrWarpAffine_16u_C1PV(src, size, step, whole, dst, step, whole, m, mode, nullptr);
  else
    return zylrWarpAffine_32f_C1PV(src, size, step, whole, dst, step, whole, m, mode, nullptr);
}

// The rate counts every destination voxel, including those that map outside the source.
void SetCounters(benchmark::State& state, int threads, int kind) {
  const double voxels = double(state.iterations()) * double(kVoxels);
  state.counters["Mvox/s"] = benchmark::Counter(voxels / 1e6, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
  state.SetLabel(warp_bench::kMatrixNames[kind]);
}

template <class T>
void BM_Warp(benchmark::State& state) {
  const int kind = int(state.range(0)), mode = int(state.range(1));
  const int threads = warp_bench::ThreadsOf(state.range(2));
  // The library call gets the forward matrix, whereas PlainWarp is handed the back-mapping
  // coefficients of the same kind.
  const AffineMatrix3x4 m = warp_bench::ForwardOf(kind);
  const Volume<T>& src = warp_bench::SourceOf<T>();
  // The destination starts at zero and is reused by all iterations.
  Volume<T> dst;
  zylSetNumThreads(threads);
  for (auto _ : state) {
    if (WarpExport<T>(src.constPlanes.data(), dst.planes.data(), &m, mode) != StatusOk)
      state.SkipWithError("warp failed");
    benchmark::DoNotOptimize(dst.data.data());
  }
  // Undo the thread setting so that later benchmarks do not inherit it.
  zylSetNumThreads(0);
  SetCounters(state, threads, kind);
}

// ---- Plain per-voxel loop -------------------------------------------------

template <class T>
T FromDouble(double v) {
  if constexpr (std::is_same_v<T, float>) {
    return float(v);
  } else {
    // Limiting to the type's range before the cast matters for tricubic, whose negative weights
    // can overshoot at sharp steps.
    const double hi = double(std::numeric_limits<T>::max());
    return T(v < 0 ? 0.0 : (v > hi ? hi : std::nearbyint(v)));
  }
}

// Clamping here lets callers ask for neighbours past the edge. At x = 255 the linear branch asks
// for voxel 256, gets 255 and gives it weight 0.
template <class T>
double At(const Volume<T>& v, int32_t x, int32_t y, int32_t z) {
  x = std::clamp(x, 0, kN - 1), y = std::clamp(y, 0, kN - 1), z = std::clamp(z, 0, kN - 1);
  return double(v.constPlanes[size_t(z)][size_t(y) * kN + size_t(x)]);
}

// Weight of a tap by its distance. At t = 0.25 it is 0.8203125; at t = 1 the second branch applies
// and gives 0, so the two pieces meet without a jump.
double Lagrange(double t) {  // t = |distance|
  if (t < 1) return ((0.5 * t - 1.0) * t - 0.5) * t + 1.0;
  if (t < 2) return -(t - 1) * (t - 2) * (t - 3) / 6.0;
  return 0.0;
}

// What a user would write: per voxel the matrix product, the box test, floor,
// the weights and the taps of the mode, clamped to the volume, in double.
template <class T>
void PlainWarp(const Volume<T>& src, const double b[12], Volume<T>& dst, int mode) {
  const double hi = kN - 1;
  for (int32_t Z = 0; Z < kN; ++Z)
    for (int32_t Y = 0; Y < kN; ++Y)
      for (int32_t X = 0; X < kN; ++X) {
        // b holds three rows of four, each with the factors of X, Y and Z followed by an offset. A
        // back map that subtracts 0.5 along x sends X = 0 to -0.5, which the box test rejects.
        const double x = b[0] * X + b[1] * Y + b[2] * Z + b[3];
        const double y = b[4] * X + b[5] * Y + b[6] * Z + b[7];
        const double z = b[8] * X + b[9] * Y + b[10] * Z + b[11];
        // Rejected voxels are left unwritten, so they keep the zero dst was created with.
        if (!(x >= 0 && x <= hi && y >= 0 && y <= hi && z >= 0 && z <= hi)) continue;
        // All three positions are at least 0 by now, so truncation is the floor.
        const int32_t ix = int32_t(x), iy = int32_t(y), iz = int32_t(z);
        double v = 0;
        if (mode == InterNearest) {
          v = At(src, int32_t(std::nearbyint(x)), int32_t(std::nearbyint(y)),
                 int32_t(std::nearbyint(z)));
        } else if (mode == InterLinear) {
          // The eight corner weights are products of one factor per axis. With fx = 0.25 the left
          // neighbour counts 0.75 and the right one 0.25.
          const double fx = x - ix, fy = y - iy, fz = z - iz;
          for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r)
              for (int a = 0; a < 2; ++a)
                v += (c ? fz : 1 - fz) * (r ? fy : 1 - fy) * (a ? fx : 1 - fx) *
                     At(src, ix + a, iy + r, iz + c);
        } else {
          double wx[4], wy[4], wz[4];
          // Four taps per axis, from one below the cell to two above it. At(), not this loop,
          // deals with indices beyond the edge.
          for (int t = 0; t < 4; ++t) {
            wx[t] = Lagrange(std::fabs(x - (ix - 1 + t)));
            wy[t] = Lagrange(std::fabs(y - (iy - 1 + t)));
            wz[t] = Lagrange(std::fabs(z - (iz - 1 + t)));
          }
          // Each axis' weights sum to 1, so the 64 products do as well, up to rounding, and a
          // constant volume keeps its value.
          for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
              for (int a = 0; a < 4; ++a)
                v += wz[c] * wy[r] * wx[a] * At(src, ix - 1 + a, iy - 1 + r, iz - 1 + c);
        }
        dst.planes[size_t(Z)][size_t(Y) * kN + size_t(X)] = FromDouble<T>(v);
      }
}

// Nothing here starts threads, hence the fixed count of 1 in the counters.
template <class T>
void BM_PlainWarp(benchmark::State& state) {
  const int kind = int(state.range(0)), mode = int(state.range(1));
  double b[12];
  // The coefficients are worked out once, before timing, so the loop pays for the per-voxel
  // product but not for deriving them.
  warp_bench::BackOf(kind, b);
  const Volume<T>& src = warp_bench::SourceOf<T>();
  Volume<T> dst;
  for (auto _ : state) {
    PlainWarp(src, b, dst, mode);
    benchmark::DoNotOptimize(dst.data.data());
  }
  SetCounters(state, 1, kind);
}

// BM_Warp reads its arguments in this order: matrix kind, mode, threads.
void WarpCases(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < warp_bench::kMatrixKinds; ++kind)
    for (int mode : {InterNearest, InterLinear, InterCubic})
      for (int threads : {1, 0}) b->Args({kind, mode, threads});  // 0: all processors
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
// The same kinds and modes as WarpCases without a thread argument, so each plain row has a
// one-thread library row to stand beside.
void PlainCases(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < warp_bench::kMatrixKinds; ++kind)
    for (int mode : {InterNearest, InterLinear, InterCubic}) b->Args({kind, mode});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_Warp, uint8_t)->Apply(WarpCases);
BENCHMARK_TEMPLATE(BM_Warp, uint16_t)->Apply(WarpCases);
BENCHMARK_TEMPLATE(BM_Warp, float)->Apply(WarpCases);
BENCHMARK_TEMPLATE(BM_PlainWarp, uint8_t)->Apply(PlainCases);
BENCHMARK_TEMPLATE(BM_PlainWarp, uint16_t)->Apply(PlainCases);
BENCHMARK_TEMPLATE(BM_PlainWarp, float)->Apply(PlainCases);

}  // namespace
// This supplies the binary's main, so other benchmark units linked with it must not define their
// own.
BENCHMARK_MAIN();
