/*
 * Checks the per-triangle records, bounding box and face normals that the zylr calls compute from
 * a vertex array and a triangle array, where a triangle takes four ints and the first three are
 * vertex indices. Small hand-worked inputs pin exact fields and bit patterns, while random meshes
 * are compared with references recomputed here from the same vertices. Rejected calls and empty
 * counts run on guarded buffers snapshotted beforehand, so a stray write shows up. The tests stand
 * alone, apart from the library's thread count, which one normals test changes as it runs.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/zylcore.h"
#include "tests/raytrace/support/scene.h"
#include "tests/support/guarded.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::Mesh;
using testing_support::Guarded;

// ---- TriangleAccel -------------------------------------------------------

TEST(TriangleAccel, SizeIs40) {
  // Starts at -1 so that a call returning StatusOk without storing a size fails the check on 40.
  int size = -1;
  EXPECT_EQ(StatusOk, zylrTriangleAccelGetSize(&size));
  EXPECT_EQ(40, size);
  EXPECT_EQ(StatusNullPointer, zylrTriangleAccelGetSize(nullptr));
}

// Expected record for one triangle. The low bits of axes pack the dominant normal axis k and the
// other two axes u and v as (k << 4) | (u << 2) | v, so 33 means k = z, u = x, v = y. The cases
// whose normal lies exactly along one axis also have the top bit set.
struct AccelCase {
  const char* what;
  float a[3], b[3], c[3];
  uint32_t axes;
  float nu, ck, nv, cu, cv, e2u, e2v, e1u, e1v;
};

// Traces by hand as follows for the tilted case: with edges taken from C, e1 = (0, -2, -1) and e2
// = (2, -2, 0), so N = (-2, -2, 4) and z dominates. Then nu = nv = -2/4 = -0.5, ck is C's z of 1,
// and the edges scaled by 1/4 give e2u = 0.5, e2v = -0.5, e1u = 0 and e1v = -0.5.
TEST(TriangleAccel, WorkedExamples) {
  const AccelCase cases[] = {
      {"z-facing, axis-aligned plane", {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, 0x80000021u,
       0, 5, 0, 0, 1, 1, -1, 0, -1},
      {"z-dominant, tilted", {0, 0, 0}, {2, 0, 1}, {0, 2, 1}, 33u,
       -0.5f, 1, -0.5f, 0, 2, 0.5f, -0.5f, 0, -0.5f},
      {"three-way tie goes to x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 6u,
       1, 0, 1, 0, 1, 1, -1, 0, -1},
      // N = (0, 2, 0): y-dominant, s = -1/2.
      {"y-dominant negates the edges", {0, 0, 2}, {1, 0, 0}, {0, 0, 0}, 0x80000000u | 18u,
       0, 0, 0, 0, 0, -0.5f, 0, 0, -1},
      {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0u, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"repeated vertex", {1, 2, 3}, {1, 2, 3}, {4, 5, 7}, 0u, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const AccelCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh m;
    m.AddTriangle(c.a, c.b, c.c);
    TriangleAccel r;
    // Fills the record with a nonzero pattern so that a field the call leaves unwritten cannot
    // pass for an expected zero.
    std::memset(&r, 0x77, sizeof r);
    ASSERT_EQ(StatusOk, zylrTriangleAccelInit(&r, m.vertices.data(), m.triangles.data(), 1));
    EXPECT_EQ(c.axes, static_cast<uint32_t>(r.axes));
    const float want[9] = {c.nu, c.ck, c.nv, c.cu, c.cv, c.e2u, c.e2v, c.e1u, c.e1v};
    const float got[9] = {r.nu, r.ck, r.nv, r.cu, r.cv, r.e2u, r.e2v, r.e1u, r.e1v};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(want[i], got[i]) << "field " << i;
    // An axes word of 0 marks a triangle without a usable normal. The float comparisons above
    // accept -0.0 as 0, so the bytes are compared as well.
    if (c.axes == 0) {
      const std::vector<uint8_t> zero(sizeof r, 0);
      EXPECT_EQ(0, std::memcmp(&r, zero.data(), sizeof r));  // ten zero words, no -0
    }
  }
}

// Independent reference: the same quantities straight from the geometry.
TEST(TriangleAccel, RandomTrianglesMatchDoubleFormulas) {
  const Mesh m = rt_test::RandomMesh(500, 0.3f, 7);
  std::vector<TriangleAccel> r(500);
  ASSERT_EQ(StatusOk, zylrTriangleAccelInit(r.data(), m.vertices.data(), m.triangles.data(), 500));
  for (int i = 0; i < 500; ++i) {
    double A[3], B[3], C[3];
    for (int a = 0; a < 3; ++a) {
      A[a] = m.Vertex(i, 0)[a];
      B[a] = m.Vertex(i, 1)[a];
      C[a] = m.Vertex(i, 2)[a];
    }
    // Both edges start at C, the vertex whose coordinates the record keeps. Measuring from another
    // vertex would change the edge fields.
    double e1[3], e2[3];
    for (int a = 0; a < 3; ++a) e1[a] = A[a] - C[a], e2[a] = B[a] - C[a];
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    // The strict comparison leaves a tie with the lower axis, which agrees with the worked
    // three-way tie that goes to x.
    int k = 0;
    for (int a = 1; a < 3; ++a)
      if (std::fabs(n[a]) > std::fabs(n[k])) k = a;
    // u and v are the two remaining axes in ascending order: (y, z) for k = x, (x, z) for k = y
    // and (x, y) for k = z.
    const int u = k == 0 ? 1 : 0, v = k == 2 ? 1 : 2;
    ASSERT_EQ((k << 4) | (u << 2) | v, r[i].axes);
    // For k = y the ascending pair (x, z) runs against the cyclic order (z, x), so the 2D cross
    // product of the edges has the opposite sign to N's y component. Negating the scale makes up
    // for it.
    const double s = (k == 1 ? -1.0 : 1.0) / n[k];
    EXPECT_NEAR(n[u] / n[k], r[i].nu, 1e-6 * std::fabs(n[u] / n[k]) + 1e-30);
    EXPECT_NEAR(n[v] / n[k], r[i].nv, 1e-6 * std::fabs(n[v] / n[k]) + 1e-30);
    // ck is a vertex coordinate copied without arithmetic, so it must match exactly. The quotients
    // around it get a relative tolerance, plus 1e-30 for values at zero.
    EXPECT_EQ(static_cast<float>(C[k]), r[i].ck);
    EXPECT_NEAR(e2[u] * s, r[i].e2u, 1e-6 * std::fabs(e2[u] * s) + 1e-30);
    EXPECT_NEAR(e1[v] * s, r[i].e1v, 1e-6 * std::fabs(e1[v] * s) + 1e-30);
  }
}

// Zero and negative counts are successful no-ops, not errors, and leave the output bytes as they
// were.
TEST(TriangleAccel, NonPositiveCountWritesNothing) {
  Guarded<TriangleAccel> out(2);
  const auto snap = out.Snapshot();
  const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int32_t t[4] = {0, 1, 2, 0};
  EXPECT_EQ(StatusOk, zylrTriangleAccelInit(out.data(), v, t, 0));
  EXPECT_EQ(StatusOk, zylrTriangleAccelInit(out.data(), v, t, -3));
  EXPECT_TRUE(out.Unchanged(snap));
  EXPECT_TRUE(out.GuardsIntact());
}

// ---- BoundBox ------------------------------------------------------------

std::vector<float> BoxValues(const BoundBox& b) {
  return {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ};
}

// The box is the plain minimum and maximum widened by a margin of 1e-4 times the largest absolute
// coordinate. For (1, 2, 3) that is 3e-4 on all sides. With no vertices the bounds stay at
// +-FLT_MAX and the margin pulls them in to 3.4024831e+38, still inverted. In the NaN case the 5
// beside the NaNs still counts, and sets the margin to 5e-4.
TEST(BoundBox, WorkedExamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> vertices;
    std::vector<float> box;
  };
  const float m1 = 3.0f * 1e-4f;
  const float m5 = 5.0f * 1e-4f;
  // The magnitude behind the margin has a floor of FLT_MIN, so a scene lying entirely at the
  // origin still gets a box of nonzero, denormal thickness.
  const float sub = FLT_MIN * 1e-4f;
  const Case cases[] = {
      {"no vertices: inverted box", {},
       {3.4024831e+38f, 3.4024831e+38f, 3.4024831e+38f, -3.4024831e+38f, -3.4024831e+38f,
        -3.4024831e+38f}},
      {"one vertex", {1, 2, 3}, {1 - m1, 2 - m1, 3 - m1, 1 + m1, 2 + m1, 3 + m1}},
      {"all at the origin", {0, 0, 0, -0.0f, 0, 0}, {-sub, -sub, -sub, sub, sub, sub}},
      {"NaN coordinate moves no bound", {1, 2, 3, nan, 5, nan, -1, 0, 2},
       {-1 - m5, -m5, 2 - m5, 1 + m5, 5 + m5, 3 + m5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Guarded<BoundBox> box(1);
    const int n = static_cast<int>(c.vertices.size() / 3);
    const float dummy = 0;
    // An empty vector may return a null data pointer, which the call would reject before looking
    // at the count.
    const float* v = c.vertices.empty() ? &dummy : c.vertices.data();
    ASSERT_EQ(StatusOk, zylrSetBoundBox_32f(v, n, box.data()));
    const std::vector<float> got = BoxValues(box[0]);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c.box[i], got[i]) << i;
    EXPECT_TRUE(box.GuardsIntact());
  }
}

TEST(BoundBox, ExactMargins) {
  const float one[3] = {1, 2, 3};
  BoundBox b;
  ASSERT_EQ(StatusOk, zylrSetBoundBox_32f(one, 1, &b));
  const float m = 3.0f * 1e-4f;
  EXPECT_EQ(2.9999999e-04f, m);
  EXPECT_EQ(Bits(1.0f - m), Bits(b.minX));
  EXPECT_EQ(Bits(0.99970001f), Bits(b.minX));
  EXPECT_EQ(Bits(1.0003000f), Bits(b.maxX));
  EXPECT_EQ(Bits(3.0f + m), Bits(b.maxZ));

  const float origin[3] = {0, 0, 0};
  ASSERT_EQ(StatusOk, zylrSetBoundBox_32f(origin, 1, &b));
  // These bounds are denormal, so the check also fails if the margin is flushed to zero.
  EXPECT_EQ(Bits(1.1756894e-42f), Bits(b.maxY));
  EXPECT_EQ(Bits(-1.1756894e-42f), Bits(b.minY));

  // A negative count behaves like zero here: the call succeeds and still writes the inverted box.
  ASSERT_EQ(StatusOk, zylrSetBoundBox_32f(origin, -4, &b));
  EXPECT_EQ(Bits(3.4024831e+38f), Bits(b.minX));
  EXPECT_EQ(Bits(-3.4024831e+38f), Bits(b.maxZ));
}

TEST(BoundBox, MatchesMinMaxOverAnyCount) {
  // Counts around the eight-vertex passes.
  const rt_test::Mesh m = rt_test::RandomMesh(10, 0.5f, 3);
  // Ten triangles supply 30 vertices, the upper limit of this loop. The range takes in counts
  // below eight, exact multiples of eight and remainders.
  for (int n = 1; n <= 30; ++n) {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::fmin(lo[a], m.vertices[i * 3 + a]);
        hi[a] = std::fmax(hi[a], m.vertices[i * 3 + a]);
      }
    float big = FLT_MIN;
    for (int a = 0; a < 3; ++a) big = std::fmax(big, std::fmax(std::fabs(lo[a]), std::fabs(hi[a])));
    const float margin = big * 1e-4f;
    BoundBox b;
    ASSERT_EQ(StatusOk, zylrSetBoundBox_32f(m.vertices.data(), n, &b));
    // Exact equality is fair because minimum and maximum do not round, and the reference applies
    // the same single multiplication and addition in float.
    EXPECT_EQ(lo[0] - margin, b.minX);
    EXPECT_EQ(lo[2] - margin, b.minZ);
    EXPECT_EQ(hi[1] + margin, b.maxY);
  }
}

TEST(BoundBox, NullPointersInOrderWriteNothing) {
  Guarded<BoundBox> box(1);
  const auto snap = box.Snapshot();
  const float v[3] = {1, 2, 3};
  EXPECT_EQ(StatusNullPointer, zylrSetBoundBox_32f(nullptr, 1, box.data()));
  EXPECT_EQ(StatusNullPointer, zylrSetBoundBox_32f(nullptr, 1, nullptr));
  EXPECT_EQ(StatusNullPointer, zylrSetBoundBox_32f(v, 1, nullptr));  // the box is checked too
  EXPECT_TRUE(box.Unchanged(snap));
}

// ---- Normals -------------------------------------------------------------

TEST(TriangleNormal, WorkedExamples) {
  Mesh m;
  // Taken three at a time: a triangle facing z, one in the plane x + y + z = 1 with normal
  // components 1/sqrt(3), a collinear one, and one with legs of 1e-5. The last has a cross product
  // of only 1e-10 and is expected to give a zero normal, just like the collinear one.
  const float p[][3] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 0, 0}, {0, 1, 0},
                        {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0},
                        {1e-5f, 0, 0}, {0, 1e-5f, 0}};
  for (int i = 0; i < 4; ++i) m.AddTriangle(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
  Guarded<float> n(12);
  ASSERT_EQ(StatusOk, zylrTriangleNormal_32f(m.vertices.data(), m.triangles.data(), n.data(), 4));
  const float want[12] = {0, 0, 1, 0.57735026f, 0.57735026f, 0.57735026f, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Bits(want[i]), Bits(n[i])) << i;
  EXPECT_TRUE(n.GuardsIntact());

  // The tiny triangle still gets a valid record.
  TriangleAccel r;
  // Offset 12 skips three triangles of four ints. The mask drops the top bit, leaving 33 for a
  // z-dominant record.
  zylrTriangleAccelInit(&r, m.vertices.data(), m.triangles.data() + 12, 1);
  EXPECT_EQ(33, r.axes & 0x7FFFFFFF);
}

TEST(TriangleNormal, MatchesDoubleReferenceForEveryCount) {
  const Mesh m = rt_test::RandomMesh(40, 0.3f, 11);
  for (int nTri = 0; nTri <= 21; ++nTri) {
    Guarded<float> n(static_cast<size_t>(nTri) * 3 + 1, 4);  // odd offset: no alignment assumed
    ASSERT_EQ(StatusOk,
              zylrTriangleNormal_32f(m.vertices.data(), m.triangles.data(), n.data(), nTri));
    for (int i = 0; i < nTri; ++i) {
      double e1[3], e2[3];
      for (int a = 0; a < 3; ++a) {
        e1[a] = double(m.Vertex(i, 0)[a]) - m.Vertex(i, 2)[a];
        e2[a] = double(m.Vertex(i, 1)[a]) - m.Vertex(i, 2)[a];
      }
      const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
      const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      // Equality with the rounded double result means the normals need double precision inside;
      // plain float arithmetic would miss some last bits.
      for (int a = 0; a < 3; ++a) EXPECT_EQ(static_cast<float>(c[a] / len), n[i * 3 + a]);
    }
    EXPECT_EQ(Bits(n[static_cast<size_t>(nTri) * 3]), 0x33333333u);  // one past: untouched
    EXPECT_TRUE(n.GuardsIntact());
  }
}

// The bytes must not depend on how the triangles are divided among threads, so results for 1, 8
// and 3 threads are compared with memcmp.
TEST(TriangleNormal, IdenticalForOneAndEightThreads) {
  Mesh m = rt_test::RandomMesh(1001, 0.2f, 5);
  const float z[3] = {0, 0, 0};
  m.AddTriangle(z, z, z);  // degenerate among them
  const int nTri = m.nTri();
  std::vector<std::vector<float>> results;
  for (int threads : {1, 8, 3}) {
    zylSetNumThreads(threads);
    // No component of a unit or zero normal can be -7, so an element skipped in one of the runs
    // shows up as a difference.
    std::vector<float> n(static_cast<size_t>(nTri) * 3, -7.0f);
    EXPECT_EQ(StatusOk,
              zylrTriangleNormal_32f(m.vertices.data(), m.triangles.data(), n.data(), nTri));
    results.push_back(n);
  }
  zylSetNumThreads(0);
  EXPECT_EQ(0, std::memcmp(results[0].data(), results[1].data(), results[0].size() * 4));
  EXPECT_EQ(0, std::memcmp(results[0].data(), results[2].data(), results[0].size() * 4));
  // The degenerate triangle was added last, so the final element is the z of its zero normal.
  EXPECT_EQ(0.0f, results[1].back());
}

TEST(TriangleNormal, NullPointersInOrderWriteNothing) {
  const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int32_t t[4] = {0, 1, 2, 0};
  Guarded<float> n(3);
  const auto snap = n.Snapshot();
  EXPECT_EQ(StatusNullPointer, zylrTriangleNormal_32f(nullptr, nullptr, nullptr, 1));
  EXPECT_EQ(StatusNullPointer, zylrTriangleNormal_32f(nullptr, t, n.data(), 1));
  EXPECT_EQ(StatusNullPointer, zylrTriangleNormal_32f(v, nullptr, n.data(), 1));
  EXPECT_EQ(StatusNullPointer, zylrTriangleNormal_32f(v, t, nullptr, 1));
  EXPECT_EQ(StatusOk, zylrTriangleNormal_32f(v, t, n.data(), 0));
  EXPECT_EQ(StatusOk, zylrTriangleNormal_32f(v, t, n.data(), -2));
  EXPECT_TRUE(n.Unchanged(snap));
}

}  // namespace
