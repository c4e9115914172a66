// Forward (accumulating) and inverse spherical-harmonic transforms, one or
// three channels. The basis is evaluated sixteen points at a time into a
// scratch block (the same values as one point at a time; the recurrence
// kernel broadcasts its tables once per block) and then combined point by
// point, in point order, with the signal helpers.
#include <cstddef>
#include <cstdint>

#include "frame/signal.h"
#include "sh/eval.h"
#include "sh/state.h"
#include "zylr.h"

namespace {

// A multiple of four, so only the last block can have points outside VectorPoints: N = 35 is taken
// as 16, 16 and 3.
constexpr int32_t kBlockPoints = 16;  // 16 KB of scratch
// Scratch stride per point: the largest basis, so every point's run starts on
// a 16-byte boundary and the helpers see the same alignment for every point.
constexpr ptrdiff_t kRun = (SHMaxOrder + 1) * (SHMaxOrder + 1);

// The checks after the null pointers, in order; N < 0 passes them and is then
// nothing to do.
Status CheckCountAndOrder(int32_t N, uint32_t L, const SHState* pState) {
  if (N == 0) return StatusBadSize;
  const SHState state = sh::ReadState(pState);
  // The two limits guard different things. The state's order bounds the tables, while SHMaxOrder
  // bounds a scratch run: a recurrent state of order 20 holds tables for L = 16, but that basis
  // has 17 * 17 = 289 floats and a run has room for 256.
  if (L > state.maxOrder || L > SHMaxOrder) return StatusOutOfRange;
  if (state.type != SHDirect && state.type != SHRecurrent) return StatusOutOfRange;
  return StatusOk;
}

// Calls perPoint(i, basis of point i) for i = 0 .. N - 1 in order.
template <class PerPoint>
void ForEachPointBasis(const SHState* pState, const float* x, const float* y, const float* z,
                       int32_t N, uint32_t L, PerPoint perPoint) {
  // Only the header is copied; its table pointers still lead into the block that was initialised,
  // so that block must stay in place during the call.
  const SHState state = sh::ReadState(pState);
  alignas(16) float basis[kBlockPoints * kRun];
  for (int32_t i = 0; i < N; i += kBlockPoints) {
    // The last block takes what remains, and the loop condition keeps n at 1 or more, as
    // EvaluatePoints requires.
    const int32_t n = N - i < kBlockPoints ? N - i : kBlockPoints;
    sh::EvaluatePoints(state, x + i, y + i, z + i, n, basis, kRun, L);
    // Only the first (L + 1)^2 floats of a run are set. The callback may overwrite its run, since
    // no other point uses it and the next block is evaluated anew. Point order fixes the order of
    // the float additions in the forward transforms, and with it the rounding.
    for (int32_t p = 0; p < n; ++p) perPoint(i + p, basis + p * kRun);
  }
}

int32_t Coefficients(uint32_t L) { return static_cast<int32_t>((L + 1) * (L + 1)); }

}  // namespace

// Adds pSrc[i] times the basis of point i to the coefficients, for every point. The coefficients
// are not cleared first, so a caller can feed the points in several calls and must zero them
// before a fresh sum. No weight per point is applied.
extern "C" ZYLR_API Status zylrSHTFwd_32f_C1I(const float* pX, const float* pY, const float* pZ,
                                              const float* pSrc, int32_t N, float* pSrcDstClm,
                                              uint32_t L, const SHState* pState) {
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pSrc == nullptr) return StatusNullPointer;
  if (pSrcDstClm == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  const Status st = CheckCountAndOrder(N, L, pState);
  if (st != StatusOk) return st;
  if (N < 0) return StatusOk;

  const int32_t K = Coefficients(L);
  ForEachPointBasis(pState, pX, pY, pZ, N, L, [&](int32_t i, float* basis) {
    // Scales the run in place because a single channel needs it once: sample 2 turns a basis value
    // of 0.5 into 1, which is then added to its coefficient.
    zylsMulC_32f_I(pSrc[i], basis, K);
    zylsAdd_32f_I(basis, pSrcDstClm, K);
  });
  return StatusOk;
}

// Three channels: the basis of a point serves all three, scaled into a copy.
template <class Sample>
static void ForwardThree(const SHState* pState, const float* x, const float* y, const float* z,
                         int32_t N, float* const clm[3], uint32_t L, Sample sample) {
  const int32_t K = Coefficients(L);
  alignas(16) float scaled[kRun];
  ForEachPointBasis(pState, x, y, z, N, L, [&](int32_t i, float* basis) {
    for (int c = 0; c < 3; ++c) {
      // The product goes into scaled so that basis stays intact for the next channel. sample(i, c)
      // hides the source layout, which lets interleaved and planar input share this loop.
      zylsMulC_32f(basis, sample(i, c), scaled, K);
      zylsAdd_32f_I(scaled, clm[c], K);
    }
  });
}

extern "C" ZYLR_API Status zylrSHTFwd_32f_C3P3I(const float* pX, const float* pY,
                                                const float* pZ, const float* pSrc, int32_t N,
                                                float* const pSrcDstClm[3], uint32_t L,
                                                const SHState* pState) {
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pSrc == nullptr) return StatusNullPointer;
  if (pSrcDstClm == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  // The array itself is checked above, before its entries are read. A null plane is reported ahead
  // of a bad N or L.
  for (int c = 0; c < 3; ++c)
    if (pSrcDstClm[c] == nullptr) return StatusNullPointer;
  const Status st = CheckCountAndOrder(N, L, pState);
  if (st != StatusOk) return st;
  if (N < 0) return StatusOk;

  // Channel c of point i is at 3 * i + c. The index is widened first because 3 * i passes the
  // int32 range from i = 715,827,883 on.
  ForwardThree(pState, pX, pY, pZ, N, pSrcDstClm, L,
               [&](int32_t i, int c) { return pSrc[3 * static_cast<ptrdiff_t>(i) + c]; });
  return StatusOk;
}

extern "C" ZYLR_API Status zylrSHTFwd_32f_P3I(const float* pX, const float* pY, const float* pZ,
                                              const float* const pSrc[3], int32_t N,
                                              float* const pSrcDstClm[3], uint32_t L,
                                              const SHState* pState) {
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pSrc == nullptr) return StatusNullPointer;
  if (pSrcDstClm == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  for (int c = 0; c < 3; ++c)
    if (pSrc[c] == nullptr) return StatusNullPointer;
  for (int c = 0; c < 3; ++c)
    if (pSrcDstClm[c] == nullptr) return StatusNullPointer;
  const Status st = CheckCountAndOrder(N, L, pState);
  if (st != StatusOk) return st;
  if (N < 0) return StatusOk;

  ForwardThree(pState, pX, pY, pZ, N, pSrcDstClm, L,
               [&](int32_t i, int c) { return pSrc[c][i]; });
  return StatusOk;
}

// Evaluates the series at each point: pDst[i] becomes the dot product of the basis at point i with
// the coefficients. Unlike the forward transforms, this overwrites its output.
extern "C" ZYLR_API Status zylrSHTInv_32f_C1(const float* pSrcClm, uint32_t L, const float* pX,
                                             const float* pY, const float* pZ, float* pDst,
                                             int32_t N, const SHState* pState) {
  if (pSrcClm == nullptr) return StatusNullPointer;
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  const Status st = CheckCountAndOrder(N, L, pState);
  if (st != StatusOk) return st;
  if (N < 0) return StatusOk;

  const int32_t K = Coefficients(L);
  ForEachPointBasis(pState, pX, pY, pZ, N, L, [&](int32_t i, float* basis) {
    // The returned status is not looked at: the pointers are checked above and K is at least 1, so
    // neither a null pointer nor a bad length can be reported.
    zylsDotProd_32f(basis, pSrcClm, K, pDst + i);
  });
  return StatusOk;
}

extern "C" ZYLR_API Status zylrSHTInv_32f_P3(const float* const pSrcClm[3], uint32_t L,
                                             const float* pX, const float* pY, const float* pZ,
                                             float* const pDst[3], int32_t N,
                                             const SHState* pState) {
  if (pSrcClm == nullptr) return StatusNullPointer;
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  for (int c = 0; c < 3; ++c)
    if (pSrcClm[c] == nullptr) return StatusNullPointer;
  for (int c = 0; c < 3; ++c)
    if (pDst[c] == nullptr) return StatusNullPointer;
  const Status st = CheckCountAndOrder(N, L, pState);
  if (st != StatusOk) return st;
  if (N < 0) return StatusOk;

  const int32_t K = Coefficients(L);
  ForEachPointBasis(pState, pX, pY, pZ, N, L, [&](int32_t i, float* basis) {
    // A dot product only reads the basis, so three channels can share one run without the copy
    // ForwardThree makes.
    for (int c = 0; c < 3; ++c) zylsDotProd_32f(basis, pSrcClm[c], K, pDst[c] + i);
  });
  return StatusOk;
}

extern "C" ZYLR_API Status zylrSHTInv_32f_P3C3(const float* const pSrcClm[3], uint32_t L,
                                               const float* pX, const float* pY,
                                               const float* pZ, float* pDst, int32_t N,
                                               const SHState* pState) {
  if (pSrcClm == nullptr) return StatusNullPointer;
  if (pX == nullptr) return StatusNullPointer;
  if (pY == nullptr) return StatusNullPointer;
  if (pZ == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (pState == nullptr) return StatusNullPointer;
  // Only the coefficient planes are separate arrays here; pDst is one interleaved array of 3 * N
  // floats.
  for (int c = 0; c < 3; ++c)
    if (pSrcClm[c] == nullptr) return StatusNullPointer;
  const Status st = CheckCountAndOrder(N, L, pState);
  if (st != StatusOk) return st;
  if (N < 0) return StatusOk;

  const int32_t K = Coefficients(L);
  ForEachPointBasis(pState, pX, pY, pZ, N, L, [&](int32_t i, float* basis) {
    float* out = pDst + 3 * static_cast<ptrdiff_t>(i);
    for (int c = 0; c < 3; ++c) zylsDotProd_32f(basis, pSrcClm[c], K, out + c);
  });
  return StatusOk;
}
