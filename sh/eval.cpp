// zylrSH_32f and zylrSHBand_32f: checks, then the evaluator of the state.
#include "sh/eval.h"

#include "sh/direct.h"
#include "sh/recurrence.h"
#include "sh/state.h"

namespace sh {

// The first nv points go four at a time and the rest singly. nv has to be a multiple of four no
// larger than n. With n = 10 and nv = 8, the scalar kernel gets two points.
static void DirectPoints(const float* x, const float* y, const float* z, int32_t n, float* dst,
                         ptrdiff_t stride, uint32_t L) {
  const int32_t nv = VectorPoints(n);
  DirectPointsSse2(x, y, z, nv, dst, stride, L);
  // Output advances by whole runs of stride floats, inputs by single points.
  DirectPointsScalar(x + nv, y + nv, z + nv, n - nv, dst + nv * stride, stride, L);
}

// Same split as for the direct evaluator; both kernels receive the same unshifted tables, which do
// not depend on the point.
static void RecurrencePoints(const float* t1, const float* t2, const float* x, const float* y,
                             const float* z, int32_t n, float* dst, ptrdiff_t stride,
                             uint32_t L) {
  const int32_t nv = VectorPoints(n);
  RecurrencePointsSse2(t1, t2, x, y, z, nv, dst, stride, L);
  RecurrencePointsScalar(t1, t2, x + nv, y + nv, z + nv, n - nv, dst + nv * stride, stride, L);
}

// Performs no checks: any type other than SHDirect takes the recurrence, so the caller must have
// validated state and L.
void EvaluatePoints(const SHState& state, const float* x, const float* y, const float* z,
                    int32_t n, float* dst, ptrdiff_t stride, uint32_t L) {
  if (state.type == SHDirect)
    DirectPoints(x, y, z, n, dst, stride, L);
  else
    RecurrencePoints(state.table1, state.table2, x, y, z, n, dst, stride, L);
}

}  // namespace sh

Status ownrSH15direct_32f(const float* pX, const float* pY, const float* pZ, int32_t N,
                          float* pDst, uint32_t L) {
  // L is unsigned, so a negative argument wraps to a large value and is rejected here as well.
  if (L > SHMaxOrder) return StatusOutOfRange;
  if (N <= 0) return StatusOk;
  // The cast comes before the multiplication, and the runs are packed: L = 3 gives 16 floats per
  // point.
  sh::DirectPoints(pX, pY, pZ, N, pDst, static_cast<ptrdiff_t>(L + 1) * (L + 1), L);
  return StatusOk;
}

Status ownrSHrecurr_32f(const float* table1, const float* table2, const float* pX,
                        const float* pY, const float* pZ, int32_t N, float* pDst, uint32_t L) {
  // Checked before N, so a bad order is reported even when there are no points.
  if (L > SHMaxOrder) return StatusOutOfRange;
  if (N <= 0) return StatusOk;
  sh::RecurrencePoints(table1, table2, pX, pY, pZ, N, pDst,
                       static_cast<ptrdiff_t>(L + 1) * (L + 1), L);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrSH_32f(const float* pX, const float* pY, const float* pZ,
                                      int32_t N, float* pDst, uint32_t L,
                                      const SHState* pState) {
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  // Zero points is an error, but a negative N passes on and ends as StatusOk in the evaluator,
  // with nothing written, if order and type are valid.
  if (N == 0) return StatusBadSize;
  const SHState state = sh::ReadState(pState);
  // The state's own limit applies first; the evaluator tests SHMaxOrder again, which protects its
  // fixed-size arrays.
  if (L > state.maxOrder) return StatusOutOfRange;
  if (state.type == SHDirect) return ownrSH15direct_32f(pX, pY, pZ, N, pDst, L);
  if (state.type == SHRecurrent)
    return ownrSHrecurr_32f(state.table1, state.table2, pX, pY, pZ, N, pDst, L);
  // A type that is neither of the two known ones is refused rather than run through the
  // recurrence.
  return StatusOutOfRange;
}

extern "C" ZYLR_API Status zylrSHBand_32f(const float* pX, const float* pY, const float* pZ,
                                          int32_t N, float* pDst, uint32_t L) {
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (L > SHMaxOrder) return StatusOutOfRange;
  if (N == 0) return StatusBadSize;
  // Negative counts must leave before the split below, which expects at least one point.
  if (N < 0) return StatusOk;
  const int32_t nv = sh::VectorPoints(N);
  const ptrdiff_t width = 2 * static_cast<ptrdiff_t>(L) + 1;
  sh::BandPointsSse2(pX, pY, pZ, nv, pDst, L);
  // For L = 2 and nv = 8 the remaining points start at float 8 * 5 = 40.
  sh::BandPointsScalar(pX + nv, pY + nv, pZ + nv, N - nv, pDst + nv * width, L);
  return StatusOk;
}
