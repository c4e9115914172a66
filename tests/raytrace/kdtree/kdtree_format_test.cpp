#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raytrace/kdtree/kdtree_format.h"
#include "tests/raytrace/support/blob_writer.h"

namespace {

using kdtree::NodeKind;

uint32_t U(int32_t w) { return static_cast<uint32_t>(w); }
int32_t W(uint32_t u) { return static_cast<int32_t>(u); }

std::vector<int32_t> Decode(const KDNode& n) {
  int32_t packed[3];
  const int32_t* numbers = nullptr;
  const int32_t count = kdtree::LeafTriangles(&n, packed, &numbers);
  return std::vector<int32_t>(numbers, numbers + count);
}

struct PackCase {
  std::vector<int32_t> numbers;
  bool packs;
  uint32_t w0, w1;
  std::vector<int32_t> decoded;  // reader order
};

TEST(KDTreeFormat, LeafPackingWorkedExamples) {
  const PackCase cases[] = {
      {{7}, true, 0x80000007u, 0x80000001u, {7}},
      {{0}, true, 0x80000000u, 0x80000001u, {0}},
      {{5, 3}, true, 0x80000003u, 0x80000016u, {3, 5}},
      {{0x20000000, 3}, true, 0xA0000000u, 0x8000000Eu, {0x20000000, 3}},
      {{3, 0x20000000}, true, 0xA0000000u, 0x8000000Eu, {0x20000000, 3}},
      {{0x20000000, 0x20000001}, false, 0, 0, {}},
      {{10, 2, 0x8002}, true, 0x80087FF8u, 0x8000002Bu, {2, 10, 0x8002}},
      {{10, 2, 0x1000B}, false, 0, 0, {}},  // hi - mid = 0x10001
      {{10, 2, 0x10009}, true, 0x8008FFFFu, 0x8000002Bu, {2, 10, 0x10009}},
      {{0, 0x8000, 0x8001}, false, 0, 0, {}},  // mid - lo = 0x8000: 15 bits only
      {{0, 0x7FFF, 0x8001}, true, 0x7FFF0002u | 0x80000000u, (0x7FFFu << 2) | 0x80000003u,
       {0, 0x7FFF, 0x8001}},
      {{0x20000000, 0x20000000, 0x20000000}, false, 0, 0, {}},  // mid above 29 bits
      {{-1}, false, 0, 0, {}},
      {{1, -2}, false, 0, 0, {}},
      {{1, 2, -3}, false, 0, 0, {}},
      {{}, false, 0, 0, {}},
      {{1, 2, 3, 4}, false, 0, 0, {}},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.numbers));
    KDNode n{0x1234, 0x5678};
    const int32_t count = static_cast<int32_t>(c.numbers.size());
    const bool packs = kdtree::TryPackLeaf(c.numbers.data(), count, &n);
    ASSERT_EQ(c.packs, packs);
    if (!packs) {
      EXPECT_EQ(0x1234, n.w0);  // a refused leaf leaves the slot alone
      continue;
    }
    EXPECT_EQ(c.w0, U(n.w0));
    EXPECT_EQ(c.w1, U(n.w1));
    EXPECT_EQ(NodeKind::PackedLeaf, kdtree::KindOf(n));
    EXPECT_EQ(c.decoded, Decode(n));
  }
}

TEST(KDTreeFormat, PackedLeavesDecodeToTheirNumbers) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int32_t> any(0, INT32_MAX);
  std::uniform_int_distribution<int32_t> small(0, 0x1FFFFFFF - 0x10000);
  std::uniform_int_distribution<int32_t> gap(0, 0x7FFF);
  for (int i = 0; i < 2000; ++i) {
    std::vector<int32_t> t;
    switch (i % 3) {
      case 0: t = {any(rng)}; break;
      case 1: t = {small(rng), any(rng)}; break;
      default: {
        const int32_t mid = small(rng) + 0x8000;
        t = {mid - gap(rng), mid + 2 * gap(rng), mid};
      }
    }
    KDNode n;
    ASSERT_TRUE(kdtree::TryPackLeaf(t.data(), static_cast<int32_t>(t.size()), &n));
    std::vector<int32_t> got = Decode(n);
    std::sort(got.begin(), got.end());
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t, got);
  }
}

TEST(KDTreeFormat, NodeKindsAndOffsets) {
  // root inner on z with its pair at byte 16; first child listed, second empty.
  alignas(8) KDNode blob[6] = {};
  blob[0] = kdtree::MakeInner(2, 1.5f, 16);
  blob[2] = kdtree::MakeListedLeaf(-(40 - 16), 2);  // list at byte 40
  blob[3] = KDNode{-8, 0};
  reinterpret_cast<int32_t*>(blob)[10] = 11;
  reinterpret_cast<int32_t*>(blob)[11] = 12;

  EXPECT_EQ(16 | 2, blob[0].w0);
  EXPECT_EQ(0x3FC00000, blob[0].w1);
  EXPECT_EQ(NodeKind::Inner, kdtree::KindOf(blob[0]));
  EXPECT_EQ(2, kdtree::InnerAxis(blob[0]));
  EXPECT_EQ(1.5f, kdtree::SplitValue(blob[0]));
  EXPECT_EQ(&blob[2], kdtree::ChildPair(&blob[0]));
  EXPECT_EQ(NodeKind::ListedLeaf, kdtree::KindOf(blob[2]));
  EXPECT_EQ(NodeKind::EmptyLeaf, kdtree::KindOf(blob[3]));
  EXPECT_EQ((std::vector<int32_t>{11, 12}), Decode(blob[2]));
  EXPECT_TRUE(Decode(blob[3]).empty());

  // Readers clear the two low bits of a listed leaf's offset.
  blob[2].w0 = W(U(blob[2].w0) | 3u);
  EXPECT_EQ((std::vector<int32_t>{11, 12}), Decode(blob[2]));
}

TEST(KDTreeFormat, BlobElementsAlwaysEndBeyondTheSize) {
  EXPECT_EQ(3, kdtree::BlobElements(16));  // 16-byte tree in a 24-byte block
  EXPECT_EQ(4, kdtree::BlobElements(28));  // one-leaf tree of 3: 32 bytes
  EXPECT_EQ(9, kdtree::BlobElements(68));
}

}  // namespace

namespace {

// The hand-made blobs of the casting tests follow the layout to the word.
TEST(KDTreeFormat, HandMadeBlobLayout) {
  rt_test::BlobTree t;
  const int root = t.AddInner(1, 2.0f, t.AddLeaf({0, 1, 2, 3}), t.AddLeaf({4, 5, 6, 7, 8}));
  const std::vector<int32_t> w = t.Write(root);
  ASSERT_EQ(17u, w.size());  // 68 bytes
  EXPECT_EQ(16 | 1, w[0]);
  EXPECT_EQ(0x40000000, w[1]);
  EXPECT_EQ(0, w[2]);
  EXPECT_EQ(0, w[3]);
  const std::vector<int32_t> children(w.begin() + 4, w.begin() + 8), lists(w.begin() + 8, w.end());
  EXPECT_EQ((std::vector<int32_t>{16 - 32, 4, 24 - 48, 5}), children);  // lists at 32 and 48
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}), lists);
  EXPECT_EQ(9, kdtree::BlobElements(68));

  // An inner first child: its pair follows the root's, the second child's
  // pair comes after the first child's whole subtree.
  rt_test::BlobTree u;
  const int deep = u.AddInner(0, 0.0f, u.AddInner(2, 1.0f, u.AddLeaf({1}), u.AddLeaf({})),
                              u.AddLeaf({2, 3}));
  const int r2 = u.AddInner(1, 0.0f, deep, u.AddInner(2, 5.0f, u.AddLeaf({}), u.AddLeaf({4})));
  const std::vector<int32_t> v = u.Write(r2);
  ASSERT_EQ(20u, v.size());  // 16 + 8 x 8 bytes: every leaf packs or is empty, no lists
  EXPECT_EQ(16 | 1, v[0]);        // root pair at 16
  EXPECT_EQ((32 - 16) | 0, v[4]); // first child (at 16): pair at 32
  EXPECT_EQ((48 - 32) | 2, v[8]); // its first child (at 32): pair at 48
  EXPECT_EQ((64 - 24) | 2, v[6]); // root's second child (at 24): pair at 64, after the subtree
}

}  // namespace
