// Smooth-edge remap against the plain remap through the same drivers, one
// thread, in megapixels per second: 1024 x 1024 destinations of 8u and 32f
// samples in the C1, C3 and P3 layouts, every family, on the rotation map of
// the remap benchmark (17 degrees, scale 0.9: most points inside, a few
// percent in the one-pixel band, the corners outside).
// BM_SmoothBandOnly times maps whose every point lies in the band, the cost
// of the blend alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/remap/remap.h"
#include "zylr.h"

namespace {

constexpr int kSize = 1024;

struct Maps {
  std::vector<float> x, y;
};

Maps RotationMaps() {
  Maps m{std::vector<float>(size_t(kSize) * kSize), std::vector<float>(size_t(kSize) * kSize)};
  const double c0 = 0.5 * (kSize - 1), a = 17.0 * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      const double u = i - c0, v = j - c0;
      m.x[size_t(j) * kSize + i] = float(c0 + 0.9 * (c * u - s * v));
      m.y[size_t(j) * kSize + i] = float(c0 + 0.9 * (s * u + c * v));
    }
  return m;
}

// Every point in the band around the box [1, kSize - 2]^2: on the ring between
// the box's edge and one pixel beyond it.
Maps BandMaps() {
  Maps m{std::vector<float>(size_t(kSize) * kSize), std::vector<float>(size_t(kSize) * kSize)};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> along(0.0f, float(kSize - 1)), out(0.0f, 1.0f);
  for (size_t k = 0; k < m.x.size(); ++k) {
    const float t = along(rng), d = out(rng);
    switch (k & 3) {
      case 0: m.x[k] = 1 - d, m.y[k] = t; break;
      case 1: m.x[k] = kSize - 2 + d, m.y[k] = t; break;
      case 2: m.x[k] = t, m.y[k] = 1 - d; break;
      default: m.x[k] = t, m.y[k] = kSize - 2 + d; break;
    }
  }
  return m;
}

const Maps& Rotation() {
  static const Maps m = RotationMaps();
  return m;
}
const Maps& Band() {
  static const Maps m = BandMaps();
  return m;
}

template <class T>
std::vector<T> RandomPlane(size_t n) {
  std::vector<T> v(n);
  std::mt19937 rng(3);
  for (auto& e : v) e = std::is_floating_point_v<T> ? T(rng() % 65536) / T(256) : T(rng());
  return v;
}

// One remap of a kSize x kSize plane of layout L (C1, C3 or P3) per iteration.
template <class T, class L>
void RunRemap(benchmark::State& state, const Maps& m, ImageRect roi, int32_t interpolation) {
  constexpr int cn = planar::kChannels<L>;
  constexpr int perRow = L::kPlanar ? 1 : cn;
  const size_t plane = size_t(kSize) * kSize * perRow;
  std::vector<std::vector<T>> src, dst;
  for (int p = 0; p < L::kPlanes; ++p) {
    src.push_back(RandomPlane<T>(plane));
    dst.emplace_back(plane, T(0));
  }
  const T* srcPlanes[4];
  T* dstPlanes[4];
  for (int p = 0; p < L::kPlanes; ++p) srcPlanes[p] = src[p].data(), dstPlanes[p] = dst[p].data();
  planar::SrcArg<T, L> s;
  planar::DstArg<T, L> d;
  if constexpr (L::kPlanar) {
    s = srcPlanes, d = dstPlanes;
  } else {
    s = srcPlanes[0], d = dstPlanes[0];
  }
  const int32_t step = int32_t(kSize * perRow * sizeof(T)), mapStep = kSize * 4;
  for (auto _ : state) {
    const Status st = RemapPlane<T, L>(s, {kSize, kSize}, step, roi, m.x.data(), mapStep,
                                       m.y.data(), mapStep, d, step, {kSize, kSize},
                                       interpolation);
    if (st != StatusOk) {
      state.SkipWithError("mode not served");
      break;
    }
    benchmark::DoNotOptimize(dst[0].data());
    benchmark::ClobberMemory();
  }
  const double mpix = double(kSize) * kSize * double(state.iterations()) / 1e6;
  state.counters["Mpix/s"] = benchmark::Counter(mpix, benchmark::Counter::kIsRate);
}

const int32_t kModes[] = {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3};

// Arguments: mode index 0..4, smooth-edge 0 / 1.
template <class T, class L>
void BM_Remap(benchmark::State& state) {
  const int32_t mode = kModes[state.range(0)] | (state.range(1) ? InterSmoothEdge : 0);
  RunRemap<T, L>(state, Rotation(), {0, 0, kSize, kSize}, mode);
}

template <class T, class L>
void BM_SmoothBandOnly(benchmark::State& state) {
  RunRemap<T, L>(state, Band(), {1, 1, kSize - 2, kSize - 2},
                 kModes[state.range(0)] | InterSmoothEdge);
}

void ModesAndTables(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "smooth"});
  for (int m = 0; m < 5; ++m)
    for (int smooth = 0; smooth < 2; ++smooth) b->Args({m, smooth});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Remap, uint8_t, planar::C1)->Apply(ModesAndTables);
BENCHMARK_TEMPLATE(BM_Remap, uint8_t, planar::C3)->Apply(ModesAndTables);
BENCHMARK_TEMPLATE(BM_Remap, uint8_t, planar::P3)->Apply(ModesAndTables);
BENCHMARK_TEMPLATE(BM_Remap, float, planar::C1)->Apply(ModesAndTables);
BENCHMARK_TEMPLATE(BM_Remap, float, planar::C3)->Apply(ModesAndTables);
BENCHMARK_TEMPLATE(BM_Remap, float, planar::P3)->Apply(ModesAndTables);
BENCHMARK_TEMPLATE(BM_SmoothBandOnly, uint8_t, planar::C1)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SmoothBandOnly, float, planar::C3)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
