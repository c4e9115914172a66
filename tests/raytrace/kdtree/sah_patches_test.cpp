#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raytrace/kdtree/sah_build.h"
#include "raytrace/kdtree/sah_polygon.h"
#include "tests/raytrace/support/sah_context.h"
#include "tests/support/core_double.h"

namespace {

using rt_test::Mesh;
using rt_test::SceneContext;

class SAHPatches : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }
};

Mesh OneTriangle(std::initializer_list<float> xyz) {
  Mesh m;
  m.vertices.assign(xyz);
  m.AddTriangle(0, 1, 2);
  return m;
}

std::vector<std::vector<float>> Corners(const SAHBuildContext& ctx, const SAHPatch& p) {
  std::vector<std::vector<float>> out;
  const uint32_t* refs = SAHRefs(ctx, p.vertexRefs);
  for (int32_t k = 0; k < PatchVertexCount(p); ++k) {
    const float* v = SAHVertex(ctx, refs[k]);
    out.push_back({v[0], v[1], v[2]});
  }
  return out;
}

TEST(PatchExtremes, TiesGoToTheEarlierVertex) {
  const float v0[3] = {0, 5, 1}, v1[3] = {0, 5, 2}, v2[3] = {3, 5, 0}, v3[3] = {3, 4, 9};
  const float* v[4] = {v0, v1, v2, v3};
  // x: smallest 0 (tie with 1), largest 2 (the later equal 3 does not replace it);
  // y: smallest 3, largest 0 (all of 0..2 tie); z: smallest 2, largest 3.
  const uint32_t expect = (0u << 15) | (3u << 20) | (2u << 25) | 2u | (0u << 5) | (3u << 10);
  EXPECT_EQ(expect, SAHPatchExtremes(v, 4));
  int32_t lo, hi;
  SAHPolygonExtremeVertices(v, 3, 1, &lo, &hi);
  EXPECT_EQ(0, lo);
  EXPECT_EQ(0, hi);
}

TEST_F(SAHPatches, CutThroughTwoEdgesSharesTheCrossings) {
  SceneContext scene(OneTriangle({0, 0, 0, 2, 0, 0, 0, 2, 0}));
  SAHBuildContext* ctx = scene.ctx();
  const SAHPatch patch = scene.WholePatches()[0];
  SAHPatch below, above;
  ASSERT_EQ(StatusOk, localPatchCut(patch, &below, &above, 1.0f, 0, ctx));
  EXPECT_EQ(0, PatchTriangle(below));
  EXPECT_EQ(0, PatchTriangle(above));
  // Below: V0, P1 (1, 0, 0), P2 (1, 1, 0), V2; above: P1, V1, P2.
  EXPECT_EQ((std::vector<std::vector<float>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 0}}), Corners(*ctx, below));
  EXPECT_EQ((std::vector<std::vector<float>>{{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}), Corners(*ctx, above));
  EXPECT_EQ(SAHRefs(*ctx, below.vertexRefs)[1], SAHRefs(*ctx, above.vertexRefs)[0]);
  EXPECT_EQ(SAHRefs(*ctx, below.vertexRefs)[2], SAHRefs(*ctx, above.vertexRefs)[2]);
  EXPECT_EQ(24, ctx->vertexPool.cursor);  // two new vertices
  EXPECT_EQ(patch.vertexRefs, ctx->freeRefs[3]);  // the cut patch's references are free
  // The parts' extremes name their own smallest and largest corners.
  EXPECT_EQ(0, PatchMinVertex(below.extremes, 0));
  EXPECT_EQ(1, PatchMaxVertex(below.extremes, 0));
  EXPECT_EQ(1, PatchMaxVertex(above.extremes, 0));
}

TEST_F(SAHPatches, CutThroughAVertexMakesOneNewVertex) {
  SceneContext scene(OneTriangle({0, 0, 0, 1, -1, 0, 2, 0, 0}));
  SAHBuildContext* ctx = scene.ctx();
  const SAHPatch patch = scene.WholePatches()[0];
  SAHPatch below, above;
  ASSERT_EQ(StatusOk, localPatchCut(patch, &below, &above, 1.0f, 0, ctx));
  EXPECT_EQ((std::vector<std::vector<float>>{{0, 0, 0}, {1, -1, 0}, {1, 0, 0}}), Corners(*ctx, below));
  EXPECT_EQ((std::vector<std::vector<float>>{{1, -1, 0}, {2, 0, 0}, {1, 0, 0}}), Corners(*ctx, above));
  EXPECT_EQ(1u, SAHRefs(*ctx, below.vertexRefs)[1]);  // the caller's vertex 1 itself
  EXPECT_EQ(12, ctx->vertexPool.cursor);
}

TEST_F(SAHPatches, CutWithNaNCornersStaysBounded) {
  SceneContext scene(OneTriangle({0, 0, 0, NAN, 0, 0, 2, NAN, 0}));
  SAHBuildContext* ctx = scene.ctx();
  const SAHPatch patch = scene.WholePatches()[0];
  SAHPatch below, above;
  ASSERT_EQ(StatusOk, localPatchCut(patch, &below, &above, 1.0f, 0, ctx));
  EXPECT_GE(PatchVertexCount(below), 3);
  EXPECT_LE(PatchVertexCount(below), kMaxPatchVertices);
  EXPECT_GE(PatchVertexCount(above), 3);
  EXPECT_LE(PatchVertexCount(above), kMaxPatchVertices);
}

TEST_F(SAHPatches, CutFailsWhenTheVertexPoolIsFull) {
  // A 12-byte pool never serves a vertex: requests must stay strictly below its end.
  SceneContext scene(OneTriangle({0, 0, 0, 2, 0, 0, 0, 2, 0}), 1 << 10, 12);
  const SAHPatch patch = scene.WholePatches()[0];
  SAHPatch below, above;
  EXPECT_EQ(StatusBudgetExhausted, localPatchCut(patch, &below, &above, 1.0f, 0, scene.ctx()));
}

TEST_F(SAHPatches, ClipKeepsFaceCoordinatesExactly) {
  Mesh m;
  const float v[] = {
      -1, 0.5f, 0.5f, 2, 0.5f, 0.5f, 0.5f, 0.7f, 0.5f,  // crosses x = 0 and x = 1
      1, 0.2f, 0.2f, 3, 0.2f, 0.2f, 3, 0.9f, 0.2f,      // one corner on the face x = 1, rest outside
      0.2f, 0.2f, 0, 0.8f, 0.2f, 0, 0.2f, 0.8f, 0,       // lies in the face z = 0
      5, 5, 5, 6, 5, 5, 5, 6, 5,                         // outside
  };
  m.vertices.assign(v, v + sizeof v / sizeof v[0]);
  for (int32_t t = 0; t < 4; ++t) m.AddTriangle(3 * t, 3 * t + 1, 3 * t + 2);
  SceneContext scene(m);
  SAHBuildContext* ctx = scene.ctx();
  const BoundBox box{0, 0, 0, 1, 1, 1};
  uint32_t first = 99;
  int32_t count = -1;
  ASSERT_EQ(StatusOk, localInitPatchesFromTrianglesBB(&first, &count, m.triangles.data(), 4, box, ctx));
  ASSERT_EQ(2, count);
  const SAHPatch* p = SAHPatchArray(*ctx, first);
  EXPECT_EQ(0, PatchTriangle(p[0]));
  EXPECT_EQ(2, PatchTriangle(p[1]));
  EXPECT_EQ(3, PatchVertexCount(p[1]));  // whole, the caller's own vertices
  EXPECT_EQ(6u, SAHRefs(*ctx, p[1].vertexRefs)[0]);
  const std::vector<std::vector<float>> c = Corners(*ctx, p[0]);
  ASSERT_EQ(5u, c.size());  // two crossings on each face and the inner corner
  int onLow = 0, onHigh = 0;
  for (const auto& x : c) {
    onLow += x[0] == 0.0f;
    onHigh += x[0] == 1.0f;
    EXPECT_GE(x[0], 0.0f);
    EXPECT_LE(x[0], 1.0f);
  }
  EXPECT_EQ(2, onLow);
  EXPECT_EQ(2, onHigh);
  // The crossing of (-1, .5) -> (2, .5) at x = 0 is exact in double: y stays 0.5.
  EXPECT_EQ((std::vector<float>{0, 0.5f, 0.5f}), c[0]);
  EXPECT_EQ(48, ctx->vertexPool.cursor);  // four crossings copied to the pool
}

TEST(PolygonLimit, KeepsTheExtremesOfAnOverfullPolygon) {
  // Twelve points on a circle: the limit keeps nine, among them the extremes.
  float xyz[12][3];
  const float* v[12];
  for (int k = 0; k < 12; ++k) {
    xyz[k][0] = std::cos(0.5236f * k + 0.1f);
    xyz[k][1] = std::sin(0.5236f * k + 0.1f);
    xyz[k][2] = static_cast<float>(k % 3);
    v[k] = xyz[k];
  }
  float box[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
  for (int k = 0; k < 12; ++k) {
    for (int a = 0; a < 3; ++a) {
      box[a] = std::fmin(box[a], xyz[k][a]);
      box[a + 3] = std::fmax(box[a + 3], xyz[k][a]);
    }
  }
  ASSERT_EQ(kMaxPatchVertices, SAHLimitPolygon(v, 12));
  float kept[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
  for (int k = 0; k < kMaxPatchVertices; ++k) {
    for (int a = 0; a < 3; ++a) {
      kept[a] = std::fmin(kept[a], v[k][a]);
      kept[a + 3] = std::fmax(kept[a + 3], v[k][a]);
    }
  }
  for (int a = 0; a < 6; ++a) EXPECT_EQ(box[a], kept[a]) << a;
}

TEST_F(SAHPatches, ChunkRequestAboveAChunkGetsItsOwnBlock) {
  SceneContext scene(OneTriangle({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  SAHBuildContext* ctx = scene.ctx();
  ctx->budget = 2 * kChunkCharge + 8;
  uint32_t small, big, after;
  ASSERT_EQ(StatusOk, SAHChunkRequest(ctx, &ctx->listChunks, 64, &small));
  EXPECT_EQ(2 * kChunkCharge + 8 - kChunkCharge, ctx->budget);
  // A leaf of 4 Mi + 1 triangles: its own block of exactly that size, charged.
  const int64_t bigBytes = kChunkBytes + 4;
  EXPECT_EQ(StatusBudgetExhausted, [&] {
    const int64_t saved = ctx->budget;
    ctx->budget = bigBytes + kChunkDescriptorBytes - 1;
    uint32_t h;
    const Status s = SAHChunkRequest(ctx, &ctx->listChunks, bigBytes, &h);
    ctx->budget = saved;
    return s;
  }());
  ctx->budget = bigBytes + kChunkDescriptorBytes;
  ASSERT_EQ(StatusOk, SAHChunkRequest(ctx, &ctx->listChunks, bigBytes, &big));
  EXPECT_EQ(0, ctx->budget);
  EXPECT_EQ(1u, big >> 24);
  EXPECT_EQ(int32_t{kChunkBytes + 4}, core_double::GetLog().sizes.back());
  std::memset(SAHChunkAddress(ctx->listChunks, big), 0x5A, static_cast<size_t>(bigBytes));  // all of it is ours
  // Later small requests still come from the first chunk.
  ASSERT_EQ(StatusOk, SAHChunkRequest(ctx, &ctx->listChunks, 64, &after));
  EXPECT_EQ(64u, after);
  // An exact chunk's worth fits a fresh chunk; nothing is left to pay for one.
  uint32_t exact;
  EXPECT_EQ(StatusBudgetExhausted, SAHChunkRequest(ctx, &ctx->listChunks, kChunkBytes, &exact));
}

TEST_F(SAHPatches, RecycledReferenceArraysComeFromTheFreeList) {
  SceneContext scene(OneTriangle({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  SAHBuildContext* ctx = scene.ctx();
  uint32_t a, b, c;
  ASSERT_EQ(StatusOk, SAHRefsRequest(ctx, 4, &a));
  ASSERT_EQ(StatusOk, SAHRefsRequest(ctx, 4, &b));
  EXPECT_EQ(a + 16, b);
  SAHRefsRelease(ctx, 4, a);
  SAHRefsRelease(ctx, 4, b);
  ASSERT_EQ(StatusOk, SAHRefsRequest(ctx, 4, &c));
  EXPECT_EQ(b, c);  // last released, first served
  ASSERT_EQ(StatusOk, SAHRefsRequest(ctx, 4, &c));
  EXPECT_EQ(a, c);
  ASSERT_EQ(StatusOk, SAHRefsRequest(ctx, 3, &c));
  EXPECT_EQ(b + 16, c);  // another count does not take them
  EXPECT_EQ(1, core_double::GetLog().mallocCalls);
}

}  // namespace
