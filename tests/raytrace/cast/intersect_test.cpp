/*
 * Casts single rays and segments at small hand-built scenes and compares the triangle, distance
 * and weights with values worked out by hand. CastOne and CastAny wrap one ray in a 1 by 1 block
 * and run it through CastBlock with preset outputs, so a test can tell a written value from one
 * left alone. Some tests then replace the scene's box or tree words, which steers the traversal
 * while the triangles stay the same. The last tests cast nothing and check which block sizes and
 * plane addresses the vector path accepts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/scene.h"
#include "tests/support/guarded.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::Cast;
using rt_test::CastBlock;
using rt_test::Kernel;
using rt_test::Mesh;
using rt_test::Out;
using rt_test::RaySet;
using rt_test::Scene;
using rt_test::ZTriangle;
using testing_support::Guarded;
using V3 = std::array<float, 3>;

// A miss gives trngl -1 and hands back dist, w0 and w1 as they went in. The third weight is not
// stored: it is 1 - w0 - w1, so 0.25 and 0.25 leave 0.5.
struct Hit {
  int32_t trngl;
  float dist, w0, w1;
};

// One ray through the export; its weights start at -9 and its triangle at 77.
Hit CastOne(Cast cast, const Scene& s, const V3& o, const V3& d, float dist) {
  RaySet r;
  r.Add(o.data(), d.data(), dist);
  // Neither preset can pass for a result: a miss reads -1, not 77, so a 77 coming back means the
  // index was not written, and a -9 means the weights were left alone.
  r.w0 = r.w1 = {-9.0f};
  r.tr = {77};
  const Out out = CastBlock(cast, Kernel::Export, s, r, o.data(), 1, 1);
  return Hit{out.tr[0], out.dist[0], out.w0[0], out.w1[0]};
}

Hit CastEye(const Scene& s, const V3& eye, const V3& d, float dist) {
  return CastOne(Cast::Eye, s, eye, d, dist);
}

Hit CastMO(const Scene& s, const V3& o, const V3& d, float dist) {
  return CastOne(Cast::OwnOrigin, s, o, d, dist);
}

// A blocked segment has its triangle in occluder and its mask turned to -1. Otherwise occluder is
// -1 and mask keeps its input value.
struct AnyResult {
  int32_t occluder, mask;
};

// Here d is the whole segment from p to its far end, not just a direction, so the export takes no
// distance and the 0.0f only fills the slot in the RaySet. With d = (0, 0, 10) a triangle at z = 5
// is met halfway, at 0.5.
AnyResult CastAny(const Scene& s, const V3& p, const V3& d, int32_t mask) {
  RaySet r;
  r.Add(p.data(), d.data(), 0.0f, mask);
  r.tr = {77};
  const Out out = CastBlock(Cast::Any, Kernel::Export, s, r, p.data(), 1, 1);  // sees no box
  return AnyResult{out.tr[0], out.mask[0]};
}

const V3 kOrigin = {0, 0, 0};
const V3 kPlusZ = {0, 0, 1};

TEST(Intersect, EyeRayWorkedExample) {
  const Scene s(ZTriangle());
  const Hit h = CastEye(s, kOrigin, kPlusZ, 100.0f);
  EXPECT_EQ(0, h.trngl);
  EXPECT_EQ(5.0f, h.dist);
  EXPECT_EQ(0.25f, h.w0);  // (0, 0, 5) is a quarter A, a quarter B, half C
  EXPECT_EQ(0.25f, h.w1);

  const Hit edge = CastEye(s, kOrigin, kPlusZ, 5.0f);  // t < dist is required
  EXPECT_EQ(-1, edge.trngl);
  // The triangle is found at t = 5 but rejected, and its distance and weights must not reach the
  // outputs.
  EXPECT_EQ(5.0f, edge.dist);
  EXPECT_EQ(-9.0f, edge.w0);
}

TEST(Intersect, OwnOriginAcceptanceMargin) {
  const Scene s(ZTriangle());
  // The hit is at t = 5 in both casts. A limit only 0.00001 beyond it is refused and one 0.0001
  // beyond it is accepted, so this kernel needs a small gap where the eye kernel compares t < dist
  // directly.
  EXPECT_EQ(-1, CastMO(s, kOrigin, kPlusZ, 5.00001f).trngl);
  const Hit h = CastMO(s, kOrigin, kPlusZ, 5.0001f);
  EXPECT_EQ(0, h.trngl);
  EXPECT_EQ(5.0f, h.dist);
  EXPECT_EQ(0.25f, h.w0);
  EXPECT_EQ(0.25f, h.w1);
}

TEST(Intersect, ParallelComponentOnTheBoxFace) {
  Scene s(ZTriangle());
  // Only the box changes; the triangle is still hit at z = 5. The ray has no x component, so it
  // stays on the face x = 0 for its whole length. The two kernels differ here: own-origin counts
  // it as outside, eye as inside.
  s.box = BoundBox{0, -10, -10, 10, 10, 10};  // origin on the min-x face
  const Hit mo = CastMO(s, kOrigin, kPlusZ, 100.0f);
  EXPECT_EQ(-1, mo.trngl);
  EXPECT_EQ(100.0f, mo.dist);
  const Hit eye = CastEye(s, kOrigin, kPlusZ, 100.0f);
  EXPECT_EQ(0, eye.trngl);
  EXPECT_EQ(5.0f, eye.dist);
}

TEST(Intersect, RayMissingTheBoxOrWithNoRoomKeepsItsInputs) {
  const Scene s(ZTriangle());
  const V3 away = {0, 0, -1};
  for (const Hit& h : {CastEye(s, kOrigin, away, 100.0f), CastMO(s, kOrigin, away, 100.0f)}) {
    EXPECT_EQ(-1, h.trngl);
    EXPECT_EQ(100.0f, h.dist);
    EXPECT_EQ(-9.0f, h.w0);
  }
  // With dist 0 or below no t in front of the origin can be smaller, so the ray misses although it
  // points straight at the triangle.
  EXPECT_EQ(-1, CastEye(s, kOrigin, kPlusZ, 0.0f).trngl);
  EXPECT_EQ(-1, CastMO(s, kOrigin, kPlusZ, -3.0f).trngl);
}

// Two triangles of a square sharing its diagonal through (0, 0, 5).
Mesh SharedEdge() {
  Mesh m;
  const float p00[3] = {-1, -1, 5}, p11[3] = {1, 1, 5}, p01[3] = {-1, 1, 5}, p10[3] = {1, -1, 5};
  m.AddTriangle(p00, p11, p01);
  m.AddTriangle(p00, p10, p11);
  return m;
}

// Both triangles are hit at the same t = 5, and a later hit must be strictly nearer to replace an
// earlier one. The order of the leaf's list therefore decides, not the triangle number.
TEST(Intersect, SharedEdgeGoesToTheTriangleTestedFirst) {
  Scene s(SharedEdge());
  EXPECT_EQ(0, CastEye(s, kOrigin, kPlusZ, 100.0f).trngl);
  EXPECT_EQ(0, CastMO(s, kOrigin, kPlusZ, 100.0f).trngl);
  EXPECT_EQ(0, CastAny(s, kOrigin, V3{0, 0, 10}, 0).occluder);
  // A leaf listing them the other way round.
  s.SetTreeWords({-16, 2, 0, 0, 1, 0});
  EXPECT_EQ(1, CastEye(s, kOrigin, kPlusZ, 100.0f).trngl);
  EXPECT_EQ(1, CastMO(s, kOrigin, kPlusZ, 100.0f).trngl);
  EXPECT_EQ(1, CastAny(s, kOrigin, V3{0, 0, 10}, 0).occluder);
}

TEST(Intersect, TriangleInSeveralLeavesIsReportedOnce) {
  Scene s(ZTriangle());
  // The origin's x equals the split value used below, so the ray starts exactly on the plane and
  // the positive x direction carries it into the upper child.
  const V3 o = {0.1f, -0.2f, 0};
  const V3 d = {0.01f, 0.02f, 1};
  const Hit oneLeaf = CastMO(s, o, d, 100.0f);
  const Hit eyeOneLeaf = CastEye(s, o, d, 100.0f);
  ASSERT_EQ(0, oneLeaf.trngl);
  // Root split at x = 0.1; both children list triangle 0 (lists at 32 and 36).
  float split = 0.1f;
  int32_t splitBits;
  std::memcpy(&splitBits, &split, 4);
  // The root's children sit at bytes 16 and 24. Each leaf's offset counts from the leaf itself,
  // hence 32 - 16 and 36 - 24. The split value is stored as raw float bits, which is why it was
  // copied with memcpy.
  s.SetTreeWords({16 | 0, splitBits, 0, 0, -(32 - 16), 1, -(36 - 24), 1, 0, 0});
  for (const Hit& h : {CastMO(s, o, d, 100.0f), CastEye(s, o, d, 100.0f)}) {
    EXPECT_EQ(0, h.trngl);
    // Bits are compared so that testing the triangle again, or by the other kernel, may not change
    // even the last digit.
    EXPECT_EQ(Bits(oneLeaf.dist), Bits(h.dist));
    EXPECT_EQ(Bits(oneLeaf.w0), Bits(h.w0));
    EXPECT_EQ(Bits(oneLeaf.w1), Bits(h.w1));
  }
  EXPECT_EQ(Bits(eyeOneLeaf.dist), Bits(CastEye(s, o, d, 100.0f).dist));
}

TEST(Intersect, DegenerateRecordIsPassedOver) {
  Mesh m;
  const float a[3] = {0, 0, 3}, b[3] = {1, 1, 3}, c[3] = {2, 2, 3};  // collinear, in front
  m.AddTriangle(a, b, c);
  const Mesh z = ZTriangle();
  const float* v = z.vertices.data();
  m.AddTriangle(v, v + 3, v + 6);
  const Scene s(m);
  // An axes value of 0 marks a triangle with no usable plane. It keeps its index, so the good
  // triangle behind it must be reported as 1.
  ASSERT_EQ(0, s.accel[0].axes);
  EXPECT_EQ(1, CastEye(s, kOrigin, kPlusZ, 100.0f).trngl);
  EXPECT_EQ(1, CastMO(s, kOrigin, kPlusZ, 100.0f).trngl);
  EXPECT_EQ(1, CastAny(s, kOrigin, V3{0, 0, 10}, 0).occluder);
}

TEST(Intersect, NearestOfSeveralAlongTheRay) {
  Mesh m;
  for (float z : {9.0f, 4.0f, 7.0f}) {
    const float a[3] = {-1, -1, z}, b[3] = {1, -1, z}, c[3] = {0, 1, z};
    m.AddTriangle(a, b, c);
  }
  const Scene s(m);
  const Hit eye = CastEye(s, kOrigin, kPlusZ, 100.0f);
  EXPECT_EQ(1, eye.trngl);
  EXPECT_EQ(4.0f, eye.dist);
  EXPECT_EQ(1, CastMO(s, kOrigin, kPlusZ, 100.0f).trngl);
  // From z = 5 the triangle at 4 is behind the eye, and the one at 7 (index 2, t = 2) beats the
  // one at 9 (index 0, t = 4).
  EXPECT_EQ(2, CastEye(s, V3{0, 0, 5}, kPlusZ, 100.0f).trngl);
}

TEST(IntersectAny, SegmentEnds) {
  const Scene s(ZTriangle());
  const AnyResult mid = CastAny(s, kOrigin, V3{0, 0, 10}, 3);
  EXPECT_EQ(0, mid.occluder);
  EXPECT_EQ(-1, mid.mask);
  // The far end itself does not count: the triangle is met at 5 / 5 = 1. In the next case it lies
  // at 5 / 4 = 1.25, past the end.
  const AnyResult atEnd = CastAny(s, kOrigin, V3{0, 0, 5}, 3);
  EXPECT_EQ(-1, atEnd.occluder);
  EXPECT_EQ(3, atEnd.mask);
  const AnyResult beyond = CastAny(s, kOrigin, V3{0, 0, 4}, 0);
  EXPECT_EQ(-1, beyond.occluder);
  EXPECT_EQ(0, beyond.mask);
  // A negative mask on input switches the ray off, so the triangle halfway along is not reported
  // and the mask stays -5.
  const AnyResult inactive = CastAny(s, kOrigin, V3{0, 0, 10}, -5);
  EXPECT_EQ(-1, inactive.occluder);
  EXPECT_EQ(-5, inactive.mask);
}

TEST(IntersectAny, TinyComponentsOfEitherSignCountAsParallel) {
  // Root split at x = 0; the occluder lies in the upper child only and the
  // segment runs just above the split plane.
  Mesh m;
  const float a[3] = {0.0001f, -1, 5}, b[3] = {3, -1, 5}, c[3] = {3, 1, 5};
  m.AddTriangle(a, b, c);
  Scene s(m);
  // The lower child has count 0 and the upper one lists triangle 0 at byte 32. At z = 5 the
  // segment is at x = 2, inside the triangle, since dx moves it by at most 5e-10.
  s.SetTreeWords({16 | 0, 0, 0, 0, -8, 0, -(32 - 24), 1, 0, 0});
  const V3 p = {2.0f, 0, 0};
  for (float dx : {1e-9f, -1e-9f, 0.0f, -0.0f}) {
    SCOPED_TRACE(dx);
    const AnyResult r = CastAny(s, p, V3{dx, 0, 10}, 0);
    EXPECT_EQ(0, r.occluder);
  }
  // The same segment with the occluder listed below the split is never tested.
  s.SetTreeWords({16 | 0, 0, 0, 0, -(32 - 16), 1, -8, 0, 0, 0});
  EXPECT_EQ(-1, CastAny(s, p, V3{-1e-9f, 0, 10}, 0).occluder);
  EXPECT_EQ(-1, CastAny(s, p, V3{1e-9f, 0, 10}, 0).occluder);
}

TEST(Intersect, EmptyBlocksWriteNothing) {
  const Scene s(ZTriangle());
  const IntersectScene scene = s.View();
  Guarded<float> dx(8), dy(8), dz(8), ox(8), oy(8), oz(8), dist(8), w0(8), w1(8);
  Guarded<int32_t> tr(8), occ(8), mask(8);
  const float* dir[3] = {dx.data(), dy.data(), dz.data()};
  const float* org[3] = {ox.data(), oy.data(), oz.data()};
  float* hit[2] = {w0.data(), w1.data()};
  const auto sDist = dist.Snapshot(), sW0 = w0.Snapshot(), sW1 = w1.Snapshot(),
             sTr = tr.Snapshot(), sOcc = occ.Snapshot(), sMask = mask.Snapshot();
  // Zero and negative sizes are not errors here. The pair -1, -1 matters because its product is
  // positive, so testing w * h alone would let it through.
  const int sizes[][2] = {{0, 4}, {4, 0}, {0, 0}, {-4, 4}, {-1, -1}, {3, -2}};
  for (const auto& wh : sizes) {
    const int w = wh[0], h = wh[1];
    EXPECT_EQ(StatusOk, zylrIntersectMO_32f(org, dir, dist.data(), hit, tr.data(), &scene, w, h));
    EXPECT_EQ(StatusOk, zylrIntersectEyeSO_32f(kOrigin.data(), dir, dist.data(), hit, tr.data(),
                                               &scene, w, h));
    EXPECT_EQ(StatusOk, zylrIntersectAnySO_32f(kOrigin.data(), dir, occ.data(), mask.data(), w, h,
                                               &scene));
  }
  EXPECT_TRUE(dist.Unchanged(sDist));
  EXPECT_TRUE(w0.Unchanged(sW0));
  EXPECT_TRUE(w1.Unchanged(sW1));
  EXPECT_TRUE(tr.Unchanged(sTr));
  EXPECT_TRUE(occ.Unchanged(sOcc));
  EXPECT_TRUE(mask.Unchanged(sMask));
}

// ---- Dispatch predicate ---------------------------------------------------

TEST(IntersectDispatch, SizesAndAlignment) {
  // Rows of 64 floats are 256 bytes long, so each row starts on a 16-byte boundary like the array
  // itself.
  alignas(16) static float planes[12][64];
  const void* aligned[3] = {planes[0], planes[1], planes[2]};
  EXPECT_TRUE(VectorPathFits(8, 4, aligned, 3));
  EXPECT_TRUE(VectorPathFits(4, 4, aligned, 3));
  EXPECT_TRUE(VectorPathFits(0, 4, aligned, 3));  // the kernel then writes nothing
  EXPECT_FALSE(VectorPathFits(6, 4, aligned, 3));
  EXPECT_FALSE(VectorPathFits(4, 5, aligned, 3));
  EXPECT_FALSE(VectorPathFits(1, 1, aligned, 3));
  const void* oneOff[3] = {planes[0], planes[1] + 1, planes[2]};
  EXPECT_FALSE(VectorPathFits(4, 4, oneOff, 3));
  // Being aligned to 8 bytes is not enough; the vector path needs 16.
  const void* eightOff[3] = {planes[0], planes[1], reinterpret_cast<const char*>(planes[2]) + 8};
  EXPECT_FALSE(VectorPathFits(4, 4, eightOff, 3));
}

TEST(IntersectDispatch, EveryStreamedPlaneIsTested) {
  alignas(16) static float f[10][64];
  alignas(16) static int32_t n[2][64];
  const float* org[3] = {f[0], f[1], f[2]};
  const float* dir[3] = {f[3], f[4], f[5]};
  float* hit[2] = {f[6], f[7]};
  float* dist = f[8];
  EXPECT_TRUE(VectorPathFitsMO(org, dir, dist, hit, n[0], 8, 4));
  EXPECT_TRUE(VectorPathFitsEye(dir, dist, hit, n[0], 8, 4));
  EXPECT_TRUE(VectorPathFitsAny(dir, n[0], n[1], 8, 4));
  EXPECT_FALSE(VectorPathFitsMO(org, dir, dist, hit, n[0], 6, 4));
  EXPECT_FALSE(VectorPathFitsEye(dir, dist, hit, n[0], 8, 6));
  EXPECT_FALSE(VectorPathFitsAny(dir, n[0], n[1], 4, 2));

  // Shift each plane by one element in turn.
  for (int p = 0; p < 10; ++p) {
    const float* o2[3] = {org[0], org[1], org[2]};
    const float* d2[3] = {dir[0], dir[1], dir[2]};
    float* h2[2] = {hit[0], hit[1]};
    float* dist2 = dist;
    int32_t* t2 = n[0];
    switch (p) {
      case 0: case 1: case 2: o2[p] += 1; break;
      case 3: case 4: case 5: d2[p - 3] += 1; break;
      case 6: case 7: h2[p - 6] += 1; break;
      case 8: dist2 += 1; break;
      default: t2 += 1;
    }
    EXPECT_FALSE(VectorPathFitsMO(o2, d2, dist2, h2, t2, 8, 4)) << p;
    if (p >= 3) {
      EXPECT_FALSE(VectorPathFitsEye(d2, dist2, h2, t2, 8, 4)) << p;
    } else {
      EXPECT_TRUE(VectorPathFitsEye(d2, dist2, h2, t2, 8, 4)) << p;  // origins not streamed
    }
    // The any-hit kernel streams only directions, occluders and masks. Step 9 shifts the plane
    // passed as occluders; the mask plane is shifted after the loop.
    if ((p >= 3 && p <= 5) || p == 9) {
      EXPECT_FALSE(VectorPathFitsAny(d2, t2, n[1], 8, 4)) << p;
    }
  }
  EXPECT_FALSE(VectorPathFitsAny(dir, n[0], n[1] + 1, 8, 4));
}

}  // namespace
