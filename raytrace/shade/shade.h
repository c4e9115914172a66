// Per-ray shading helpers: dispatch predicates, scalar kernels and their
// four-wide SSE2 twins. The exported bodies check their arguments and pick a
// kernel; kernels check nothing.
//
// Conventions of every kernel here: planes hold `len` elements, P3 arguments are
// three plane pointers x, y, z, an int32 mask value below zero marks an inactive
// element. The own... kernels need every plane they stream 16-byte aligned and
// `len` (or `width`) a multiple of 4, except the three unaligned twins
// ownCastEye4_j4 and ownCastReflectionRay_32f (multiple of 4 only) and
// ownCastShadowSO_32f (any alignment and length).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zylr.h"

// ---- Dispatch predicates ------------------------------------------------

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

inline bool Aligned16P3(const float* const* planes) {
  return Aligned16(planes[0]) && Aligned16(planes[1]) && Aligned16(planes[2]);
}

bool VectorPathAddMulMul(const float* src1, const float* const* src2, const int32_t* mask,
                         float* const* srcDst, int32_t len);
bool VectorPathCastEye(int32_t width);
bool AlignedCastEye(float* const* dir);
bool VectorPathReflection(int32_t len);
bool AlignedReflection(const float* const* inc, const int32_t* mask, const float* const* norm,
                       float* const* refl);
bool AlignedShadow(const float* dotIn, const float* const* norm, const float* const* hit,
                   const int32_t* mask, float* dotRay, float* const* dir);
bool VectorPathDistAttenuation(const float* const* pts, const int32_t* mask, const float* out,
                               int32_t len);
bool VectorPathDot(const float* const* a, const float* const* b, const int32_t* mask,
                   const float* dst, int32_t len);
bool VectorPathDotChangeNorm(const float* const* v, const int32_t* mask, float* const* n,
                             const float* dot, int32_t len);
bool VectorPathHitPointM0(const float* const* org, const float* const* dir, const float* dist,
                          const int32_t* mask, float* const* out, int32_t len);
bool VectorPathHitPointS0(const float* const* dir, const float* dist, const int32_t* mask,
                          float* const* out, int32_t len);
bool VectorPathMulP3(const float* src, const int32_t* mask, float* const* srcDst, int32_t len);
bool VectorPathFlatNormal(const float* trnglNorm, const int32_t* trngl, float* const* out,
                          int32_t len);
bool VectorPathSmoothNormal(const float* vertNorm, const int32_t* normIndex, const int32_t* trngl,
                            const float* const* hit, float* const* out, int32_t len);

// The interface defines some index and shift products as int32 products: they
// wrap instead of overflowing.
inline int32_t Int32Product(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Split of the inline four-wide loops (multiply, multiply of three planes,
// multiply-accumulate): [0, head) one at a time until the guiding stream is
// 16-byte aligned, [head, bodyEnd) four at a time, [bodyEnd, len) one at a time.
// A guide not 4-byte aligned, or too short a run, goes one at a time throughout.
struct InlineSplit {
  ptrdiff_t head;
  ptrdiff_t bodyEnd;
};
InlineSplit SplitInlineLoop(uintptr_t guideAddress, ptrdiff_t len);

// ---- Eye, hit-point, reflection and shadow rays (shade_rays*.cpp) -------

// dir[c] at (i, j) = (dY[c]*(j + q*s) + org[c]) + dX[c]*(i + p*r).
void scalarCastEye_32f(const float* org, const float* dX, const float* dY, int32_t p, int32_t q,
                       int32_t r, int32_t s, float* const* dir, int32_t width, int32_t height);
// Row base advanced by dY per row: same grid, may differ from the scalar
// kernel in the last bits and drifts with the row count. width % 4 == 0.
using CastEyeKernel = void (*)(const float*, const float*, const float*, int32_t, int32_t,
                               int32_t, int32_t, float* const*, int32_t, int32_t);
extern const CastEyeKernel ownCastEye4al_j4;  // three dir planes aligned
extern const CastEyeKernel ownCastEye4_j4;    // any alignment

// out[c] = ((dir[c]*eps)*dist) + org[c]; 0 at inactive elements.
void scalarHitPoint3DEpsS0_32f_M(const float* org, const float* const* dir, const float* dist,
                                 const int32_t* mask, float* const* out, int32_t len, float eps);
void scalarHitPoint3DEpsM0_32f_M(const float* const* org, const float* const* dir,
                                 const float* dist, const int32_t* mask, float* const* out,
                                 int32_t len, float eps);
// Kernels form ((dir[c]*dist)*eps) + org[c]. Aligned, len % 4 == 0.
void ownHitPoint3DEpsS0_32f_M(const float* org, const float* const* dir, const float* dist,
                              const int32_t* mask, float* const* out, int32_t len, float eps);
void ownHitPoint3DEpsM0_32f_M(const float* const* org, const float* const* dir,
                              const float* dist, const int32_t* mask, float* const* out,
                              int32_t len, float eps);

// refl = inc - norm*2(inc.norm), d summed (y + z) + x; 0 at inactive elements.
void scalarCastReflectionRay_32f(const float* const* inc, const int32_t* mask,
                                 const float* const* norm, float* const* refl, int32_t len);
// d summed (x + y) + z. len % 4 == 0.
using ReflectionKernel = void (*)(const float* const*, const int32_t*, const float* const*,
                                  float* const*, int32_t);
extern const ReflectionKernel ownCastReflectionRayal_32f;  // ten planes aligned
extern const ReflectionKernel ownCastReflectionRay_32f;    // any alignment

// pi/1800 in single precision: a shadow height below it counts as zero.
constexpr float kShadowMinHeight = 0.0017453292f;

// One-at-a-time shadow rule over all elements; a negative mask is kept.
void scalarCastShadowSO_32f(const float* light, const float* dotIn, const float* const* norm,
                            const float* const* hit, int32_t* mask, float* dotRay,
                            float* const* dir, int32_t len);
// Four at a time up to len - len % 4, then the one-at-a-time rule. The
// four-wide steps write mask -1 at every element that ends inactive, also
// where the mask came in negative.
using ShadowKernel = void (*)(const float*, const float*, const float* const*, const float* const*,
                              int32_t*, float*, float* const*, int32_t);
extern const ShadowKernel ownCastShadowSOal_32f;  // ten planes aligned
extern const ShadowKernel ownCastShadowSO_32f;    // any alignment, any len

// ---- Surface normals (shade_normals.cpp) ---------------------------------

// out[c] = trnglNorm[3t + c] bit for bit, 0 where t < 0.
void scalarSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl, float* const* out,
                              int32_t len);
void ownSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl, float* const* out,
                           int32_t len);

// Interpolated vertex normal divided by its length; 0 where t < 0 or the
// squared length is below FLT_EPSILON.
void scalarSurfSmoothNormal_32f(const float* vertNorm, const int32_t* normIndex,
                                const int32_t* trngl, const float* const* hit, float* const* out,
                                int32_t len, int32_t indexStride);
// Reciprocal square-root estimate plus one Newton step: last-bit differences
// from the scalar kernel; 0 unless the squared length exceeds FLT_EPSILON.
void ownSurfSmoothNormal_32f(const float* vertNorm, const int32_t* normIndex,
                             const int32_t* trngl, const float* const* hit, float* const* out,
                             int32_t len, int32_t indexStride);

// ---- Dot products, attenuation, masked arithmetic (shade_arith*.cpp) -----

// dst = (a.x*b.x + a.y*b.y) + a.z*b.z; 0 at inactive elements. Paths agree to the bit.
void scalarDot_32f_P3C1M(const float* const* a, const float* const* b, const int32_t* mask,
                         float* dst, int32_t len);
void ownDot_32f_P3C1M(const float* const* a, const float* const* b, const int32_t* mask,
                      float* dst, int32_t len);

// dot = v.n, n flipped to face against v; dot 0 and n kept at inactive elements.
void scalarDotChangeNorm_32f_IM(const float* const* v, const int32_t* mask, float* const* n,
                                float* dot, int32_t len);
void ownDotChangeNorm_32f_IM(const float* const* v, const int32_t* mask, float* const* n,
                             float* dot, int32_t len);

// out = sqrt(d2) if d2 >= 1, else 1; 1 at inactive elements. The kernel gives
// 1 for a NaN d2, the scalar kernel NaN.
void scalarDistAttenuationSO_32f_M(const float* p, const float* const* pts, const int32_t* mask,
                                   float* out, int32_t len);
void ownDistAttenuationSO_32f_M(const float* p, const float* const* pts, const int32_t* mask,
                                float* out, int32_t len);

// srcDst = (srcDst*src)*m, m = 1 active, 0 inactive (a signed zero or NaN there).
void scalarMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len);
void inlineMul_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len);
void scalarMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst,
                          int32_t len);
void inlineMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst,
                          int32_t len);
// The kernel writes +0.0 at inactive elements.
void ownMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst, int32_t len);

// srcDst[c] += ((k[c]*src2[c])*src1) at active elements; inactive kept.
void scalarAddMulMul_32f_AC1P3IM(const float* k, const float* src1, const float* const* src2,
                                 const int32_t* mask, float* const* srcDst, int32_t len);
void inlineAddMulMul_32f_AC1P3IM(const float* k, const float* src1, const float* const* src2,
                                 const int32_t* mask, float* const* srcDst, int32_t len);
// The kernel forms ((src2[c]*src1)*k[c]) + srcDst[c].
void ownAddMulMul_32f_AC1P3IM(const float* k, const float* src1, const float* const* src2,
                              const int32_t* mask, float* const* srcDst, int32_t len);

// srcDst /= src at active elements, 0 at inactive ones; returns whether an
// active element had a zero divisor.
bool scalarDiv_32f_C1IM(const float* src, const int32_t* mask, float* srcDst, int32_t len);
