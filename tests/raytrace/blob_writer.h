// Hand-made KD-tree blobs for the casting tests: a plain midpoint subdivision
// of a mesh, written in the blob layout with every leaf form, so the casts can
// be checked against the one-leaf tree on trees with inner nodes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raytrace/kdtree_format.h"
#include "tests/raytrace/scene_fixture.h"

namespace rt_test {

struct BuildNode {
  int axis = -1;  // -1: leaf
  float split = 0;
  std::vector<int32_t> tris;
  int child[2] = {-1, -1};
};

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
    if (n.axis >= 0) {
      const int32_t pair = pairCursor;
      pairCursor += 16;
      const KDNode k = kdtree::MakeInner(n.axis, n.split, pair - slot);
      words[static_cast<size_t>(slot) / 4] = k.w0;
      words[static_cast<size_t>(slot) / 4 + 1] = k.w1;
      Place(n.child[0], pair, words, pairCursor);
      Place(n.child[1], pair + 8, words, pairCursor);
      return;
    }
    KDNode k;
    const int32_t count = static_cast<int32_t>(n.tris.size());
    if (!kdtree::TryPackLeaf(n.tris.data(), count, &k)) {
      const int32_t listByte = static_cast<int32_t>(words.size()) * 4;
      k = kdtree::MakeListedLeaf(slot - listByte, count);
      words.insert(words.end(), n.tris.begin(), n.tris.end());
    }
    words[static_cast<size_t>(slot) / 4] = k.w0;
    words[static_cast<size_t>(slot) / 4 + 1] = k.w1;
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
