// Flat and smooth surface normals at the hits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raytrace/shade/shade.h"
#include "tests/raytrace/support/shade_planes.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::FromBits;
using rt_test::kMaxLen;
using rt_test::kMaxOffset;
using rt_test::Plane;
using rt_test::Random;
using rt_test::SameBits;
using rt_test::Triple;

// Allowed difference of the estimate-plus-Newton path from the exact unit
// normal, per component: the refined estimate is good to about 2^-22
// relative, plus a few roundings.
constexpr double kSmoothVectorTol = 1.5e-6;
// The scalar path: one square root and one division per component.
constexpr double kSmoothScalarTol = 4 * FLT_EPSILON;

// Valid triangle numbers are 0 to 6. A flat normal array holds three floats per triangle, 21 in
// all, so triangle 6 reads elements 18 to 20.
constexpr int kTriangles = 7;

// Triangle numbers of a test block: runs of one triangle over whole quads,
// misses, and mixed quads.
void FillTriangles(Random& rnd, int32_t* t, int len) {
  for (int i = 0; i < len; ++i) {
    const int quad = i / 4;
    // The quad number steps through the triangles: quad 0 gets triangle 0, quad 3 gets 15 % 7 = 1
    // and quad 6 gets 30 % 7 = 2. A short tail after the last whole quad follows the same pattern.
    if (quad % 3 == 0) t[i] = (quad * 5) % kTriangles;         // one triangle per quad
    else if (quad % 3 == 1) t[i] = rnd.Int(0, 5) == 0 ? -1 : rnd.Int(0, kTriangles - 1);
    else t[i] = -rnd.Int(1, 3);                               // all misses
  }
}

// ---- Flat normals ----------------------------------------------------------

TEST(ShadeFlatNormal, NullPointersInOrderWhateverTheLength) {
  Plane<float> tn(3 * kTriangles, 0);
  Plane<int32_t> t(8, 0);
  Triple out(8, 0);
  const auto before = out.Snapshot();
  // Length 0 still has to report the null pointer, so the pointer checks must come before the
  // early return for an empty block.
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrSurfFlatNormal_32f(nullptr, t.p(), out.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrSurfFlatNormal_32f(tn.p(), nullptr, out.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrSurfFlatNormal_32f(tn.p(), t.p(), nullptr, len));
  }
  // Zero and negative lengths both succeed without writing; the snapshot comparison below covers
  // these calls as well as the failing ones.
  EXPECT_EQ(StatusOk, zylrSurfFlatNormal_32f(tn.p(), t.p(), out.ptr, 0));
  EXPECT_EQ(StatusOk, zylrSurfFlatNormal_32f(tn.p(), t.p(), out.ptr, -1));
  EXPECT_EQ(before, out.Snapshot());
}

TEST(ShadeFlatNormal, CopiesWordsAndZeroesMissesOnEveryPath) {
  Plane<float> tn(3 * kTriangles, 0);
  // Every word is distinct and exact in a float, running from -1 to 4, so a wrong triangle or
  // component shows up as a different value.
  for (int i = 0; i < 3 * kTriangles; ++i) tn[i] = 0.25f * i - 1.0f;
  // The quiet bit of this NaN is clear. Arithmetic on the value would set it and change the word,
  // so only a plain copy of the bits passes.
  tn[3] = FromBits(0x7FA00001u);  // a signalling NaN in triangle 1
  tn[5] = FromBits(0xFFC00123u);
  Plane<int32_t> t(8, 0);
  // The first quad is one triangle throughout, the second mixes triangles with misses. -5 is there
  // beside -1 because any negative number counts as a miss.
  const int32_t tri[8] = {1, 1, 1, 1, 1, -1, 6, -5};
  for (int i = 0; i < 8; ++i) t[i] = tri[i];
  // Both kernels are called directly rather than through the exported function, so the four-wide
  // one certainly runs; it gets aligned planes and a multiple of 4.
  for (int path = 0; path < 2; ++path) {
    Triple out(8, 0);
    if (path == 0) scalarSurfFlatNormal_32f(tn.p(), t.p(), out.ptr, 8);
    else ownSurfFlatNormal_32f(tn.p(), t.p(), out.ptr, 8);
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 3; ++c) {
        // Compared as bits because a NaN never equals itself, and because a miss must give +0,
        // which a float comparison could not tell from -0.
        const uint32_t want = tri[i] < 0 ? 0u : Bits(tn[3 * tri[i] + c]);
        EXPECT_EQ(want, Bits(out.at(c, i))) << "path " << path << " element " << i;
      }
    EXPECT_EQ(0x7FA00001u, Bits(out.at(0, 0)));
  }
}

TEST(ShadeFlatNormal, PathsAgreeForEveryLengthAndOffset) {
  Random rnd(11);
  Plane<float> tn(3 * kTriangles, 0);
  rnd.Fill(tn.p(), 3 * kTriangles, -1, 1);
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      // The triangle numbers and the outputs share the offset while the normal array stays
      // aligned, so the offset alone can push the exported call onto the scalar path.
      Plane<int32_t> t(len, off);
      FillTriangles(rnd, t.p(), len);
      Triple scalar(len, off), exported(len, off);
      scalarSurfFlatNormal_32f(tn.p(), t.p(), scalar.ptr, len);
      ASSERT_EQ(StatusOk, zylrSurfFlatNormal_32f(tn.p(), t.p(), exported.ptr, len));
      ASSERT_TRUE(exported.GuardsIntact());
      for (int i = 0; i < len; ++i)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(t[i] < 0 ? 0.0f : tn[3 * t[i] + c], scalar.at(c, i));
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(scalar.ptr[c], exported.ptr[c], len));
      // The four-wide kernel needs aligned streams, so the triangle numbers are copied to an
      // aligned plane first. This way it is compared with the scalar kernel even for blocks whose
      // own offset is not zero.
      if (len % 4 == 0) {
        Plane<int32_t> ta(len, 0);
        for (int i = 0; i < len; ++i) ta[i] = t[i];
        Triple s(len, 0), v(len, 0);
        scalarSurfFlatNormal_32f(tn.p(), ta.p(), s.ptr, len);
        ownSurfFlatNormal_32f(tn.p(), ta.p(), v.ptr, len);
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(s.ptr[c], v.ptr[c], len));
      }
    }
}

// ---- Smooth normals ----------------------------------------------------------

struct SmoothScene {
  static constexpr int kVerts = 9;
  static constexpr int kStride = 4;  // normIndex laid out like the triangle array
  Plane<float> vertNorm;
  Plane<int32_t> normIndex;
  SmoothScene() : vertNorm(3 * kVerts, 0), normIndex(kStride * kTriangles, 0) {
    Random rnd(12);
    rnd.Fill(vertNorm.p(), 3 * kVerts, -1, 1);
    // The fourth entry of each triangle is not a vertex. 99999 is far beyond the 9 vertices, so a
    // kernel that used it as an index would read well outside the 27 floats.
    for (int t = 0; t < kTriangles; ++t)
      for (int k = 0; k < kStride; ++k) normIndex[kStride * t + k] = k == 3 ? 99999 : rnd.Int(0, kVerts - 1);
  }
};

// One random block of hits: triangle numbers and two weight planes, all at the same offset. The
// pointers in hit aim at this object's own planes, so a copied block would still refer to the
// original's weights.
struct SmoothBlock {
  Plane<int32_t> t;
  Plane<float> w0, w1;
  const float* hit[2];
  SmoothBlock(Random& rnd, int len, int off) : t(len, off), w0(len, off), w1(len, off) {
    FillTriangles(rnd, t.p(), len);
    for (int i = 0; i < len; ++i) {
      w0[i] = rnd.Uniform(0, 1);
      // Bounding w1 by 1 - w0 keeps the third weight, 1 - w0 - w1, from going negative: with w0 =
      // 0.7, w1 stays within 0 to 0.3.
      w1[i] = rnd.Uniform(0, 1 - w0[i]);
    }
    hit[0] = w0.p();
    hit[1] = w1.p();
  }
};

// The exact unit normal, or zero for a miss or a short interpolated normal.
void SmoothRef(const SmoothScene& s, int32_t t, double w0, double w1, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (t < 0) return;
  const int32_t* idx = s.normIndex.g.data() + SmoothScene::kStride * t;
  const float* vn = s.vertNorm.g.data();
  double m[3], len2 = 0;
  for (int c = 0; c < 3; ++c) {
    // The third weight is implied by the other two. Working in double keeps the reference's own
    // rounding far below the tolerances it is used to judge.
    m[c] = w0 * vn[3 * idx[0] + c] + w1 * vn[3 * idx[1] + c] + (1 - w0 - w1) * vn[3 * idx[2] + c];
    len2 += m[c] * m[c];
  }
  if (len2 < 2 * FLT_EPSILON) return;  // near the threshold the test does not look
  for (int c = 0; c < 3; ++c) out[c] = m[c] / std::sqrt(len2);
}

TEST(ShadeSmoothNormal, NullPointersInOrderWhateverTheLength) {
  SmoothScene s;
  Random rnd(13);
  SmoothBlock b(rnd, 8, 0);
  Triple out(8, 0);
  const auto before = out.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrSurfSmoothNormal_32f(nullptr, s.normIndex.p(), b.t.p(), b.hit, out.ptr, len, 4));
    EXPECT_EQ(StatusNullPointer, zylrSurfSmoothNormal_32f(s.vertNorm.p(), nullptr, b.t.p(), b.hit, out.ptr, len, 4));
    EXPECT_EQ(StatusNullPointer, zylrSurfSmoothNormal_32f(s.vertNorm.p(), s.normIndex.p(), nullptr, b.hit, out.ptr, len, 4));
    EXPECT_EQ(StatusNullPointer, zylrSurfSmoothNormal_32f(s.vertNorm.p(), s.normIndex.p(), b.t.p(), nullptr, out.ptr, len, 4));
    EXPECT_EQ(StatusNullPointer, zylrSurfSmoothNormal_32f(s.vertNorm.p(), s.normIndex.p(), b.t.p(), b.hit, nullptr, len, 4));
  }
  EXPECT_EQ(StatusOk, zylrSurfSmoothNormal_32f(s.vertNorm.p(), s.normIndex.p(), b.t.p(), b.hit, out.ptr, 0, 4));
  EXPECT_EQ(before, out.Snapshot());
}

TEST(ShadeSmoothNormal, WorkedValuesOnBothPaths) {
  // Vertex normals: 0 = (3, 0, 4), 1 = (0, 0, 1), 2 = (0, 0, -1), 3 = (2^-12, 2^-12, 0).
  Plane<float> vn(12, 0);
  // Vertex 3 has squared length 2^-24 + 2^-24 = 2^-23, which is exactly FLT_EPSILON, so it sits
  // right on the threshold.
  const float v[12] = {3, 0, 4, 0, 0, 1, 0, 0, -1, 1.0f / 4096, 1.0f / 4096, 0};
  for (int i = 0; i < 12; ++i) vn[i] = v[i];
  Plane<int32_t> idx(12, 0);
  const int32_t ix[12] = {0, 1, 2, 1, 2, 0, 3, 0, 0, 1, 1, 0};  // stride 3
  for (int i = 0; i < 12; ++i) idx[i] = ix[i];
  Plane<int32_t> t(4, 0);
  Plane<float> w0(4, 0), w1(4, 0);
  const float* hit[2] = {w0.p(), w1.p()};
  // 0: w0 = 1 gives the first vertex normal normalised, (0.6, 0, 0.8).
  t[0] = 0, w0[0] = 1, w1[0] = 0;
  // 1: (0, 0, 1) and (0, 0, -1) half and half cancel: zero.
  t[1] = 1, w0[1] = 0.5f, w1[1] = 0.5f;
  // 2: squared length exactly FLT_EPSILON: a unit normal on the scalar path only.
  t[2] = 2, w0[2] = 1, w1[2] = 0;
  // 3: a miss.
  t[3] = -1, w0[3] = 1, w1[3] = 0;
  Triple s(4, 0), k(4, 0);
  scalarSurfSmoothNormal_32f(vn.p(), idx.p(), t.p(), hit, s.ptr, 4, 3);
  ownSurfSmoothNormal_32f(vn.p(), idx.p(), t.p(), hit, k.ptr, 4, 3);
  EXPECT_FLOAT_EQ(0.6f, s.at(0, 0));
  EXPECT_EQ(0.0f, s.at(1, 0));
  EXPECT_FLOAT_EQ(0.8f, s.at(2, 0));
  EXPECT_NEAR(0.6, k.at(0, 0), kSmoothVectorTol);
  EXPECT_NEAR(0.8, k.at(2, 0), kSmoothVectorTol);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(0u, Bits(s.at(c, 1)));
    EXPECT_EQ(0u, Bits(k.at(c, 1)));
    EXPECT_EQ(0u, Bits(s.at(c, 3)));
    EXPECT_EQ(0u, Bits(k.at(c, 3)));
    EXPECT_EQ(0u, Bits(k.at(c, 2)));  // not above FLT_EPSILON
  }
  // Here 2^-12 / sqrt(2^-23) = 2^-0.5, about 0.7071. The scalar path therefore keeps a length
  // equal to the threshold, where the four-wide path zeroes it.
  EXPECT_FLOAT_EQ(float(std::sqrt(0.5)), s.at(0, 2));
  EXPECT_FLOAT_EQ(float(std::sqrt(0.5)), s.at(1, 2));
}

TEST(ShadeSmoothNormal, PathsAgreeWithinTheEstimateTolerance) {
  SmoothScene s;
  Random rnd(14);
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      SmoothBlock b(rnd, len, off);
      Triple scalar(len, off), exported(len, off);
      scalarSurfSmoothNormal_32f(s.vertNorm.p(), s.normIndex.p(), b.t.p(), b.hit, scalar.ptr, len, 4);
      ASSERT_EQ(StatusOk, zylrSurfSmoothNormal_32f(s.vertNorm.p(), s.normIndex.p(), b.t.p(), b.hit, exported.ptr, len, 4));
      ASSERT_TRUE(exported.GuardsIntact());
      // Mirrors the dispatch rule: length 8 at offset 0 goes four-wide, length 8 at offset 1 does
      // not. It holds for offsets of 1 to 3 elements; 4 floats are 16 bytes, which would be
      // aligned again.
      const bool vector = len % 4 == 0 && off == 0;
      for (int i = 0; i < len; ++i) {
        double ref[3];
        SmoothRef(s, b.t[i], b.w0[i], b.w1[i], ref);
        // An all-zero reference for a hit means its interpolated normal was too short to judge, so
        // that element is skipped. Misses are still checked.
        const bool checked = b.t[i] < 0 || ref[0] != 0 || ref[1] != 0 || ref[2] != 0;
        for (int c = 0; c < 3; ++c) {
          if (b.t[i] < 0) {
            ASSERT_EQ(0u, Bits(scalar.at(c, i)));
            ASSERT_EQ(0u, Bits(exported.at(c, i)));
          }
          if (!checked) continue;
          ASSERT_NEAR(ref[c], scalar.at(c, i), kSmoothScalarTol);
          ASSERT_NEAR(ref[c], exported.at(c, i), vector ? kSmoothVectorTol : kSmoothScalarTol)
              << "len " << len << " offset " << off << " element " << i;
        }
      }
      // Off the four-wide path the exported function must match the scalar kernel bit for bit, not
      // merely within tolerance.
      if (!vector) {
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(scalar.ptr[c], exported.ptr[c], len));
      }
    }
}

// A NaN squared length: NaN on the scalar path, zero on the four-wide path.
TEST(ShadeSmoothNormal, NaNWeightsDependOnThePath) {
  Plane<float> vn(9, 0);
  for (int i = 0; i < 9; ++i) vn[i] = 1.0f;
  Plane<int32_t> idx(3, 0);
  idx[0] = 0, idx[1] = 1, idx[2] = 2;
  Plane<int32_t> t(4, 0);
  Plane<float> w0(4, 0), w1(4, 0);
  for (int i = 0; i < 4; ++i) t[i] = 0, w0[i] = std::nanf(""), w1[i] = 0;
  const float* hit[2] = {w0.p(), w1.p()};
  Triple s(4, 0), k(4, 0);
  // Stride 0 is harmless here because every element uses triangle 0, whose indices start at
  // element 0 whatever the stride.
  scalarSurfSmoothNormal_32f(vn.p(), idx.p(), t.p(), hit, s.ptr, 4, 0);
  ownSurfSmoothNormal_32f(vn.p(), idx.p(), t.p(), hit, k.ptr, 4, 0);
  // Ordered comparisons with NaN are false: a rule that zeroes what is below the threshold lets
  // NaN through, while one that keeps only what is above it gives zero.
  EXPECT_TRUE(std::isnan(s.at(0, 0)));
  EXPECT_EQ(0u, Bits(k.at(0, 0)));
}

}  // namespace
