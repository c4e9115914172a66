// The whole blob of multi-level surface-area-heuristic builds on small fixed
// meshes, word for word against the reference build written from the cost
// model (tests/raytrace/sah_reference.h), with and without a clip box, through
// the export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/raytrace/support/blob_walker.h"
#include "tests/raytrace/support/mesh.h"
#include "tests/raytrace/support/sah_reference.h"
#include "zylr.h"

namespace {

using rt_test::Mesh;

void AddTriangle(Mesh* m, float ax, float ay, float az, float bx, float by, float bz, float cx, float cy,
                 float cz) {
  const int32_t k = m->nVert();
  m->AddVertex(ax, ay, az);
  m->AddVertex(bx, by, bz);
  m->AddVertex(cx, cy, cz);
  m->AddTriangle(k, k + 1, k + 2);
}

// A bumpy height field of 2 n^2 triangles over [1, 3]^2 at heights 1.6 to 2.8,
// then triangles that make the cost model's special cases: one lying in the
// box's lower z face, three in planes across the field (x = 2.25 in the upper
// half of the box, y = 1.6 and x = 1.55 in the lower half, where the in-plane
// patches go to the first child), two long slanted ones across
// the field, and a small cluster far out along x behind empty space. No
// coordinate is 0.
Mesh Fixture(int n) {
  Mesh m;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = 1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n);
      const float y = 1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(n);
      m.AddVertex(x, y, 2.0f + 0.3f * std::sin(2.1f * x) * std::cos(1.7f * y) + 0.1f * x);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int32_t a = j * (n + 1) + i;
      m.AddTriangle(a, a + 1, a + n + 2);
      m.AddTriangle(a, a + n + 2, a + n + 1);
    }
  AddTriangle(&m, 1.2f, 1.2f, 1.0f, 2.8f, 1.3f, 1.0f, 2.0f, 2.9f, 1.0f);
  AddTriangle(&m, 2.25f, 1.1f, 1.5f, 2.25f, 2.9f, 2.2f, 2.25f, 1.8f, 3.1f);
  AddTriangle(&m, 1.05f, 1.6f, 1.1f, 2.9f, 1.6f, 1.3f, 1.7f, 1.6f, 3.2f);
  AddTriangle(&m, 1.55f, 1.2f, 1.2f, 1.55f, 2.6f, 1.4f, 1.55f, 1.9f, 3.3f);
  AddTriangle(&m, 1.0f, 1.0f, 1.4f, 3.0f, 2.9f, 3.3f, 2.9f, 1.1f, 2.6f);
  AddTriangle(&m, 1.1f, 2.8f, 3.4f, 2.95f, 1.05f, 1.2f, 1.5f, 2.0f, 2.8f);
  for (int k = 0; k < 4; ++k) {
    const float x = 5.5f + 0.12f * static_cast<float>(k), y = 2.0f + 0.1f * static_cast<float>(k);
    AddTriangle(&m, x, y, 2.0f, x + 0.1f, y + 0.05f, 2.2f, x + 0.02f, y + 0.12f, 2.4f);
  }
  return m;
}

std::vector<int32_t> LibraryBlob(const Mesh& m, uint32_t maxDepth, float alpha, const BoundBox* clip) {
  KDNode* tree = nullptr;
  int32_t size = 0;
  const KDBuildParams p{KDBuildSAH, maxDepth, alpha, 256, clip};
  EXPECT_EQ(StatusOk, zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), m.nVert(),
                                           m.nTri(), &size, &p));
  if (tree == nullptr) return {};
  std::vector<int32_t> words(static_cast<size_t>(size) / 4);
  std::memcpy(words.data(), tree, words.size() * 4);
  zylrKDTreeFree(tree);
  return words;
}

std::vector<int32_t> ReferenceBlob(const Mesh& m, uint32_t maxDepth, float alpha, const BoundBox* clip,
                                   sahref::Stats* total) {
  sahref::Builder b(alpha, maxDepth);
  std::vector<int32_t> words;
  if (clip) {
    const sahref::Box box{clip->minX, clip->minY, clip->minZ, clip->maxX, clip->maxY, clip->maxZ};
    words = b.Build(sahref::ClippedTriangles(m.vertices.data(), m.triangles.data(), m.nTri(), box), box);
  } else {
    words = b.Build(sahref::WholeTriangles(m.vertices.data(), m.triangles.data(), m.nTri()),
                    sahref::VertexBox(m.vertices.data(), m.nVert()));
  }
  EXPECT_FALSE(b.mismatch());
  const sahref::Stats& s = b.stats();
  total->inner += s.inner;
  total->leaves += s.leaves;
  total->emptySpaceCuts += s.emptySpaceCuts;
  total->boundaryCuts += s.boundaryCuts;
  total->cutPolygons += s.cutPolygons;
  total->inPlaneAtSplit += s.inPlaneAtSplit;
  total->inPlaneToFirst += s.inPlaneToFirst;
  total->wideNodes += s.wideNodes;
  total->deepest = std::max(total->deepest, s.deepest);
  return words;
}

struct Case {
  uint32_t maxDepth;
  float alpha;
};
const std::vector<Case> kCases = {{2, 0.5f}, {8, 0.0f}, {8, 1.0f}, {30, 0.0f}, {30, 0.5f}, {30, 1.0f}};

// The library's blob equals the reference's for each case; returns the library blobs.
std::vector<std::vector<int32_t>> ExpectReferenceBlobs(const Mesh& m, const BoundBox* clip,
                                                      const std::vector<Case>& cases, sahref::Stats* total) {
  std::vector<std::vector<int32_t>> blobs;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "maxDepth " << c.maxDepth << " alpha " << c.alpha);
    blobs.push_back(LibraryBlob(m, c.maxDepth, c.alpha, clip));
    EXPECT_EQ(ReferenceBlob(m, c.maxDepth, c.alpha, clip, total), blobs.back());
  }
  return blobs;
}

// Every node of at most 75 patches: the calling thread's search in double.
TEST(SAHGolden, SmallMeshBlobsFollowTheCostModel) {
  const Mesh m = Fixture(5);
  ASSERT_LE(m.nTri(), 75);
  sahref::Stats total;
  ExpectReferenceBlobs(m, nullptr, kCases, &total);
  // The fixture reaches the rules it is made for.
  EXPECT_GE(total.deepest, 8);
  EXPECT_GT(total.emptySpaceCuts, 0);
  EXPECT_GT(total.boundaryCuts, 0);
  EXPECT_GT(total.cutPolygons, 20);
  EXPECT_GT(total.inPlaneAtSplit, 0);
}

// 400 patches at the root: the radix sort, and the per-axis threads' search in
// float for every node above 75 patches.
TEST(SAHGolden, LargerMeshBlobsFollowTheCostModel) {
  const Mesh m = Fixture(14);
  ASSERT_GT(m.nTri(), 320);
  sahref::Stats total;
  ExpectReferenceBlobs(m, nullptr, kCases, &total);
  EXPECT_GT(total.wideNodes, 10);
  EXPECT_GE(total.deepest, 12);
  EXPECT_GT(total.cutPolygons, 100);
  EXPECT_GT(total.inPlaneToFirst, 0);
}

// A clip box through the export: triangles clipped to it, crossings on its
// faces, the box as the root's; one that holds no triangle gives the empty tree.
TEST(SAHGolden, ClipBoxThroughTheExport) {
  struct ClipCase {
    int n;
    BoundBox box;
  };
  const ClipCase cases[] = {
      {5, BoundBox{1.3f, 1.15f, 1.7f, 2.6f, 2.7f, 2.6f}},   // cuts the field and the long triangles
      {14, BoundBox{1.5f, 1.1f, 1.0f, 2.9f, 2.2f, 3.0f}},   // the lower face on the flat triangle
      {14, BoundBox{1.05f, 1.05f, 0.5f, 6.0f, 2.4f, 2.5f}},  // takes in part of the far cluster
  };
  sahref::Stats total;
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << " box x " << c.box.minX);
    for (const std::vector<int32_t>& blob :
         ExpectReferenceBlobs(Fixture(c.n), &c.box, {{8, 0.5f}, {30, 0.0f}, {30, 1.0f}}, &total))
      EXPECT_GT(blob.size(), 4u);
  }
  EXPECT_GT(total.inner, 50);
  const BoundBox away{10, 10, 10, 11, 11, 11};
  EXPECT_EQ((std::vector<int32_t>{-16, 0, 0, 0}), LibraryBlob(Fixture(5), 20, 0.5f, &away));
}

}  // namespace
