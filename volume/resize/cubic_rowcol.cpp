// Scalar row, column and depth kernels of the cubic resize (the reference twins
// of the SSE2 kernels) and the plane pass with its four-row cache.
#include <cstddef>
#include <cstdint>

#include "volume/resize/cubic_kernels.h"

// Resamples the interior of one source plane in x and then y, and holds plain loops for the x, y
// and z sums. CubicPass keeps four source rows already resampled in x and slides this window along
// the plane, so each output row is a y blend of four buffers. The two exported passes differ only
// in whether their row table holds offsets or indices. Values stay float until the depth loop,
// which blends four finished intermediate planes and rounds into the destination.
template <class T>
void RowCubicScalar(const T* srcRow, int32_t n, const int32_t* xIdx, const CubicWeights* w,
                    float* out) {
  // With n = 10, columns 0 to 7 use the grouped order and 8 and 9 the tail order. Float addition
  // is not associative, so swapping the orders can change the last bits of a sum and break the
  // match with the vector kernel.
  const int32_t grouped = n & ~3;
  for (int32_t k = 0; k < n; ++k) {
    // Index 5 reads samples 4 to 7, so an index below 1 would read before the row.
    const T* s = srcRow + xIdx[k] - 1;
    const float p0 = float(s[0]) * w[k].w0, p1 = float(s[1]) * w[k].w1;
    const float p2 = float(s[2]) * w[k].w2, p3 = float(s[3]) * w[k].w3;
    out[k] = k < grouped ? CubicSumGrouped(p0, p1, p2, p3) : CubicSumTail(p0, p1, p2, p3);
  }
}

// One weight set serves the whole row, since all its pixels share the same y fraction. The sum
// order is the same for every k, with no separate tail order.
void ColCubicScalar(float* dst, int32_t n, const CubicWeights* w, const float* r0,
                    const float* r1, const float* r2, const float* r3) {
  for (int32_t k = 0; k < n; ++k)
    dst[k] = (r0[k] * w->w0 + r1[k] * w->w1) + (r2[k] * w->w2 + r3[k] * w->w3);
}

template <class T>
void DepCubicScalar(T* dst, int32_t dstStep, int32_t width, int32_t height,
                    const CubicWeights* w, const float* plane0, const float* plane1,
                    const float* plane2, const float* plane3, int32_t interRowStep) {
  for (int32_t r = 0; r < height; ++r) {
    // Widened before multiplying: row 50000 with a step of 50000 gives 2.5e9, which does not fit
    // int32.
    const ptrdiff_t o = ptrdiff_t(r) * interRowStep;
    T* d = dst + ptrdiff_t(r) * dstStep;
    for (int32_t k = 0; k < width; ++k) {
      const float v = (plane0[o + k] * w->w0 + plane1[o + k] * w->w1) +
                      (plane2[o + k] * w->w2 + plane3[o + k] * w->w3);
      // For 8u, 12.7 becomes 13.2 and is stored as 13, while 300 saturates to 255 and -3 to 0.
      d[k] = CubicRounding<T>::Interior(v);
    }
  }
}

namespace {

// Offsets are multiples of the step; the sign of the step sets the direction
// in which they advance (a plane stored bottom-up has a negative step).
inline bool Advanced(int64_t v, int64_t last, int64_t step) {
  // The comparison is strict, so output rows sharing a source row, as in enlargements, count as no
  // advance and reuse the window.
  return step > 0 ? v > last : v < last;
}
inline bool Reached(int64_t v, int64_t target, int64_t step) {
  // With a step of -100 and a last offset of -300, the target two rows on is -500, and v = -500
  // reaches it.
  return step > 0 ? v >= target : v <= target;
}

// The choice must be if constexpr: the kernels have different pointer types, and a plain if would
// have to compile all three returns for each T.
template <class T>
constexpr RowCubicKernel<T> RowCubicKernelOf() {
  if constexpr (sizeof(T) == 1)
    return ownpi_RowCubic8pl;
  else if constexpr (sizeof(T) == 2)
    return ownpi_RowCubic16pl;
  else
    return ownpi_RowCubic32pl;
}

// yRows holds row offsets, or row indices when ByRows.
template <class T, bool ByRows>
void CubicPass(const T* src, float* inter, int32_t srcStep, int32_t interRowStep, int32_t width,
               int32_t height, const int32_t* yRows, const int32_t* xIdx, const CubicWeights* yW,
               const CubicWeights* xW, float* rowBuf0, float* rowBuf1, float* rowBuf2,
               float* rowBuf3) {
  constexpr RowCubicKernel<T> row = RowCubicKernelOf<T>();
  const int64_t s = srcStep;
  auto offsetOf = [&](int32_t k) { return ByRows ? int64_t(yRows[k]) * s : int64_t(yRows[k]); };
  float* rows[4] = {rowBuf0, rowBuf1, rowBuf2, rowBuf3};  // source rows y - 1 .. y + 2
  const int64_t v0 = offsetOf(0);
  // Loads rows y - 1 to y + 1 one slot too high. The first loop pass then rotates them into slots
  // 0 to 2 and resamples only y + 2, so rows[0] may start out unfilled.
  for (int j = 1; j < 4; ++j) row(src + v0 + (j - 2) * s, width, xIdx, xW, rows[j]);
  int64_t last = s > 0 ? v0 - 1 : v0 + 1;  // the first row counts as an advance of one
  for (int32_t k = 0; k < height; ++k) {
    const int64_t v = offsetOf(k);
    // Offsets must not run against the step: a row that went back would be blended from the window
    // of a later one.
    if (Advanced(v, last, s)) {
      // An advance of m rows keeps 4 - m of them in their new roles.
      const int m = 1 + Reached(v, last + 2 * s, s) + Reached(v, last + 3 * s, s) +
                    Reached(v, last + 4 * s, s);
      // With s = 100, last = 300 and v = 500, m is 2: the rows at 400 and 500 move to slots 0 and
      // 1, and those at 600 and 700 are resampled. Longer jumps stop at m = 4, where nothing
      // rotates and all four slots are refilled.
      RotateCubicWindow(rows, m);
      for (int j = 4 - m; j < 4; ++j) row(src + v + (j - 1) * s, width, xIdx, xW, rows[j]);
      last = v;
    }
    ownpi_ColCubic32pl(inter + ptrdiff_t(k) * interRowStep, width, yW + k, rows[0], rows[1],
                       rows[2], rows[3]);
  }
}

}  // namespace

template <class T>
void ownrResizeCubicPlane(const T* src, float* inter, int32_t srcStep, int32_t interRowStep,
                          int32_t width, int32_t height, const int32_t* yOff, const int32_t* xIdx,
                          const CubicWeights* yW, const CubicWeights* xW, float* rowBuf0,
                          float* rowBuf1, float* rowBuf2, float* rowBuf3) {
  CubicPass<T, false>(src, inter, srcStep, interRowStep, width, height, yOff, xIdx, yW, xW,
                      rowBuf0, rowBuf1, rowBuf2, rowBuf3);
}

// Takes row indices, which CubicPass multiplies by the step in 64 bits; passing offsets here would
// apply the step twice.
template <class T>
void ownrResizeCubicPlaneByRows(const T* src, float* inter, int32_t srcStep, int32_t interRowStep,
                                int32_t width, int32_t height, const int32_t* yIdx,
                                const int32_t* xIdx, const CubicWeights* yW,
                                const CubicWeights* xW, float* rowBuf0, float* rowBuf1,
                                float* rowBuf2, float* rowBuf3) {
  CubicPass<T, true>(src, inter, srcStep, interRowStep, width, height, yIdx, xIdx, yW, xW, rowBuf0,
                     rowBuf1, rowBuf2, rowBuf3);
}

// The header only declares these templates, so each sample type used elsewhere needs its
// instantiation here or linking fails.
template void RowCubicScalar<uint8_t>(const uint8_t*, int32_t, const int32_t*, const CubicWeights*,
                                      float*);
template void RowCubicScalar<uint16_t>(const uint16_t*, int32_t, const int32_t*,
                                       const CubicWeights*, float*);
template void RowCubicScalar<float>(const float*, int32_t, const int32_t*, const CubicWeights*,
                                    float*);
template void DepCubicScalar<uint8_t>(uint8_t*, int32_t, int32_t, int32_t, const CubicWeights*,
                                      const float*, const float*, const float*, const float*,
                                      int32_t);
template void DepCubicScalar<uint16_t>(uint16_t*, int32_t, int32_t, int32_t, const CubicWeights*,
                                       const float*, const float*, const float*, const float*,
                                       int32_t);
template void DepCubicScalar<float>(float*, int32_t, int32_t, int32_t, const CubicWeights*,
                                    const float*, const float*, const float*, const float*,
                                    int32_t);
template void ownrResizeCubicPlane<uint8_t>(const uint8_t*, float*, int32_t, int32_t, int32_t,
                                            int32_t, const int32_t*, const int32_t*,
                                            const CubicWeights*, const CubicWeights*, float*,
                                            float*, float*, float*);
template void ownrResizeCubicPlaneByRows<uint8_t>(const uint8_t*, float*, int32_t, int32_t, int32_t,
                                            int32_t, const int32_t*, const int32_t*,
                                            const CubicWeights*, const CubicWeights*, float*,
                                            float*, float*, float*);
template void ownrResizeCubicPlane<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t,
                                             int32_t, const int32_t*, const int32_t*,
                                             const CubicWeights*, const CubicWeights*, float*,
                                             float*, float*, float*);
template void ownrResizeCubicPlaneByRows<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t,
                                             int32_t, const int32_t*, const int32_t*,
                                             const CubicWeights*, const CubicWeights*, float*,
                                             float*, float*, float*);
template void ownrResizeCubicPlane<float>(const float*, float*, int32_t, int32_t, int32_t,
                                          int32_t, const int32_t*, const int32_t*,
                                          const CubicWeights*, const CubicWeights*, float*,
                                          float*, float*, float*);
template void ownrResizeCubicPlaneByRows<float>(const float*, float*, int32_t, int32_t, int32_t,
                                          int32_t, const int32_t*, const int32_t*,
                                          const CubicWeights*, const CubicWeights*, float*,
                                          float*, float*, float*);
