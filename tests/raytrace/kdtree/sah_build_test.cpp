/*
 * Builds trees from generated and hand-made meshes and checks the resulting blob, the status and
 * the use of memory. Tests go through Build, which copies the blob and frees it, or call
 * zylrKDTreeBuildAlloc directly. Small trees are compared word for word; larger ones are walked
 * with rt_test::Walker, whose leaves and cells are then tested against the triangles themselves.
 * The fixture resets the allocation double before a test and afterwards expects no live block, and
 * it sets the thread count back to 0 so that no setting reaches the next test. Failing builds must
 * leave the caller's outputs at their unset values.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/zylcore.h"
#include "frame/memory.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "raytrace/kdtree/sah_build.h"
#include "tests/raytrace/support/blob_walker.h"
#include "tests/raytrace/support/mesh.h"
#include "tests/support/core_double.h"

namespace {

using rt_test::Mesh;

// Put into the outputs before a build and compared after a failure; the address is never
// dereferenced.
KDNode* const kUnsetTree = reinterpret_cast<KDNode*>(uintptr_t{0x5A5A5A50});
constexpr int32_t kUnsetSize = 0x33333333;

// Smallest limit a build of nTri triangles whose patches, references and
// lists each fit one chunk can run with: the fixed charges and three chunks.
int64_t SmallBuildMinimum(int32_t nVert, int32_t nTri) {
  return SAHFixedCharges(nVert, nTri) + 3 * kChunkCharge;
}

// After StatusOk the tree pointer refers to a block that Build has already freed, so only bytes
// may be read. After a failure bytes is empty, and tree and size show whether the outputs were
// touched.
struct Built {
  Status status = StatusOk;
  std::vector<uint8_t> bytes;  // the reported size
  KDNode* tree = nullptr;
  int32_t size = 0;
};

// The limit is in bytes here, while KDBuildParams takes mebibytes. It is narrowed to 32 bits, so
// it must stay below 4 GiB.
Built Build(const Mesh& m, uint32_t maxDepth, float alpha, int64_t limit = 256 << 20,
            const BoundBox* clip = nullptr) {
  Built b;
  b.tree = kUnsetTree;
  b.size = kUnsetSize;
  b.status = ownKDTBldPSAH_ML(m.vertices.data(), m.triangles.data(), m.nVert(), m.nTri(), &b.tree,
                              &b.size, alpha, maxDepth, static_cast<uint32_t>(limit), clip);
  if (b.status == StatusOk) {
    b.bytes.resize(static_cast<size_t>(b.size));
    std::memcpy(b.bytes.data(), b.tree, b.bytes.size());
    zylsFree(b.tree);
  }
  return b;
}

// The byte count must be a multiple of 4, which holds for a blob because nodes take 8 bytes and
// list entries 4.
std::vector<int32_t> Words(const std::vector<uint8_t>& bytes) {
  std::vector<int32_t> w(bytes.size() / 4);
  std::memcpy(w.data(), bytes.data(), bytes.size());
  return w;
}

class SAHBuild : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override {
    EXPECT_EQ(0, core_double::LiveBlocks());
    zylSetNumThreads(0);
  }
};

// ---- Roots and small trees, word for word ----------------------------------

TEST_F(SAHBuild, DepthZeroRootListsEveryTriangleInOrder) {
  // Five triangles are too many for a packed leaf, so the root has to be a listed one with its
  // numbers from byte 16.
  const Mesh m = rt_test::RandomSoup(5, 1);
  const Built b = Build(m, 0, 0.5f);
  ASSERT_EQ(StatusOk, b.status);
  EXPECT_EQ((std::vector<int32_t>{-16, 5, 0, 0, 0, 1, 2, 3, 4}), Words(b.bytes));
}

TEST_F(SAHBuild, DepthZeroClippedRootListsThePatchesInOrder) {
  // Five small triangles along x; the third lies outside the clip box.
  Mesh m;
  const float xs[] = {0.1f, 0.3f, 5.0f, 0.5f, 0.7f};
  for (int32_t i = 0; i < 5; ++i) {
    m.AddVertex(xs[i], 0.1f, 0.1f);
    m.AddVertex(xs[i] + 0.05f, 0.2f, 0.1f);
    m.AddVertex(xs[i], 0.1f, 0.3f);
    m.AddTriangle(3 * i, 3 * i + 1, 3 * i + 2);
  }
  const BoundBox clip{0, 0, 0, 1, 1, 1};
  const Built b = Build(m, 0, 0.5f, 256 << 20, &clip);
  ASSERT_EQ(StatusOk, b.status);
  // Triangle 2 is gone, but 3 and 4 keep their mesh numbers; a leaf must not renumber what
  // survives the clip. Four survivors are still one too many to pack.
  EXPECT_EQ((std::vector<int32_t>{-16, 4, 0, 0, 0, 1, 3, 4}), Words(b.bytes));
}

TEST_F(SAHBuild, DepthZeroRootsOfOneToThreeTrianglesPack) {
  const Built one = Build(rt_test::RandomSoup(1, 1), 0, 0.5f);
  ASSERT_EQ(StatusOk, one.status);
  EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(0x80000000u), static_cast<int32_t>(0x80000001u), 0, 0}),
            Words(one.bytes));
  // The numbers {0, 1} pack with the first in w1, 0 << 2 | 2 = 2, and the second in w0.
  const Built two = Build(rt_test::RandomSoup(2, 1), 0, 0.5f);
  ASSERT_EQ(StatusOk, two.status);
  EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(0x80000001u), static_cast<int32_t>(0x80000002u), 0, 0}),
            Words(two.bytes));
  // For {0, 1, 2} the middle number gives w1 = 1 << 2 | 3 = 7, and both gaps are 1, so the halves
  // of w0 hold 1 and 1.
  const Built three = Build(rt_test::RandomSoup(3, 1), 0, 0.5f);
  ASSERT_EQ(StatusOk, three.status);
  EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(0x80010001u), static_cast<int32_t>(0x80000007u), 0, 0}),
            Words(three.bytes));
}

TEST_F(SAHBuild, NoTrianglesGiveTheEmptyTree) {
  Mesh m = rt_test::RandomSoup(4, 2);
  m.triangles.clear();
  const Built b = Build(m, 20, 0.5f);
  ASSERT_EQ(StatusOk, b.status);
  EXPECT_EQ((std::vector<int32_t>{-16, 0, 0, 0}), Words(b.bytes));
  // This mesh has no vertices either, so the data pointers handed to the build may be null.
  Mesh none;
  const Built e = Build(none, 20, 0.5f);
  ASSERT_EQ(StatusOk, e.status);
  EXPECT_EQ((std::vector<int32_t>{-16, 0, 0, 0}), Words(e.bytes));
}

TEST_F(SAHBuild, NaNAlphaSplitsNothing) {
  const Mesh m = rt_test::RandomSoup(300, 4);
  // Must give the same bytes as the depth-0 build: a single root leaf with each of the 300
  // triangles listed once.
  const Built nan = Build(m, 20, NAN);
  const Built flat = Build(m, 0, 0.5f);
  ASSERT_EQ(StatusOk, nan.status);
  EXPECT_EQ(flat.bytes, nan.bytes);
  EXPECT_EQ(16 + 4 * 300, nan.size);
}

TEST_F(SAHBuild, DegenerateTriangleStaysAPatch) {
  Mesh m = rt_test::RandomSoup(4, 5);
  // It has no area but still counts as triangle 4; if it were dropped, the root would hold four
  // numbers instead of five.
  m.AddTriangle(2, 2, 2);  // three equal vertices
  const Built b = Build(m, 0, 0.5f);
  ASSERT_EQ(StatusOk, b.status);
  EXPECT_EQ((std::vector<int32_t>{-16, 5, 0, 0, 0, 1, 2, 3, 4}), Words(b.bytes));
}

TEST_F(SAHBuild, TwoClustersAreSeparatedByEmptySpace) {
  // Clusters at both ends of x: the tree cuts the empty middle off, and the
  // empty children compact to empty leaves.
  Mesh m;
  // Even triangles span x from 0 to about 0.098 and odd ones from about 0.901 to 0.999, which
  // leaves the middle empty. Each triangle reaches from z = 0 to z = 1, so a cut across z
  // separates none of them.
  for (int32_t i = 0; i < 200; ++i) {
    const float x = (i % 2 ? 0.9f : 0.0f) + 0.001f * static_cast<float>(i % 50);
    const float y = 0.005f * static_cast<float>(i / 2);
    m.AddVertex(x, y, 0);
    m.AddVertex(x + 0.05f, y, 0.5f);
    m.AddVertex(x, y + 0.05f, 1);
    m.AddTriangle(3 * i, 3 * i + 1, 3 * i + 2);
  }
  const Built b = Build(m, 20, 0.5f);
  ASSERT_EQ(StatusOk, b.status);
  float box[6];
  rt_test::VertexBox(m, box);
  const rt_test::WalkResult r =
      rt_test::Walker(reinterpret_cast<const KDNode*>(b.bytes.data()), b.size, m.nTri(), 20).Walk(box);
  ASSERT_EQ("", r.error);
  int empty = 0;
  // The comparison adds 1 for each leaf without triangles.
  for (const rt_test::Leaf& leaf : r.leaves) empty += leaf.triangles.empty();
  EXPECT_GT(empty, 0);
  EXPECT_GT(r.leaves.size(), 4u);
}

// ---- Blob invariants on random meshes ----------------------------------------

// Every triangle that meets a leaf cell shrunk by a little is listed there.
void ExpectCellsListTheirTriangles(const Mesh& m, const rt_test::WalkResult& r, const float* clip) {
  // Low corner in elements 0 to 2, high corner in 3 to 5. The boxes rule out distant triangles
  // cheaply before the exact test. A triangle takes four index entries, of which the first three
  // are corners.
  std::vector<std::array<float, 6>> bounds(static_cast<size_t>(m.nTri()));
  for (int32_t t = 0; t < m.nTri(); ++t) {
    for (int k = 0; k < 3; ++k) {
      bounds[t][k] = INFINITY;
      bounds[t][k + 3] = -INFINITY;
      for (int c = 0; c < 3; ++c) {
        const float x = m.vertices[3 * static_cast<size_t>(m.triangles[4 * t + c]) + k];
        bounds[t][k] = std::fmin(bounds[t][k], x);
        bounds[t][k + 3] = std::fmax(bounds[t][k + 3], x);
      }
    }
  }
  for (const rt_test::Leaf& leaf : r.leaves) {
    double cell[6];
    for (int k = 0; k < 3; ++k) {
      // In a clipped build the cell may reach past the clip box, where triangles are not owed, so
      // only the common part is checked.
      const double lo = clip ? std::fmax(leaf.box[k], clip[k]) : leaf.box[k];
      const double hi = clip ? std::fmin(leaf.box[k + 3], clip[k + 3]) : leaf.box[k + 3];
      // A triangle that merely touches a cell face can fall to either side through rounding. The
      // margin grows with the coordinates: a cell from 0 to 1 loses 2e-5 at each end.
      const double eps = 1e-5 * (1.0 + std::fabs(lo) + std::fabs(hi));
      cell[k] = lo + eps;
      cell[k + 3] = hi - eps;
    }
    // Shrinking a cell thinner than two margins turns its ends around, and there is nothing left
    // to test.
    if (cell[0] > cell[3] || cell[1] > cell[4] || cell[2] > cell[5]) continue;  // a flat cell
    const std::set<int32_t> listed(leaf.triangles.begin(), leaf.triangles.end());
    for (int32_t t = 0; t < m.nTri(); ++t) {
      bool apart = false;
      for (int k = 0; k < 3; ++k) apart = apart || bounds[t][k] > cell[k + 3] || bounds[t][k + 3] < cell[k];
      if (apart) continue;
      const float* v[3];
      for (int k = 0; k < 3; ++k) v[k] = &m.vertices[3 * static_cast<size_t>(m.triangles[4 * t + k])];
      if (rt_test::TriangleMeetsBox(v[0], v[1], v[2], cell)) {
        // The check goes one way: a missing triangle fails, an extra one does not. A failure
        // returns from this helper only, so the calling test goes on.
        ASSERT_TRUE(listed.count(t)) << "triangle " << t;
      }
    }
  }
}

TEST_F(SAHBuild, RandomMeshesGiveWellFormedBlobs) {
  struct Case {
    const char* what;
    Mesh mesh;
    uint32_t maxDepth;
    float alpha;
  };
  const Case cases[] = {
      {"soup 1000, depth 20, alpha 0", rt_test::RandomSoup(1000, 7), 20, 0.0f},
      {"soup 1000, depth 30, alpha 1", rt_test::RandomSoup(1000, 8), 30, 1.0f},
      {"terrain 2 * 24^2, depth 12, alpha 0.5", rt_test::Terrain(24), 12, 0.5f},
      {"soup 60, depth 3, alpha 0.5", rt_test::RandomSoup(60, 9, 0.3f), 3, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b = Build(c.mesh, c.maxDepth, c.alpha);
    ASSERT_EQ(StatusOk, b.status);
    float box[6];
    rt_test::VertexBox(c.mesh, box);
    const rt_test::WalkResult r =
        rt_test::Walker(reinterpret_cast<const KDNode*>(b.bytes.data()), b.size, c.mesh.nTri(), c.maxDepth)
            .Walk(box);
    ASSERT_EQ("", r.error);
    // A single root leaf would pass the other checks without testing a split, so more than one
    // node is required.
    EXPECT_GT(r.nodes, 1);
    EXPECT_LE(static_cast<uint32_t>(r.deepest), c.maxDepth);
    ExpectCellsListTheirTriangles(c.mesh, r, nullptr);
  }
}

TEST_F(SAHBuild, ClippedBuildsCoverTheBoxOnly) {
  const Mesh m = rt_test::RandomSoup(1200, 10, 0.15f);
  const BoundBox clip{0.2f, 0.1f, 0.3f, 0.7f, 0.9f, 0.8f};
  const float clipBox[6] = {0.2f, 0.1f, 0.3f, 0.7f, 0.9f, 0.8f};
  const Built b = Build(m, 25, 0.5f, 256 << 20, &clip);
  ASSERT_EQ(StatusOk, b.status);
  const rt_test::WalkResult r =
      rt_test::Walker(reinterpret_cast<const KDNode*>(b.bytes.data()), b.size, m.nTri(), 25).Walk(clipBox);
  ASSERT_EQ("", r.error);
  ExpectCellsListTheirTriangles(m, r, clipBox);
  // Triangles wholly outside the box are in no leaf.
  std::set<int32_t> anywhere;
  for (const rt_test::Leaf& leaf : r.leaves) anywhere.insert(leaf.triangles.begin(), leaf.triangles.end());
  // Grown by 1e-4 on each side, so that a triangle which only grazes the clip box may be listed or
  // not. Only those clearly outside must be absent from the leaves.
  const double grown[6] = {0.2 - 1e-4, 0.1 - 1e-4, 0.3 - 1e-4, 0.7 + 1e-4, 0.9 + 1e-4, 0.8 + 1e-4};
  for (int32_t t = 0; t < m.nTri(); ++t) {
    const float* v[3];
    for (int k = 0; k < 3; ++k) v[k] = &m.vertices[3 * static_cast<size_t>(m.triangles[4 * t + k])];
    if (!rt_test::TriangleMeetsBox(v[0], v[1], v[2], grown)) {
      EXPECT_EQ(0u, anywhere.count(t)) << t;
    }
  }
}

TEST_F(SAHBuild, ClipBoxWithoutTrianglesGivesTheEmptyTree) {
  const Mesh m = rt_test::RandomSoup(50, 11);
  // The box lies away from the mesh, so no triangle survives and the result equals that of a mesh
  // without triangles.
  const BoundBox clip{5, 5, 5, 6, 6, 6};
  const Built b = Build(m, 20, 0.5f, 256 << 20, &clip);
  ASSERT_EQ(StatusOk, b.status);
  EXPECT_EQ((std::vector<int32_t>{-16, 0, 0, 0}), Words(b.bytes));
}

TEST_F(SAHBuild, BlobIsTheSameForEveryThreadSetting) {
  const Mesh m = rt_test::RandomSoup(2000, 12);
  zylSetNumThreads(1);
  const Built one = Build(m, 25, 0.5f);
  zylSetNumThreads(7);
  const Built seven = Build(m, 25, 0.5f);
  zylSetNumThreads(0);
  const int levels = omp_get_max_active_levels();
  // With no active level allowed, parallel regions run on one thread even though the build asks
  // for more. The old value is put back before the first assertion, since a failing ASSERT would
  // leave the test early and keep the setting.
  omp_set_max_active_levels(0);  // the runtime declines every fork
  const Built serial = Build(m, 25, 0.5f);
  omp_set_max_active_levels(levels);
  ASSERT_EQ(StatusOk, one.status);
  // Checking one.status is enough: a failed build has empty bytes and would differ from the first
  // blob.
  EXPECT_EQ(one.bytes, seven.bytes);
  EXPECT_EQ(one.bytes, serial.bytes);
}

// ---- Memory limit and budget ---------------------------------------------------

TEST_F(SAHBuild, NeedTestAcceptsTheExactNeed) {
  const Mesh m = rt_test::RandomSoup(10, 13);
  const int64_t need = SAHNeed(m.nVert(), m.nTri());
  // One byte too few must be refused before the first allocation, which the zero malloc count
  // confirms.
  const Built below = Build(m, 20, 0.5f, need - 1);
  EXPECT_EQ(StatusNoMemory, below.status);
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
  EXPECT_EQ(kUnsetTree, below.tree);
  EXPECT_EQ(kUnsetSize, below.size);
  // At the need the build starts, and its chunks then exceed the budget.
  const Built at = Build(m, 20, 0.5f, need);
  EXPECT_EQ(StatusBudgetExhausted, at.status);
  EXPECT_GT(core_double::GetLog().mallocCalls, 0);
  EXPECT_EQ(kUnsetTree, at.tree);
  EXPECT_EQ(kUnsetSize, at.size);
}

TEST_F(SAHBuild, FixedChargesAboveTheLimitAreRefused) {
  // 400,000 vertices and 100,000 triangles pass the need test at 45 MiB, but
  // the vertex pool alone (48 bytes per vertex) takes 32 MiB of it.
  Mesh m;
  m.vertices.assign(3 * 400000, 0.5f);
  for (int32_t i = 0; i < 100000; ++i) m.AddTriangle(i, i + 1, i + 2);
  // These two assertions guard the setup: the limit has to lie between the need and the fixed
  // charges, or the refusal below would come from a different check. The triangle indices end at
  // 100,001 and are in range, so a bad size cannot be the cause either.
  ASSERT_LE(SAHNeed(400000, 100000), int64_t{45} << 20);
  ASSERT_GT(SAHFixedCharges(400000, 100000), int64_t{45} << 20);
  KDNode* tree = kUnsetTree;
  int32_t size = kUnsetSize;
  const KDBuildParams p{KDBuildSAH, 20, 0.5f, 45, nullptr};
  EXPECT_EQ(StatusNoMemory,
            zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), 400000, 100000, &size, &p));
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
  EXPECT_EQ(kUnsetTree, tree);
  EXPECT_EQ(kUnsetSize, size);
}

TEST_F(SAHBuild, SmallestWorkingLimitIsTheFixedChargesAndThreeChunks) {
  const Mesh m = rt_test::RandomSoup(400, 14);
  // Works because 400 triangles need no second chunk for patches, references or lists; a larger
  // mesh could need more.
  const int64_t minimum = SmallBuildMinimum(m.nVert(), m.nTri());
  const Built ok = Build(m, 20, 0.5f, minimum);
  EXPECT_EQ(StatusOk, ok.status);
  // One chunk short: the leaf lists cannot be had; two short: the vertex references.
  for (int64_t limit : {minimum - 1, minimum - kChunkCharge, minimum - 2 * kChunkCharge - 1}) {
    SCOPED_TRACE(limit);
    core_double::Reset();
    const Built b = Build(m, 20, 0.5f, limit);
    EXPECT_EQ(StatusBudgetExhausted, b.status);
    EXPECT_EQ(kUnsetTree, b.tree);
    EXPECT_EQ(kUnsetSize, b.size);
    EXPECT_EQ(0, core_double::LiveBlocks());
  }
  // In mebibytes, as a caller gives it: 81 for such a mesh.
  EXPECT_EQ(81, (minimum + (1 << 20) - 1) >> 20);
}

TEST_F(SAHBuild, OutOfRangeVertexNumbersAreRefused) {
  // With three vertices, 3 is the first number out of range and -1 the nearest one below it; the
  // two extremes would overflow a plain multiplication by the vertex stride.
  for (int32_t bad : {3, -1, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(bad);
    Mesh m = rt_test::RandomSoup(1, 15);
    m.AddTriangle(0, bad, 1);
    KDNode* tree = kUnsetTree;
    int32_t size = kUnsetSize;
    const KDBuildParams p{KDBuildSAH, 20, 0.5f, 128, nullptr};
    core_double::Reset();
    EXPECT_EQ(StatusBadSize, zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), 3, 2, &size, &p));
    // The indices are checked before memory is taken. The bad one sits in the second triangle, so
    // looking at the first alone would miss it.
    EXPECT_EQ(0, core_double::GetLog().mallocCalls);
    EXPECT_EQ(kUnsetTree, tree);
  }
}

TEST_F(SAHBuild, EveryFailedAllocationIsNoMemoryAndLeavesNothing) {
  const Mesh m = rt_test::RandomSoup(300, 16);
  const BoundBox clip{0.1f, 0.1f, 0.1f, 0.9f, 0.9f, 0.9f};
  // The cast gives both list elements the same type, which the range-for needs in order to deduce
  // its initializer list.
  for (const BoundBox* box : {static_cast<const BoundBox*>(nullptr), &clip}) {
    core_double::Reset();
    const Built ok = Build(m, 20, 0.5f, 256 << 20, box);
    ASSERT_EQ(StatusOk, ok.status);
    // The successful run yields the number of allocations, and the loop then fails a different one
    // each time. Clipped and unclipped builds are counted separately, so the two may allocate
    // differently.
    const int calls = core_double::GetLog().mallocCalls;
    ASSERT_GE(calls, 19);  // context, 12 arrays, 2 pools, 3 chunks, the blob
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE(k);
      core_double::Reset();
      core_double::FailAllocation(k);
      const Built b = Build(m, 20, 0.5f, 256 << 20, box);
      ASSERT_EQ(StatusNoMemory, b.status);
      EXPECT_EQ(kUnsetTree, b.tree);
      EXPECT_EQ(kUnsetSize, b.size);
      ASSERT_EQ(0, core_double::LiveBlocks());
    }
  }
}

TEST_F(SAHBuild, EntryServesTheSAHTag) {
  const Mesh m = rt_test::RandomSoup(500, 17);
  KDNode* tree = kUnsetTree;
  int32_t size = kUnsetSize;
  const KDBuildParams p{KDBuildSAH, 20, 0.5f, 96, nullptr};
  ASSERT_EQ(StatusOk, zylrKDTreeBuildAlloc(&tree, m.vertices.data(), m.triangles.data(), m.nVert(),
                                           m.nTri(), &size, &p));
  // Uses the same limit in bytes, 96 << 20, and the same settings, so the public entry has to
  // return the identical blob.
  const Built direct = Build(m, 20, 0.5f, int64_t{96} << 20);
  ASSERT_EQ(direct.bytes.size(), static_cast<size_t>(size));
  EXPECT_EQ(0, std::memcmp(direct.bytes.data(), tree, direct.bytes.size()));
  zylrKDTreeFree(tree);
}

// ---- Non-finite and degenerate input -------------------------------------------

// A build on NaN or infinite coordinates ends with StatusOk (a well-formed
// blob) or StatusSplitMismatch, and frees everything.
void ExpectCleanEnd(const Mesh& m, const Built& b, int* mismatches) {
  // Both endings are allowed because NaN compares false with everything, so counting and
  // distributing a triangle can disagree. The caller adds up the mismatches over its variants.
  EXPECT_TRUE(b.status == StatusOk || b.status == StatusSplitMismatch) << b.status;
  EXPECT_EQ(0, core_double::LiveBlocks());
  if (b.status == StatusSplitMismatch) ++*mismatches;
  if (b.status == StatusOk) {
    // The mesh's own box may be non-finite, so the walk starts from a fixed unit box and only the
    // form of the blob is judged. Its depth of 30 must match the one the callers build with.
    const float box[6] = {0, 0, 0, 1, 1, 1};
    const rt_test::WalkResult r =
        rt_test::Walker(reinterpret_cast<const KDNode*>(b.bytes.data()), b.size, m.nTri(), 30).Walk(box);
    EXPECT_EQ("", r.error);
  }
}

TEST_F(SAHBuild, NonFiniteCoordinatesEndCleanly) {
  const float specials[] = {NAN, INFINITY, -INFINITY, 1e38f, -0.0f};
  int mismatches = 0;
  for (int variant = 0; variant < 10; ++variant) {
    SCOPED_TRACE(variant);
    // Many specials, the scene box itself non-finite.
    Mesh m = rt_test::RandomSoup(600, 100 + variant, 0.3f);
    // Start and step change with the variant, so different coordinates are hit. Steps of 9, 12 and
    // 15 (variants 2, 5 and 8) stay on z alone; the others move through all three axes.
    for (size_t i = variant; i < m.vertices.size(); i += 7 + variant) {
      m.vertices[i] = specials[(i / 7) % 5];
    }
    // Degenerate ones too: repeated vertices and collinear corners.
    m.AddTriangle(0, 0, 1);
    m.AddTriangle(4, 4, 4);
    core_double::Reset();
    ExpectCleanEnd(m, Build(m, 30, 0.5f), &mismatches);
  }
  for (int variant = 0; variant < 12; ++variant) {
    SCOPED_TRACE(variant);
    // Sparse NaNs in a finite box: nodes split, and a NaN extent is counted on
    // neither side by the search while the distribution sends it to one.
    Mesh m = rt_test::RandomSoup(600, 300 + variant, 0.3f);
    // Index i belongs to x when i % 3 is 0, so x gets the NaN with the negated sign and y and z
    // the plain one.
    for (size_t i = 9 + variant % 10; i < m.vertices.size(); i += 37 + variant) {
      m.vertices[i] = i % 3 ? NAN : -NAN;
    }
    core_double::Reset();
    ExpectCleanEnd(m, Build(m, 30, 0.5f), &mismatches);
  }
  // Without at least one mismatch in the two loops, the test would pass without ever reaching that
  // status.
  EXPECT_GT(mismatches, 0);  // the guard has been exercised
}

TEST_F(SAHBuild, NonFiniteClippedBuildsEndCleanly) {
  const BoundBox clip{0.1f, 0.0f, 0.2f, 0.8f, 1.0f, 0.9f};
  for (int variant = 0; variant < 6; ++variant) {
    SCOPED_TRACE(variant);
    Mesh m = rt_test::RandomSoup(500, 200 + variant, 0.3f);
    // Variants 1, 3 and 5 start odd and take even steps, so they insert NaN only; the even
    // variants alternate between infinity and NaN.
    for (size_t i = variant; i < m.vertices.size(); i += 5 + variant) m.vertices[i] = i % 2 ? NAN : INFINITY;
    core_double::Reset();
    const Built b = Build(m, 30, 0.5f, 256 << 20, &clip);
    // Only the status and the freed memory are checked here; the blob is not walked.
    EXPECT_TRUE(b.status == StatusOk || b.status == StatusSplitMismatch) << b.status;
    EXPECT_EQ(0, core_double::LiveBlocks());
  }
}

}  // namespace
