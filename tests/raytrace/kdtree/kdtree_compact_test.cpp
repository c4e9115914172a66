/*
 * Compacts build trees assembled by hand and compares the finished block, word by word, with fixed
 * expected values. A test makes leaves and pairs through HandTree, hands the root to Compact, and
 * reads the block through Words, KDNode pointers or the walker before zylsFree releases it. The
 * fixture resets the allocation double first and expects no live block at the end, so a test that
 * receives a tree must free it. In the block the root and a zero node come first, child pairs
 * follow from byte 16, and the number lists of unpacked leaves come last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/memory.h"
#include "raytrace/kdtree/kdtree_compact.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "tests/raytrace/support/blob_walker.h"
#include "tests/support/core_double.h"

namespace {

// A build tree made by hand: nodes and numbers each in one block of slot 0, so
// a handle is the byte offset into that block.
class HandTree {
 public:
  HandTree() {
    SAHInitChunkList(&nodeList_);
    SAHInitChunkList(&numberList_);
    nodes_.reserve(64);
    numbers_.reserve(256);
  }

  // Two children of a pair, returns the handle of the pair.
  uint32_t Pair(const KDBuildNode& below, const KDBuildNode& above) {
    // Taken before the insertion, so the handle is the offset of the first child; the second one
    // follows directly after it.
    const uint32_t handle = static_cast<uint32_t>(nodes_.size() * sizeof(KDBuildNode));
    nodes_.push_back(below);
    nodes_.push_back(above);
    Refresh();
    return handle;
  }
  KDBuildNode Leaf(std::vector<int32_t> t) {
    KDBuildNode n;
    n.kind = kBuildLeaf;
    n.count = static_cast<int32_t>(t.size());
    // With four numbers already stored, the next leaf gets ref 16. An empty leaf gets the current
    // end together with a count of 0.
    n.ref = static_cast<uint32_t>(numbers_.size() * 4);
    numbers_.insert(numbers_.end(), t.begin(), t.end());
    Refresh();
    return n;
  }
  static KDBuildNode Inner(int axis, float split, uint32_t pair) {
    KDBuildNode n;
    n.kind = axis;
    n.split = split;
    n.ref = pair;
    return n;
  }

  Status Compact(const KDBuildNode& root, KDNode** tree, int32_t* size) {
    return ownCompactTreeRepresentation(&root, nodeList_, numberList_, tree, size);
  }

 private:
  // Must run after each insertion, because a growing vector moves its storage and the slot would
  // keep the old address. Handles survive such a move, being offsets and not pointers.
  void Refresh() {
    nodeList_.slot[0] = reinterpret_cast<uint8_t*>(nodes_.data());
    numberList_.slot[0] = reinterpret_cast<uint8_t*>(numbers_.data());
    nodeList_.slots = numberList_.slots = 1;
  }
  std::vector<KDBuildNode> nodes_;
  std::vector<int32_t> numbers_;
  SAHChunkList nodeList_;
  SAHChunkList numberList_;
};

std::vector<uint32_t> Words(const KDNode* tree, int32_t bytes) {
  std::vector<uint32_t> w(static_cast<size_t>(bytes) / 4);
  std::memcpy(w.data(), tree, static_cast<size_t>(bytes));
  return w;
}

class Compaction : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }

  // Compacts a root leaf and returns its words; checks the block size.
  std::vector<uint32_t> RootLeaf(std::vector<int32_t> t, int32_t expectSize) {
    HandTree h;
    const KDBuildNode root = h.Leaf(std::move(t));
    KDNode* tree = nullptr;
    int32_t size = 0;
    EXPECT_EQ(StatusOk, h.Compact(root, &tree, &size));
    EXPECT_EQ(expectSize, size);
    // The block is counted in whole 8-byte nodes and ends beyond the reported size: 16 bytes need
    // 24, and a listed root of four numbers, 32 bytes, needs 40.
    EXPECT_EQ(8 * (expectSize / 8 + 1), core_double::GetLog().sizes.back());
    std::vector<uint32_t> w = Words(tree, size);
    zylsFree(tree);
    return w;
  }
};

// The offset is the node's position minus the list's, here 0 - 16 = -16, even though the list is
// empty.
TEST_F(Compaction, RootLeafWithNoNumbers) {
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFF0u, 0, 0, 0}), RootLeaf({}, 16));
}

// The top bit is set in both words; below it, w0 holds the number 7 and the low two bits of w1
// hold the count 1.
TEST_F(Compaction, RootLeafWithOneNumberPacks) {
  EXPECT_EQ((std::vector<uint32_t>{0x80000007u, 0x80000001u, 0, 0}), RootLeaf({7}, 16));
}

TEST_F(Compaction, LeafEncodingsOfTheWorkedCases) {
  struct Case {
    std::vector<int32_t> numbers;
    bool packed;
    uint32_t w0, w1;
    std::vector<int32_t> decoded;  // in reader order
  };
  // For two numbers, {5, 3} puts 5 in w1 as 5 << 2 | 2 = 0x16 and 3 in w0; 0x20000000 does not fit
  // the 29 bits left in w1, so it goes to w0 instead. For three, w1 holds the middle one and w0
  // the gaps: {10, 2, 0x8002} gives 10 << 2 | 3 = 0x2B, 10 - 2 = 8 in the upper half and 0x8002 -
  // 10 = 0x7FF8 in the lower.
  const Case cases[] = {
      {{5, 3}, true, 0x80000003u, 0x80000016u, {3, 5}},
      {{0x20000000, 3}, true, 0xA0000000u, 0x8000000Eu, {0x20000000, 3}},
      {{0x20000000, 0x20000001}, false, 0, 0, {}},
      {{10, 2, 0x8002}, true, 0x80087FF8u, 0x8000002Bu, {2, 10, 0x8002}},
      {{10, 2, 0x1000B}, false, 0, 0, {}},
      {{0, 0x8000, 0x8001}, false, 0, 0, {}},
      {{-1}, false, 0, 0, {}},
      {{4, -2}, false, 0, 0, {}},
      {{1, 2, -3}, false, 0, 0, {}},
      {{1, 2, 3, 4}, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    const int32_t n = static_cast<int32_t>(c.numbers.size());
    const std::vector<uint32_t> w = RootLeaf(c.numbers, c.packed ? 16 : 16 + 4 * n);
    if (c.packed) {
      EXPECT_EQ(c.w0, w[0]);
      EXPECT_EQ(c.w1, w[1]);
      // A copy on the stack will do for a packed leaf, since its numbers are in the two words. A
      // listed leaf could not be read this way, because its offset counts from the node's own
      // address.
      KDNode node{static_cast<int32_t>(w[0]), static_cast<int32_t>(w[1])};
      int32_t packed[3];
      const int32_t* numbers;
      ASSERT_EQ(n, kdtree::LeafTriangles(&node, packed, &numbers));
      EXPECT_EQ(c.decoded, std::vector<int32_t>(numbers, numbers + n));
    } else {
      // Listed root: w0 = -16, the numbers in build order from byte 16.
      EXPECT_EQ(0xFFFFFFF0u, w[0]);
      EXPECT_EQ(static_cast<uint32_t>(n), w[1]);
      for (int32_t i = 0; i < n; ++i) EXPECT_EQ(static_cast<uint32_t>(c.numbers[i]), w[4 + i]);
    }
    EXPECT_EQ(0u, w[2]);
    EXPECT_EQ(0u, w[3]);
  }
}

TEST_F(Compaction, InnerRootWithTwoListedLeaves) {
  HandTree h;
  // C++ does not fix which Leaf argument is evaluated first, so the two lists may lie in either
  // order in the build block. The result is the same, as each node carries its own ref.
  const uint32_t pair = h.Pair(h.Leaf({1, 2, 3, 4}), h.Leaf({5, 6, 7, 8, 9}));
  const KDBuildNode root = HandTree::Inner(2, 0.25f, pair);
  KDNode* tree = nullptr;
  int32_t size = 0;
  ASSERT_EQ(StatusOk, h.Compact(root, &tree, &size));
  // Root and zero node take 16 bytes, the pair 16 and the nine numbers 36.
  EXPECT_EQ(68, size);
  EXPECT_EQ(9 * 8, core_double::GetLog().sizes.back());
  const std::vector<uint32_t> w = Words(tree, size);
  uint32_t quarter;
  const float f = 0.25f;
  std::memcpy(&quarter, &f, 4);
  // Root, zero node, first child listed at 32 (w0 = 16 - 32), second at 48 (24 - 48).
  const std::vector<uint32_t> expect = {16 | 2, quarter, 0, 0, static_cast<uint32_t>(-16), 4,
                                        static_cast<uint32_t>(-24), 5, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(expect, w);
  zylsFree(tree);
}

TEST_F(Compaction, PairsArePreOrder) {
  // Root (x) -> first child inner (y) with two leaves, second child inner (z)
  // whose first child is inner again.
  HandTree h;
  // A parent needs the handle of its pair, so the pairs are made from the bottom up. Their order
  // in the build block therefore differs from the order expected in the result, where the root's
  // pair comes first.
  const uint32_t pA = h.Pair(h.Leaf({1}), h.Leaf({2, 3, 4, 5}));
  const uint32_t pC = h.Pair(h.Leaf({}), h.Leaf({6, 7}));
  const uint32_t pB = h.Pair(HandTree::Inner(0, 3.0f, pC), h.Leaf({8, 9, 10, 11, 12}));
  const uint32_t pRoot = h.Pair(HandTree::Inner(1, 1.0f, pA), HandTree::Inner(2, 2.0f, pB));
  const KDBuildNode root = HandTree::Inner(0, 0.5f, pRoot);
  KDNode* tree = nullptr;
  int32_t size = 0;
  ASSERT_EQ(StatusOk, h.Compact(root, &tree, &size));
  // 8 nodes besides the root; lists {2,3,4,5} and {8..12}; {1} and {6,7} pack.
  EXPECT_EQ(16 + 8 * 8 + 4 * 9, size);
  const char* base = reinterpret_cast<const char*>(tree);
  auto node = [&](int64_t at) { return reinterpret_cast<const KDNode*>(base + at); };
  EXPECT_EQ(16 | 0, node(0)->w0);   // root's pair at 16
  EXPECT_EQ(16 | 1, node(16)->w0);  // first child's pair at 32
  EXPECT_EQ(24 | 2, node(24)->w0);  // second child's pair after the first's subtree, at 48
  EXPECT_EQ(16 | 0, node(48)->w0);  // its first child's pair at 64
  EXPECT_EQ(0x80000001u, static_cast<uint32_t>(node(32)->w0));
  EXPECT_EQ(static_cast<int32_t>(0x80000001u), node(32)->w1);
  EXPECT_EQ(4, node(40)->w1);       // first list right after the pairs, at 80
  EXPECT_EQ(40 - 80, node(40)->w0);
  EXPECT_EQ(0, node(64)->w1);       // empty leaf points at the list cursor
  EXPECT_EQ(64 - 96, node(64)->w0);
  EXPECT_EQ(kdtree::NodeKind::PackedLeaf, kdtree::KindOf(*node(72)));
  // This list starts at 96, the same place the empty leaf at 64 points to. So the first child's
  // subtree is written before its sibling; the other way round the empty leaf would point to 116.
  EXPECT_EQ(5, node(56)->w1);
  EXPECT_EQ(56 - 96, node(56)->w0);
  const float box[6] = {0, 0, 0, 4, 4, 4};
  // The leaf numbers run up to 12, so 13 is the smallest triangle count that admits them all.
  const rt_test::WalkResult r = rt_test::Walker(tree, size, 13, 50).Walk(box);
  EXPECT_EQ("", r.error);
  EXPECT_EQ(5u, r.leaves.size());
  zylsFree(tree);
}

TEST_F(Compaction, FailedAllocationWritesNothing) {
  HandTree h;
  const KDBuildNode root = h.Leaf({1, 2, 3, 4});
  // Recognisable values that are compared but not dereferenced; they show that a failed call
  // leaves both outputs as they were.
  KDNode* tree = reinterpret_cast<KDNode*>(uintptr_t{0x5A5A5A50});
  int32_t size = 0x33333333;
  core_double::FailAllocation(1);
  EXPECT_EQ(StatusNoMemory, h.Compact(root, &tree, &size));
  EXPECT_EQ(reinterpret_cast<KDNode*>(uintptr_t{0x5A5A5A50}), tree);
  EXPECT_EQ(0x33333333, size);
}

TEST_F(Compaction, SizePassCountsUnpackedNumbersOnly) {
  HandTree h;
  // Neither number of the second leaf fits the 29 bits of w1, so that leaf is listed and adds 8
  // bytes, for 40 in total.
  const uint32_t pair = h.Pair(h.Leaf({1, 2}), h.Leaf({0x20000000, 0x20000001}));
  const KDBuildNode inner = HandTree::Inner(0, 1.0f, pair);
  KDNode* tree = nullptr;
  int32_t size = 0;
  ASSERT_EQ(StatusOk, h.Compact(inner, &tree, &size));
  EXPECT_EQ(16 + 16 + 8, size);  // the packed pair adds no list bytes
  zylsFree(tree);
}

}  // namespace
