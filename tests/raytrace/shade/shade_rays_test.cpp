// Eye rays, hit points, reflection and shadow rays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raytrace/shade/shade.h"
#include "tests/raytrace/support/shade_planes.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::kMaxLen;
using rt_test::kMaxOffset;
using rt_test::Near;
using rt_test::Plane;
using rt_test::Random;
using rt_test::SameBits;
using rt_test::Triple;

// ---- Eye rays ------------------------------------------------------------

struct EyeGrid {
  float org[3], dX[3], dY[3];
  // The offsets enter as products: p * r is added to the column index and q * s to the row index,
  // so p = 2 and r = 4 start the block at column 8.
  int32_t p, q, r, s;
};

// dir at (i, j) = org + dY*(j + q*s) + dX*(i + p*r), in double.
double EyeRef(const EyeGrid& g, int c, int i, int j) {
  // The products q * s and p * r are formed in double, so they neither wrap as int32_t nor round
  // to float before they reach the reference.
  return g.org[c] + double(g.dY[c]) * (j + double(g.q) * g.s) +
         double(g.dX[c]) * (i + double(g.p) * g.r);
}

// Adds the magnitudes of the three terms of EyeRef to give Near its scale. Where the terms cancel,
// the direction is near zero but the rounding error still follows the size of the terms, so
// scaling by the result would be too strict.
double EyeScale(const EyeGrid& g, int c, int i, int j) {
  return std::fabs(g.org[c]) + std::fabs(g.dY[c] * (j + double(g.q) * g.s)) +
         std::fabs(g.dX[c] * (i + double(g.p) * g.r));
}

TEST(ShadeCastEye, NullDirectionIsRefusedWhateverTheSize) {
  const float pt[3] = {0, 0, 0};
  // The three points are valid here, so the status can come only from the null direction.
  EXPECT_EQ(StatusNullPointer, zylrCastEye_32f(pt, pt, pt, 0, 0, 0, 0, nullptr, 4, 4));
  // A 0 by 0 block still reports the null pointer, which fixes the order of the checks: pointer
  // first, empty size second.
  EXPECT_EQ(StatusNullPointer, zylrCastEye_32f(pt, pt, pt, 0, 0, 0, 0, nullptr, 0, 0));
}

TEST(ShadeCastEye, EmptyBlockWritesNothingAndReadsNoPoint) {
  // The buffer holds a full 4 by 4 block although none of the calls may fill it; the snapshot is
  // what proves that.
  Triple dir(16, 0);
  const auto before = dir.Snapshot();
  // The shared points are not checked and not read when there is nothing to do.
  EXPECT_EQ(StatusOk, zylrCastEye_32f(nullptr, nullptr, nullptr, 1, 1, 1, 1, dir.ptr, 0, 4));
  EXPECT_EQ(StatusOk, zylrCastEye_32f(nullptr, nullptr, nullptr, 1, 1, 1, 1, dir.ptr, 4, 0));
  // A negative width counts as empty and is not an error.
  EXPECT_EQ(StatusOk, zylrCastEye_32f(nullptr, nullptr, nullptr, 1, 1, 1, 1, dir.ptr, -4, 4));
  EXPECT_EQ(before, dir.Snapshot());
}

TEST(ShadeCastEye, WorkedGridOnEveryPath) {
  // Traced through EyeRef: x = 0 + 1 * (i + 2 * 4) = 8 + i, y = 0 + 1 * (j + 1 * 4) = 4 + j, and z
  // stays -1. All of these are small integers, exact in float, so each path must give equal values
  // whatever its order of evaluation.
  const EyeGrid g = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 2, 1, 4, 4};
  const CastEyeKernel kernels[] = {&scalarCastEye_32f, ownCastEye4al_j4, ownCastEye4_j4};
  for (CastEyeKernel k : kernels) {
    // Offset 0 is required here because the list of kernels includes the aligned twin.
    Triple dir(16, 0);
    k(g.org, g.dX, g.dY, g.p, g.q, g.r, g.s, dir.ptr, 4, 4);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // Rows are packed with a stride equal to the width, so element (i, j) sits at j * 4 + i;
        // in the width 3 block below it sits at j * 3 + i.
        EXPECT_EQ(8.0f + i, dir.at(0, j * 4 + i));
        EXPECT_EQ(4.0f + j, dir.at(1, j * 4 + i));
        EXPECT_EQ(-1.0f, dir.at(2, j * 4 + i));
      }
  }
  // Width 3 goes the scalar way with the same values.
  Triple dir(12, 0);
  ASSERT_EQ(StatusOk, zylrCastEye_32f(g.org, g.dX, g.dY, 2, 1, 4, 4, dir.ptr, 3, 4));
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(8.0f + i, dir.at(0, j * 3 + i));
      EXPECT_EQ(4.0f + j, dir.at(1, j * 3 + i));
    }
  // Width 3 leaves the last row short of a full group of four, so a four-wide store would run past
  // element 11 and into the guards.
  EXPECT_TRUE(dir.GuardsIntact());
}

TEST(ShadeCastEye, PathsAgreeWithTheGridForEveryWidthAndOffset) {
  Random rnd(7);
  EyeGrid g;
  for (int c = 0; c < 3; ++c) {
    g.org[c] = rnd.Uniform(-2, 2);
    g.dX[c] = rnd.Uniform(-0.1f, 0.1f);
    g.dY[c] = rnd.Uniform(-0.1f, 0.1f);
  }
  // The column index is shifted by 3 * 5 = 15 and the row index by -2 * 7 = -14, so both signs of
  // the offset products are covered.
  g.p = 3, g.q = -2, g.r = 5, g.s = 7;
  for (int height = 1; height <= 4; ++height)
    for (int width = 1; width <= kMaxLen; ++width)
      for (int off = 0; off <= kMaxOffset; ++off) {
        const size_t n = size_t(width) * height;
        Triple scalar(n, off), exported(n, off);
        scalarCastEye_32f(g.org, g.dX, g.dY, g.p, g.q, g.r, g.s, scalar.ptr, width, height);
        ASSERT_EQ(StatusOk, zylrCastEye_32f(g.org, g.dX, g.dY, g.p, g.q, g.r, g.s, exported.ptr,
                                            width, height));
        // The guards are checked before the values, so a write outside the planes is reported as
        // such and not as a wrong direction.
        ASSERT_TRUE(scalar.GuardsIntact() && exported.GuardsIntact());
        for (int j = 0; j < height; ++j)
          for (int i = 0; i < width; ++i)
            for (int c = 0; c < 3; ++c) {
              const double ref = EyeRef(g, c, i, j), scale = EyeScale(g, c, i, j);
              ASSERT_TRUE(Near(scalar.at(c, j * width + i), ref, scale, 2));
              // The exported call gets twice the allowance of the scalar one, since for widths
              // that are a multiple of 4 it builds rows from an accumulated base.
              ASSERT_TRUE(Near(exported.at(c, j * width + i), ref, scale, 4))
                  << "width " << width << " offset " << off << " (" << i << "," << j << ")";
            }
        if (width % 4 != 0) {
          // Not a multiple of 4: the scalar kernel, to the bit.
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(scalar.ptr[c], exported.ptr[c], n));
          continue;
        }
        // A multiple of 4: the row-base kernel; aligned and unaligned twins agree.
        Triple unaligned(n, off);
        ownCastEye4_j4(g.org, g.dX, g.dY, g.p, g.q, g.r, g.s, unaligned.ptr, width, height);
        // Equality at every offset means that the caller cannot tell from the result which twin
        // the exported call picked.
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(unaligned.ptr[c], exported.ptr[c], n));
        // The aligned twin can only be called on aligned planes, hence only at offset 0.
        if (off == 0) {
          Triple aligned(n, 0);
          ownCastEye4al_j4(g.org, g.dX, g.dY, g.p, g.q, g.r, g.s, aligned.ptr, width, height);
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(aligned.ptr[c], exported.ptr[c], n));
        }
      }
}

// The four-wide path adds dY to a row base once per row, so its rounding
// errors pile up over the rows while the scalar path computes every row anew.
TEST(ShadeCastEye, VectorRowBaseDriftsOverManyRows) {
  const int width = 4, height = 4000;
  // dX moves only x and dY only y, so plane 1 has one value per row and column 0 alone shows the
  // drift.
  const EyeGrid g = {{0.3f, -0.2f, 1.0f}, {0.001f, 0.0f, 0.0f}, {0.0f, 0.001f, 0.0f}, 0, 0, 0, 0};
  const size_t n = size_t(width) * height;
  Triple vec(n, 0), sca(n, 0);
  ASSERT_EQ(StatusOk, zylrCastEye_32f(g.org, g.dX, g.dY, 0, 0, 0, 0, vec.ptr, width, height));
  scalarCastEye_32f(g.org, g.dX, g.dY, 0, 0, 0, 0, sca.ptr, width, height);
  // Column 0 of the vector path is exactly the running float sum of the bases.
  float base = (g.dY[1] * 0.0f + g.org[1]) + g.dX[1] * 0.0f;
  // firstDiff is set at row 10 and lastDiff is overwritten on every row, so after the loop they
  // hold an early error and the error of row 3999.
  double firstDiff = -1, lastDiff = 0;
  for (int j = 0; j < height; ++j) {
    ASSERT_EQ(Bits(base), Bits(vec.at(1, size_t(j) * width))) << "row " << j;
    // Widening one operand makes the subtraction run in double, so the measured gap contains no
    // rounding of its own.
    const double diff = std::fabs(double(vec.at(1, size_t(j) * width)) - sca.at(1, size_t(j) * width));
    if (j == 10) firstDiff = diff;
    lastDiff = diff;
    // This must stay one float addition per row. Computing j * dY instead would round once per row
    // value, not pile up, and the bit comparison above would fail.
    base = base + g.dY[1];
  }
  // The scalar path stays on the grid; the vector path has walked off it.
  EXPECT_TRUE(Near(sca.at(1, n - width), -0.2 + 0.001 * (height - 1), 4.0, 2));
  // The largest y is about -0.2 + 3.999 = 3.8, which is why 4.0 serves as the scale. The bound is
  // about 50 * 1.19e-7 * 4 = 2.4e-5, far above what a single evaluation can lose.
  EXPECT_GT(lastDiff, 50 * FLT_EPSILON * 4.0);
  // Comparing with row 10 shows that the error grows with the row number and is not a constant
  // offset between the paths.
  EXPECT_GT(lastDiff, 10 * firstDiff);
}

// ---- Hit points -------------------------------------------------------------

struct HitData {
  Triple org, dir;
  Plane<float> dist;
  Plane<int32_t> mask;
  // The mask is random too, so active and inactive elements mix within a group of four. The seed
  // depends on len and off, which gives the different shapes different data.
  HitData(int len, int off) : org(len, off), dir(len, off), dist(len, off), mask(len, off) {
    Random rnd(100 + len * 4 + off);
    rnd.Fill(org, len, -10, 10);
    rnd.Fill(dir, len, -1, 1);
    rnd.Fill(dist.p(), len, 0, 50);
    rnd.FillMask(mask.p(), len);
  }
};

// Serves both forms of the call: a non-null `shared` is the single origin of the S0 form, and null
// selects the per-ray origins in d.org for the M0 form.
void ExpectHitPointsNearRef(HitData& d, const float* shared, Triple& out, int len, float eps) {
  for (int i = 0; i < len; ++i)
    for (int c = 0; c < 3; ++c) {
      if (d.mask[i] < 0) {
        // Comparing bits demands +0; a kernel that cleared inactive elements by multiplying could
        // leave -0, which an ordinary float comparison would accept.
        ASSERT_EQ(0u, Bits(out.at(c, i)));
        continue;
      }
      const double o = shared ? shared[c] : d.org.at(c, i);
      // The reference is origin + direction * eps * distance. The cast comes first, so the whole
      // chain of products is done in double.
      const double step = double(d.dir.at(c, i)) * eps * d.dist[i];
      ASSERT_TRUE(Near(out.at(c, i), o + step, std::fabs(o) + std::fabs(step), 2));
    }
}

TEST(ShadeHitPoint, NullPointersInOrderWhateverTheLength) {
  HitData d(8, 0);
  Triple out(8, 0);
  const float org[3] = {0, 0, 0};
  const auto before = out.Snapshot();
  // Running each null case with length 0 as well as 8 shows that the pointer checks come before
  // the test for an empty length.
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsS0_32f_M(org, d.dir.cptr, nullptr, d.mask.p(), out.ptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsS0_32f_M(org, d.dir.cptr, d.dist.p(), nullptr, out.ptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsS0_32f_M(org, nullptr, d.dist.p(), d.mask.p(), out.ptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsS0_32f_M(org, d.dir.cptr, d.dist.p(), d.mask.p(), nullptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, nullptr, d.mask.p(), out.ptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, d.dist.p(), nullptr, out.ptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsM0_32f_M(d.org.cptr, nullptr, d.dist.p(), d.mask.p(), out.ptr, len, 1));
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, d.dist.p(), d.mask.p(), nullptr, len, 1));
    // Only the M0 form has this fifth case: its origins are one per ray and are checked, unlike
    // the shared origin of the S0 form.
    EXPECT_EQ(StatusNullPointer, zylrHitPoint3DEpsM0_32f_M(nullptr, d.dir.cptr, d.dist.p(), d.mask.p(), out.ptr, len, 1));
  }
  EXPECT_EQ(before, out.Snapshot());
  // The shared origin is not checked.
  EXPECT_EQ(StatusOk, zylrHitPoint3DEpsS0_32f_M(nullptr, d.dir.cptr, d.dist.p(), d.mask.p(), out.ptr, 0, 1));
  // A negative length is accepted and treated like an empty one.
  EXPECT_EQ(StatusOk, zylrHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, d.dist.p(), d.mask.p(), out.ptr, -3, 1));
  EXPECT_EQ(before, out.Snapshot());
}

TEST(ShadeHitPoint, PathsAgreeForEveryLengthAndOffset) {
  const float shared[3] = {1.5f, -2.25f, 3.0f};
  // 0.5 and 1.0 are powers of two, so scaling by them does not round for values of this size.
  // 0.999 does round, and there (dir * eps) * dist and dir * (eps * dist) can differ in the last
  // bit.
  for (float eps : {0.999f, 0.5f, 1.0f})
    for (int len = 1; len <= kMaxLen; ++len)
      for (int off = 0; off <= kMaxOffset; ++off) {
        HitData d(len, off);
        Triple outS(len, off), outM(len, off), refS(len, off), refM(len, off);
        ASSERT_EQ(StatusOk, zylrHitPoint3DEpsS0_32f_M(shared, d.dir.cptr, d.dist.p(), d.mask.p(), outS.ptr, len, eps));
        ASSERT_EQ(StatusOk, zylrHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, d.dist.p(), d.mask.p(), outM.ptr, len, eps));
        scalarHitPoint3DEpsS0_32f_M(shared, d.dir.cptr, d.dist.p(), d.mask.p(), refS.ptr, len, eps);
        scalarHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, d.dist.p(), d.mask.p(), refM.ptr, len, eps);
        ASSERT_TRUE(outS.GuardsIntact() && outM.GuardsIntact());
        // The scalar results are held to the double reference as well, so the comparison of bits
        // below cannot pass with both paths wrong in the same way.
        ExpectHitPointsNearRef(d, shared, refS, len, eps);
        ExpectHitPointsNearRef(d, nullptr, refM, len, eps);
        ExpectHitPointsNearRef(d, shared, outS, len, eps);
        ExpectHitPointsNearRef(d, nullptr, outM, len, eps);
        // The two evaluation orders agree to the bit when eps scales exactly.
        const bool vector = len % 4 == 0 && off == 0;
        // With eps 0.999 the bits are compared only when the length is not a multiple of 4 or the
        // planes are offset; the remaining cases rely on the tolerance checks above.
        if (!vector || eps != 0.999f)
          for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(SameBits(outS.ptr[c], refS.ptr[c], len)) << len << " " << off;
            ASSERT_TRUE(SameBits(outM.ptr[c], refM.ptr[c], len)) << len << " " << off;
          }
      }
}

TEST(ShadeHitPoint, KernelsWriteZeroAtInactiveElements) {
  HitData d(16, 0);
  // After the first quad the mask alternates 0 and -3, so the other quads are mixed, and -3 shows
  // that any negative value means inactive, not just -1.
  for (int i = 0; i < 16; ++i) d.mask[i] = i < 4 ? -1 : (i % 2 ? -3 : 0);  // quad 0 all inactive
  Triple out(16, 0, 0, 0);
  // 99 cannot be a real result: the origin is at most 10 in size and the step at most 1 * 0.5 * 50
  // = 25, so 35 is the limit. An element that still holds 99 was never written.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) out.at(c, i) = 99.0f;
  ownHitPoint3DEpsM0_32f_M(d.org.cptr, d.dir.cptr, d.dist.p(), d.mask.p(), out.ptr, 16, 0.5f);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) {
      if (d.mask[i] < 0) EXPECT_EQ(0u, Bits(out.at(c, i)));
      else EXPECT_NE(99.0f, out.at(c, i));
    }
}

// ---- Reflection rays -----------------------------------------------------------

struct ReflData {
  Triple inc, norm;
  Plane<int32_t> mask;
  // Planes at mixed offsets unless `aligned`, which puts all of them at 0.
  ReflData(int len, int off, bool integers, bool aligned = false)
      : inc(len, off, aligned ? 0 : (off + 1) % 4, aligned ? 0 : (off + 2) % 4),
        norm(len, aligned ? 0 : (off + 3) % 4, off, off),
        mask(len, off) {
    // The seed does not depend on `integers` or `aligned`, so these flags change the rounding or
    // the placement but not the draw behind the data.
    Random rnd(200 + len * 4 + off);
    rnd.Fill(inc, len, -4, 4);
    rnd.Fill(norm, len, -1, 1);
    // With components of inc in -4 .. 4 and of norm in -3 .. 3, the dot product is at most 36 and
    // the result at most 4 + 2 * 36 * 3 = 220 in size, far below the range where float stops
    // holding every integer.
    if (integers)  // small integers: every sum exact, so the summation order cannot show
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < len; ++i) {
          inc.at(c, i) = std::round(inc.at(c, i));
          // The factor 3 comes before the rounding; without it the components, drawn from -1 .. 1,
          // could only become -1, 0 or 1.
          norm.at(c, i) = std::round(norm.at(c, i) * 3);
        }
    rnd.FillMask(mask.p(), len);
  }
};

// Expects inc - 2 * dot(inc, norm) * norm with the normal taken as given. The random normals are
// not of unit length, so a kernel that normalised them would fail here.
void ExpectReflectionNearRef(ReflData& d, Triple& refl, int len) {
  for (int i = 0; i < len; ++i) {
    double dot = 0, scale = 0;
    for (int c = 0; c < 3; ++c) {
      dot += double(d.inc.at(c, i)) * d.norm.at(c, i);
      // Summing magnitudes keeps the tolerance meaningful when the three products nearly cancel
      // and the dot product itself is tiny.
      scale += std::fabs(double(d.inc.at(c, i)) * d.norm.at(c, i));
    }
    for (int c = 0; c < 3; ++c) {
      if (d.mask[i] < 0) {
        ASSERT_EQ(0u, Bits(refl.at(c, i)));
        continue;
      }
      const double n = d.norm.at(c, i);
      ASSERT_TRUE(Near(refl.at(c, i), d.inc.at(c, i) - 2 * dot * n,
                       std::fabs(d.inc.at(c, i)) + 2 * scale * std::fabs(n), 3));
    }
  }
}

TEST(ShadeReflection, NullPointersInOrderWhateverTheLength) {
  ReflData d(8, 0, false);
  Triple refl(8, 0);
  const auto before = refl.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrCastReflectionRay_32f(nullptr, d.mask.p(), d.norm.cptr, refl.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastReflectionRay_32f(d.inc.cptr, nullptr, d.norm.cptr, refl.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastReflectionRay_32f(d.inc.cptr, d.mask.p(), nullptr, refl.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastReflectionRay_32f(d.inc.cptr, d.mask.p(), d.norm.cptr, nullptr, len));
  }
  // Length 0 with valid pointers is a success that leaves the output alone, as the snapshot
  // confirms for this call and the refused ones.
  EXPECT_EQ(StatusOk, zylrCastReflectionRay_32f(d.inc.cptr, d.mask.p(), d.norm.cptr, refl.ptr, 0));
  EXPECT_EQ(before, refl.Snapshot());
}

TEST(ShadeReflection, WorkedMirrorOnEveryPath) {
  const ReflectionKernel kernels[] = {&scalarCastReflectionRay_32f, ownCastReflectionRayal_32f,
                                      ownCastReflectionRay_32f};
  for (ReflectionKernel k : kernels) {
    // The last argument puts all planes at offset 0; the default mixed offsets would not suit the
    // aligned twin.
    ReflData d(4, 0, false, true);
    Triple refl(4, 0);
    for (int i = 0; i < 4; ++i) {
      // The ray (1, -1, 0) meets the normal (0, 1, 0): dot = -1, so the result is (1, -1 + 2, 0) =
      // (1, 1, 0). Element 2 is masked out and must be zero in the middle of an active quad.
      d.inc.at(0, i) = 1, d.inc.at(1, i) = -1, d.inc.at(2, i) = 0;
      d.norm.at(0, i) = 0, d.norm.at(1, i) = 1, d.norm.at(2, i) = 0;
      d.mask[i] = i == 2 ? -1 : 0;
    }
    k(d.inc.cptr, d.mask.p(), d.norm.cptr, refl.ptr, 4);
    for (int i = 0; i < 4; ++i) {
      const float want[3] = {i == 2 ? 0.0f : 1.0f, i == 2 ? 0.0f : 1.0f, 0.0f};
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Bits(want[c]), Bits(refl.at(c, i))) << i << c;
    }
  }
}

TEST(ShadeReflection, PathsAgreeForEveryLengthAndOffset) {
  for (bool integers : {false, true})
    for (int len = 1; len <= kMaxLen; ++len)
      for (int off = 0; off <= kMaxOffset; ++off) {
        ReflData d(len, off, integers);
        Triple scalar(len, off), exported(len, off);
        scalarCastReflectionRay_32f(d.inc.cptr, d.mask.p(), d.norm.cptr, scalar.ptr, len);
        ASSERT_EQ(StatusOk, zylrCastReflectionRay_32f(d.inc.cptr, d.mask.p(), d.norm.cptr, exported.ptr, len));
        ASSERT_TRUE(exported.GuardsIntact());
        ExpectReflectionNearRef(d, scalar, len);
        ExpectReflectionNearRef(d, exported, len);
        // For multiples of 4 with fractional data the kernels may sum the dot product in another
        // order than the scalar code, so only the tolerance applies. Integer data removes the
        // rounding and lets the bits be compared.
        if (len % 4 != 0 || integers) {
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(scalar.ptr[c], exported.ptr[c], len));
        }
        if (len % 4 == 0) {
          // Both twins directly; the aligned one on aligned planes.
          Triple direct(len, off);
          ownCastReflectionRay_32f(d.inc.cptr, d.mask.p(), d.norm.cptr, direct.ptr, len);
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(direct.ptr[c], exported.ptr[c], len));
          // A second data set is needed because the planes of d sit at mixed offsets even when off
          // is 0. Both twins then run on this same aligned input.
          ReflData a(len, 0, integers, true);
          Triple al(len, 0), un(len, 0);
          ownCastReflectionRayal_32f(a.inc.cptr, a.mask.p(), a.norm.cptr, al.ptr, len);
          ownCastReflectionRay_32f(a.inc.cptr, a.mask.p(), a.norm.cptr, un.ptr, len);
          for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(al.ptr[c], un.ptr[c], len));
        }
      }
}

// ---- Shadow rays -----------------------------------------------------------------

struct ShadowData {
  Plane<float> dotIn, dotRay;
  Triple norm, hit, dir;
  Plane<int32_t> mask;
  // dotIn, norm and hit are inputs, dotRay and dir are outputs, and mask is both. A call rewrites
  // the mask, so each run that is to be compared needs a fresh object.
  ShadowData(int len, int off)
      : dotIn(len, off), dotRay(len, off), norm(len, off), hit(len, off), dir(len, off), mask(len, off) {
    Random rnd(300 + len * 4 + off);
    rnd.Fill(dotIn.p(), len, -1, 1);
    rnd.Fill(norm, len, -1, 1);
    rnd.Fill(hit, len, -5, 5);
    rnd.FillMask(mask.p(), len);
    // The 77 marks elements the kernel did not write: inactive elements must come back as 0, not
    // as the old value.
    for (int i = 0; i < len; ++i) dotRay[i] = 77.0f;
  }
  // Goes through the exported function, with its checks and its choice of kernel, while Run calls
  // one given kernel on the same planes.
  Status Call(const float* light, int len) {
    return zylrCastShadowSO_32f(light, dotIn.p(), norm.cptr, hit.cptr, mask.p(), dotRay.p(), dir.ptr, len);
  }
  void Run(ShadowKernel k, const float* light, int len) {
    k(light, dotIn.p(), norm.cptr, hit.cptr, mask.p(), dotRay.p(), dir.ptr, len);
  }
};

TEST(ShadeShadow, NullPointersInOrderWhateverTheLength) {
  ShadowData d(8, 0);
  const float light[3] = {0, 1, 0};
  const auto dirBefore = d.dir.Snapshot();
  // The mask is an output as well, so a refused call must leave it as untouched as the directions
  // and dot products.
  const auto maskBefore = d.mask.g.Snapshot();
  const auto rayBefore = d.dotRay.g.Snapshot();
  for (int len : {0, 8}) {
    EXPECT_EQ(StatusNullPointer, zylrCastShadowSO_32f(light, nullptr, d.norm.cptr, d.hit.cptr, d.mask.p(), d.dotRay.p(), d.dir.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastShadowSO_32f(light, d.dotIn.p(), nullptr, d.hit.cptr, d.mask.p(), d.dotRay.p(), d.dir.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastShadowSO_32f(light, d.dotIn.p(), d.norm.cptr, nullptr, d.mask.p(), d.dotRay.p(), d.dir.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastShadowSO_32f(light, d.dotIn.p(), d.norm.cptr, d.hit.cptr, nullptr, d.dotRay.p(), d.dir.ptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastShadowSO_32f(light, d.dotIn.p(), d.norm.cptr, d.hit.cptr, d.mask.p(), d.dotRay.p(), nullptr, len));
    EXPECT_EQ(StatusNullPointer, zylrCastShadowSO_32f(light, d.dotIn.p(), d.norm.cptr, d.hit.cptr, d.mask.p(), nullptr, d.dir.ptr, len));
  }
  // The light is not checked when there is no work, just like the shared origin of the hit points.
  EXPECT_EQ(StatusOk, d.Call(nullptr, 0));
  EXPECT_EQ(dirBefore, d.dir.Snapshot());
  EXPECT_TRUE(d.mask.g.Unchanged(maskBefore));
  EXPECT_TRUE(d.dotRay.g.Unchanged(rayBefore));
}

TEST(ShadeShadow, WorkedCasesOnEveryPath) {
  struct Case {
    float light[3], hit[3], norm[3], dotIn;
    bool active;
    float dotRay, dir[3];
  };
  // First case: hit - light = (0, -10, 0), and its dot product h with the normal is -10. dotIn * h
  // = 10 is positive, so the segment is active and dotRay is |h| = 10. In the second case dotIn is
  // +1, the product turns negative and everything is cleared.
  const Case cases[] = {
      {{0, 10, 0}, {0, 0, 0}, {0, 1, 0}, -1, true, 10, {0, -10, 0}},
      {{0, 10, 0}, {0, 0, 0}, {0, 1, 0}, +1, false, 0, {0, 0, 0}},
      // |h| = 0.001 < pi/1800: no segment whatever dotIn is.
      {{0, 0.001f, 0}, {0.001f, 0, 0}, {0, 1, 0}, -1, false, 0, {0, 0, 0}},
      {{0, 0.001f, 0}, {0.001f, 0, 0}, {0, 1, 0}, +1, false, 0, {0, 0, 0}},
  };
  for (const Case& cs : cases)
    for (int path = 0; path < 3; ++path) {
      // Built anew for each path, since the previous kernel has already rewritten the mask.
      ShadowData d(4, 0);
      for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) d.hit.at(c, i) = cs.hit[c], d.norm.at(c, i) = cs.norm[c];
        d.dotIn[i] = cs.dotIn;
        // Any non-negative mask is active and must survive unchanged; 5 tells a kept value from
        // one rewritten as 0.
        d.mask[i] = 5;
      }
      if (path == 0) d.Run(&scalarCastShadowSO_32f, cs.light, 4);
      if (path == 1) d.Run(ownCastShadowSOal_32f, cs.light, 4);
      if (path == 2) d.Run(ownCastShadowSO_32f, cs.light, 4);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cs.active ? 5 : -1, d.mask[i]);
        EXPECT_EQ(Bits(cs.dotRay), Bits(d.dotRay[i]));
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Bits(cs.dir[c]), Bits(d.dir.at(c, i)));
      }
    }
}

// The last len % 4 elements go one at a time and keep a negative mask; the
// four-wide steps write -1 there.
TEST(ShadeShadow, RewrittenMasksDependOnThePosition) {
  // Five elements make one four-wide step, 0 to 3, and a single leftover, element 4. The same mask
  // -7 is placed in both parts to show the difference.
  ShadowData d(5, 0);
  const float light[3] = {0, 10, 0};
  for (int i = 0; i < 5; ++i) {
    for (int c = 0; c < 3; ++c) d.hit.at(c, i) = 0, d.norm.at(c, i) = c == 1 ? 1.0f : 0.0f;
    d.dotIn[i] = -1;
    d.mask[i] = 0;
  }
  d.mask[0] = -7;
  d.mask[4] = -7;
  ASSERT_EQ(StatusOk, d.Call(light, 5));
  EXPECT_EQ(-1, d.mask[0]);
  EXPECT_EQ(-7, d.mask[4]);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(0, d.mask[i]);
  // Whatever their masks end up as, both inactive elements get zero outputs.
  for (int i : {0, 4}) {
    EXPECT_EQ(0u, Bits(d.dotRay[i]));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(0u, Bits(d.dir.at(c, i)));
  }
  EXPECT_EQ(10.0f, d.dotRay[1]);
}

TEST(ShadeShadow, KernelsMatchTheOneAtATimeRule) {
  const float light[3] = {0.5f, 6.0f, -1.0f};
  for (int len = 1; len <= kMaxLen; ++len)
    for (int off = 0; off <= kMaxOffset; ++off)
      for (int path = 0; path < 2; ++path) {
        if (path == 0 && off != 0) continue;  // the aligned twin needs aligned planes
        ShadowData ref(len, off), got(len, off);
        // The input mask is copied before the runs because they overwrite it, and the expected
        // result depends on it.
        std::vector<int32_t> maskIn(ref.mask.p(), ref.mask.p() + len);
        ref.Run(&scalarCastShadowSO_32f, light, len);
        got.Run(path == 0 ? ownCastShadowSOal_32f : ownCastShadowSO_32f, light, len);
        ASSERT_TRUE(got.dir.GuardsIntact() && got.mask.g.GuardsIntact() && got.dotRay.g.GuardsIntact());
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(SameBits(ref.dir.ptr[c], got.dir.ptr[c], len));
        ASSERT_TRUE(SameBits(ref.dotRay.p(), got.dotRay.p(), len));
        // The part handled in fours: for len = 7 it is 7 - 3 = 4, so elements 4 to 6 go one at a
        // time.
        const int body = len - len % 4;
        for (int i = 0; i < len; ++i) {
          // The scalar kernel keeps a negative input mask, so inside the body such an element is
          // expected as -1 instead; everywhere else the scalar result holds as it is.
          const int32_t want = (i < body && maskIn[i] < 0) ? -1 : ref.mask[i];
          ASSERT_EQ(want, got.mask[i]) << "len " << len << " element " << i;
        }
        // The exported call takes one of the two kernels.
        ShadowData viaApi(len, off);
        ASSERT_EQ(StatusOk, viaApi.Call(light, len));
        // Since both twins have already been held to the same rule, this comparison works
        // whichever of them the call selects.
        ASSERT_TRUE(SameBits(viaApi.dotRay.p(), got.dotRay.p(), len));
        ASSERT_TRUE(std::equal(viaApi.mask.p(), viaApi.mask.p() + len, got.mask.p()));
      }
}

TEST(ShadeShadow, SegmentsFollowTheGeometry) {
  const int len = 40;
  ShadowData d(len, 0);
  const float light[3] = {0.5f, 6.0f, -1.0f};
  std::vector<int32_t> maskIn(d.mask.p(), d.mask.p() + len);
  ASSERT_EQ(StatusOk, d.Call(light, len));
  int active = 0;
  for (int i = 0; i < len; ++i) {
    double h = 0;
    // h is the dot product of hit - light with the normal, recomputed in double from the inputs
    // and independent of any kernel.
    for (int c = 0; c < 3; ++c) h += (double(d.hit.at(c, i)) - light[c]) * d.norm.at(c, i);
    // Elements within 1e-5 of either threshold are skipped: there the rounding of the float kernel
    // may decide differently from the double reference without being wrong.
    if (std::fabs(std::fabs(h) - 0.0017453292) < 1e-5 || std::fabs(d.dotIn[i] * h) < 1e-5) continue;
    // A segment needs an active input, a light far enough from the surface plane, and dotIn and h
    // of the same sign.
    const bool want = maskIn[i] >= 0 && std::fabs(h) >= 0.0017453292 && d.dotIn[i] * h > 0;
    ASSERT_EQ(want, d.mask[i] >= 0) << i;
    if (!want) continue;
    ++active;
    // The scale 30 covers the largest sum of terms: 5.5 + 11 + 6 = 22.5 for hits within 5 of the
    // origin, this light and normal components up to 1.
    EXPECT_TRUE(Near(d.dotRay[i], std::fabs(h), 30, 2));
    // The direction is a single float subtraction, so it must match exactly and needs no
    // tolerance.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.hit.at(c, i) - light[c], d.dir.at(c, i));
  }
  // Keeps the test from passing on nothing if nearly all elements were skipped or inactive.
  EXPECT_GT(active, 5);
}

}  // namespace
