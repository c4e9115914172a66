// Surface-area-heuristic KD-tree build: build time, node count and blob size on
// procedural meshes, with the split search forking (one thread per axis) and
// with the runtime declining every fork; then scalar eye rays through the SAH
// tree against the one-leaf tree.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "raytrace/kdtree/kdtree_build.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "raytrace/kdtree/sah_build.h"
#include "zylr.h"

namespace {

struct Mesh {
  std::vector<float> vertices;
  std::vector<int32_t> triangles;
  int32_t nVert() const { return static_cast<int32_t>(vertices.size() / 3); }
  int32_t nTri() const { return static_cast<int32_t>(triangles.size() / 4); }
};

// A bumpy sphere of about nTri triangles: a grid of n x n quads in longitude
// and latitude, two triangles each.
Mesh BumpySphere(int32_t nTri) {
  const int32_t n = static_cast<int32_t>(std::sqrt(nTri / 2.0));
  Mesh m;
  for (int32_t j = 0; j <= n; ++j) {
    const double theta = 3.141592653589793 * j / n;
    for (int32_t i = 0; i <= n; ++i) {
      const double phi = 2 * 3.141592653589793 * i / n;
      const double r = 1.0 + 0.08 * std::sin(7 * theta) * std::cos(5 * phi);
      m.vertices.push_back(static_cast<float>(r * std::sin(theta) * std::cos(phi)));
      m.vertices.push_back(static_cast<float>(r * std::sin(theta) * std::sin(phi)));
      m.vertices.push_back(static_cast<float>(r * std::cos(theta)));
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = j * (n + 1) + i;
      m.triangles.insert(m.triangles.end(), {a, a + 1, a + n + 2, 0, a, a + n + 2, a + n + 1, 0});
    }
  }
  return m;
}

const Mesh& MeshOf(int32_t nTri) {
  static const Mesh small = BumpySphere(100000);
  static const Mesh large = BumpySphere(1000000);
  return nTri <= 100000 ? small : large;
}

int64_t CountNodes(const KDNode* n) {
  if (n->w0 < 0) return 1;
  const KDNode* pair = kdtree::ChildPair(n);
  return 1 + CountNodes(pair) + CountNodes(pair + 1);
}

// Args: triangles, alpha in tenths, maxDepth, 1 = the runtime may fork.
void BM_SAHBuild(benchmark::State& state) {
  const Mesh& m = MeshOf(static_cast<int32_t>(state.range(0)));
  const float alpha = static_cast<float>(state.range(1)) / 10.0f;
  const uint32_t maxDepth = static_cast<uint32_t>(state.range(2));
  const int levels = omp_get_max_active_levels();
  if (state.range(3) == 0) omp_set_max_active_levels(0);
  KDBuildParams p{KDBuildSAH, maxDepth, alpha, 2048, nullptr};
  int64_t nodes = 0, bytes = 0;
  for (auto _ : state) {
    KDNode* tree = nullptr;
    int32_t size = 0;
    if (zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(),
                             &size, &p) != StatusOk) {
      state.SkipWithError("build failed");
      break;
    }
    nodes = CountNodes(tree);
    bytes = size;
    zylrKDTreeFree(tree);
  }
  omp_set_max_active_levels(levels);
  state.counters["triangles"] = m.nTri();
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["blob_MiB"] = static_cast<double>(bytes) / (1 << 20);
}

void BuildArgs(benchmark::internal::Benchmark* b) {
  for (int64_t tris : {100000, 1000000})
    for (int64_t alpha : {0, 5, 10})
      for (int64_t depth : {20, 30})
        for (int64_t fork : {0, 1}) b->Args({tris, alpha, depth, fork});
}
BENCHMARK(BM_SAHBuild)->Apply(BuildArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scene of the 100k mesh with the one-leaf tree (arg 0) or an SAH tree (arg 1).
struct CastScene {
  std::vector<TriangleAccel> accel;
  BoundBox box{};
  KDNode* tree = nullptr;
  explicit CastScene(bool sah) {
    const Mesh& m = MeshOf(100000);
    accel.resize(static_cast<size_t>(m.nTri()));
    zylrTriangleAccelInit(accel.data(), m.vertices.data(), m.triangles.data(), m.nTri());
    zylrSetBoundBox_32f(m.vertices.data(), m.nVert(), &box);
    KDBuildParams p{sah ? KDBuildSAH : KDBuildSimple, 30, 0.5f, 2048, nullptr};
    int32_t size = 0;
    zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(), &size, &p);
  }
  ~CastScene() { zylrKDTreeFree(tree); }
};

// Eye rays of a side x side image of the sphere through the scalar kernel.
void BM_EyeRays(benchmark::State& state) {
  const bool sah = state.range(0) != 0;
  const int side = sah ? 128 : 16;
  static CastScene oneLeaf(false), tree(true);
  const CastScene& s = sah ? tree : oneLeaf;
  const float eye[3] = {0.4f, -3.0f, 0.6f};
  std::vector<float> dx, dy, dz;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      dx.push_back(-0.4f + 1.2f * (x + 0.5f) / side - 0.6f);
      dy.push_back(3.0f);
      dz.push_back(-0.6f + 1.2f * (y + 0.5f) / side - 0.6f);
    }
  }
  const size_t n = dx.size();
  std::vector<float> dist(n), w0(n), w1(n);
  std::vector<int32_t> tri(n);
  int64_t hits = 0;
  const float* dir[3] = {dx.data(), dy.data(), dz.data()};
  float* hit[2] = {w0.data(), w1.data()};
  for (auto _ : state) {
    for (float& d : dist) d = 1e30f;
    ownIntersectEyeBlock(eye, dir, &s.box, s.accel.data(), s.tree, dist.data(), hit, tri.data(),
                         side, side);
    benchmark::DoNotOptimize(tri.data());
  }
  for (int32_t t : tri) hits += t >= 0;
  state.counters["Mrays/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
  state.counters["hit_fraction"] = static_cast<double>(hits) / static_cast<double>(n);
}
BENCHMARK(BM_EyeRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
