// A walker that checks a KD-tree blob's layout rules while it collects the leaf
// cells, and a double-precision triangle/box overlap test written from the
// geometry.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "raytrace/kdtree/kdtree_format.h"
#include "zylr.h"

namespace rt_test {

// A leaf cell: box holds the three minima and then the three maxima, as left by the splits above
// it, and triangles the numbers found in the leaf.
struct Leaf {
  float box[6];
  std::vector<int32_t> triangles;
};

// When error is set the walk stopped early, so the leaves and counters cover only the part visited
// until then.
struct WalkResult {
  std::string error;  // empty when every rule holds
  std::vector<Leaf> leaves;
  int32_t nodes = 0;
  int32_t listedNumbers = 0;
  int32_t deepest = 0;
};

// Walks the blob of `size` reported bytes in a block of size / 8 + 1 nodes and
// checks: pair offsets positive multiples of 8 inside the pair region, pairs in
// pre-order from byte 16, lists in visiting order right after the last pair,
// the size formula, depth at most maxDepth, triangle numbers in 0 .. nTri - 1.
class Walker {
 public:
  Walker(const KDNode* tree, int32_t size, int32_t nTri, uint32_t maxDepth)
      : base_(reinterpret_cast<const char*>(tree)), size_(size), nTri_(nTri), maxDepth_(maxDepth) {}

  // Works in two passes: CountPairs follows the offsets and finds where the lists must begin, then
  // Visit checks the order and collects the leaves.
  WalkResult Walk(const float rootBox[6]) {
    r_ = WalkResult();
    // Byte 0 holds the root and byte 8 the zero node, so the first pair is expected at 16.
    nextPair_ = 16;
    // The lists start where the pairs end; count the pairs first.
    pairEnd_ = 16 + 16 * CountPairs(reinterpret_cast<const KDNode*>(base_), 0);
    nextList_ = pairEnd_;
    // Visit follows the same offsets without checking their bounds again, so it must not run after
    // CountPairs has failed.
    if (!r_.error.empty()) return r_;
    float box[6];
    std::memcpy(box, rootBox, sizeof box);
    Visit(reinterpret_cast<const KDNode*>(base_), box, 0);
    if (r_.error.empty() && nextList_ != size_) Fail("lists end at " + std::to_string(nextList_));
    // Example: a root with two leaves that list 5 numbers in all gives 16 + 8 * 2 + 4 * 5 = 52
    // bytes. The root and the zero node are the fixed 16.
    if (r_.error.empty() && size_ != 16 + 8 * (r_.nodes - 1) + 4 * r_.listedNumbers) Fail("size formula");
    const int32_t* zero = reinterpret_cast<const int32_t*>(base_ + 8);
    if (r_.error.empty() && (zero[0] != 0 || zero[1] != 0)) Fail("zero node");
    return r_;
  }

 private:
  void Fail(const std::string& why) {
    // Only the first failure is kept, since later ones are often its consequences. Fail does not
    // stop the caller, which goes on to its next check of the error.
    if (r_.error.empty()) r_.error = why;
  }

  int64_t OffsetOf(const KDNode* n) const { return reinterpret_cast<const char*>(n) - base_; }

  int32_t CountPairs(const KDNode* n, int depth) {
    // The depth cap bounds the recursion when the offsets of a damaged blob form a very long
    // chain.
    if (depth > 60 || !r_.error.empty()) {
      Fail("too deep");
      return 0;
    }
    if (n->w0 < 0) return 0;
    // The offset counts from the node itself, not from the start of the blob. The low three bits
    // are not part of it: w0 = 17 in the root means a pair at byte 16 and axis 1.
    const int64_t pair = OffsetOf(n) + (n->w0 & ~7);
    if ((n->w0 & ~7) <= 0 || (n->w0 & 4) != 0 || pair + 16 > size_) {
      Fail("bad pair offset at " + std::to_string(OffsetOf(n)));
      return 0;
    }
    const KDNode* p = reinterpret_cast<const KDNode*>(base_ + pair);
    return 1 + CountPairs(p, depth + 1) + CountPairs(p + 1, depth + 1);
  }

  void Visit(const KDNode* n, float box[6], int32_t depth) {
    if (!r_.error.empty()) return;
    ++r_.nodes;
    if (depth > r_.deepest) r_.deepest = depth;
    if (n->w0 >= 0) {
      // Children of a node at maxDepth would lie one level too deep, so only leaves may sit there.
      if (static_cast<uint32_t>(depth) >= maxDepth_) Fail("inner node at maxDepth");
      const int64_t pair = OffsetOf(n) + (n->w0 & ~7);
      // Each pair must follow the one visited before it, so the whole subtree below the split is
      // stored before the subtree above it.
      if (pair != nextPair_) Fail("pair not in pre-order at " + std::to_string(pair));
      nextPair_ += 16;
      const int axis = n->w0 & 3;
      if (axis == 3) Fail("axis 3");
      const float s = kdtree::SplitValue(*n);
      const KDNode* p = reinterpret_cast<const KDNode*>(base_ + pair);
      // Both children start from the parent's box; the split value becomes the maximum of the
      // first and the minimum of the second.
      float below[6], above[6];
      std::memcpy(below, box, sizeof below);
      std::memcpy(above, box, sizeof above);
      below[axis + 3] = s;
      above[axis] = s;
      Visit(p, below, depth + 1);
      Visit(p + 1, above, depth + 1);
      return;
    }
    Leaf leaf;
    std::memcpy(leaf.box, box, sizeof leaf.box);
    if (n->w1 >= 0) {
      // w0 is negative in a leaf, so subtracting it leads forward: a leaf at byte 16 with w0 = -32
      // has its list at byte 48.
      const int64_t list = OffsetOf(n) - n->w0;
      if (n->w1 > 0 && list != nextList_) Fail("list not in visiting order");
      // An empty leaf has no numbers to place, so its offset need not match the running position
      // but must still not point into the pairs.
      if (n->w1 == 0 && list < pairEnd_) Fail("empty leaf before the lists");
      if ((n->w0 & 3) != 0) Fail("list offset not a multiple of 4");
      if (list + int64_t{4} * n->w1 > size_) Fail("list past the size");
      // Stops before the list is read, as a failed check may mean that it lies outside the blob.
      if (!r_.error.empty()) return;
      const int32_t* numbers = reinterpret_cast<const int32_t*>(base_ + list);
      leaf.triangles.assign(numbers, numbers + n->w1);
      nextList_ += 4 * n->w1;
      r_.listedNumbers += n->w1;
    } else {
      // A negative w1 marks a packed leaf. It takes no list space, so nextList_ and listedNumbers
      // stay as they are.
      int32_t packed[3];
      const int32_t* numbers;
      const int32_t count = kdtree::LeafTriangles(n, packed, &numbers);
      if (count < 1) Fail("packed leaf with count 0");
      leaf.triangles.assign(numbers, numbers + count);
    }
    for (int32_t t : leaf.triangles) {
      if (t < 0 || t >= nTri_) Fail("triangle number out of range");
    }
    r_.leaves.push_back(std::move(leaf));
  }

  const char* base_;
  int64_t size_;
  int32_t nTri_;
  uint32_t maxDepth_;
  int64_t nextPair_ = 16;
  int64_t pairEnd_ = 16;
  int64_t nextList_ = 16;
  WalkResult r_;
};

// True when the triangle meets the box: Sutherland-Hodgman clipping in double.
inline bool TriangleMeetsBox(const float* a, const float* b, const float* c, const double box[6]) {
  // Starts with the triangle as a polygon and cuts it by the six box planes in turn; what is left
  // after the last cut lies inside the box.
  std::vector<std::array<double, 3>> poly = {{{a[0], a[1], a[2]}}, {{b[0], b[1], b[2]}}, {{c[0], c[1], c[2]}}};
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const double p = box[axis + 3 * side];
      // Points on the plane count as inside, so a triangle that only touches the box still meets
      // it.
      auto inside = [&](const std::array<double, 3>& v) { return side == 0 ? v[axis] >= p : v[axis] <= p; };
      std::vector<std::array<double, 3>> out;
      for (size_t i = 0; i < poly.size(); ++i) {
        const auto& cur = poly[i];
        const auto& next = poly[(i + 1) % poly.size()];
        if (inside(cur)) out.push_back(cur);
        if (inside(cur) != inside(next)) {
          // Exactly one end is inside, so the two coordinates differ and the divisor is not zero.
          // From 0 to 4 with the plane at 1, t is 0.25.
          const double t = (p - cur[axis]) / (next[axis] - cur[axis]);
          std::array<double, 3> x;
          for (int k = 0; k < 3; ++k) x[k] = cur[k] + (next[k] - cur[k]) * t;
          // Sets the coordinate to the plane exactly, so rounding in the interpolation cannot push
          // the new corner off it.
          x[axis] = p;
          out.push_back(x);
        }
      }
      poly.swap(out);
      if (poly.empty()) return false;
    }
  }
  return true;
}

}  // namespace rt_test
