// Scalar ray-block casts: coherent eye rays, rays with their own origins and
// shadow segments over a procedural terrain. The one-leaf tree only on small
// meshes; the 100k-triangle mesh uses a plain midpoint-split tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "bench/raytrace/scenes.h"
#include "raytrace/cast/intersect.h"
#include "tests/raytrace/support/blob_writer.h"
#include "tests/raytrace/support/scene.h"
#include "zylr.h"

namespace {

// Times three scalar block casts on a generated terrain. GetSetup builds the scene and ray planes
// once per argument triple, and one untimed eye cast there supplies the hit points from which the
// shadow segments are made. Each benchmark fetches that cached setup and hands TimeCasts two
// lambdas, one restoring the plane the cast overwrites and one casting. The hit planes belong to
// the cached setup, so the shadow benchmark reads its misses from the triangle indices an earlier
// cast left there.
enum TreeKind { kOneLeaf = 0, kMidpoint = 1 };

constexpr float kEye[3] = {0.0f, 1.2f, -1.8f};
constexpr float kLight[3] = {1.5f, 3.0f, -1.0f};

// Ray data is held as one plane per component, side * side long, indexed y * side + x. dist keeps
// the starting distances and must stay unmodified: casts work on copies of it.
struct Setup {
  std::unique_ptr<rt_test::Scene> scene;
  int side = 0;  // block is side x side rays
  std::vector<float> dir[3], org[3], dist, hitW[2];
  std::vector<float> shadow[3];
  std::vector<int32_t> trngl, occluder, mask;
  int32_t nTri = 0;
};

Setup* GetSetup(int cells, int tree, int side) {
  static std::map<std::vector<int>, std::unique_ptr<Setup>> cache;
  // A new key yields a null pointer, which the code below fills through this reference. The
  // library may call a benchmark function several times while choosing its iteration count, and
  // later calls return here without rebuilding.
  std::unique_ptr<Setup>& s = cache[{cells, tree, side}];
  if (s) return s.get();
  s.reset(new Setup);
  const rt_bench::Mesh t = rt_bench::MakeTerrain(cells);
  rt_test::Mesh m;
  m.vertices = t.vertices;
  m.triangles = t.triangles;
  s->nTri = m.nTri();
  s->scene.reset(new rt_test::Scene(m));
  // For kOneLeaf the scene keeps the tree it was constructed with.
  if (tree == kMidpoint) {
    rt_test::BlobTree bt;
    std::vector<int32_t> all(static_cast<size_t>(m.nTri()));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    const BoundBox& b = s->scene->box;
    const float lo[3] = {b.minX, b.minY, b.minZ}, hi[3] = {b.maxX, b.maxY, b.maxZ};
    s->scene->SetTreeWords(bt.Write(bt.Subdivide(m, all, lo, hi, 0, 24, 6)));
  }
  s->side = side;
  const size_t n = static_cast<size_t>(side) * side;
  for (int a = 0; a < 3; ++a) {
    s->dir[a].resize(n);
    // Every origin equals the eye, so the own-origin cast traces the same rays as the eye cast and
    // the two timings compare directly.
    s->org[a].assign(n, kEye[a]);
    s->shadow[a].resize(n);
  }
  // A view of the whole terrain from above its near edge, pixel by pixel.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const size_t i = static_cast<size_t>(y) * side + x;
      // The half-pixel offset samples pixel centres: with side 64, u runs from -0.984375 to
      // 0.984375, symmetric about zero.
      const float u = (x + 0.5f) / side * 2.0f - 1.0f, v = (y + 0.5f) / side * 2.0f - 1.0f;
      s->dir[0][i] = 0.9f * u;
      s->dir[1][i] = -0.75f - 0.45f * v;
      // Directions are not normalised. With z fixed at 1, a distance d is also the advance along
      // z.
      s->dir[2][i] = 1.0f;
    }
  s->dist.assign(n, 1000.0f);
  s->hitW[0].resize(n);
  s->hitW[1].resize(n);
  s->trngl.resize(n);
  s->occluder.resize(n);
  s->mask.resize(n);
  const float* dir[3] = {s->dir[0].data(), s->dir[1].data(), s->dir[2].data()};
  float* hit[2] = {s->hitW[0].data(), s->hitW[1].data()};
  const IntersectScene view = s->scene->View();
  std::vector<float> d = s->dist;
  ownIntersectEyeBlock(kEye, dir, view.box, view.accel, view.root, d.data(), hit, s->trngl.data(),
                       side, side);
  for (size_t i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      const float p = kEye[a] + d[i] * s->dir[a][i];
      // The segment runs from the light and stops at 99.9% of the way, so the surface that was hit
      // does not block its own ray. From light height 3 to a hit at height 0, it ends at 0.003.
      // Missed rays get a segment too, which the mask in BM_ShadowScalar switches off.
      s->shadow[a][i] = (p - kLight[a]) * 0.999f;
    }
  return s.get();
}

Setup& SetupFor(const benchmark::State& state) {
  return *GetSetup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   static_cast<int>(state.range(2)));
}

// Times cast() over the block; reset() restores its in/out planes untimed.
template <class Reset, class CastFn>
void TimeCasts(benchmark::State& state, const Setup& s, Reset reset, CastFn cast) {
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, every iteration after the first would start from the previous cast's results
    // and do different work.
    reset();
    state.ResumeTiming();
    cast();
    benchmark::ClobberMemory();
  }
  const double rays = static_cast<double>(s.side) * s.side;
  // The library multiplies this per-iteration figure by the iteration count and divides by time: a
  // 256 x 256 block taking 1 ms reports about 65.5.
  state.counters["Mrays/s"] =
      benchmark::Counter(rays * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["triangles"] = s.nTri;
}

// Arguments: terrain cells per side, tree kind, block side.
void BM_EyeScalar(benchmark::State& state) {
  Setup& s = SetupFor(state);
  const IntersectScene v = s.scene->View();
  const float* dir[3] = {s.dir[0].data(), s.dir[1].data(), s.dir[2].data()};
  float* hit[2] = {s.hitW[0].data(), s.hitW[1].data()};
  // Empty until the first reset, so its data pointer has to be taken inside the cast lambda.
  std::vector<float> dist;
  TimeCasts(state, s, [&] { dist = s.dist; }, [&] {
    ownIntersectEyeBlock(kEye, dir, v.box, v.accel, v.root, dist.data(), hit, s.trngl.data(),
                         s.side, s.side);
  });
}

void BM_OwnOriginScalar(benchmark::State& state) {
  Setup& s = SetupFor(state);
  const IntersectScene v = s.scene->View();
  const float* dir[3] = {s.dir[0].data(), s.dir[1].data(), s.dir[2].data()};
  const float* org[3] = {s.org[0].data(), s.org[1].data(), s.org[2].data()};
  float* hit[2] = {s.hitW[0].data(), s.hitW[1].data()};
  std::vector<float> dist;
  TimeCasts(state, s, [&] { dist = s.dist; }, [&] {
    ownIntersectBlock(org, dir, v.box, v.accel, v.root, dist.data(), hit, s.trngl.data(), s.side,
                      s.side);
  });
}

// Segments from the light to just short of each eye-ray hit; misses inactive.
void BM_ShadowScalar(benchmark::State& state) {
  Setup& s = SetupFor(state);
  const IntersectScene v = s.scene->View();
  const float* dir[3] = {s.shadow[0].data(), s.shadow[1].data(), s.shadow[2].data()};
  std::vector<int32_t> mask(s.trngl.size()), first(s.trngl.size());
  // A negative triangle index means a miss; such rays start at -1, the others at 0. The cast
  // writes to the mask, hence the copy before each run.
  for (size_t i = 0; i < first.size(); ++i) first[i] = s.trngl[i] < 0 ? -1 : 0;
  TimeCasts(state, s, [&] { mask = first; }, [&] {
    ownIntersectAnyBlock(kLight, dir, v.accel, v.root, s.occluder.data(), mask.data(), s.side,
                         s.side);
  });
}

// The order must match the state.range indices in SetupFor. A terrain has 2 * cells * cells
// triangles, and a single leaf offers no way to skip any: 65,536 rays against 100,352 triangles
// could need 6.6 billion tests per cast, so the large mesh gets the split tree.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cells", "tree", "side"});
  b->Args({8, kOneLeaf, 64});     // 128 triangles, one leaf
  b->Args({16, kOneLeaf, 64});    // 512 triangles, one leaf
  b->Args({224, kMidpoint, 256}); // 100,352 triangles, midpoint tree
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_EyeScalar)->Apply(Sizes);
BENCHMARK(BM_OwnOriginScalar)->Apply(Sizes);
BENCHMARK(BM_ShadowScalar)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
