// The KD-tree blob: the one structure the library hands to the caller. Builders
// write it and the casts read it, so both sides go through the helpers here.
//
// Layout, in bytes from the start of the block:
//   0-7    root node
//   8-15   zero node (two zero words, never referenced)
//   16-    children pairs, two nodes each (below the split, above it), pre-order
//   then   triangle-number lists of the listed leaves, int32 each, no padding
// The reported size ends at the last list; the block holds size / 8 + 1 nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "zylr.h"

namespace kdtree {

// Deepest path of inner nodes any builder produces, and the size of every
// reader's traversal stack.
constexpr uint32_t KDMaxDepth = 50;

// Root plus zero node: the first pair or list starts here.
constexpr int32_t kHeaderBytes = 16;

// Offsets and the size are int32, so a blob must stay below 2^31 bytes.
constexpr int64_t kMaxTreeBytes = INT32_MAX;

// Nodes of 8 bytes to allocate for a tree of treeBytes reported bytes.
constexpr int64_t BlobElements(int64_t treeBytes) { return treeBytes / 8 + 1; }

enum class NodeKind { Inner, EmptyLeaf, ListedLeaf, PackedLeaf };

inline NodeKind KindOf(const KDNode& n) {
  if (n.w0 >= 0) return NodeKind::Inner;
  if (n.w1 == 0) return NodeKind::EmptyLeaf;
  return n.w1 > 0 ? NodeKind::ListedLeaf : NodeKind::PackedLeaf;
}

// ---- Inner nodes -------------------------------------------------------

inline int InnerAxis(const KDNode& n) { return n.w0 & 3; }

inline float SplitValue(const KDNode& n) {
  float f;
  std::memcpy(&f, &n.w1, sizeof f);
  return f;
}

// Children pair: node address + w0 with its low three bits cleared.
inline const KDNode* ChildPair(const KDNode* n) {
  const ptrdiff_t offset = static_cast<ptrdiff_t>(n->w0 & ~int32_t{7});
  return reinterpret_cast<const KDNode*>(reinterpret_cast<const char*>(n) + offset);
}

// pairByteOffset: positive multiple of 8 from the node to its pair.
inline KDNode MakeInner(int axis, float split, int32_t pairByteOffset) {
  KDNode n;
  n.w0 = pairByteOffset | axis;
  std::memcpy(&n.w1, &split, sizeof split);
  return n;
}

// ---- Leaves ------------------------------------------------------------

// Listed leaf: w0 = node address - list address (negative, a multiple of 4);
// readers clear its two low bits before use.
inline const int32_t* LeafList(const KDNode* n) {
  const ptrdiff_t back = static_cast<ptrdiff_t>(n->w0 & ~int32_t{3});
  return reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(n) - back);
}

inline KDNode MakeListedLeaf(int32_t nodeMinusListBytes, int32_t count) {
  return KDNode{nodeMinusListBytes, count};
}

// Triangle numbers of a leaf, in the order readers test them: either the
// blob's own list or up to three numbers unpacked into `packed`. Returns the
// count and points *numbers at the first one.
inline int32_t LeafTriangles(const KDNode* n, int32_t packed[3], const int32_t** numbers) {
  const int32_t w0 = n->w0;
  const int32_t w1 = n->w1;
  if (w1 >= 0) {  // empty (0) or listed
    *numbers = LeafList(n);
    return w1;
  }
  const uint32_t u0 = static_cast<uint32_t>(w0);
  const int32_t t = static_cast<int32_t>((static_cast<uint32_t>(w1) >> 2) & 0x1FFFFFFFu);
  const int32_t count = w1 & 3;
  *numbers = packed;
  switch (count) {
    case 1:
      packed[0] = static_cast<int32_t>(u0 & 0x7FFFFFFFu);
      break;
    case 2:
      packed[0] = static_cast<int32_t>(u0 & 0x7FFFFFFFu);
      packed[1] = t;
      break;
    case 3:
      packed[0] = t - static_cast<int32_t>((u0 >> 16) & 0x7FFFu);
      packed[1] = t;
      packed[2] = t + static_cast<int32_t>(u0 & 0xFFFFu);
      break;
    default:  // a packed word with count 0 holds nothing
      break;
  }
  return count;
}

// Packed form of a leaf with one to three numbers, when they fit; false means
// the leaf must be listed. Three numbers come out sorted, two may be swapped.
inline bool TryPackLeaf(const int32_t* t, int32_t count, KDNode* out) {
  constexpr uint32_t kSign = 0x80000000u;
  constexpr int32_t kMaxT = 0x1FFFFFFF;
  if (count == 1 && t[0] >= 0) {
    out->w0 = static_cast<int32_t>(static_cast<uint32_t>(t[0]) | kSign);
    out->w1 = static_cast<int32_t>(0x80000001u);
    return true;
  }
  if (count == 2 && t[0] >= 0 && t[1] >= 0) {
    int32_t low = t[1], high = t[0];  // `high` goes into w1 as T
    if (t[0] > kMaxT) {
      if (t[1] > kMaxT) return false;
      low = t[0];
      high = t[1];
    }
    out->w0 = static_cast<int32_t>(static_cast<uint32_t>(low) | kSign);
    out->w1 = static_cast<int32_t>((static_cast<uint32_t>(high) << 2) | 0x80000002u);
    return true;
  }
  if (count == 3 && t[0] >= 0 && t[1] >= 0 && t[2] >= 0) {
    int32_t lo = t[0], mid = t[1], hi = t[2];
    if (lo > mid) std::swap(lo, mid);
    if (mid > hi) std::swap(mid, hi);
    if (lo > mid) std::swap(lo, mid);
    if (mid > kMaxT || mid - lo > 0x7FFF || hi - mid > 0xFFFF) return false;
    out->w0 = static_cast<int32_t>(kSign | (static_cast<uint32_t>(mid - lo) << 16) |
                                   static_cast<uint32_t>(hi - mid));
    out->w1 = static_cast<int32_t>((static_cast<uint32_t>(mid) << 2) | 0x80000003u);
    return true;
  }
  return false;
}

}  // namespace kdtree
