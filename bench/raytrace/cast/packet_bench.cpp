// Packet (SSE2) casts against the scalar kernels on one procedural scene of
// about 500k triangles: a 400 x 400 quad terrain with 64 spheres standing on
// it, in a surface-area-heuristic tree. 1024 x 1024 coherent rays, cast as
// blocks of 8 x 8, 16 x 16 or 64 x 64 (each block's planes contiguous): eye
// rays, the same rays with one origin each, and shadow segments from a light
// to the eye rays' hit points. One thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "bench/raytrace/scenes.h"
#include "raytrace/cast/intersect.h"
#include "tests/raytrace/support/scene.h"
#include "zylr.h"

namespace {

constexpr int kImage = 1024;
constexpr float kEye[3] = {0.0f, 0.9f, -1.6f};
constexpr float kLight[3] = {1.2f, 2.5f, -0.8f};

// Terrain plus a grid of 8 x 8 spheres of 30 x 48 quads each.
rt_test::Mesh SceneMesh() {
  rt_test::Mesh m = rt_bench::MakeTerrain(400);
  rt_bench::AddSpheres(&m, 8, 0.243, 30, 48);
  return m;
}

struct Setup {
  std::unique_ptr<rt_test::Scene> scene;
  int32_t nTri = 0;
  int side = 0;
  float *org[3], *dir[3], *dist, *w0, *w1, *seg[3];
  int32_t *trngl, *occluder, *mask;
  std::vector<float> distInit;
  std::vector<int32_t> maskInit;
  std::vector<std::vector<float>> store;
};

// Planes of the whole image, 16-byte aligned, laid out block after block.
float* AlignedPlane(std::vector<std::vector<float>>& store, size_t n) {
  store.emplace_back(n + 4);
  float* p = store.back().data();
  while (reinterpret_cast<uintptr_t>(p) & 15) ++p;
  return p;
}
int32_t* AlignedInts(std::vector<std::vector<float>>& store, size_t n) {
  return reinterpret_cast<int32_t*>(AlignedPlane(store, n));
}

const rt_test::Scene& SharedScene(int32_t* nTri) {
  static std::unique_ptr<rt_test::Scene> scene;
  static int32_t count = 0;
  if (!scene) {
    const rt_test::Mesh m = SceneMesh();
    count = m.nTri();
    scene.reset(new rt_test::Scene(m));
    const KDBuildParams params{KDBuildSAH, 40, 0.5f, 1024, nullptr};
    KDNode* tree = nullptr;
    int32_t size = 0;
    if (zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(),
                             &size, &params) == StatusOk) {
      scene->SetTree(tree, size);
      zylrKDTreeFree(tree);
      std::fprintf(stderr, "scene: %d triangles, SAH tree of %d bytes\n", count, size);
    } else {
      std::fprintf(stderr, "scene: SAH build failed, one-leaf tree\n");
    }
  }
  *nTri = count;
  return *scene;
}

// Vector casts of the eye rays give the hit points the segments end at.
Setup* GetSetup(int side) {
  static std::map<int, std::unique_ptr<Setup>> cache;
  std::unique_ptr<Setup>& s = cache[side];
  if (s) return s.get();
  s.reset(new Setup);
  s->side = side;
  int32_t nTri = 0;
  const rt_test::Scene& scene = SharedScene(&nTri);
  s->nTri = nTri;
  const size_t n = static_cast<size_t>(kImage) * kImage;
  for (int a = 0; a < 3; ++a) {
    s->org[a] = AlignedPlane(s->store, n);
    s->dir[a] = AlignedPlane(s->store, n);
    s->seg[a] = AlignedPlane(s->store, n);
  }
  s->dist = AlignedPlane(s->store, n);
  s->w0 = AlignedPlane(s->store, n);
  s->w1 = AlignedPlane(s->store, n);
  s->trngl = AlignedInts(s->store, n);
  s->occluder = AlignedInts(s->store, n);
  s->mask = AlignedInts(s->store, n);
  s->maskInit.resize(n);
  for (int y = 0; y < kImage; ++y)
    for (int x = 0; x < kImage; ++x) {
      const size_t i = rt_bench::BlockLayoutIndex(x, y, side, kImage);
      float d[3];
      rt_bench::CameraDirection(x, y, kImage, d);
      for (int a = 0; a < 3; ++a) {
        s->dir[a][i] = d[a];
        s->org[a][i] = kEye[a];
      }
    }
  s->distInit.assign(n, 1000.0f);
  std::copy(s->distInit.begin(), s->distInit.end(), s->dist);
  const IntersectScene v = scene.View();
  const float* dir[3] = {s->dir[0], s->dir[1], s->dir[2]};
  float* hit[2] = {s->w0, s->w1};
  ownIntersectEyeBlock4_j4(kEye, dir, v.box, v.accel, v.root, s->dist, hit, s->trngl,
                           kImage, kImage);
  for (size_t i = 0; i < n; ++i) {
    for (int a = 0; a < 3; ++a)
      s->seg[a][i] = (kEye[a] + s->dist[i] * 0.999f * s->dir[a][i]) - kLight[a];
    s->maskInit[i] = s->trngl[i] < 0 ? -1 : 0;
  }
  return s.get();
}

enum Path { kScalar = 0, kVector = 1 };

// Casts the image block by block with cast(first ray index); reset() restores
// the in/out planes untimed.
template <class Reset, class CastFn>
void TimeImage(benchmark::State& state, const Setup& s, Reset reset, CastFn cast) {
  const size_t perBlock = static_cast<size_t>(s.side) * s.side;
  const size_t blocks = static_cast<size_t>(kImage) * kImage / perBlock;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    for (size_t b = 0; b < blocks; ++b) cast(b * perBlock);
    benchmark::ClobberMemory();
  }
  state.counters["Mrays/s"] = benchmark::Counter(static_cast<double>(kImage) * kImage * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["triangles"] = s.nTri;
}

Setup& SetupFor(const benchmark::State& state) {
  return *GetSetup(static_cast<int>(state.range(1)));
}

// Arguments: path (0 scalar, 1 vector), block side.
void BM_EyeRays(benchmark::State& state) {
  Setup& s = SetupFor(state);
  int32_t nTri;
  const IntersectScene v = SharedScene(&nTri).View();
  const IntersectEyeBlockKernel k =
      state.range(0) == kVector ? &ownIntersectEyeBlock4_j4 : &ownIntersectEyeBlock;
  TimeImage(
      state, s, [&] { std::copy(s.distInit.begin(), s.distInit.end(), s.dist); },
      [&](size_t i) {
        const float* dir[3] = {s.dir[0] + i, s.dir[1] + i, s.dir[2] + i};
        float* hit[2] = {s.w0 + i, s.w1 + i};
        k(kEye, dir, v.box, v.accel, v.root, s.dist + i, hit, s.trngl + i, s.side, s.side);
      });
}

void BM_OwnOriginRays(benchmark::State& state) {
  Setup& s = SetupFor(state);
  int32_t nTri;
  const IntersectScene v = SharedScene(&nTri).View();
  const IntersectBlockKernel k =
      state.range(0) == kVector ? &ownIntersectBlock4_j4 : &ownIntersectBlock;
  TimeImage(
      state, s, [&] { std::copy(s.distInit.begin(), s.distInit.end(), s.dist); },
      [&](size_t i) {
        const float* org[3] = {s.org[0] + i, s.org[1] + i, s.org[2] + i};
        const float* dir[3] = {s.dir[0] + i, s.dir[1] + i, s.dir[2] + i};
        float* hit[2] = {s.w0 + i, s.w1 + i};
        k(org, dir, v.box, v.accel, v.root, s.dist + i, hit, s.trngl + i, s.side, s.side);
      });
}

// Segments from the light to just short of each eye-ray hit; misses inactive.
void BM_ShadowSegments(benchmark::State& state) {
  Setup& s = SetupFor(state);
  int32_t nTri;
  const IntersectScene v = SharedScene(&nTri).View();
  const IntersectAnyBlockKernel k =
      state.range(0) == kVector ? &ownIntersectAnyBlock4_j4 : &ownIntersectAnyBlock;
  TimeImage(
      state, s, [&] { std::copy(s.maskInit.begin(), s.maskInit.end(), s.mask); },
      [&](size_t i) {
        const float* dir[3] = {s.seg[0] + i, s.seg[1] + i, s.seg[2] + i};
        k(kLight, dir, v.accel, v.root, s.occluder + i, s.mask + i, s.side, s.side);
      });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"vector", "block"});
  for (int side : {8, 16, 64})
    for (int path : {kScalar, kVector}) b->Args({path, side});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_EyeRays)->Apply(Sizes);
BENCHMARK(BM_OwnOriginRays)->Apply(Sizes);
BENCHMARK(BM_ShadowSegments)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
