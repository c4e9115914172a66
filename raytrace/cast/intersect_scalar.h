// Pieces of the one-ray-at-a-time casts: the ray's frame, the triangle test
// and the front-to-back walk of the KD tree. Shared by the scalar kernels of
// every cast so they read the blob and test triangles the same way.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "raytrace/kdtree/kdtree_format.h"
#include "zylr.h"

namespace raycast {

struct RayFrame {
  // Index 3 stays 0: a malformed `axes` field reads it instead of stepping out.
  float o[4];
  float d[4];
  float inv[3];
  int side[3];  // 1: the ray runs towards lower coordinates on that axis
};

inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

// ---- Triangle test -----------------------------------------------------

struct TriangleHit {
  float t, denom, b1, b2;
};

// Hit of the ray with the record's plane, inside the triangle or on its edge;
// t is not yet compared with any limit. minAbsDenom > 0 skips grazing rays.
inline bool HitsTriangle(const TriangleAccel& r, const RayFrame& ray, float minAbsDenom,
                         TriangleHit* h) {
  const int k = (r.axes >> 4) & 3;
  const int u = (r.axes >> 2) & 3;
  const int v = r.axes & 3;
  const float denom = (r.nu * ray.d[u] + r.nv * ray.d[v]) + ray.d[k];
  if (std::fabs(denom) < minAbsDenom) return false;
  const float du = r.cu - ray.o[u];
  const float dv = r.cv - ray.o[v];
  const float num = ((r.ck + r.nu * du) + r.nv * dv) - ray.o[k];
  const float pu = ray.d[u] * num - du * denom;
  const float pv = ray.d[v] * num - dv * denom;
  const float b1 = r.e2v * pu - r.e2u * pv;
  const float b2 = r.e1u * pv - r.e1v * pu;
  const float b0 = (denom - b1) - b2;
  // Same sign for all three weights (edges count as inside); NaN fails.
  if (!(b0 * b1 >= 0.0f && b1 * b2 >= 0.0f && b0 * b2 >= 0.0f)) return false;
  h->t = num / denom;
  h->denom = denom;
  h->b1 = b1;
  h->b2 = b2;
  return true;
}

// ---- Traversal ---------------------------------------------------------

// Walks the tree front to back over [tnear, tfar], with `tolerance` on the
// split tests, handing each leaf's triangle numbers to hits.Test, which returns
// true when the ray is done; the walk also ends once the interval left on the
// stack starts at or beyond hits.DoneAt(). A path through more than KDMaxDepth
// inner nodes (a tree deeper than any builder makes, or a hand-made node whose
// pair offset leads back to itself) ends the ray's search with what it has
// found; one stack entry per inner node on the path then always fits.
template <class Hits>
inline void Traverse(const KDNode* root, const RayFrame& ray, float tnear, float tfar,
                     float tolerance, Hits& hits) {
  struct Entry {
    const KDNode* node;
    float tfar;
    uint32_t depth;  // inner nodes above the entry's node
  };
  Entry stack[kdtree::KDMaxDepth];
  uint32_t top = 0;
  uint32_t depth = 0;
  const KDNode* node = root;
  for (;;) {
    while (node->w0 >= 0) {
      if (depth == kdtree::KDMaxDepth) return;
      ++depth;
      const int a = kdtree::InnerAxis(*node);
      const float tsplit = (kdtree::SplitValue(*node) - ray.o[a]) * ray.inv[a];
      const KDNode* pair = kdtree::ChildPair(node);
      const KDNode* nearChild = pair + ray.side[a];
      const KDNode* farChild = pair + (1 - ray.side[a]);
      if (tnear - tsplit > tolerance) {
        node = farChild;
      } else if (tsplit - tfar > tolerance) {
        node = nearChild;
      } else {
        stack[top++] = Entry{farChild, tfar, depth};
        tfar = Max(tnear, Min(tsplit, tfar));
        node = nearChild;
      }
    }
    int32_t packed[3];
    const int32_t* numbers = nullptr;
    const int32_t count = kdtree::LeafTriangles(node, packed, &numbers);
    for (int32_t j = 0; j < count; ++j)
      if (hits.Test(numbers[j], ray)) return;
    if (top == 0) return;
    if (tfar >= hits.DoneAt()) return;
    --top;
    tnear = tfar;
    tfar = stack[top].tfar;
    depth = stack[top].depth;
    node = stack[top].node;
  }
}

// Ray i of the block from origin o; the inverses and sides are set by the caller.
inline RayFrame LoadRay(const float o[3], const float* const dir[3], ptrdiff_t i) {
  RayFrame ray;
  ray.o[0] = o[0];
  ray.o[1] = o[1];
  ray.o[2] = o[2];
  ray.o[3] = 0.0f;
  ray.d[0] = dir[0][i];
  ray.d[1] = dir[1][i];
  ray.d[2] = dir[2][i];
  ray.d[3] = 0.0f;
  return ray;
}

}  // namespace raycast
