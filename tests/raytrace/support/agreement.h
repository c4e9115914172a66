// Agreement of the vector casts with the scalar ones: ray by ray, the same
// triangle, or a hit that one path can find and the other miss (near an
// edge, a split plane, or another triangle hit at the same point).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raytrace/kdtree/kdtree_format.h"
#include "tests/raytrace/support/bits.h"
#include "tests/raytrace/support/mesh.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/ray_reference.h"

namespace rt_test {

// A split plane of a tree, for the borderline checks.
struct SplitPlane {
  int axis;
  float value;
};

// Every split plane of a blob.
inline std::vector<SplitPlane> SplitPlanes(const KDNode* root) {
  std::vector<SplitPlane> splits;
  std::vector<const KDNode*> todo = {root};
  while (!todo.empty()) {
    const KDNode* n = todo.back();
    todo.pop_back();
    if (n->w0 < 0) continue;
    splits.push_back({kdtree::InnerAxis(*n), kdtree::SplitValue(*n)});
    todo.push_back(kdtree::ChildPair(n));
    todo.push_back(kdtree::ChildPair(n) + 1);
  }
  return splits;
}

// ---- Checks ----------------------------------------------------------------------

// Tolerances of the vector path against the scalar one.
constexpr double kNearEdge = 2e-3;     // barycentric weight
constexpr double kNearSplit = 2e-3;    // distance of the hit point from a split plane
constexpr double kSameT = 2e-5;        // relative, two triangles hit at one point
constexpr double kDistTol = 4e-6;      // relative t, reciprocal estimate + Newton step
constexpr double kWeightTol = 1e-5;    // absolute weight

// A ray's hit that one path can find and the other miss: near an edge, near a
// split plane, or at the point where another triangle is hit too.
inline bool Borderline(const Mesh& m, const std::vector<SplitPlane>& splits, int32_t tri,
                       const double o[3], const double d[3], double otherT) {
  if (tri < 0) return false;
  const RayTriangle e = ExactHit(m, tri, o, d);
  if (!e.ok) return true;
  if (e.MinWeight() < kNearEdge) return true;
  if (otherT >= 0 && std::fabs(e.t - otherT) <= kSameT * (1 + e.t)) return true;
  for (const SplitPlane& s : splits)
    if (std::fabs(o[s.axis] + e.t * d[s.axis] - s.value) < kNearSplit) return true;
  return false;
}

// Compares a nearest-hit vector cast with the scalar one ray by ray; returns
// the number of rays whose triangles differ (each must be borderline).
inline int CompareNearest(const Mesh& m, const std::vector<SplitPlane>& splits, const RaySet& r,
                          const Out& vec, const Out& sca) {
  int differ = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    double o[3], d[3];
    for (int a = 0; a < 3; ++a) o[a] = r.o[a][i], d[a] = r.d[a][i];
    if (vec.tr[i] == sca.tr[i]) {
      if (vec.tr[i] < 0) {
        EXPECT_EQ(Bits(r.dist[i]), Bits(vec.dist[i])) << "ray " << i;
        continue;
      }
      const double t = sca.dist[i];
      EXPECT_NEAR(vec.dist[i], t, kDistTol * (1 + t)) << "ray " << i;
      EXPECT_NEAR(vec.w0[i], sca.w0[i], kWeightTol) << "ray " << i;
      EXPECT_NEAR(vec.w1[i], sca.w1[i], kWeightTol) << "ray " << i;
      continue;
    }
    ++differ;
    const double tv = vec.tr[i] < 0 ? -1 : vec.dist[i], ts = sca.tr[i] < 0 ? -1 : sca.dist[i];
    EXPECT_TRUE(vec.tr[i] < 0 || Borderline(m, splits, vec.tr[i], o, d, ts) ||
                Borderline(m, splits, sca.tr[i], o, d, tv))
        << "ray " << i << ": vector " << vec.tr[i] << " at " << tv << ", scalar " << sca.tr[i]
        << " at " << ts;
    EXPECT_TRUE(sca.tr[i] < 0 || Borderline(m, splits, sca.tr[i], o, d, tv) ||
                Borderline(m, splits, vec.tr[i], o, d, ts))
        << "ray " << i << ": vector " << vec.tr[i] << " at " << tv << ", scalar " << sca.tr[i]
        << " at " << ts;
  }
  return differ;
}

}  // namespace rt_test
