// Kernels behind the element-wise and dot-product helpers. Preconditions for
// all: non-null pointers, len >= 1; in-place forms may not partly overlap.
#pragma once

#include <cstdint>

// One complex sample, real part first.
struct Complex32f {
  float re, im;
};

// pSrcDst[i] += pSrc[i]; prefetches the source.
void ownsAdd_32f_I(const float* pSrc, float* pSrcDst, int32_t len);
// pDst[i] = pSrc[i] * val; long aligned runs stream their stores.
void ownsMulC_32f(const float* pSrc, float val, float* pDst, int32_t len);
// pSrcDst[i] *= val; long runs prefetch the destination.
void ownsMulC_32f_I(float val, float* pSrcDst, int32_t len);

// Dot products in a fixed summation order (the result depends on the pointers'
// alignment, never on anything else).
void DotProd_32f(const float* pSrc1, const float* pSrc2, int32_t len, float* pDp);
// Real by complex: (sum a * b.re, sum a * b.im).
void DotProd_32f32fc(const float* pSrc1, const Complex32f* pSrc2, int32_t len, Complex32f* pDp);
// Complex by complex, no conjugation.
void DotProd_32fc(const Complex32f* pSrc1, const Complex32f* pSrc2, int32_t len, Complex32f* pDp);

// Dispatch rules of the kernels above.
constexpr int32_t kElementWiseScalarBelow = 11;  // shorter arrays: element by element
// ownsMulC_32f streams its stores when the source (after the destination is
// aligned) is 16-byte aligned and more than 8,192 steps of eight remain.
bool MulCStreams(const float* src, int64_t steps);
// ownsMulC_32f_I prefetches its destination when more than 131,072 elements
// (the whole 8-element steps after the alignment) remain.
bool MulCInPlacePrefetches(int64_t steps);
// DotProd_32f, len >= 16, sources not both 16-byte aligned: whether pSrc1 is the
// one aligned by single products (pSrc2 is, unless it is not 4-byte aligned
// while pSrc1 is).
bool DotAlignsFirstSource(const float* pSrc1, const float* pSrc2);
// Elements per step once one source is aligned, by the other's address: 16 when
// it is 16-byte aligned too, 8 at 4 mod 8, else 12.
int DotStepElements(const float* other);
