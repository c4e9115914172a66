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

// Run-length rules of the element-wise kernels, after the destination is aligned.
constexpr int32_t kElementWiseScalarBelow = 11;     // shorter arrays: element by element
constexpr int64_t kMulCStreamSteps = 8192;          // more 8-element steps than this stream
constexpr int64_t kMulCInPlacePrefetchFrom = 131072;  // more elements than this prefetch
