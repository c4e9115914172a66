// The sorted extents the subdivision keeps from parent to child stand in for
// sorting each node's lists again: the build tree must be the one the sorts
// give, byte for byte, also where the sorts' order is not the numeric one
// (-0.0 beside +0.0, NaN), and where the pool runs short part of the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frame/memory.h"
#include "raytrace/kdtree/kdtree_compact.h"
#include "raytrace/kdtree/sah_build.h"
#include "tests/raytrace/support/mesh.h"
#include "tests/raytrace/support/sah_context.h"

namespace {

using rt_test::Mesh;
using rt_test::SceneContext;

struct Built {
  Status status;
  std::vector<uint8_t> blob;
  bool operator==(const Built& o) const { return status == o.status && blob == o.blob; }
};

// The subdivision on whole-triangle patches with an event pool of `capacity`
// events (0: none, every node gathers and sorts), compacted to a blob.
Built Subdivide(const Mesh& m, int64_t capacity, float alpha, uint32_t maxDepth) {
  SceneContext scene(m, 8 << 20, 8 << 20);
  SAHBuildContext* ctx = scene.ctx();
  std::vector<SAHEvent> pool(static_cast<size_t>(capacity));
  if (capacity > 0) ctx->events = SAHEventPool{pool.data(), capacity, 0};
  const SAHPatch* patches = scene.WholePatches();
  uint32_t rootHandle = 0;
  EXPECT_EQ(StatusOk, SAHChunkRequest(ctx, &ctx->nodeChunks, 24, &rootHandle));
  KDBuildNode* root = SAHNodePair(*ctx, rootHandle);
  root->kind = kBuildLeaf;
  root->count = m.nTri();
  root->ref = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(patches) - ctx->patchPool.base);
  float box[6];
  rt_test::VertexBox(m, box);
  Built b{ownOptimizationPSAH(ctx, root, alpha, maxDepth, box), {}};
  if (b.status != StatusOk) return b;
  KDNode* tree = nullptr;
  int32_t size = 0;
  EXPECT_EQ(StatusOk, ownCompactTreeRepresentation(root, ctx->nodeChunks, ctx->listChunks, &tree, &size));
  b.blob.resize(static_cast<size_t>(size));
  if (tree) std::memcpy(b.blob.data(), tree, b.blob.size());
  zylsFree(tree);
  return b;
}

// Coordinates from a few values, so that extents tie often, with -0.0 and
// +0.0 mixed on every axis and some triangles flat on an axis.
Mesh SignedZeroMesh(int nTri, uint32_t seed) {
  std::mt19937 rng(seed);
  const float values[] = {-1.0f, -0.5f, -0.0f, 0.0f, 0.25f, 0.5f, 1.0f};
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Mesh m;
  for (int i = 0; i < nTri; ++i) {
    float v[3][3];
    for (auto& p : v)
      for (float& c : p) c = rng() % 2 ? values[rng() % 7] : u(rng);
    if (i % 5 == 0) v[1][i % 3] = v[2][i % 3] = v[0][i % 3];  // flat on one axis
    m.AddTriangle(v[0], v[1], v[2]);
  }
  return m;
}

TEST(SAHEvents, BuildTreeIsTheSortedOne) {
  Mesh nan = rt_test::RandomMesh(500, 0.1f, 3);
  for (int32_t i = 0; i < nan.nVert(); i += 97) nan.vertices[3 * i + i % 3] = NAN;
  struct Case {
    const char* what;
    Mesh mesh;
    float alpha;
    uint32_t depth;
    bool mayFail;  // NaN: the distribution may find the counts inconsistent
  };
  const Case cases[] = {
      {"random", rt_test::RandomMesh(700, 0.1f, 9), 0.5f, 30, false},
      {"terrain", rt_test::Terrain(18), 0.0f, 24, false},  // heights of -0.0 and +0.0 at x = 0
      {"signed zeros and ties", SignedZeroMesh(2500, 4), 0.5f, 30, false},
      {"signed zeros, lenient", SignedZeroMesh(500, 5), 1.0f, 40, false},
      {"NaN coordinates", nan, 0.5f, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t n = c.mesh.nTri();
    const Built sorted = Subdivide(c.mesh, 0, c.alpha, c.depth);
    if (!c.mayFail) {
      EXPECT_EQ(StatusOk, sorted.status);
      ASSERT_GT(sorted.blob.size(), 16u);
    }
    // A pool for the whole build, one that holds the root and a little more
    // (the deeper nodes then sort), and one that runs out half way.
    for (int64_t capacity : {16 * n, 8 * n + 64, 11 * n}) {
      SCOPED_TRACE(capacity);
      EXPECT_EQ(sorted, Subdivide(c.mesh, capacity, c.alpha, c.depth));
    }
  }
}

}  // namespace
