// Scalar row and column kernels of the linear resize: the reference twins of
// the SSE2 kernels.
#include <cstdint>

#include "volume/resize/linear_kernels.h"

// Produces one output value per loop turn by handing the inputs to RowStep or ColStep, whose
// overloads choose the arithmetic from the sample or output type. The vector kernels finish their
// remainders with the same steps, so a change of rounding in a step must be matched in the vector
// code. No turn depends on another, and no 16-byte alignment is needed here.
template <class T>
void RowLinearScalar(const T* srcRow, int32_t n, const int32_t* xIdx,
                     const LinearXWeight<T>* w, LinearInter<T>* out) {
  for (int32_t k = 0; k < n; ++k) out[k] = RowStep(srcRow + xIdx[k], w[k]);
}

// The weight is constant over the row; the type of dst alone decides whether the result stays Q6,
// becomes rounded levels or stays float.
template <class D>
void ColLinearScalar(D* dst, int32_t n, ColWeight<D> w, const ColInput<D>* r0,
                     const ColInput<D>* r1) {
  for (int32_t k = 0; k < n; ++k) ColStep(dst + k, r0[k], r1[k], w);
}

template void RowLinearScalar<uint8_t>(const uint8_t*, int32_t, const int32_t*,
                                       const ResizeWeightQ14Pair*, int16_t*);
template void RowLinearScalar<uint16_t>(const uint16_t*, int32_t, const int32_t*, const float*,
                                        float*);
template void RowLinearScalar<float>(const float*, int32_t, const int32_t*, const float*,
                                     float*);
template void ColLinearScalar<int16_t>(int16_t*, int32_t, uint16_t, const int16_t*,
                                       const int16_t*);
template void ColLinearScalar<uint8_t>(uint8_t*, int32_t, uint16_t, const int16_t*,
                                       const int16_t*);
template void ColLinearScalar<uint16_t>(uint16_t*, int32_t, float, const float*, const float*);
template void ColLinearScalar<float>(float*, int32_t, float, const float*, const float*);
