// Double-precision ray/triangle geometry written from the mathematics: where a
// ray o + t d meets a triangle's plane, and the barycentric weights of the
// triangle's vertices at a point.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tests/raytrace/support/mesh.h"

namespace rt_test {

struct RayTriangle {
  double t;           // ray parameter of the plane crossing
  double wA, wB, wC;  // weights of A, B, C there; all >= 0 inside the triangle
  double cosine;      // between d and the normal; 0 for a ray along the plane
  bool ok;            // false for a degenerate triangle or a ray parallel to its plane
  double MinWeight() const { return std::min({wA, wB, wC}); }
};

// A triangle's vertices and its normal (B - A) x (C - A), in double.
struct TrianglePlane {
  double A[3], B[3], C[3], n[3], nn;
  TrianglePlane(const Mesh& m, int32_t tri) {
    for (int a = 0; a < 3; ++a) A[a] = m.Vertex(tri, 0)[a], B[a] = m.Vertex(tri, 1)[a], C[a] = m.Vertex(tri, 2)[a];
    const double e1[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double e2[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  }
  // Area of the triangle x, y, z measured along the normal, over |n|^2.
  double Area(const double* x, const double* y, const double* z) const {
    const double u[3] = {y[0] - x[0], y[1] - x[1], y[2] - x[2]};
    const double v[3] = {z[0] - x[0], z[1] - x[1], z[2] - x[2]};
    return (n[0] * (u[1] * v[2] - u[2] * v[1]) + n[1] * (u[2] * v[0] - u[0] * v[2]) +
            n[2] * (u[0] * v[1] - u[1] * v[0])) /
           nn;
  }
};

// Weights of A, B and C at point p of the triangle's plane: the areas of the
// sub-triangles opposite each vertex.
inline void WeightsAt(const Mesh& m, int32_t tri, const double p[3], double* wA, double* wB, double* wC) {
  const TrianglePlane t(m, tri);
  *wA = t.Area(p, t.B, t.C);
  *wB = t.Area(t.A, p, t.C);
  *wC = t.Area(t.A, t.B, p);
}

inline RayTriangle ExactHit(const Mesh& m, int32_t tri, const double o[3], const double d[3]) {
  RayTriangle h{0, 0, 0, 0, 0, false};
  const TrianglePlane t(m, tri);
  const double nd = t.n[0] * d[0] + t.n[1] * d[1] + t.n[2] * d[2];
  const double dlen = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (nd == 0 || t.nn == 0) return h;
  h.t = (t.n[0] * (t.A[0] - o[0]) + t.n[1] * (t.A[1] - o[1]) + t.n[2] * (t.A[2] - o[2])) / nd;
  h.cosine = nd / (std::sqrt(t.nn) * dlen);
  const double p[3] = {o[0] + h.t * d[0], o[1] + h.t * d[1], o[2] + h.t * d[2]};
  WeightsAt(m, tri, p, &h.wA, &h.wB, &h.wC);
  h.ok = true;
  return h;
}

}  // namespace rt_test
