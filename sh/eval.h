// Evaluators behind zylrSH_32f, and the point-block split they share with the
// transforms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zylr.h"

// The two evaluators: L > 15 gives StatusOutOfRange, N <= 0 StatusOk with
// nothing written; else N runs of (L + 1)^2 floats, point after point.
Status ownrSH15direct_32f(const float* pX, const float* pY, const float* pZ, int32_t N,
                          float* pDst, uint32_t L);
Status ownrSHrecurr_32f(const float* table1, const float* table2, const float* pX,
                        const float* pY, const float* pZ, int32_t N, float* pDst, uint32_t L);

namespace sh {

// Points that go to the four-wide kernels: the largest multiple of four.
constexpr int32_t VectorPoints(int32_t n) { return n & ~3; }

// Bands 0..L at n > 0 points, run i at dst + i * stride, by the state's
// evaluator. The caller has checked L <= 15 and the state type.
void EvaluatePoints(const SHState& state, const float* x, const float* y, const float* z,
                    int32_t n, float* dst, ptrdiff_t stride, uint32_t L);

}  // namespace sh
