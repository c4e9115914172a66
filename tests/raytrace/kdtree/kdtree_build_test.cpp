/*
 * Checks the k-d tree builder by its status codes, the words of the tree it returns and the
 * allocations it makes. The core_double allocator counts calls, records sizes and can be told to
 * fail, and the fixture resets it before each test and expects no live block afterwards. Outputs
 * start at marker values, so a refused build can be shown to have left them alone. Trees are
 * copied into plain words before they are freed, which lets whole layouts be compared at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "raytrace/kdtree/kdtree_build.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "tests/support/core_double.h"

namespace {

// A request that passes the entry reaches the surface-area-heuristic build,
// whose own need (32 MiB + 244 bytes and more) refuses every 32 MiB limit.
constexpr Status kSAHPastEntry = StatusNoMemory;

class KDTreeBuild : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  // Each test must free the trees it gets, or it fails here even when its own checks pass.
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }

  // One triangle, enough for any build to run on.
  const float vertices_[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int32_t triangles_[4] = {0, 1, 2, 0};
};

// This address is only compared. It must not be read or freed, so a test may touch the tree only
// after a StatusOk.
KDNode* const kUnsetTree = reinterpret_cast<KDNode*>(uintptr_t{0x5A5A5A50});
constexpr int32_t kUnsetSize = 0x33333333;

// The byte count must be a multiple of 4; otherwise the division rounds down and the copy runs
// past the vector's end.
std::vector<int32_t> Words(const KDNode* tree, int32_t bytes) {
  std::vector<int32_t> w(static_cast<size_t>(bytes) / 4);
  std::memcpy(w.data(), tree, static_cast<size_t>(bytes));
  return w;
}

// Alpha 0.5 and limit 64 are fillers, because the simple build checks only the depth.
KDBuildParams Simple(uint32_t maxDepth = 0) {
  return KDBuildParams{KDBuildSimple, maxDepth, 0.5f, 64, nullptr};
}
KDBuildParams SAH(uint32_t maxDepth, float alpha, int32_t memLimitMB) {
  return KDBuildParams{KDBuildSAH, maxDepth, alpha, memLimitMB, nullptr};
}

TEST_F(KDTreeBuild, OneLeafTreeOfThree) {
  KDNode* tree = kUnsetTree;
  int32_t size = kUnsetSize;
  const KDBuildParams p = Simple(50);
  ASSERT_EQ(StatusOk, zylrKDTreeBuildAlloc(&tree, vertices_, triangles_, 3, 3, &size, &p));
  // The size is 16 bytes of header plus 4 for each of 3 triangle numbers. In the words, -16 is the
  // negated byte offset of the list and 3 its length.
  EXPECT_EQ(28, size);
  EXPECT_EQ((std::vector<int32_t>{-16, 3, 0, 0, 0, 1, 2}), Words(tree, size));
  const core_double::Log log = core_double::GetLog();
  ASSERT_EQ(1, log.mallocCalls);
  // The allocation is larger than the reported 28 bytes: 8 * (28 / 8 + 1) = 32.
  EXPECT_EQ(32, log.sizes[0]);
  zylrKDTreeFree(tree);
}

TEST_F(KDTreeBuild, OneLeafTreeIsListedForEveryCount) {
  for (int32_t n : {0, 1, 2, 4, 1000}) {
    SCOPED_TRACE(n);
    core_double::Reset();
    KDNode* tree = kUnsetTree;
    int32_t size = kUnsetSize;
    ASSERT_EQ(StatusOk, ownKDTBldSmpl_TL(n, &tree, &size));
    ASSERT_EQ(16 + 4 * n, size);
    // The rounding goes to the next multiple of 8 strictly above the size, so 16 becomes 24, 20
    // becomes 24 and 32 becomes 40.
    EXPECT_EQ(int32_t{8} * ((16 + 4 * n) / 8 + 1), core_double::GetLog().sizes.at(0));
    const std::vector<int32_t> w = Words(tree, size);
    EXPECT_EQ(-16, w[0]);
    EXPECT_EQ(n, w[1]);
    EXPECT_EQ(0, w[2]);
    EXPECT_EQ(0, w[3]);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(i, w[4 + i]);
    // Even 1 or 2 triangles get a separate list; only a count of 0 changes the node kind.
    EXPECT_EQ(n == 0 ? kdtree::NodeKind::EmptyLeaf : kdtree::NodeKind::ListedLeaf,
              kdtree::KindOf(tree[0]));
    int32_t packed[3];
    const int32_t* numbers = nullptr;
    ASSERT_EQ(n, kdtree::LeafTriangles(tree, packed, &numbers));
    if (n > 0) {
      // The returned pointer must lead to the list inside the tree, right after its 16 header
      // bytes, and not to the caller's packed array.
      EXPECT_EQ(reinterpret_cast<const int32_t*>(tree) + 4, numbers);
    }
    zylrKDTreeFree(tree);
  }
}

TEST_F(KDTreeBuild, OversizedTriangleCountsAreNoMemoryBeforeAllocating) {
  // 536870908 is the first count that fails to fit: 4 * 536870908 + 16 = 2147483648, one more than
  // INT32_MAX. The check has to come before any allocation, as the zero malloc count below
  // confirms.
  for (int32_t n : {536870908, 536870909, INT32_MAX}) {
    KDNode* tree = kUnsetTree;
    int32_t size = kUnsetSize;
    const KDBuildParams p = Simple();
    EXPECT_EQ(StatusNoMemory, zylrKDTreeBuildAlloc(&tree, vertices_, triangles_, 3, n, &size, &p));
    EXPECT_EQ(kUnsetTree, tree);
    EXPECT_EQ(kUnsetSize, size);
  }
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
}

TEST_F(KDTreeBuild, FailedAllocationLeavesOutputsAlone) {
  core_double::FailAllocation(1);
  KDNode* tree = kUnsetTree;
  int32_t size = kUnsetSize;
  const KDBuildParams p = Simple();
  EXPECT_EQ(StatusNoMemory, zylrKDTreeBuildAlloc(&tree, vertices_, triangles_, 3, 1, &size, &p));
  EXPECT_EQ(kUnsetTree, tree);
  EXPECT_EQ(kUnsetSize, size);
  // The one failed request is counted, and there is no second attempt with another size.
  EXPECT_EQ(1, core_double::GetLog().mallocCalls);
}

TEST_F(KDTreeBuild, CheckOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const KDBuildParams simple = Simple();
  // A case with two bad arguments shows which check runs first, because only the first one's
  // status comes back.
  struct Case {
    const char* what;
    bool nullTree, nullVert, nullTri, nullSize, nullParams;
    int32_t nVert, nTri;
    KDBuildParams params;
    Status expected;
  };
  // The order is tree pointer, counts, params pointer, then the algorithm's own limits. Depth is
  // compared as unsigned, since 2^32-1 read as signed would be -1 and slip under 50. The memory
  // limit is signed, so negative values are too small rather than huge. Alpha is refused only when
  // it is below 0 or above 1: -0 is not below 0, and NaN fails both comparisons, so both pass.
  // Rewriting that as a test for being inside the range would turn NaN away. Simple builds ignore
  // alpha and limit, and an unknown tag is reported whatever the other fields hold.
  const Case cases[] = {
      {"null tree before bad counts", true, false, false, false, true, -1, -1, simple,
       StatusNullPointer},
      {"null vertices", false, true, false, false, false, 3, 1, simple, StatusNullPointer},
      {"null triangles", false, false, true, false, false, 3, 1, simple, StatusNullPointer},
      {"null size", false, false, false, true, false, 3, 1, simple, StatusNullPointer},
      {"negative nVert", false, false, false, false, false, -1, 1, simple, StatusBadSize},
      {"negative nTri before null params", false, false, false, false, true, 3, -1, simple,
       StatusBadSize},
      {"null params", false, false, false, false, true, 3, 1, simple, StatusNullPointer},
      {"simple depth 51", false, false, false, false, false, 3, 1, Simple(51),
       StatusBadBuildParameter},
      {"simple depth 50, alpha not read", false, false, false, false, false, 3, 1,
       KDBuildParams{KDBuildSimple, 50, 7.0f, -3, nullptr}, StatusOk},
      {"SAH depth 2^32-1", false, false, false, false, false, 3, 1, SAH(0xFFFFFFFFu, 0.5f, 64),
       StatusBadBuildParameter},
      {"SAH depth 51", false, false, false, false, false, 3, 1, SAH(51, 0.5f, 64),
       StatusBadBuildParameter},
      {"SAH alpha below 0", false, false, false, false, false, 3, 1, SAH(20, -1e-7f, 64),
       StatusBadBuildParameter},
      {"SAH alpha above 1", false, false, false, false, false, 3, 1, SAH(20, 1.0000001f, 64),
       StatusBadBuildParameter},
      {"SAH depth before alpha", false, false, false, false, false, 3, 1, SAH(51, 2.0f, 1),
       StatusBadBuildParameter},
      {"SAH alpha before limit", false, false, false, false, false, 3, 1, SAH(20, 2.0f, 1),
       StatusBadBuildParameter},
      {"SAH limit 31", false, false, false, false, false, 3, 1, SAH(20, 0.5f, 31),
       StatusNoMemory},
      {"SAH limit 0", false, false, false, false, false, 3, 1, SAH(20, 0.5f, 0),
       StatusNoMemory},
      {"SAH limit -1", false, false, false, false, false, 3, 1, SAH(20, 0.5f, -1),
       StatusNoMemory},
      {"SAH limit INT32_MIN", false, false, false, false, false, 3, 1,
       SAH(20, 0.5f, INT32_MIN), StatusNoMemory},
      {"SAH limit 32", false, false, false, false, false, 3, 1, SAH(20, 0.5f, 32), kSAHPastEntry},
      {"SAH alpha -0", false, false, false, false, false, 3, 1, SAH(50, -0.0f, 32), kSAHPastEntry},
      {"SAH alpha 1", false, false, false, false, false, 3, 1, SAH(0, 1.0f, 32), kSAHPastEntry},
      {"SAH alpha NaN", false, false, false, false, false, 3, 1, SAH(20, nan, 32), kSAHPastEntry},
      {"unknown tag", false, false, false, false, false, 3, 1,
       KDBuildParams{0x12345678, 999, nan, 0, nullptr}, StatusBadAlgorithm},
      {"tag 0", false, false, false, false, false, 3, 1, KDBuildParams{0, 0, 0.5f, 64, nullptr},
       StatusBadAlgorithm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_double::Reset();
    KDNode* tree = kUnsetTree;
    int32_t size = kUnsetSize;
    const Status s = zylrKDTreeBuildAlloc(
        c.nullTree ? nullptr : &tree, c.nullVert ? nullptr : vertices_,
        c.nullTri ? nullptr : triangles_, c.nVert, c.nTri, c.nullSize ? nullptr : &size,
        c.nullParams ? nullptr : &c.params);
    EXPECT_EQ(c.expected, s);
    if (s == StatusOk) {
      // A successful case here builds a simple tree of one triangle: 16 + 4 * 1 = 20 bytes.
      EXPECT_EQ(20, size);
      zylrKDTreeFree(tree);
    } else {
      EXPECT_EQ(kUnsetTree, tree);
      EXPECT_EQ(kUnsetSize, size);
      EXPECT_EQ(0, core_double::LiveBlocks());
    }
  }
}

// Limits of 4096 MiB and above are whole limits, not their value modulo 4 GiB:
// 4096 would be 0 bytes, 4127 would be 31 MiB, and both would be refused.
TEST_F(KDTreeBuild, LimitsOfFourGiBAndAboveDoNotWrap) {
  KDNode* small = nullptr;
  int32_t smallSize = 0;
  const KDBuildParams base = SAH(20, 0.5f, 128);
  ASSERT_EQ(StatusOk, zylrKDTreeBuildAlloc(&small, vertices_, triangles_, 3, 1, &smallSize, &base));
  // The words are copied out because the tree is freed before the comparisons start.
  const std::vector<int32_t> expected = Words(small, smallSize);
  zylrKDTreeFree(small);
  // 4095 MiB is the largest limit that fits in 32 unsigned bits and already exceeds a signed int.
  // 4128 would wrap to 32 MiB, which passes the entry check but is too little to build with. A
  // larger limit may not change the tree.
  for (int32_t mb : {4095, 4096, 4127, 4128, 65536, INT32_MAX}) {
    SCOPED_TRACE(mb);
    core_double::Reset();
    KDNode* tree = kUnsetTree;
    int32_t size = kUnsetSize;
    const KDBuildParams p = SAH(20, 0.5f, mb);
    ASSERT_EQ(StatusOk, zylrKDTreeBuildAlloc(&tree, vertices_, triangles_, 3, 1, &size, &p));
    EXPECT_EQ(expected, Words(tree, size));
    zylrKDTreeFree(tree);
  }
}

TEST_F(KDTreeBuild, FreeAcceptsNull) {
  zylrKDTreeFree(nullptr);
  const core_double::Log log = core_double::GetLog();
  // Null is handed on to the allocator's free rather than filtered out first, so the call shows up
  // in both counters.
  EXPECT_EQ(1, log.freeCalls);
  EXPECT_EQ(1, log.freeNullCalls);
}

}  // namespace
