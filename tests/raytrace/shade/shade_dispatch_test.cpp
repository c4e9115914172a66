// Which path each shading helper takes: the alignment and length rules, and
// the split of the inline four-wide loops.
#include <gtest/gtest.h>

#include <cstdint>

#include "raytrace/shade/shade.h"
#include "tests/raytrace/support/shade_planes.h"

namespace {

using rt_test::Plane;
using rt_test::Triple;

// Aligned streams, and the same streams one element off.
struct Streams {
  Triple a, b, c;
  Plane<float> f;
  Plane<int32_t> m;
  Streams() : a(16, 0), b(16, 0), c(16, 0), f(16, 0), m(16, 0) {}
};

float* Off(float* p) { return p + 1; }

TEST(ShadeDispatch, AlignmentHelpers) {
  alignas(16) float x[8] = {};
  EXPECT_TRUE(Aligned16(x));
  EXPECT_FALSE(Aligned16(x + 1));
  EXPECT_TRUE(Aligned16(x + 4));
  float* p3[3] = {x, x + 4, x};
  EXPECT_TRUE(Aligned16P3(p3));
  p3[1] = x + 2;
  EXPECT_FALSE(Aligned16P3(p3));
}

TEST(ShadeDispatch, ElementwiseRulesNeedEveryStreamAlignedAndAMultipleOf4) {
  Streams s;
  float* f = s.f.p();
  int32_t* m = s.m.p();
  EXPECT_TRUE(VectorPathDot(s.a.cptr, s.b.cptr, m, f, 8));
  EXPECT_FALSE(VectorPathDot(s.a.cptr, s.b.cptr, m, f, 6));
  EXPECT_FALSE(VectorPathDot(s.a.cptr, s.b.cptr, m + 1, f, 8));
  EXPECT_FALSE(VectorPathDot(s.a.cptr, s.b.cptr, m, Off(f), 8));
  for (int c = 0; c < 3; ++c) {
    // One plane of any triple off: the scalar path.
    const float* saved = s.a.cptr[c];
    s.a.cptr[c] = saved + 1;
    EXPECT_FALSE(VectorPathDot(s.a.cptr, s.b.cptr, m, f, 8));
    EXPECT_FALSE(VectorPathHitPointM0(s.a.cptr, s.b.cptr, f, m, s.c.ptr, 8));
    EXPECT_FALSE(VectorPathDistAttenuation(s.a.cptr, m, f, 8));
    EXPECT_FALSE(VectorPathAddMulMul(f, s.a.cptr, m, s.c.ptr, 8));
    s.a.cptr[c] = saved;
    float* out = s.c.ptr[c];
    s.c.ptr[c] = out + 1;
    EXPECT_FALSE(VectorPathHitPointS0(s.a.cptr, f, m, s.c.ptr, 8));
    EXPECT_FALSE(VectorPathDotChangeNorm(s.a.cptr, m, s.c.ptr, f, 8));
    EXPECT_FALSE(VectorPathMulP3(f, m, s.c.ptr, 8));
    EXPECT_FALSE(VectorPathFlatNormal(f, m, s.c.ptr, 8));
    s.c.ptr[c] = out;
  }
  EXPECT_TRUE(VectorPathHitPointM0(s.a.cptr, s.b.cptr, f, m, s.c.ptr, 4));
  EXPECT_FALSE(VectorPathHitPointM0(s.a.cptr, s.b.cptr, Off(f), m, s.c.ptr, 4));
  EXPECT_TRUE(VectorPathHitPointS0(s.a.cptr, f, m, s.c.ptr, 12));
  EXPECT_FALSE(VectorPathHitPointS0(s.a.cptr, f, m + 2, s.c.ptr, 12));
  EXPECT_TRUE(VectorPathDistAttenuation(s.a.cptr, m, f, 16));
  EXPECT_FALSE(VectorPathDistAttenuation(s.a.cptr, m, f, 15));
  EXPECT_TRUE(VectorPathDotChangeNorm(s.a.cptr, m, s.c.ptr, f, 4));
  EXPECT_FALSE(VectorPathDotChangeNorm(s.a.cptr, m, s.c.ptr, Off(f), 4));
  EXPECT_TRUE(VectorPathMulP3(f, m, s.c.ptr, 4));
  EXPECT_FALSE(VectorPathMulP3(Off(f), m, s.c.ptr, 4));
  EXPECT_FALSE(VectorPathMulP3(f, m, s.c.ptr, 5));
  EXPECT_TRUE(VectorPathAddMulMul(f, s.a.cptr, m, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathAddMulMul(Off(f), s.a.cptr, m, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathAddMulMul(f, s.a.cptr, m + 3, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathAddMulMul(f, s.a.cptr, m, s.c.ptr, 2));
}

TEST(ShadeDispatch, NormalRulesIncludeTheTriangleData) {
  Streams s;
  const float* f = s.f.p();
  const int32_t* m = s.m.p();
  const float* hit[2] = {s.b.cptr[0], s.b.cptr[1]};
  EXPECT_TRUE(VectorPathFlatNormal(f, m, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathFlatNormal(f + 1, m, s.c.ptr, 8));  // the normal array too
  EXPECT_FALSE(VectorPathFlatNormal(f, m + 1, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathFlatNormal(f, m, s.c.ptr, 7));
  EXPECT_TRUE(VectorPathSmoothNormal(f, m, m, hit, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathSmoothNormal(f + 3, m, m, hit, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathSmoothNormal(f, m + 1, m, hit, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathSmoothNormal(f, m, m + 1, hit, s.c.ptr, 8));
  EXPECT_FALSE(VectorPathSmoothNormal(f, m, m, hit, s.c.ptr, 10));
  hit[1] += 1;
  EXPECT_FALSE(VectorPathSmoothNormal(f, m, m, hit, s.c.ptr, 8));
}

TEST(ShadeDispatch, RayRulesChooseBetweenTwins) {
  Streams s;
  // Eye rays: any width that is a multiple of 4 goes four-wide; alignment picks the twin.
  EXPECT_TRUE(VectorPathCastEye(4));
  EXPECT_TRUE(VectorPathCastEye(640));
  EXPECT_FALSE(VectorPathCastEye(6));
  EXPECT_TRUE(AlignedCastEye(s.c.ptr));
  s.c.ptr[2] += 1;
  EXPECT_FALSE(AlignedCastEye(s.c.ptr));
  s.c.ptr[2] -= 1;
  // Reflection: multiple of 4 at any alignment; ten aligned planes for the aligned twin.
  EXPECT_TRUE(VectorPathReflection(8));
  EXPECT_FALSE(VectorPathReflection(9));
  EXPECT_TRUE(AlignedReflection(s.a.cptr, s.m.p(), s.b.cptr, s.c.ptr));
  EXPECT_FALSE(AlignedReflection(s.a.cptr, s.m.p() + 1, s.b.cptr, s.c.ptr));
  s.b.cptr[1] += 1;
  EXPECT_FALSE(AlignedReflection(s.a.cptr, s.m.p(), s.b.cptr, s.c.ptr));
  s.b.cptr[1] -= 1;
  // Shadow: always four-wide; twelve aligned planes for the aligned twin.
  float* dotRay = s.f.p();
  const float* dotIn = s.f.p();
  EXPECT_TRUE(AlignedShadow(dotIn, s.a.cptr, s.b.cptr, s.m.p(), dotRay, s.c.ptr));
  EXPECT_FALSE(AlignedShadow(dotIn + 1, s.a.cptr, s.b.cptr, s.m.p(), dotRay, s.c.ptr));
  EXPECT_FALSE(AlignedShadow(dotIn, s.a.cptr, s.b.cptr, s.m.p() + 1, dotRay, s.c.ptr));
  EXPECT_FALSE(AlignedShadow(dotIn, s.a.cptr, s.b.cptr, s.m.p(), dotRay + 2, s.c.ptr));
  s.a.cptr[0] += 1;
  EXPECT_FALSE(AlignedShadow(dotIn, s.a.cptr, s.b.cptr, s.m.p(), dotRay, s.c.ptr));
}

TEST(ShadeDispatch, InlineLoopSplit) {
  struct Case {
    uintptr_t address;
    ptrdiff_t len, head, bodyEnd;
  };
  const Case cases[] = {
      {0x1000, 8, 0, 8},     // aligned: all four at a time
      {0x1000, 10, 0, 8},    // then two one at a time
      {0x1004, 10, 3, 7},    // three to reach the boundary
      {0x1008, 10, 2, 10},
      {0x100C, 10, 1, 9},
      {0x1004, 6, 6, 6},     // too short for a whole step after the head
      {0x1004, 7, 3, 7},
      {0x1000, 3, 3, 3},     // below 4: one at a time
      {0x1002, 40, 40, 40},  // not 4-byte aligned: one at a time
      {0x1001, 8, 8, 8},
      {0x1000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const InlineSplit s = SplitInlineLoop(c.address, c.len);
    EXPECT_EQ(c.head, s.head) << std::hex << c.address << std::dec << " len " << c.len;
    EXPECT_EQ(c.bodyEnd, s.bodyEnd) << std::hex << c.address << std::dec << " len " << c.len;
  }
}

TEST(ShadeDispatch, Int32ProductsWrap) {
  EXPECT_EQ(12, Int32Product(3, 4));
  EXPECT_EQ(-12, Int32Product(-3, 4));
  EXPECT_EQ(INT32_MIN, Int32Product(65536, 32768));
  EXPECT_EQ(-2, Int32Product(INT32_MAX, 2));
}

}  // namespace
