// Casts through surface-area-heuristic trees against the same casts through
// the one-leaf tree, which tests every triangle for every ray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "frame/memory.h"
#include "raytrace/kdtree/sah_build.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/scene.h"
#include "tests/support/core_double.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::Cast;
using rt_test::CastBlock;
using rt_test::Kernel;
using rt_test::Mesh;
using rt_test::Out;
using rt_test::RaySet;
using rt_test::Scene;

// Rays from around the mesh's cube towards random points inside it, limit 100.
RaySet MakeRays(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> inner(-1.0f, 1.0f), outer(-2.0f, 2.0f);
  RaySet r;
  for (size_t i = 0; i < n; ++i) {
    float o[3], d[3];
    // Each coordinate of the origin falls within -1..1 half the time, so about one ray in eight
    // starts inside the cube, among the triangles, and the rest start outside it.
    for (int a = 0; a < 3; ++a) {
      o[a] = outer(rng);
      d[a] = inner(rng) - o[a];
    }
    r.Add(o, d, 100.0f);
  }
  return r;
}

// Own origins (eye null) or one eye for all; cast as one block of 16 x n/16.
Out CastRays(const Scene& s, const RaySet& r, const float* eye) {
  // The division rounds down, so a set whose size is not a multiple of 16 would lose its last
  // rays; callers pass 16 * 96 or 16 * 128.
  return CastBlock(eye ? Cast::Eye : Cast::OwnOrigin, Kernel::Export, s, r, eye, 16, static_cast<int>(r.size() / 16));
}

std::vector<int32_t> Occluders(const Scene& s, const float point[3], const RaySet& r) {
  return CastBlock(Cast::Any, Kernel::Export, s, r, point, 16, static_cast<int>(r.size() / 16)).tr;
}

bool NearEdge(float w0, float w1) {
  // The third weight is what the other two leave of 1: weights 0.5 and 0.4995 leave 0.0005, below
  // 1e-3, so that hit counts as at an edge, while 0.3 and 0.3 leave 0.4 and do not.
  const float w2 = 1.0f - w0 - w1;
  return std::min({w0, w1, w2}) < 1e-3f;
}

// Same triangle and the same bits, or (rarely) a tie a hair apart or a hit at an edge.
void ExpectSameHits(const Out& ref, const Out& got, const char* what) {
  size_t differ = 0;
  for (size_t i = 0; i < ref.tr.size(); ++i) {
    if (ref.tr[i] == got.tr[i]) {
      // Two misses agree by their negative index alone; distance and weights are compared for hits
      // only.
      if (ref.tr[i] >= 0) {
        ASSERT_EQ(Bits(ref.dist[i]), Bits(got.dist[i])) << what << " ray " << i;
        ASSERT_EQ(Bits(ref.w0[i]), Bits(got.w0[i])) << what << " ray " << i;
        ASSERT_EQ(Bits(ref.w1[i]), Bits(got.w1[i])) << what << " ray " << i;
      }
      continue;
    }
    ++differ;
    // The tolerance grows with distance: at 3 it is 4e-4. A hit against a miss is never a tie, so
    // only the edge rule can excuse it.
    const bool tie = ref.tr[i] >= 0 && got.tr[i] >= 0 &&
                     std::fabs(ref.dist[i] - got.dist[i]) <= 1e-4f * (1.0f + ref.dist[i]);
    const bool edge = (ref.tr[i] >= 0 && NearEdge(ref.w0[i], ref.w1[i])) ||
                      (got.tr[i] >= 0 && NearEdge(got.w0[i], got.w1[i]));
    EXPECT_TRUE(tie || edge) << what << " ray " << i << ": " << ref.tr[i] << " vs " << got.tr[i];
  }
  // Even excused differences are capped: 1536 rays allow 7.
  EXPECT_LE(differ, ref.tr.size() / 200) << what;
}

class SAHCast : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }

  // The scene with its tree replaced by an SAH build.
  static void UseSAHTree(const Mesh& m, Scene* s, uint32_t maxDepth, float alpha, const BoundBox* clip) {
    KDNode* tree = nullptr;
    int32_t size = 0;
    // A failed assertion returns from this helper only; the test goes on with the tree the scene
    // already had.
    ASSERT_EQ(StatusOk, ownKDTBldPSAH_ML(m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(),
                                         &tree, &size, alpha, maxDepth, 256u << 20, clip));
    s->SetTree(tree, size);
    // Must follow SetTree, which is given this pointer, and must happen before TearDown counts
    // live blocks.
    zylsFree(tree);
  }
};

TEST_F(SAHCast, AgreesWithTheOneLeafTree) {
  struct Case {
    int nTri;
    float size;
    uint32_t maxDepth;
    float alpha;
  };
  for (const Case& c : {Case{1500, 0.12f, 25, 0.5f}, Case{1000, 0.4f, 30, 0.0f}, Case{800, 0.08f, 12, 1.0f}}) {
    SCOPED_TRACE(c.nTri);
    const Mesh m = rt_test::RandomMesh(c.nTri, c.size, 40u + static_cast<uint32_t>(c.nTri));
    const Scene oneLeaf(m);
    Scene sah(m);
    UseSAHTree(m, &sah, c.maxDepth, c.alpha, nullptr);
    const RaySet rays = MakeRays(16 * 96, 7);
    ExpectSameHits(CastRays(oneLeaf, rays, nullptr), CastRays(sah, rays, nullptr), "own origins");
    const float eye[3] = {0.3f, -2.5f, 1.7f};
    ExpectSameHits(CastRays(oneLeaf, rays, eye), CastRays(sah, rays, eye), "eye");

    // Occlusion: a segment is blocked through one tree exactly when through the other.
    const float light[3] = {-0.2f, 2.2f, 0.4f};
    const std::vector<int32_t> a = Occluders(oneLeaf, light, rays), b = Occluders(sah, light, rays);
    size_t differ = 0;
    // Any blocker may answer, so the indices may differ: 12 against 40 agrees, 12 against -1
    // counts as a difference.
    for (size_t i = 0; i < a.size(); ++i) differ += (a[i] < 0) != (b[i] < 0);
    EXPECT_LE(differ, a.size() / 200);
  }
}

TEST_F(SAHCast, ClippedTreeFindsTheHitsInsideItsBox) {
  const Mesh m = rt_test::RandomMesh(2500, 0.15f, 77);
  const BoundBox clip{-0.5f, -0.7f, -0.4f, 0.6f, 0.5f, 0.8f};
  const Scene oneLeaf(m);
  Scene sah(m);
  UseSAHTree(m, &sah, 25, 0.5f, &clip);
  sah.box = clip;  // the tree covers the clip box only
  const RaySet rays = MakeRays(16 * 128, 9);
  const Out ref = CastRays(oneLeaf, rays, nullptr);
  const Out got = CastRays(sah, rays, nullptr);
  size_t inside = 0, differ = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    // Only hits of the one-leaf tree are judged; a hit that the clipped tree alone reports is
    // passed over.
    if (ref.tr[i] < 0) continue;
    float p[3];
    bool in = true;
    const float lo[3] = {clip.minX, clip.minY, clip.minZ}, hi[3] = {clip.maxX, clip.maxY, clip.maxZ};
    for (int a = 0; a < 3; ++a) {
      p[a] = rays.o[a][i] + ref.dist[i] * rays.d[a][i];
      in = in && p[a] > lo[a] + 1e-3f && p[a] < hi[a] - 1e-3f;
    }
    // A ray whose nearest hit lies outside the box may rightly end on another triangle in the
    // clipped tree. When the nearest hit is inside, nothing lies before it, so both trees must
    // name it. The 1e-3 margin keeps rounding at the faces out of this choice.
    if (!in) continue;
    ++inside;
    if (got.tr[i] != ref.tr[i]) {
      ++differ;
      EXPECT_TRUE(NearEdge(ref.w0[i], ref.w1[i]) ||
                  (got.tr[i] >= 0 && std::fabs(got.dist[i] - ref.dist[i]) <= 1e-4f * (1 + ref.dist[i])))
          << i;
    }
  }
  // Guards against an empty comparison: of 2048 rays at least 205 must count, which also leaves
  // the limit below at 1 or more.
  EXPECT_GT(inside, rays.size() / 10);
  EXPECT_LE(differ, inside / 200);
}

}  // namespace
