// Dot products, distance attenuation and masked arithmetic: exported bodies,
// dispatch rules, scalar kernels and the inline four-wide loops that give the
// scalar results on unaligned data. The aligned kernels are in shade_arith_sse2.cpp.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "raytrace/shade/shade.h"
#include "raytrace/shade/shade_simd.h"

using shade_simd::ActiveLanes;

namespace {

// What a zero divisor leaves: +inf for a positive dividend, the NaN with bits
// 0xFFC00000 for a zero or NaN one.
const float zylConstantOfINF_32f = std::numeric_limits<float>::infinity();

// Copies the bit pattern, since converting 0xFFC00000 as a number would give a large ordinary
// float. The set sign bit is part of the result.
float ConstantOfNaN() {
  const uint32_t bits = 0xFFC00000u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
const float zylConstantOfNAN_32f = ConstantOfNaN();

// 1.0 at an active element, 0.0 at an inactive one.
inline float MaskFactor(int32_t m) { return m >= 0 ? 1.0f : 0.0f; }

// The lane mask is all ones or all zeros, so the AND leaves exactly 1.0 or +0.0, as MaskFactor
// does.
inline __m128 MaskFactor4(__m128i m) { return _mm_and_ps(ActiveLanes(m), _mm_set1_ps(1.0f)); }

// One at a time before the guiding stream is aligned and after the last whole
// step, four at a time in between.
template <class One, class Four>
void RunInline(const void* guide, int32_t len, One one, Four four) {
  // The three loops share one index, so each element is handled once, in ascending order. `four`
  // may use aligned loads and stores on the guide stream only; the other streams can sit at
  // another offset and need the unaligned forms.
  const InlineSplit split = SplitInlineLoop(reinterpret_cast<uintptr_t>(guide), len);
  ptrdiff_t i = 0;
  for (; i < split.head; ++i) one(i);
  for (; i < split.bodyEnd; i += 4) four(i);
  for (; i < len; ++i) one(i);
}

// Per-element rules shared by the scalar kernels and the inline loops.
inline void MulOne(const float* src, const int32_t* mask, float* srcDst, ptrdiff_t i) {
  // Multiplies instead of branching so that the four-wide step can do the same arithmetic. An
  // inactive element is therefore not simply cleared: (-2 * 3) * 0 gives -0.0, and an infinite
  // product times 0 gives NaN.
  srcDst[i] = (srcDst[i] * src[i]) * MaskFactor(mask[i]);
}

inline void MulP3One(const float* src, const int32_t* mask, float* const* srcDst, ptrdiff_t i) {
  const float m = MaskFactor(mask[i]);
  for (int c = 0; c < 3; ++c) srcDst[c][i] = (srcDst[c][i] * src[i]) * m;
}

// Returns before any write at an inactive element, so its old bits survive. The grouping
// (k*src2)*src1 must match the four-wide step of inlineAddMulMul_32f_AC1P3IM, or results would
// depend on whether an element falls in the head, the body or the tail.
inline void AddMulMulOne(const float* k, const float* src1, const float* const* src2,
                         const int32_t* mask, float* const* srcDst, ptrdiff_t i) {
  if (mask[i] < 0) return;
  for (int c = 0; c < 3; ++c) srcDst[c][i] = ((k[c] * src2[c][i]) * src1[i]) + srcDst[c][i];
}

}  // namespace

// ---- Dispatch predicates and the inline-loop split --------------------------

bool VectorPathAddMulMul(const float* src1, const float* const* src2, const int32_t* mask,
                         float* const* srcDst, int32_t len) {
  // The aligned kernel has no tail loop, and its loads and stores fault on a misaligned address,
  // so one bad plane or length rules it out. k is left out because it is read as single floats.
  return len % 4 == 0 && Aligned16(src1) && Aligned16(mask) && Aligned16P3(src2) &&
         Aligned16P3(srcDst);
}

bool VectorPathDistAttenuation(const float* const* pts, const int32_t* mask, const float* out,
                               int32_t len) {
  return len % 4 == 0 && Aligned16(out) && Aligned16(mask) && Aligned16P3(pts);
}

bool VectorPathDot(const float* const* a, const float* const* b, const int32_t* mask,
                   const float* dst, int32_t len) {
  return len % 4 == 0 && Aligned16P3(a) && Aligned16P3(b) && Aligned16(mask) && Aligned16(dst);
}

bool VectorPathDotChangeNorm(const float* const* v, const int32_t* mask, float* const* n,
                             const float* dot, int32_t len) {
  return len % 4 == 0 && Aligned16P3(v) && Aligned16P3(n) && Aligned16(mask) && Aligned16(dot);
}

bool VectorPathMulP3(const float* src, const int32_t* mask, float* const* srcDst, int32_t len) {
  return len % 4 == 0 && Aligned16(src) && Aligned16(mask) && Aligned16P3(srcDst);
}

InlineSplit SplitInlineLoop(uintptr_t guideAddress, ptrdiff_t len) {
  if (len >= 4 && guideAddress % 4 == 0) {
    const ptrdiff_t misalign = static_cast<ptrdiff_t>(guideAddress % 16);
    // For guideAddress % 16 == 4 the head is (16 - 4) / 4 = 3 elements. With len 10 that leaves 7,
    // of which 7 % 4 = 3 go to the tail, so bodyEnd is 7: elements 0 to 2 singly, 3 to 6 in one
    // step, 7 to 9 singly.
    const ptrdiff_t head = misalign == 0 ? 0 : (16 - misalign) / 4;
    // At least one whole step has to fit after the head. With head 3 and len 6 none does, and all
    // 6 elements go singly.
    if (len >= head + 4) return {head, len - (len - head) % 4};
  }
  return {len, len};
}

// ---- Scalar kernels --------------------------------------------------------

void scalarDot_32f_P3C1M(const float* const* a, const float* const* b, const int32_t* mask,
                         float* dst, int32_t len) {
  // Float addition is not associative, so the x and y products must be added first here and in the
  // aligned kernel for the two to agree to the bit.
  for (ptrdiff_t i = 0; i < len; ++i)
    dst[i] = mask[i] < 0 ? 0.0f
                         : (a[0][i] * b[0][i] + a[1][i] * b[1][i]) + a[2][i] * b[2][i];
}

void scalarDotChangeNorm_32f_IM(const float* const* v, const int32_t* mask, float* const* n,
                                float* dot, int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    if (mask[i] < 0) {
      dot[i] = 0.0f;
      continue;
    }
    const float d = (v[0][i] * n[0][i] + v[1][i] * n[1][i]) + v[2][i] * n[2][i];
    // Only a strictly positive dot flips. For v = (0, 0, 1) and n = (0, 0, 1), d is 1 and f is -1,
    // so n.z and the stored dot both become -1. A zero or NaN d takes factor 1.
    const float f = d > 0.0f ? -1.0f : 1.0f;
    for (int c = 0; c < 3; ++c) n[c][i] = n[c][i] * f;
    // Negating n negates v.n, so the same factor gives the dot of the new normal without summing
    // again.
    dot[i] = d * f;
  }
}

void scalarDistAttenuationSO_32f_M(const float* p, const float* const* pts, const int32_t* mask,
                                   float* out, int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    if (mask[i] < 0) {
      out[i] = 1.0f;
      continue;
    }
    const float dx = pts[0][i] - p[0];
    const float dy = pts[1][i] - p[1];
    const float dz = pts[2][i] - p[2];
    const float d2 = (dx * dx + dy * dy) + dz * dz;
    // The test is on the squared distance: an offset of (3, 4, 0) gives d2 = 25 and the result 5,
    // an offset of (0.5, 0, 0) gives 0.25 and the result 1. A NaN d2 fails the comparison and
    // passes through sqrt as NaN.
    out[i] = d2 < 1.0f ? 1.0f : std::sqrt(d2);
  }
}

void scalarMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) MulOne(src, mask, srcDst, i);
}

void scalarMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst,
                          int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) MulP3One(src, mask, srcDst, i);
}

void scalarAddMulMul_32f_AC1P3IM(const float* k, const float* src1, const float* const* src2,
                                 const int32_t* mask, float* const* srcDst, int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) AddMulMulOne(k, src1, src2, mask, srcDst, i);
}

// Works in place and goes on after a zero divisor; the flag only records that one was seen. The
// mask test comes first, so zeros in src at inactive elements do not count.
bool scalarDiv_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len) {
  bool zeroDivisor = false;
  for (ptrdiff_t i = 0; i < len; ++i) {
    if (mask[i] < 0) {
      srcDst[i] = 0.0f;
      continue;
    }
    const float s = src[i];
    // -0.0 compares equal to 0.0, so it is a zero divisor too and its sign does not affect the
    // result.
    if (s != 0.0f) {  // a NaN divisor divides
      srcDst[i] = srcDst[i] / s;
      continue;
    }
    // The dividend alone picks the result: 5 becomes +inf, -2 becomes -inf, while 0 and NaN fail
    // both comparisons below and get the NaN constant.
    zeroDivisor = true;
    const float v = srcDst[i];
    if (v > 0.0f)
      srcDst[i] = zylConstantOfINF_32f;
    else if (v < 0.0f)
      srcDst[i] = 0.0f - zylConstantOfINF_32f;
    else
      srcDst[i] = zylConstantOfNAN_32f;
  }
  return zeroDivisor;
}

// ---- Inline four-wide loops (scalar results, unaligned side streams) --------

void inlineMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len) {
  // srcDst guides the split because each step both loads and stores it, so aligning it serves two
  // accesses; src and mask may sit at any offset.
  RunInline(
      srcDst, len, [&](ptrdiff_t i) { MulOne(src, mask, srcDst, i); },
      [&](ptrdiff_t i) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128 v = _mm_mul_ps(_mm_load_ps(srcDst + i), _mm_loadu_ps(src + i));
        // The factor is multiplied in rather than used as a bit mask, to reproduce the signed
        // zeros and NaNs of MulOne at inactive lanes.
        _mm_store_ps(srcDst + i, _mm_mul_ps(v, MaskFactor4(m)));
      });
}

void inlineMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst,
                          int32_t len) {
  // src is the guide because all three planes share it. The planes may be offset differently from
  // each other, so no single head could align them all.
  RunInline(
      src, len, [&](ptrdiff_t i) { MulP3One(src, mask, srcDst, i); },
      [&](ptrdiff_t i) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128 factor = MaskFactor4(m);
        const __m128 s = _mm_load_ps(src + i);
        for (int c = 0; c < 3; ++c) {
          const __m128 v = _mm_mul_ps(_mm_loadu_ps(srcDst[c] + i), s);
          _mm_storeu_ps(srcDst[c] + i, _mm_mul_ps(v, factor));
        }
      });
}

void inlineAddMulMul_32f_AC1P3IM(const float* k, const float* src1, const float* const* src2,
                                 const int32_t* mask, float* const* srcDst, int32_t len) {
  const __m128 kv[3] = {_mm_set1_ps(k[0]), _mm_set1_ps(k[1]), _mm_set1_ps(k[2])};
  RunInline(
      src1, len, [&](ptrdiff_t i) { AddMulMulOne(k, src1, src2, mask, srcDst, i); },
      [&](ptrdiff_t i) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128 active = ActiveLanes(m);
        const __m128 s1 = _mm_load_ps(src1 + i);
        for (int c = 0; c < 3; ++c) {
          // The old value is needed twice: as the addend, and as what Select puts back in inactive
          // lanes, because the store writes all four.
          const __m128 d = _mm_loadu_ps(srcDst[c] + i);
          const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(kv[c], _mm_loadu_ps(src2[c] + i)), s1), d);
          _mm_storeu_ps(srcDst[c] + i, shade_simd::Select(active, v, d));
        }
      });
}

// ---- Exported bodies -------------------------------------------------------

extern "C" ZYLR_API Status zylrDot_32f_P3C1M(const float* const* a, const float* const* b,
                                             const int32_t* mask, float* dst, int32_t len) {
  // Null arguments are reported before the length is looked at, so a null pointer with len 0 still
  // gives StatusNullPointer. The plane pointers inside a and b must be valid; they are not tested
  // here.
  if (a == nullptr) return StatusNullPointer;
  if (b == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (dst == nullptr) return StatusNullPointer;
  // A zero or negative length succeeds without touching any data, so a multiple of 4 below means
  // at least one whole step.
  if (len < 1) return StatusOk;
  if (VectorPathDot(a, b, mask, dst, len))
    ownDot_32f_P3C1M(a, b, mask, dst, len);
  else
    scalarDot_32f_P3C1M(a, b, mask, dst, len);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrDotChangeNorm_32f_IM(const float* const* v, const int32_t* mask,
                                                    float* const* n, float* dot, int32_t len) {
  if (v == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (n == nullptr) return StatusNullPointer;
  if (dot == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (VectorPathDotChangeNorm(v, mask, n, dot, len))
    ownDotChangeNorm_32f_IM(v, mask, n, dot, len);
  else
    scalarDotChangeNorm_32f_IM(v, mask, n, dot, len);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrDistAttenuationSO_32f_M(const float p[3], const float* const* pts,
                                                       const int32_t* mask, float* out,
                                                       int32_t len) {
  if (pts == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (out == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (VectorPathDistAttenuation(pts, mask, out, len))
    ownDistAttenuationSO_32f_M(p, pts, mask, out, len);
  else
    scalarDistAttenuationSO_32f_M(p, pts, mask, out, len);
  return StatusOk;
}

// There is no aligned kernel to choose for the single plane; the inline loop takes any alignment
// and any positive length, even below 4.
extern "C" ZYLR_API Status zylrMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst,
                                            int32_t len) {
  if (src == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (srcDst == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  inlineMul_32f_C1IM(src, mask, srcDst, len);
  return StatusOk;
}

// The path shows at inactive elements: the aligned kernel leaves +0.0 there, while the inline loop
// can leave -0.0 or NaN.
extern "C" ZYLR_API Status zylrMul_32f_C1P3IM(const float* src, const int32_t* mask,
                                              float* const* srcDst, int32_t len) {
  if (src == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (srcDst == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (VectorPathMulP3(src, mask, srcDst, len))
    ownMul_32f_C1P3IM(src, mask, srcDst, len);
  else
    inlineMul_32f_C1P3IM(src, mask, srcDst, len);
  return StatusOk;
}

// The paths group the product differently, (src2*src1)*k in the aligned kernel and (k*src2)*src1
// inline, so alignment and length can change the last bits of a result.
extern "C" ZYLR_API Status zylrAddMulMul_32f_AC1P3IM(const float k[3], const float* src1,
                                                     const float* const* src2,
                                                     const int32_t* mask, float* const* srcDst,
                                                     int32_t len) {
  if (src1 == nullptr) return StatusNullPointer;
  if (src2 == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (srcDst == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (VectorPathAddMulMul(src1, src2, mask, srcDst, len))
    ownAddMulMul_32f_AC1P3IM(k, src1, src2, mask, srcDst, len);
  else
    inlineAddMulMul_32f_AC1P3IM(k, src1, src2, mask, srcDst, len);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrDiv_32f_C1IM(const float* src, const int32_t* mask, float* srcDst,
                                            int32_t len) {
  if (src == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (srcDst == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  // Scalar only; the warning comes after every element is written.
  return scalarDiv_32f_C1IM(src, mask, srcDst, len) ? StatusDivisionByZero : StatusOk;
}
