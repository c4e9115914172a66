// Dot products, distance attenuation and masked arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "raytrace/shade/shade.h"
#include "tests/raytrace/support/shade_planes.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::FromBits;
using rt_test::kMaxLen;
using rt_test::kMaxOffset;
using rt_test::Near;
using rt_test::Plane;
using rt_test::Random;
using rt_test::SameBits;
using rt_test::Triple;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Operands of one call: two triples, a scalar plane, a mask, with each stream
// at its own element offset so that the side streams of the inline loops are
// misaligned against the guiding one.
struct Operands {
  // Each triple is three separate component planes, reached as ptr[c] or at(c, i). Several tests
  // use b or a as the in-place operand.
  Triple a, b;
  Plane<float> s, out;
  Plane<int32_t> mask;
  // With off = 1, for instance, a's planes start at 1, 2 and 3, b's at 0, 1 and 2, s at 1, out at
  // 3 and the mask at 2. No single shift can therefore align all the streams together.
  Operands(int len, int off, uint32_t seed)
      : a(len, off, (off + 1) % 4, (off + 2) % 4),
        b(len, (off + 3) % 4, off, (off + 1) % 4),
        s(len, off),
        out(len, (off + 2) % 4),
        mask(len, (off + 1) % 4) {
    // The seed takes in length and offset so that different shapes run on different numbers. The
    // out plane is filled too, because the in-place calls read it as an operand.
    Random rnd(seed + len * 4 + off);
    rnd.Fill(a, len, -3, 3);
    rnd.Fill(b, len, -3, 3);
    rnd.Fill(s.p(), len, -3, 3);
    rnd.Fill(out.p(), len, -3, 3);
    rnd.FillMask(mask.p(), len);
  }
  // The same data with every stream aligned, for the aligned kernels.
  explicit Operands(const Operands& o, int len)
      : a(len, 0), b(len, 0), s(len, 0), out(len, 0), mask(len, 0) {
    // Copies by element index, since the same element sits at different offsets in the source and
    // here. The copy holds the values of this moment, so tests of in-place calls must make it
    // before the call.
    for (int i = 0; i < len; ++i) {
      for (int c = 0; c < 3; ++c) {
        a.at(c, i) = o.a.ptr[c][i];
        b.at(c, i) = o.b.ptr[c][i];
      }
      s[i] = o.s.g[i];
      out[i] = o.out.g[i];
      mask[i] = o.mask.g[i];
    }
  }
};

// ---- Dot products ----------------------------------------------------------

TEST(ShadeDot, NullPointersInOrderWhateverTheLength) {
  // The null checks come before the length check, so a null pointer is reported even for length 0.
  // With valid pointers, length 0 succeeds and writes nothing.
  Operands o(8, 0, 1);
  const auto before = o.out.g.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrDot_32f_P3C1M(nullptr, o.b.cptr, o.mask.p(), o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDot_32f_P3C1M(o.a.cptr, nullptr, o.mask.p(), o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDot_32f_P3C1M(o.a.cptr, o.b.cptr, nullptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDot_32f_P3C1M(o.a.cptr, o.b.cptr, o.mask.p(), nullptr, len));
  }
  EXPECT_EQ(StatusOk, zylrDot_32f_P3C1M(o.a.cptr, o.b.cptr, o.mask.p(), o.out.p(), 0));
  EXPECT_TRUE(o.out.g.Unchanged(before));
}

// One set of data goes through the public call with misaligned and with aligned planes, the scalar
// routine and, where the length allows, the four-wide kernel. Their bits must agree, so a change
// to the order of the additions in one of them has to be made in all.
TEST(ShadeDot, PathsAgreeToTheBitForEveryLengthAndOffset) {
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      Operands o(len, off, 10);
      ASSERT_EQ(StatusOk, zylrDot_32f_P3C1M(o.a.cptr, o.b.cptr, o.mask.p(), o.out.p(), len));
      ASSERT_TRUE(o.out.g.GuardsIntact());
      for (int i = 0; i < len; ++i) {
        // A negative mask marks an inactive element. Its result must be +0.0 exactly, which the
        // bit comparison tells apart from -0.0.
        if (o.mask[i] < 0) {
          ASSERT_EQ(0u, Bits(o.out[i]));
          continue;
        }
        // The products may cancel and leave a tiny sum with a comparatively large rounding error.
        // The tolerance is therefore scaled by the sum of their absolute values, not by the
        // result.
        double ref = 0, scale = 0;
        for (int c = 0; c < 3; ++c) {
          ref += double(o.a.at(c, i)) * o.b.at(c, i);
          scale += std::fabs(double(o.a.at(c, i)) * o.b.at(c, i));
        }
        ASSERT_TRUE(Near(o.out[i], ref, scale, 2));
      }
      Operands al(o, len);
      Plane<float> scalar(len, 0);
      scalarDot_32f_P3C1M(al.a.cptr, al.b.cptr, al.mask.p(), scalar.p(), len);
      ASSERT_TRUE(SameBits(scalar.p(), o.out.p(), len));
      ASSERT_EQ(StatusOk, zylrDot_32f_P3C1M(al.a.cptr, al.b.cptr, al.mask.p(), al.out.p(), len));
      ASSERT_TRUE(SameBits(scalar.p(), al.out.p(), len));
      // The kernel is called directly only on aligned planes and multiples of 4; other lengths
      // reach it, if at all, through the public call.
      if (len % 4 == 0) {
        ownDot_32f_P3C1M(al.a.cptr, al.b.cptr, al.mask.p(), al.out.p(), len);
        ASSERT_TRUE(SameBits(scalar.p(), al.out.p(), len));
      }
    }
}

TEST(ShadeDotChangeNorm, NullPointersInOrderWhateverTheLength) {
  // The normals are modified in place, so they are snapshotted along with the dot output.
  Operands o(8, 0, 2);
  const auto nBefore = o.b.Snapshot();
  const auto before = o.out.g.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrDotChangeNorm_32f_IM(nullptr, o.mask.p(), o.b.ptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDotChangeNorm_32f_IM(o.a.cptr, nullptr, o.b.ptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDotChangeNorm_32f_IM(o.a.cptr, o.mask.p(), nullptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDotChangeNorm_32f_IM(o.a.cptr, o.mask.p(), o.b.ptr, nullptr, len));
  }
  EXPECT_EQ(StatusOk, zylrDotChangeNorm_32f_IM(o.a.cptr, o.mask.p(), o.b.ptr, o.out.p(), 0));
  EXPECT_EQ(nBefore, o.b.Snapshot());
  EXPECT_TRUE(o.out.g.Unchanged(before));
}

TEST(ShadeDotChangeNorm, WorkedFlipsOnBothPaths) {
  struct Case {
    float n[3];
    int32_t mask;
    float nAfter[3], dot;
  };
  // v is (0, 0, 1) for all four elements. The first normal has d = 1 > 0, so all its components
  // are negated, zeros into -0.0 included, and the stored dot becomes -1. The mask of -2 in the
  // last row shows that the sign decides, not the value -1.
  const Case cases[] = {
      {{0, 0, 1}, 0, {-0.0f, -0.0f, -1}, -1},  // facing along v: flipped
      {{0, 0, -1}, 0, {0, 0, -1}, -1},          // already against v
      {{1, 0, 0}, 0, {1, 0, 0}, 0},              // d = 0: kept
      {{0, 0, 1}, -2, {0, 0, 1}, 0},             // inactive: kept, dot 0
  };
  // Path 0 is the scalar routine and path 1 the kernel. Four elements at offset 0 meet the
  // kernel's needs for length and alignment.
  for (int path = 0; path < 2; ++path) {
    Triple v(4, 0), n(4, 0);
    Plane<int32_t> mask(4, 0);
    Plane<float> dot(4, 0);
    for (int i = 0; i < 4; ++i) {
      for (int c = 0; c < 3; ++c) v.at(c, i) = c == 2 ? 1.0f : 0.0f, n.at(c, i) = cases[i].n[c];
      mask[i] = cases[i].mask;
    }
    if (path == 0) scalarDotChangeNorm_32f_IM(v.cptr, mask.p(), n.ptr, dot.p(), 4);
    else ownDotChangeNorm_32f_IM(v.cptr, mask.p(), n.ptr, dot.p(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Bits(cases[i].dot), Bits(dot[i])) << path << " " << i;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Bits(cases[i].nAfter[c]), Bits(n.at(c, i))) << path << " " << i;
    }
  }
}

TEST(ShadeDotChangeNorm, PathsAgreeToTheBitForEveryLengthAndOffset) {
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      // Both copies are made before the call, which overwrites the normals. Taken afterwards, they
      // would hold normals already turned against v.
      Operands o(len, off, 20), copy(o, len);
      Operands al(o, len);
      std::vector<float> nIn[3];
      for (int c = 0; c < 3; ++c) nIn[c].assign(o.b.ptr[c], o.b.ptr[c] + len);
      ASSERT_EQ(StatusOk, zylrDotChangeNorm_32f_IM(o.a.cptr, o.mask.p(), o.b.ptr, o.out.p(), len));
      ASSERT_TRUE(o.out.g.GuardsIntact() && o.b.GuardsIntact());
      for (int i = 0; i < len; ++i) {
        if (o.mask[i] < 0) {
          ASSERT_EQ(0u, Bits(o.out[i]));
          for (int c = 0; c < 3; ++c) ASSERT_EQ(Bits(nIn[c][i]), Bits(o.b.at(c, i)));
          continue;
        }
        // Afterwards the normal faces against v and dot = v.n <= 0.
        double d = 0;
        for (int c = 0; c < 3; ++c) d += double(o.a.at(c, i)) * nIn[c][i];
        // Whether the element was flipped is read from the sign bit of z, and the loop below then
        // demands the same of all three components. A normal flipped in part would fail there.
        const bool flipped = Bits(o.b.at(2, i)) == (Bits(nIn[2][i]) ^ 0x80000000u);
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(Bits(nIn[c][i]) ^ (flipped ? 0x80000000u : 0u), Bits(o.b.at(c, i)));
        // Close to zero, rounding in the float dot product may give it another sign than the
        // double reference, so the decision is checked only for clear cases.
        if (std::fabs(d) > 1e-4) {
          ASSERT_EQ(d > 0, flipped);
        }
        ASSERT_LE(o.out[i], 0.0f);
        // The components are filled from -3 to 3, so three products add up to at most 27 in
        // magnitude. The scale of 30 covers that.
        ASSERT_TRUE(Near(o.out[i], flipped ? -d : d, 30, 2));
      }
      scalarDotChangeNorm_32f_IM(copy.a.cptr, copy.mask.p(), copy.b.ptr, copy.out.p(), len);
      ASSERT_TRUE(SameBits(copy.out.p(), o.out.p(), len));
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(copy.b.ptr[c], o.b.ptr[c], len));
      // The kernel's normals must match the scalar ones as well as its dots, since both are
      // outputs.
      if (len % 4 == 0) {
        ownDotChangeNorm_32f_IM(al.a.cptr, al.mask.p(), al.b.ptr, al.out.p(), len);
        ASSERT_TRUE(SameBits(copy.out.p(), al.out.p(), len));
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(copy.b.ptr[c], al.b.ptr[c], len));
      }
    }
}

// ---- Distance attenuation -----------------------------------------------------

TEST(ShadeDistAttenuation, NullPointersInOrderWhateverTheLength) {
  Operands o(8, 0, 3);
  const float p[3] = {0, 0, 0};
  const auto before = o.out.g.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrDistAttenuationSO_32f_M(p, nullptr, o.mask.p(), o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDistAttenuationSO_32f_M(p, o.a.cptr, nullptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDistAttenuationSO_32f_M(p, o.a.cptr, o.mask.p(), nullptr, len));
  }
  // A null point is accepted here, with nothing to process, although the other pointers are
  // checked even at length 0.
  EXPECT_EQ(StatusOk, zylrDistAttenuationSO_32f_M(nullptr, o.a.cptr, o.mask.p(), o.out.p(), 0));
  EXPECT_TRUE(o.out.g.Unchanged(before));
}

// The result is the distance to p but at least 1: 0.5 gives 1, 3 gives 3, and exactly 1 stays 1.
// An inactive element also gives 1, which leaves a later division by the result unchanged.
TEST(ShadeDistAttenuation, WorkedValuesAndThePathOfNaN) {
  const float p[3] = {1, 2, 3};
  Triple pts(8, 0);
  Plane<int32_t> mask(8, 0);
  const float dx[8] = {0.5f, 3, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 3; ++c) pts.at(c, i) = p[c] + (c == 0 ? dx[i] : 0.0f);
    mask[i] = 0;
  }
  mask[2] = -4;                        // inactive
  pts.at(1, 4) = std::nanf("");        // NaN distance
  // Two units along z for the remaining elements, which gives a distance of 2.
  for (int i = 5; i < 8; ++i) pts.at(2, i) = p[2] + 2;
  for (int path = 0; path < 2; ++path) {
    Plane<float> out(8, 0);
    if (path == 0) scalarDistAttenuationSO_32f_M(p, pts.cptr, mask.p(), out.p(), 8);
    else ownDistAttenuationSO_32f_M(p, pts.cptr, mask.p(), out.p(), 8);
    EXPECT_EQ(1.0f, out[0]);  // distance 0.5
    EXPECT_EQ(3.0f, out[1]);
    EXPECT_EQ(1.0f, out[2]);
    EXPECT_EQ(1.0f, out[3]);  // exactly 1
    // The paths differ on purpose in this expectation: a NaN distance passes through the scalar
    // routine but becomes 1 in the kernel. The bitwise comparison of paths in the next test
    // therefore holds for numeric input only.
    if (path == 0) EXPECT_TRUE(std::isnan(out[4]));
    else EXPECT_EQ(1.0f, out[4]);
    EXPECT_EQ(2.0f, out[5]);
  }
}

TEST(ShadeDistAttenuation, PathsAgreeToTheBitForEveryLengthAndOffset) {
  const float p[3] = {0.5f, -0.25f, 1.0f};
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      Operands o(len, off, 30);
      Operands al(o, len);
      ASSERT_EQ(StatusOk, zylrDistAttenuationSO_32f_M(p, o.a.cptr, o.mask.p(), o.out.p(), len));
      ASSERT_TRUE(o.out.g.GuardsIntact());
      for (int i = 0; i < len; ++i) {
        double d2 = 0;
        for (int c = 0; c < 3; ++c) d2 += (double(o.a.at(c, i)) - p[c]) * (double(o.a.at(c, i)) - p[c]);
        // Comparing the squared distance with 1 is the same as comparing the distance, and
        // inactive elements share the value 1.
        const double ref = (o.mask[i] < 0 || d2 < 1) ? 1.0 : std::sqrt(d2);
        // Just around 1 the float code and this reference may take different sides of the limit,
        // and the gap could exceed the tolerance. Such elements are still covered by the path
        // comparisons below.
        if (std::fabs(d2 - 1) > 1e-5) {
          ASSERT_TRUE(Near(o.out[i], ref, ref, 2));
        }
      }
      // The scalar output is kept in its own plane because it is compared with both the misaligned
      // and the aligned run.
      Plane<float> scalar(len, 0);
      scalarDistAttenuationSO_32f_M(p, al.a.cptr, al.mask.p(), scalar.p(), len);
      ASSERT_TRUE(SameBits(scalar.p(), o.out.p(), len));
      ASSERT_EQ(StatusOk, zylrDistAttenuationSO_32f_M(p, al.a.cptr, al.mask.p(), al.out.p(), len));
      ASSERT_TRUE(SameBits(scalar.p(), al.out.p(), len));
    }
}

// ---- Masked multiply ---------------------------------------------------------

TEST(ShadeMul, NullPointersInOrderWhateverTheLength) {
  Operands o(8, 0, 4);
  const auto before = o.out.g.Snapshot();
  // The three-plane variant works on b in place, so b needs its own snapshot beside the one of
  // out.
  const auto p3Before = o.b.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrMul_32f_C1IM(nullptr, o.mask.p(), o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrMul_32f_C1IM(o.s.p(), nullptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrMul_32f_C1IM(o.s.p(), o.mask.p(), nullptr, len));
    EXPECT_EQ(StatusNullPointer, zylrMul_32f_C1P3IM(nullptr, o.mask.p(), o.b.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrMul_32f_C1P3IM(o.s.p(), nullptr, o.b.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrMul_32f_C1P3IM(o.s.p(), o.mask.p(), nullptr, len));
  }
  EXPECT_EQ(StatusOk, zylrMul_32f_C1IM(o.s.p(), o.mask.p(), o.out.p(), 0));
  // A negative length counts as nothing to do, like zero.
  EXPECT_EQ(StatusOk, zylrMul_32f_C1P3IM(o.s.p(), o.mask.p(), o.b.ptr, -2));
  EXPECT_TRUE(o.out.g.Unchanged(before));
  EXPECT_EQ(p3Before, o.b.Snapshot());
}

// An inactive element ends up as its product times zero, not as a plain zero. -2 * 3 gives -0.0,
// infinity * 3 gives NaN and 2 * 3 gives +0.0, while the active -2 * 3 stays -6.
TEST(ShadeMul, InactiveElementsBecomeSignedZerosOrNaN) {
  Plane<float> src(4, 0), srcDst(4, 0);
  Plane<int32_t> mask(4, 0);
  const float dst[4] = {-2, kInf, 2, -2};
  const float s[4] = {3, 3, 3, 3};
  const int32_t m[4] = {-1, -1, -1, 0};
  for (int i = 0; i < 4; ++i) srcDst[i] = dst[i], src[i] = s[i], mask[i] = m[i];
  ASSERT_EQ(StatusOk, zylrMul_32f_C1IM(src.p(), mask.p(), srcDst.p(), 4));
  EXPECT_EQ(0x80000000u, Bits(srcDst[0]));
  EXPECT_TRUE(std::isnan(srcDst[1]));
  EXPECT_EQ(0u, Bits(srcDst[2]));
  EXPECT_EQ(-6.0f, srcDst[3]);
}

TEST(ShadeMul, InlineLoopGivesTheScalarResultsForEveryLengthAndOffset) {
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      Operands o(len, off, 40), copy(o, len);
      o.out[0] = kInf;  // an infinite product at an inactive element gives NaN
      // The copy was made before the infinity was stored, so it has to receive the same value for
      // the comparison to hold.
      copy.out[0] = kInf;
      // Keeps the factors, because the call replaces them with the products.
      std::vector<float> in(o.out.p(), o.out.p() + len);
      ASSERT_EQ(StatusOk, zylrMul_32f_C1IM(o.s.p(), o.mask.p(), o.out.p(), len));
      ASSERT_TRUE(o.out.g.GuardsIntact());
      scalarMul_32f_C1IM(copy.s.p(), copy.mask.p(), copy.out.p(), len);
      ASSERT_TRUE(SameBits(copy.out.p(), o.out.p(), len)) << len << " " << off;
      for (int i = 0; i < len; ++i) {
        // Two 24-bit significands multiply into at most 48 bits, which a double holds exactly.
        // Converting to float is then the one rounding a float multiplication makes.
        const float product = float(double(in[i]) * o.s[i]);  // exact, then one rounding
        if (o.mask[i] >= 0) ASSERT_EQ(Bits(product), Bits(o.out[i]));
        else if (std::isinf(product)) ASSERT_TRUE(std::isnan(o.out[i]));
        else ASSERT_EQ(Bits(product) & 0x80000000u, Bits(o.out[i]));
      }
    }
}

TEST(ShadeMulP3, InlineLoopGivesTheScalarResultsForEveryLengthAndOffset) {
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      Operands o(len, off, 50), copy(o, len);
      std::vector<float> in[3];
      for (int c = 0; c < 3; ++c) in[c].assign(o.a.ptr[c], o.a.ptr[c] + len);
      // Asks the path test itself, so that this part is known to exercise the inline loop. If the
      // operands ever became aligned together, the test would otherwise cover the kernel without
      // notice.
      const bool vector = VectorPathMulP3(o.s.p(), o.mask.p(), o.a.ptr, len);
      ASSERT_FALSE(vector);  // the streams sit at different offsets
      ASSERT_EQ(StatusOk, zylrMul_32f_C1P3IM(o.s.p(), o.mask.p(), o.a.ptr, len));
      ASSERT_TRUE(o.a.GuardsIntact());
      scalarMul_32f_C1P3IM(copy.s.p(), copy.mask.p(), copy.a.ptr, len);
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(copy.a.ptr[c], o.a.ptr[c], len));
      for (int i = 0; i < len; ++i)
        for (int c = 0; c < 3; ++c) {
          const double want = o.mask[i] < 0 ? 0.0 : double(in[c][i]) * o.s[i];
          ASSERT_TRUE(Near(o.a.at(c, i), want, std::fabs(want), 0.5));
          // Equality with zero ignores the sign, so the sign bit is compared separately.
          if (o.mask[i] < 0) {  // a zero with the sign of the product
            ASSERT_EQ(std::signbit(in[c][i] * o.s[i]), std::signbit(o.a.at(c, i)));
          }
        }
      // Aligned planes: the kernel, which writes +0.0 at inactive elements.
      const Operands fresh(len, off, 50);
      // Starts again from unmultiplied values, as the planes of o were changed in place. One copy
      // goes through the public call, the other straight to the path it is expected to take.
      Operands al(fresh, len), al2(fresh, len);
      ASSERT_EQ(StatusOk, zylrMul_32f_C1P3IM(al.s.p(), al.mask.p(), al.a.ptr, len));
      // Aligned planes go to the kernel only when the length is a multiple of 4. Because the two
      // paths can leave different zeros at inactive elements, the bit comparison also notices a
      // wrong choice of path.
      if (len % 4 == 0) ownMul_32f_C1P3IM(al2.s.p(), al2.mask.p(), al2.a.ptr, len);
      else inlineMul_32f_C1P3IM(al2.s.p(), al2.mask.p(), al2.a.ptr, len);
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(al.a.ptr[c], al2.a.ptr[c], len));
    }
}

// The kernel clears inactive elements outright, while the scalar routine multiplies by zero. For
// -2 * 3 they leave +0.0 and -0.0, for infinity +0.0 and NaN. What a caller finds at inactive
// elements thus depends on alignment and length; active elements agree at -6.
TEST(ShadeMulP3, KernelWritesPositiveZeroWhereTheScalarPathKeepsTheSign) {
  Triple viaKernel(4, 0), viaScalar(4, 0);
  Plane<float> src(4, 0);
  Plane<int32_t> mask(4, 0);
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) viaKernel.at(c, i) = viaScalar.at(c, i) = (i == 1 ? kInf : -2.0f);
    src[i] = 3;
    mask[i] = i == 3 ? 0 : -1;
  }
  ASSERT_EQ(StatusOk, zylrMul_32f_C1P3IM(src.p(), mask.p(), viaKernel.ptr, 4));  // aligned, len 4
  scalarMul_32f_C1P3IM(src.p(), mask.p(), viaScalar.ptr, 4);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(0u, Bits(viaKernel.at(c, 0)));
    EXPECT_EQ(0u, Bits(viaKernel.at(c, 1)));
    EXPECT_EQ(0x80000000u, Bits(viaScalar.at(c, 0)));
    EXPECT_TRUE(std::isnan(viaScalar.at(c, 1)));
    EXPECT_EQ(-6.0f, viaKernel.at(c, 3));
    EXPECT_EQ(-6.0f, viaScalar.at(c, 3));
  }
}

// ---- Masked multiply-accumulate -------------------------------------------------

TEST(ShadeAddMulMul, NullPointersInOrderWhateverTheLength) {
  Operands o(8, 0, 5);
  const float k[3] = {1, 2, 3};
  const auto before = o.b.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrAddMulMul_32f_AC1P3IM(k, nullptr, o.a.cptr, o.mask.p(), o.b.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrAddMulMul_32f_AC1P3IM(k, o.s.p(), nullptr, o.mask.p(), o.b.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrAddMulMul_32f_AC1P3IM(k, o.s.p(), o.a.cptr, nullptr, o.b.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrAddMulMul_32f_AC1P3IM(k, o.s.p(), o.a.cptr, o.mask.p(), nullptr, len));
  }
  // As with the attenuation point, null constants are accepted when the length is 0.
  EXPECT_EQ(StatusOk, zylrAddMulMul_32f_AC1P3IM(nullptr, o.s.p(), o.a.cptr, o.mask.p(), o.b.ptr, 0));
  EXPECT_EQ(before, o.b.Snapshot());
}

// Adds k[c] * a * s to b at active elements. The misaligned run must match the scalar routine to
// the bit, but the kernel multiplies in another order, so with odd constants it is held to a
// tolerance only.
TEST(ShadeAddMulMul, PathsAgreeForEveryLengthAndOffset) {
  const float kOdd[3] = {0.3f, -1.7f, 2.9f};
  const float kPow2[3] = {0.5f, -2.0f, 4.0f};  // exact scaling: both orders agree to the bit
  for (const float* k : {kOdd, kPow2})
    for (int len = 1; len <= kMaxLen; ++len)
      for (int off = 0; off <= kMaxOffset; ++off) {
        Operands o(len, off, 60), copy(o, len);
        o.b.at(1, 0) = FromBits(0x7FC01234u);  // an inactive NaN keeps its payload
        copy.b.at(1, 0) = FromBits(0x7FC01234u);
        // Forces element 0 inactive, whatever the random mask says, so that the NaN planted there
        // has to survive.
        o.mask[0] = copy.mask[0] = -1;
        std::vector<float> in[3];
        for (int c = 0; c < 3; ++c) in[c].assign(o.b.ptr[c], o.b.ptr[c] + len);
        ASSERT_EQ(StatusOk, zylrAddMulMul_32f_AC1P3IM(k, o.s.p(), o.a.cptr, o.mask.p(), o.b.ptr, len));
        ASSERT_TRUE(o.b.GuardsIntact());
        scalarAddMulMul_32f_AC1P3IM(k, copy.s.p(), copy.a.cptr, copy.mask.p(), copy.b.ptr, len);
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(copy.b.ptr[c], o.b.ptr[c], len));
        for (int i = 0; i < len; ++i)
          for (int c = 0; c < 3; ++c) {
            // Unlike the masked multiply, this operation leaves inactive elements exactly as they
            // were, NaN payload included.
            if (o.mask[i] < 0) {
              ASSERT_EQ(Bits(in[c][i]), Bits(o.b.at(c, i)));
              continue;
            }
            const double term = double(k[c]) * o.a.at(c, i) * o.s[i];
            ASSERT_TRUE(Near(o.b.at(c, i), in[c][i] + term, std::fabs(in[c][i]) + std::fabs(term), 2));
          }
        // Aligned planes and a multiple of 4: the kernel's evaluation order.
        if (len % 4 != 0) continue;
        Operands al(copy, len);
        Operands sc(copy, len);
        // The scalar call above already accumulated into copy, so both new operands get the saved
        // inputs back. Without this they would start from sums, and the scale below would be
        // computed from the wrong values.
        for (int c = 0; c < 3; ++c)
          for (int i = 0; i < len; ++i) al.b.at(c, i) = sc.b.at(c, i) = in[c][i];
        ASSERT_EQ(StatusOk, zylrAddMulMul_32f_AC1P3IM(k, al.s.p(), al.a.cptr, al.mask.p(), al.b.ptr, len));
        scalarAddMulMul_32f_AC1P3IM(k, sc.s.p(), sc.a.cptr, sc.mask.p(), sc.b.ptr, len);
        for (int i = 0; i < len; ++i)
          for (int c = 0; c < 3; ++c) {
            const double scale = std::fabs(in[c][i]) + std::fabs(k[c] * al.a.at(c, i) * al.s[i]);
            if (al.mask[i] >= 0) {
              ASSERT_TRUE(Near(al.b.at(c, i), sc.b.at(c, i), scale, 2));
            }
            // Compares pointers, not contents: k is one of the two arrays from the outer loop.
            // Powers of two scale without rounding, so there the order of the multiplications
            // cannot matter.
            if (k == kPow2 || al.mask[i] < 0) {
              ASSERT_EQ(Bits(sc.b.at(c, i)), Bits(al.b.at(c, i)));
            }
          }
      }
}

// ---- Masked division -------------------------------------------------------------

TEST(ShadeDiv, NullPointersInOrderWhateverTheLength) {
  Operands o(8, 0, 6);
  const auto before = o.out.g.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrDiv_32f_C1IM(nullptr, o.mask.p(), o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDiv_32f_C1IM(o.s.p(), nullptr, o.out.p(), len));
    EXPECT_EQ(StatusNullPointer, zylrDiv_32f_C1IM(o.s.p(), o.mask.p(), nullptr, len));
  }
  o.s[0] = 0;  // a zero divisor with nothing to do is no warning
  EXPECT_EQ(StatusOk, zylrDiv_32f_C1IM(o.s.p(), o.mask.p(), o.out.p(), 0));
  EXPECT_TRUE(o.out.g.Unchanged(before));
}

// A zero divisor is reported through the status, yet the results are still written: 5/0 gives
// infinity, -5/0 negative infinity and 0/0 a NaN with the bits 0xFFC00000. The elements around
// them are processed as usual, such as 6/3 = 2.
TEST(ShadeDiv, WorkedDivisionByZero) {
  Plane<float> src(5, 0), srcDst(5, 0);
  Plane<int32_t> mask(5, 0);
  const float d[5] = {6, 5, -5, 0, 7}, s[5] = {3, 0, 0, 0, 0};
  // The last element is the one past a group of four. It is run inactive, giving +0.0, and active,
  // giving infinity; the status is the same because earlier elements already divide by zero.
  for (int lastMask : {-1, 0}) {
    // Refills the operands on both rounds, since the quotients replace the dividends.
    for (int i = 0; i < 5; ++i) srcDst[i] = d[i], src[i] = s[i], mask[i] = i == 4 ? lastMask : 0;
    EXPECT_EQ(StatusDivisionByZero, zylrDiv_32f_C1IM(src.p(), mask.p(), srcDst.p(), 5));
    EXPECT_EQ(2.0f, srcDst[0]);
    EXPECT_EQ(kInf, srcDst[1]);
    EXPECT_EQ(-kInf, srcDst[2]);
    EXPECT_EQ(0xFFC00000u, Bits(srcDst[3]));
    EXPECT_EQ(lastMask < 0 ? 0u : Bits(kInf), Bits(srcDst[4]));
    EXPECT_TRUE(srcDst.g.GuardsIntact());
  }
}

// For a zero divisor the sign of the result follows the dividend alone, so 1 / -0.0 gives
// +infinity where plain IEEE division would give negative infinity. Zero or NaN over zero gives
// the fixed pattern 0xFFC00000. Inactive elements neither divide nor affect the status.
TEST(ShadeDiv, ZeroDivisorsOfEverySignAndInactiveElements) {
  struct Case {
    float dst, src;
    int32_t mask;
    uint32_t want;
    bool warns;
  };
  const Case cases[] = {
      {1, -0.0f, 0, 0x7F800000u, true},             // -0 divisor: still +inf
      {-0.0f, 0, 0, 0xFFC00000u, true},
      {std::nanf(""), 0, 0, 0xFFC00000u, true},
      {4, std::nanf(""), 0, 0x7FC00000u, false},    // a NaN divisor divides
      {4, 0, -3, 0u, false},                        // inactive: 0, no warning
      {4, 2, -3, 0u, false},
      {-4, 2, 0, 0xC0000000u, false},
  };
  for (const Case& c : cases) {
    float dst = c.dst, src = c.src;
    const Status st = zylrDiv_32f_C1IM(&src, &c.mask, &dst, 1);
    EXPECT_EQ(c.warns ? StatusDivisionByZero : StatusOk, st);
    // In the table 0x7FC00000 stands for any NaN, because the payload left by an ordinary division
    // is not pinned down. The other results are compared bit for bit.
    if (c.want == 0x7FC00000u) EXPECT_TRUE(std::isnan(dst));
    else EXPECT_EQ(c.want, Bits(dst));
  }
}

TEST(ShadeDiv, MatchesTheQuotientsForEveryLengthAndOffset) {
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off) {
      Operands o(len, off, 70);
      std::vector<float> in(o.out.p(), o.out.p() + len);
      // StatusOk is expected, so the random divisors at active elements must not contain a zero.
      ASSERT_EQ(StatusOk, zylrDiv_32f_C1IM(o.s.p(), o.mask.p(), o.out.p(), len));
      ASSERT_TRUE(o.out.g.GuardsIntact());
      for (int i = 0; i < len; ++i) {
        // Inactive elements become +0.0 whatever the sign of the dividend, unlike in the masked
        // multiply. For active ones, a quotient taken in double and rounded to float equals a
        // direct float division, as double has more than twice the precision.
        if (o.mask[i] < 0) ASSERT_EQ(0u, Bits(o.out[i]));
        else ASSERT_EQ(float(double(in[i]) / o.s[i]), o.out[i]);  // one rounding
      }
    }
}

}  // namespace
