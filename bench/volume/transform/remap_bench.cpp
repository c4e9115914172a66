// Volume remap of 256^3 8u/16u/32f volumes through four kinds of maps
// (identity, identity plus a smooth displacement of up to 3 voxels, a 15
// degree rotation about an oblique axis, random positions), nearest,
// trilinear and Lagrange tricubic, at one thread and at all threads; beside a
// plain per-voxel loop of each mode at one thread and the machine's copy
// bandwidth in the same run. Counters: Mvox/s, GB/s of map reads, and GB/s of
// map, source and destination bytes (one source and one destination sample
// per voxel).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <algorithm>
#include <type_traits>
#include <vector>

#include "bench/volume/transform/volume_bench_data.h"
#include "core/zylcore.h"
#include "zylr.h"

namespace {

using volume_bench::kN;
using volume_bench::kVoxels;

// The last enumerator is the number of kinds. It sizes the name table and the map cache and bounds
// the case loops, so a new kind goes before it and needs a name in the same position.
enum MapKind { Identity, Displacement, Rotation, Random, kMapKinds };
const char* const kMapNames[kMapKinds] = {"identity", "displaced", "rotated", "random"};

// One array per axis, kN planes of kN x kN positions.
struct Maps {
  std::vector<float> x, y, z;
  // Plane pointers into x, y and z, which must therefore keep their size once these are filled.
  std::vector<const float*> px, py, pz;
};

// Builds the maps of a kind on first use and keeps them for the rest of the process, so later
// benchmarks share them. One kind takes three arrays of 64 MiB.
const Maps& MapsOf(int kind) {
  static Maps maps[kMapKinds];
  Maps& m = maps[kind];
  // A filled x array marks the kind as already built.
  if (!m.x.empty()) return m;
  m.x.resize(size_t(kVoxels)), m.y.resize(size_t(kVoxels)), m.z.resize(size_t(kVoxels));
  // The centre is 127.5, midway between voxels 127 and 128, so the rotation is symmetric about the
  // volume.
  const double pi = 3.14159265358979323846, c = (kN - 1) / 2.0;
  // 15 degrees about the axis (1, 2, 3) / |(1, 2, 3)|, around the centre.
  double r[3][3];
  {
    // The axis is scaled to unit length first, as the matrix below is a pure rotation only for a
    // unit axis.
    const double len = std::sqrt(14.0), ax = 1 / len, ay = 2 / len, az = 3 / len;
    const double a = 15 * pi / 180, cs = std::cos(a), sn = std::sin(a), t = 1 - cs;
    const double m3[3][3] = {{t * ax * ax + cs, t * ax * ay - sn * az, t * ax * az + sn * ay},
                             {t * ax * ay + sn * az, t * ay * ay + cs, t * ay * az - sn * ax},
                             {t * ax * az - sn * ay, t * ay * az + sn * ax, t * az * az + cs}};
    std::memcpy(r, m3, sizeof r);
  }
  // The seed is fixed, so the random map is the same in every run.
  uint32_t s = 777;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, and scaling by 255 / 2^24 keeps the position within 0
    // to 255. Random positions therefore all pass the box test.
    return float(s >> 8) * (float(kN - 1) / 16777216.0f);
  };
  for (int32_t k = 0; k < kN; ++k)
    for (int32_t j = 0; j < kN; ++j)
      for (int32_t i = 0; i < kN; ++i) {
        const size_t at = (size_t(k) * kN + size_t(j)) * kN + size_t(i);
        double x = i, y = j, z = k;
        if (kind == Displacement) {
          // Each axis is displaced by a product of waves along the other two. Near the faces the
          // offset of up to 3 voxels can point outside the volume.
          x += 3 * std::sin(2 * pi * j / 61.0) * std::cos(2 * pi * k / 83.0);
          y += 3 * std::sin(2 * pi * k / 71.0) * std::cos(2 * pi * i / 53.0);
          z += 3 * std::sin(2 * pi * i / 67.0) * std::cos(2 * pi * j / 59.0);
        } else if (kind == Rotation) {
          // Rotate the offset from the centre, then add the centre back. The corners are the
          // cube's farthest points from the centre, so turning them off the diagonals takes them
          // outside the source.
          const double p[3] = {i - c, j - c, k - c};
          x = c + r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2];
          y = c + r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2];
          z = c + r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2];
        } else if (kind == Random) {
          x = next(), y = next(), z = next();
        }
        m.x[at] = float(x), m.y[at] = float(y), m.z[at] = float(z);
      }
  for (int32_t k = 0; k < kN; ++k) {
    const size_t at = size_t(k) * kN * kN;
    m.px.push_back(&m.x[at]), m.py.push_back(&m.y[at]), m.pz.push_back(&m.z[at]);
  }
  return m;
}

using volume_bench::SourceOf;
using volume_bench::Volume;

int AllThreads() { return omp_get_num_procs(); }

template <class T>
Status RemapExport(const T* const* src, VolumeSize srcSize, int32_t srcStep, Cuboid voi,
                   const float* const* x, const float* const* y, const float* const* z,
                   int32_t mapStep, T* const* dst, int32_t dstStep, VolumeSize dstSize,
                   int32_t mode) {
  // The choice is made at compile time, so the branches for other sample types are discarded. A
  // type that is neither 8u nor 16u ends up in the float call.
  if constexpr (std::is_same_v<T, uint8_t>)
    return zylrRemap_8u_C1PV(src, srcSize, srcStep, voi, x, y, z, mapStep, dst, dstStep, dstSize,
                             mode);
  else if constexpr (std::is_same_v<T, uint16_t>)
    return zylrRemap_16u_C1PV(src, srcSize, srcStep, voi, x, y, z, mapStep, dst, dstStep, dstSize,
                              mode);
  else
    return zylrRemap_32f_C1PV(src, srcSize, srcStep, voi, x, y, z, mapStep, dst, dstStep, dstSize,
                              mode);
}

template <class T>
void SetCounters(benchmark::State& state, int threads) {
  // Voxels of all iterations together; kIsRate divides the totals below by the elapsed time.
  const double voxels = double(state.iterations()) * double(kVoxels);
  state.counters["Mvox/s"] = benchmark::Counter(voxels / 1e6, benchmark::Counter::kIsRate);
  // A voxel reads three 4-byte map positions, hence 12 bytes.
  state.counters["map_GB/s"] = benchmark::Counter(voxels * 12 / 1e9, benchmark::Counter::kIsRate);
  // One source and one destination sample come on top: 14 bytes per voxel for 8u, 16 for 16u and
  // 20 for 32f. Voxels that map outside the volume are counted the same way.
  state.counters["all_GB/s"] =
      benchmark::Counter(voxels * double(12 + 2 * sizeof(T)) / 1e9, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

template <class T>
void BM_Remap(benchmark::State& state) {
  const int kind = int(state.range(0)), mode = int(state.range(1));
  const int threads = state.range(2) > 0 ? int(state.range(2)) : AllThreads();
  // Maps and source may be built here on first use, before timing starts.
  const Maps& m = MapsOf(kind);
  const Volume<T>& src = SourceOf<T>();
  Volume<T> dst;
  zylSetNumThreads(threads);
  for (auto _ : state) {
    // All steps are in bytes: a map row is 1024, and a sample row is 256, 512 or 1024 depending on
    // the type. The region of interest is the whole source.
    const Status s = RemapExport<T>(src.constPlanes.data(), VolumeSize{kN, kN, kN},
                                    kN * int32_t(sizeof(T)), Cuboid{0, 0, 0, kN, kN, kN},
                                    m.px.data(), m.py.data(), m.pz.data(), kN * 4,
                                    dst.planes.data(), kN * int32_t(sizeof(T)),
                                    VolumeSize{kN, kN, kN}, mode);
    if (s != StatusOk) state.SkipWithError("remap failed");
    benchmark::DoNotOptimize(dst.data.data());
  }
  zylSetNumThreads(0);
  state.SetLabel(kMapNames[kind]);
  SetCounters<T>(state, threads);
}

// ---- Plain per-voxel loops ------------------------------------------------

template <class T>
T FromFloat(float v) {
  // Floats pass through unrounded and unclamped. Integer types need the clamp because the negative
  // cubic weights can push a result below 0 or above the type's maximum.
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    const float hi = float(std::numeric_limits<T>::max());
    return T(v < 0 ? 0.0f : (v > hi ? hi : std::nearbyint(v)));
  }
}

// There is no bounds check here, so callers pass indices from 0 to kN - 1.
template <class T>
float Voxel(const Volume<T>& v, int32_t x, int32_t y, int32_t z) {
  return float(v.constPlanes[size_t(z)][size_t(y) * kN + size_t(x)]);
}

int32_t Clamp(int32_t i) { return i < 0 ? 0 : (i > kN - 1 ? kN - 1 : i); }

float LagrangeWeight(float t) {  // t = |distance|
  if (t < 1) return ((0.5f * t - 1.0f) * t - 0.5f) * t + 1.0f;
  if (t < 2) return -(t - 1) * (t - 2) * (t - 3) / 6.0f;
  return 0.0f;
}

// What a user would write: per voxel, the box test, floor, the weights and the
// taps of the mode, clamped to the volume.
template <class T>
void PlainRemap(const Volume<T>& src, const Maps& m, Volume<T>& dst, int mode) {
  const float hi = float(kN - 1);
  // Maps and destination are both packed with x running fastest, so a single index serves them
  // all.
  for (int64_t n = 0; n < kVoxels; ++n) {
    const float x = m.x[size_t(n)], y = m.y[size_t(n)], z = m.z[size_t(n)];
    // The test is written as a negated conjunction so that a NaN position fails it too. Skipped
    // voxels keep what dst held, which is the zero it was created with.
    if (!(x >= 0 && x <= hi && y >= 0 && y <= hi && z >= 0 && z <= hi)) continue;
    float v;
    if (mode == InterNearest) {
      // Ties go to the even index: 2.5 reads voxel 2 and 3.5 reads voxel 4. A position inside the
      // box cannot round out of it.
      v = Voxel(src, int32_t(std::nearbyint(x)), int32_t(std::nearbyint(y)),
                int32_t(std::nearbyint(z)));
    } else if (mode == InterLinear) {
      // The cell index stops at kN - 2 so that the +1 neighbour exists. At x = 255 this gives ix =
      // 254 and fx = 1, which yields voxel 255 itself.
      const int32_t ix = std::min(int32_t(x), kN - 2), iy = std::min(int32_t(y), kN - 2),
                    iz = std::min(int32_t(z), kN - 2);
      const float fx = x - ix, fy = y - iy, fz = z - iz;
      float p[2];
      // Each of the two planes is reduced along x and then y, leaving two values to blend along z.
      for (int dz = 0; dz < 2; ++dz) {
        const float r0 =
            Voxel(src, ix, iy, iz + dz) * (1 - fx) + Voxel(src, ix + 1, iy, iz + dz) * fx;
        const float r1 =
            Voxel(src, ix, iy + 1, iz + dz) * (1 - fx) + Voxel(src, ix + 1, iy + 1, iz + dz) * fx;
        p[dz] = r0 * (1 - fy) + r1 * fy;
      }
      v = p[0] * (1 - fz) + p[1] * fz;
    } else {
      // Truncation equals floor here because the box test has excluded negative positions.
      const int32_t ix = int32_t(x), iy = int32_t(y), iz = int32_t(z);
      float wx[4], wy[4], wz[4];
      // The taps sit at ix - 1 to ix + 2. For x = 10.25 their distances are 1.25, 0.25, 0.75 and
      // 1.75.
      for (int t = 0; t < 4; ++t) {
        wx[t] = LagrangeWeight(std::fabs(x - float(ix - 1 + t)));
        wy[t] = LagrangeWeight(std::fabs(y - float(iy - 1 + t)));
        wz[t] = LagrangeWeight(std::fabs(z - float(iz - 1 + t)));
      }
      v = 0;
      // Clamp repeats the edge voxel for taps that fall outside, while their weights still come
      // from the unclamped positions.
      for (int c = 0; c < 4; ++c)
        for (int b = 0; b < 4; ++b)
          for (int a = 0; a < 4; ++a)
            v += wz[c] * wy[b] * wx[a] *
                 Voxel(src, Clamp(ix - 1 + a), Clamp(iy - 1 + b), Clamp(iz - 1 + c));
    }
    dst.data[size_t(n)] = FromFloat<T>(v);
  }
}

// The loop runs on the calling thread alone and works from the same cached maps and source as
// BM_Remap, so the two can be compared case by case.
template <class T>
void BM_PlainLoop(benchmark::State& state) {
  const int kind = int(state.range(0)), mode = int(state.range(1));
  const Maps& m = MapsOf(kind);
  const Volume<T>& src = SourceOf<T>();
  Volume<T> dst;
  for (auto _ : state) {
    PlainRemap(src, m, dst, mode);
    benchmark::DoNotOptimize(dst.data.data());
  }
  state.SetLabel(kMapNames[kind]);
  SetCounters<T>(state, 1);
}

// Bytes read + written per second of a parallel memcpy in 1 MB blocks.
void BM_CopyBandwidth(benchmark::State& state) {
  const int threads = state.range(0) > 0 ? int(state.range(0)) : AllThreads();
  const size_t bytes = size_t(512) << 20, block = size_t(1) << 20;
  // Filling both vectors touches their pages up front, which keeps first-access page faults out of
  // the timed loop.
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  // 512 blocks of 1 MiB, which the static schedule deals out in contiguous runs.
  const int64_t blocks = int64_t(bytes / block);
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t i = 0; i < blocks; ++i)
      std::memcpy(&b[size_t(i) * block], &a[size_t(i) * block], block);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 * int64_t(bytes));
  state.counters["threads"] = threads;
}

// Four kinds, three modes and two thread settings make 24 cases per sample type.
void RemapCases(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < kMapKinds; ++kind)
    for (int mode : {InterNearest, InterLinear, InterCubic})
      for (int threads : {1, 0}) b->Args({kind, mode, threads});  // 0: all processors
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void PlainCases(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < kMapKinds; ++kind)
    for (int mode : {InterNearest, InterLinear, InterCubic}) b->Args({kind, mode});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CopyBandwidth)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Remap, uint8_t)->Apply(RemapCases);
BENCHMARK_TEMPLATE(BM_Remap, uint16_t)->Apply(RemapCases);
BENCHMARK_TEMPLATE(BM_Remap, float)->Apply(RemapCases);
BENCHMARK_TEMPLATE(BM_PlainLoop, uint8_t)->Apply(PlainCases);
BENCHMARK_TEMPLATE(BM_PlainLoop, uint16_t)->Apply(PlainCases);
BENCHMARK_TEMPLATE(BM_PlainLoop, float)->Apply(PlainCases);

}  // namespace
BENCHMARK_MAIN();
