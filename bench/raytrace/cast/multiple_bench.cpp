// Multiple-hit casts against a stack of planes and nested closed spheres on an
// SAH tree: the scalar kernel and the SSE2 path for depth 4 and 8, and the
// same layers found by calling the own-origin nearest-hit cast once per layer
// with each origin moved just past its hit. Counter: layers found per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_multiple.h"
#include "tests/raytrace/support/scene.h"
#include "zylr.h"

namespace {

enum SceneKind { kPlanes = 0, kSpheres = 1 };
enum PathKind { kScalar = 0, kVector = 1 };

constexpr int kSide = 128;  // block of kSide x kSide rays
constexpr size_t kRays = static_cast<size_t>(kSide) * kSide;
constexpr float kEye[3] = {0.03f, -0.02f, -3.0f};
// Distance a repeated nearest-hit cast moves its origin past each hit.
constexpr float kStepPast = 1e-4f;

// A plane on a 64-byte boundary, so the casts can take their vector paths.
template <class T>
struct Plane {
  explicit Plane(size_t n) : store(n + 16) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(store.data());
    p = reinterpret_cast<T*>((a + 63) & ~uintptr_t{63});
  }
  std::vector<T> store;
  T* p;
};

// Twelve squares of 16 x 16 cells at z = 0 .. 2.2.
rt_test::Mesh PlaneStack() {
  rt_test::Mesh m;
  for (int k = 0; k < 12; ++k) {
    const float z = 0.2f * static_cast<float>(k);
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        const float x0 = -1.0f + i / 8.0f, x1 = x0 + 1.0f / 8.0f;
        const float y0 = -1.0f + j / 8.0f, y1 = y0 + 1.0f / 8.0f;
        const float a[3] = {x0, y0, z}, b[3] = {x1, y0, z}, c[3] = {x1, y1, z},
                    d[3] = {x0, y1, z};
        m.AddTriangle(a, b, c);
        m.AddTriangle(a, c, d);
      }
  }
  return m;
}

// Four concentric closed spheres (radii 0.4 .. 1): a ray through the middle
// meets eight surfaces.
rt_test::Mesh NestedSpheres() {
  rt_test::Mesh m;
  const int rings = 24, slices = 48;
  for (int s = 0; s < 4; ++s) {
    const float r = 0.4f + 0.2f * static_cast<float>(s);
    auto at = [&](int ring, int slice, float* p) {
      const float th = 3.14159265f * static_cast<float>(ring) / rings;
      const float ph = 6.2831853f * static_cast<float>(slice) / slices;
      p[0] = r * std::sin(th) * std::cos(ph);
      p[1] = r * std::sin(th) * std::sin(ph);
      p[2] = r * std::cos(th);
    };
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < slices; ++j) {
        float a[3], b[3], c[3], d[3];
        at(i, j, a);
        at(i + 1, j, b);
        at(i + 1, j + 1, c);
        at(i, j + 1, d);
        if (i > 0) m.AddTriangle(a, b, d);
        if (i + 1 < rings) m.AddTriangle(b, c, d);
      }
  }
  return m;
}

struct Setup {
  std::unique_ptr<rt_test::Scene> scene;
  std::vector<Plane<float>> dir;
  int32_t nTri = 0;
};

Setup* GetSetup(int kind) {
  static std::map<int, std::unique_ptr<Setup>> cache;
  std::unique_ptr<Setup>& s = cache[kind];
  if (s) return s.get();
  s.reset(new Setup);
  const rt_test::Mesh m = kind == kPlanes ? PlaneStack() : NestedSpheres();
  s->nTri = m.nTri();
  s->scene.reset(new rt_test::Scene(m));
  KDBuildParams params{KDBuildSAH, 30, 0.5f, 256, nullptr};
  KDNode* tree = nullptr;
  int32_t bytes = 0;
  if (zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(),
                           &bytes, &params) == StatusOk) {
    s->scene->SetTree(tree, bytes);
    zylrKDTreeFree(tree);
  }
  // A view of the middle of the scene: the rays cross most of its surfaces.
  for (int a = 0; a < 3; ++a) s->dir.emplace_back(kRays);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const size_t i = static_cast<size_t>(y) * kSide + x;
      s->dir[0].p[i] = 0.25f * ((x + 0.5f) / kSide * 2.0f - 1.0f);
      s->dir[1].p[i] = 0.25f * ((y + 0.5f) / kSide * 2.0f - 1.0f);
      s->dir[2].p[i] = 1.0f;
    }
  return s.get();
}

// The benchmark's arguments: scene kind, path, depth.
struct Case {
  explicit Case(const benchmark::State& state)
      : s(*GetSetup(static_cast<int>(state.range(0)))),
        vector(state.range(1) == kVector),
        depth(static_cast<int>(state.range(2))),
        v(s.scene->View()),
        dir{s.dir[0].p, s.dir[1].p, s.dir[2].p} {}
  Setup& s;
  bool vector;
  int depth;
  IntersectScene v;
  const float* dir[3];
};

void Report(benchmark::State& state, const Setup& s, int64_t layersFound) {
  state.counters["Mlayers/s"] = benchmark::Counter(static_cast<double>(layersFound) * 1e-6,
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["layers/ray"] = static_cast<double>(layersFound) / kRays;
  state.counters["triangles"] = s.nTri;
}

void BM_Multiple(benchmark::State& state) {
  const Case c(state);
  const size_t n = kRays * static_cast<size_t>(c.depth);
  Plane<float> dist(n), w0(n), w1(n);
  Plane<int32_t> tr(n);
  float* hit[2] = {w0.p, w1.p};
  const IntersectMultipleBlockKernel kernel =
      c.vector ? &ownIntersectMultipleBlock4_j4 : &ownIntersectMultipleBlock;
  for (auto _ : state) {
    for (size_t i = 0; i < kRays; ++i) dist.p[i] = 1000.0f;
    kernel(kEye, c.dir, c.v.box, c.v.accel, c.v.root, dist.p, hit, tr.p, kSide, kSide, c.depth);
    benchmark::ClobberMemory();
  }
  int64_t found = 0;
  for (size_t i = 0; i < n; ++i) found += tr.p[i] >= 0;
  Report(state, c.s, found);
}

// The same layers from one nearest-hit cast per layer, written into the same
// layered planes: each ray that hit moves its origin just past the hit and
// searches again; the others stop.
void BM_RepeatedNearest(benchmark::State& state) {
  const Case c(state);
  const size_t n = kRays * static_cast<size_t>(c.depth);
  Plane<float> org[3] = {Plane<float>(kRays), Plane<float>(kRays), Plane<float>(kRays)};
  Plane<float> total(kRays), dist(n), w0(n), w1(n);
  Plane<int32_t> tr(n);
  const float* o[3] = {org[0].p, org[1].p, org[2].p};
  const IntersectBlockKernel kernel = c.vector ? &ownIntersectBlock4_j4 : &ownIntersectBlock;
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (size_t i = 0; i < kRays; ++i) {
      for (int a = 0; a < 3; ++a) org[a].p[i] = kEye[a];
      dist.p[i] = 1000.0f;
      total.p[i] = 0.0f;
    }
    for (int j = 0; j < c.depth; ++j) {
      const size_t layer = kRays * static_cast<size_t>(j);
      float* d = dist.p + layer;
      int32_t* t = tr.p + layer;
      float* hit[2] = {w0.p + layer, w1.p + layer};
      kernel(o, c.dir, c.v.box, c.v.accel, c.v.root, d, hit, t, kSide, kSide);
      const bool last = j + 1 == c.depth;
      for (size_t i = 0; i < kRays; ++i) {
        if (t[i] < 0) {
          if (!last) d[i + kRays] = 0.0f;  // done: no room left
          continue;
        }
        ++found;
        const float step = d[i] + kStepPast;
        d[i] += total.p[i];  // distance from the eye
        total.p[i] += step;
        for (int a = 0; a < 3; ++a) org[a].p[i] += step * c.dir[a][i];
        if (!last) d[i + kRays] = 1000.0f;
      }
    }
    benchmark::ClobberMemory();
  }
  Report(state, c.s, found);
}

void Args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scene", "vector", "depth"});
  for (int scene : {kPlanes, kSpheres})
    for (int depth : {4, 8})
      for (int path : {kScalar, kVector}) b->Args({scene, path, depth});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Multiple)->Apply(Args);
BENCHMARK(BM_RepeatedNearest)->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
