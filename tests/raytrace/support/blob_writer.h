// Hand-made KD-tree blobs, written from the blob layout on their own (pairs in
// pre-order, lists after them, every leaf form): a plain midpoint subdivision
// of a mesh for the casting tests, and the writer of the reference build.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/raytrace/support/scene.h"

namespace rt_test {

struct BuildNode {
  int axis = -1;  // -1: leaf
  float split = 0;
  std::vector<int32_t> tris;
  int child[2] = {-1, -1};
};

// The packed words of a leaf of one to three triangle numbers, as the blob
// format lays them out; false when the leaf must be listed.
inline bool PackedLeaf(const std::vector<int32_t>& t, int32_t* w0, int32_t* w1) {
  constexpr uint32_t kSign = 0x80000000u;
  constexpr int32_t kMaxT = 0x1FFFFFFF;
  if (t.empty() || t.size() > 3) return false;
  for (int32_t x : t)
    if (x < 0) return false;
  auto word = [](uint32_t u) { return static_cast<int32_t>(u); };
  if (t.size() == 1) {
    *w0 = word(static_cast<uint32_t>(t[0]) | kSign);
    *w1 = word(0x80000001u);
    return true;
  }
  if (t.size() == 2) {
    // The first number goes into w1 when it fits 29 bits, else the second.
    const bool firstInW1 = t[0] <= kMaxT;
    if (!firstInW1 && t[1] > kMaxT) return false;
    const int32_t inW1 = firstInW1 ? t[0] : t[1], inW0 = firstInW1 ? t[1] : t[0];
    *w0 = word(static_cast<uint32_t>(inW0) | kSign);
    *w1 = word((static_cast<uint32_t>(inW1) << 2) | 0x80000002u);
    return true;
  }
  std::vector<int32_t> s = t;
  std::sort(s.begin(), s.end());
  if (s[1] > kMaxT || s[1] - s[0] > 0x7FFF || s[2] - s[1] > 0xFFFF) return false;
  *w0 = word(kSign | (static_cast<uint32_t>(s[1] - s[0]) << 16) | static_cast<uint32_t>(s[2] - s[1]));
  *w1 = word((static_cast<uint32_t>(s[1]) << 2) | 0x80000003u);
  return true;
}

class BlobTree {
 public:
  std::vector<BuildNode> nodes;

  int AddLeaf(std::vector<int32_t> tris) {
    BuildNode n;
    n.tris = std::move(tris);
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
  }
  int AddInner(int axis, float split, int below, int above) {
    BuildNode n;
    n.axis = axis;
    n.split = split;
    n.child[0] = below;
    n.child[1] = above;
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
  }

  // Pre-order pairs from byte 16, then the lists in the same visiting order.
  std::vector<int32_t> Write(int root) const {
    const int32_t nodeBytes = 16 + 8 * (Count(root) - 1);
    std::vector<int32_t> words(static_cast<size_t>(nodeBytes) / 4, 0);
    int32_t pairCursor = 16;
    Place(root, 0, words, pairCursor);
    return words;
  }

  // Subdivides at box midpoints, axis by depth, until a node holds at most
  // `leafSize` triangles or `maxDepth` is reached. A triangle goes to each side
  // its bounds touch, so every cell lists every triangle that meets it.
  int Subdivide(const Mesh& m, std::vector<int32_t> tris, const float lo[3], const float hi[3],
                int depth, int maxDepth, size_t leafSize) {
    if (tris.size() <= leafSize || depth >= maxDepth) return AddLeaf(std::move(tris));
    const int axis = depth % 3;
    const float split = 0.5f * (lo[axis] + hi[axis]);
    std::vector<int32_t> below, above;
    for (int32_t t : tris) {
      float tmin = m.Vertex(t, 0)[axis], tmax = tmin;
      for (int c = 1; c < 3; ++c) {
        tmin = std::min(tmin, m.Vertex(t, c)[axis]);
        tmax = std::max(tmax, m.Vertex(t, c)[axis]);
      }
      if (tmin <= split) below.push_back(t);
      if (tmax >= split) above.push_back(t);
    }
    float midHi[3] = {hi[0], hi[1], hi[2]}, midLo[3] = {lo[0], lo[1], lo[2]};
    midHi[axis] = split;
    midLo[axis] = split;
    const int b = Subdivide(m, std::move(below), lo, midHi, depth + 1, maxDepth, leafSize);
    const int a = Subdivide(m, std::move(above), midLo, hi, depth + 1, maxDepth, leafSize);
    return AddInner(axis, split, b, a);
  }

 private:
  int32_t Count(int i) const {
    const BuildNode& n = nodes[static_cast<size_t>(i)];
    return n.axis < 0 ? 1 : 1 + Count(n.child[0]) + Count(n.child[1]);
  }

  void Place(int i, int32_t slot, std::vector<int32_t>& words, int32_t& pairCursor) const {
    const BuildNode& n = nodes[static_cast<size_t>(i)];
    int32_t w0, w1;
    if (n.axis >= 0) {
      const int32_t pair = pairCursor;
      pairCursor += 16;
      w0 = (pair - slot) | n.axis;
      std::memcpy(&w1, &n.split, 4);
      Set(words, slot, w0, w1);
      Place(n.child[0], pair, words, pairCursor);
      Place(n.child[1], pair + 8, words, pairCursor);
      return;
    }
    if (!PackedLeaf(n.tris, &w0, &w1)) {  // listed: w0 = node - list, w1 = count
      w0 = slot - static_cast<int32_t>(words.size()) * 4;
      w1 = static_cast<int32_t>(n.tris.size());
      words.insert(words.end(), n.tris.begin(), n.tris.end());
    }
    Set(words, slot, w0, w1);
  }

  static void Set(std::vector<int32_t>& words, int32_t slot, int32_t w0, int32_t w1) {
    words[static_cast<size_t>(slot) / 4] = w0;
    words[static_cast<size_t>(slot) / 4 + 1] = w1;
  }
};

// A chain of `depth` inner nodes splitting x at 0.2, 0.199, ...; a ray that
// crosses them all pushes each upper child (an empty leaf) and descends below,
// where the last node holds triangle 0.
inline std::vector<int32_t> DeepChain(int depth) {
  BlobTree t;
  int below = t.AddLeaf({0});
  for (int i = depth - 1; i >= 0; --i)
    below = t.AddInner(0, 0.2f - 0.001f * static_cast<float>(i), below, t.AddLeaf({}));
  return t.Write(below);
}

}  // namespace rt_test
