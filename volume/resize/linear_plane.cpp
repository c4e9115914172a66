// Plane passes of the linear resize: every interior destination row blends two
// x-resampled source rows, kept in two row buffers so that each source row is
// resampled once per pass however many destination rows share it.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "volume/resize/linear_kernels.h"

namespace {

// Offsets are multiples of the step; the sign of the step sets the direction
// in which they advance (a plane stored bottom-up has a negative step).
inline bool Advanced(int64_t v, int64_t last, int64_t step) {
  // The comparison is strict, so an entry equal to the last one is not an advance; this is what
  // lets repeated rows reuse the buffers.
  return step > 0 ? v > last : v < last;
}

// How yOff names rows: as offsets (row index times step, the table format) or,
// for planes whose offsets overflow int32, as row indices. A row entry v lies
// at src + v * scale, and the next row's entry is v + unit.
struct RowUnits {
  // srcStep goes into one of the two fields and 1 into the other. With a step of 4096, row 3 is
  // entry 12288 at scale 1 or entry 3 at scale 4096; both lead to src + 12288.
  ptrdiff_t scale;
  int64_t unit;
};
// Entries already count elements, so the scale is 1 and the next row lies one step on, which is a
// smaller entry when the step is negative.
inline RowUnits RowOffsets(int32_t srcStep) { return RowUnits{1, srcStep}; }
// Indices count upwards even for a negative step, so the unit stays 1 and the sign of the step
// acts only through the scale.
inline RowUnits RowIndices(int32_t srcStep) { return RowUnits{srcStep, 1}; }

// Walks the destination rows in order and keeps source rows v and v + unit in upper and lower.
// Entries for rows 0, 0, 1, 3 resample rows 0 and 1 first, nothing for the repeat, row 2 after a
// swap, then rows 3 and 4. The entries must not run back against the sign of the unit: a step back
// is not noticed and would blend the cached rows. The two buffers must be distinct, and yOff[0] is
// read before the loop, hence a height of at least 1.
template <class T, class Out>
void LinearPass(const T* src, Out* out, RowUnits rows, int32_t outStep, int32_t width,
                int32_t height, const int32_t* yOff, const int32_t* xIdx,
                const LinearYWeight<T>* yW, const LinearXWeight<T>* xW, LinearInter<T>* rowBuf0,
                LinearInter<T>* rowBuf1, RowLinearKernel<T> row, ColLinearKernel<Out> col) {
  // Held in 64 bits so that v + s and last + s below cannot overflow for entries near the int32
  // limits.
  const int64_t s = rows.unit;
  // The entry is widened before the multiplication; in index form the product may not fit in
  // int32.
  auto rowAt = [&](int64_t v) { return src + ptrdiff_t(v) * rows.scale; };
  LinearInter<T>* upper = rowBuf0;  // source row y
  LinearInter<T>* lower = rowBuf1;  // source row y + 1
  // The first row goes into lower, not upper, because the first turn of the loop swaps the buffers
  // and so finds it in upper.
  row(rowAt(yOff[0]), width, xIdx, xW, lower);
  // One short of the first entry, not a whole step. The first turn then counts as an advance, but
  // not as one past last + s, so it takes the swap branch. With s = 100 and a first entry of 500,
  // last is 499: 500 > 499 holds and 500 > 599 does not.
  int64_t last = s > 0 ? int64_t(yOff[0]) - 1 : int64_t(yOff[0]) + 1;
  for (int32_t k = 0; k < height; ++k) {
    const int64_t v = yOff[k];
    // When upscaling, several destination rows share an entry; they skip this block and differ
    // only in their y weight.
    if (Advanced(v, last, s)) {
      // More than one row further on, neither buffer holds row v, so both are resampled. This
      // happens when downscaling skips source rows.
      if (Advanced(v, last + s, s)) {
        row(rowAt(v), width, xIdx, xW, upper);
      } else {
        std::swap(upper, lower);  // the old row y + 1 is the new row y
      }
      // Needed in both branches: after a swap, lower holds the outdated upper row. It must follow
      // the swap, or it would overwrite the row about to be reused.
      row(rowAt(v + s), width, xIdx, xW, lower);
      last = v;
    }
    // The output offset is widened too, so k * outStep may exceed int32.
    col(out + ptrdiff_t(k) * outStep, width, yW[k], upper, lower);
  }
}

// The kernels each type chains: x pass, then the y pass into an intermediate
// plane (three axes) or into final pixels (two axes).
template <class T>
struct LinearPassKernels;
// Rows are int16 Q6 here. The intermediate kernel stays in Q6 so that the depth blend rounds to
// levels only once; the final kernel goes straight to 8 bits.
template <>
struct LinearPassKernels<uint8_t> {
  static constexpr RowLinearKernel<uint8_t> row = ownpi_RowLinear8pl;
  static constexpr ColLinearKernel<int16_t> inter = ownpi_ColLinearR16pl;
  static constexpr ColLinearKernel<uint8_t> final = ownpi_ColLinear8pl;
};
// After the x pass the samples are float, so the intermediate kernel is the float one, and
// rounding to 16-bit levels is left to the final kernel or the depth blend.
template <>
struct LinearPassKernels<uint16_t> {
  static constexpr RowLinearKernel<uint16_t> row = ownpi_RowLinear16pl;
  static constexpr ColLinearKernel<float> inter = ownpi_ColLinear32pl;
  static constexpr ColLinearKernel<uint16_t> final = ownpi_ColLinear16pl;
};
// Nothing is rounded to levels, so one column kernel serves both outputs.
template <>
struct LinearPassKernels<float> {
  static constexpr RowLinearKernel<float> row = ownpi_RowLinear32pl;
  static constexpr ColLinearKernel<float> inter = ownpi_ColLinear32pl;
  static constexpr ColLinearKernel<float> final = ownpi_ColLinear32pl;
};

}  // namespace

// Three-axis pass: the output is an unrounded intermediate plane, which the depth blends later
// combine with that of the next source plane.
template <class T>
void ownrResizeLinearPlane(const T* src, LinearInter<T>* inter, int32_t srcStep,
                           int32_t interRowStep, int32_t width, int32_t height,
                           const int32_t* yOff, const int32_t* xIdx, const LinearYWeight<T>* yW,
                           const LinearXWeight<T>* xW, LinearInter<T>* rowBuf0,
                           LinearInter<T>* rowBuf1) {
  LinearPass<T, LinearInter<T>>(src, inter, RowOffsets(srcStep), interRowStep, width, height, yOff, xIdx, yW,
                                xW, rowBuf0, rowBuf1, LinearPassKernels<T>::row,
                                LinearPassKernels<T>::inter);
}

// Two-axis pass: no depth blend follows, so the column kernel writes samples of type T itself.
template <class T>
void ownResizeLinearPlane2(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                           int32_t height, const int32_t* yOff, const int32_t* xIdx,
                           const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                           LinearInter<T>* rowBuf0, LinearInter<T>* rowBuf1) {
  LinearPass<T, T>(src, dst, RowOffsets(srcStep), dstStep, width, height, yOff, xIdx, yW, xW, rowBuf0,
                   rowBuf1, LinearPassKernels<T>::row, LinearPassKernels<T>::final);
}

// Differs from ownrResizeLinearPlane only in the row units; the same rows reach the same kernels,
// so the results are equal where both forms can address the plane.
template <class T>
void ownrResizeLinearPlaneByRows(const T* src, LinearInter<T>* inter, int32_t srcStep,
                                 int32_t interRowStep, int32_t width, int32_t height,
                                 const int32_t* yIdx, const int32_t* xIdx,
                                 const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                                 LinearInter<T>* rowBuf0, LinearInter<T>* rowBuf1) {
  LinearPass<T, LinearInter<T>>(src, inter, RowIndices(srcStep), interRowStep, width, height,
                                yIdx, xIdx, yW, xW, rowBuf0, rowBuf1, LinearPassKernels<T>::row,
                                LinearPassKernels<T>::inter);
}

// Final pixels with index addressing; dstStep remains an element step, as in the offset form.
template <class T>
void ownResizeLinearPlane2ByRows(const T* src, T* dst, int32_t srcStep, int32_t dstStep,
                                 int32_t width, int32_t height, const int32_t* yIdx,
                                 const int32_t* xIdx, const LinearYWeight<T>* yW,
                                 const LinearXWeight<T>* xW, LinearInter<T>* rowBuf0,
                                 LinearInter<T>* rowBuf1) {
  LinearPass<T, T>(src, dst, RowIndices(srcStep), dstStep, width, height, yIdx, xIdx, yW, xW,
                   rowBuf0, rowBuf1, LinearPassKernels<T>::row, LinearPassKernels<T>::final);
}

// The template bodies are visible only in this source file, so each sample type needs an explicit
// instantiation to link. The parameter types are the LinearTraits members written out; a new type
// needs traits, a LinearPassKernels specialization and entries here.
template void ownrResizeLinearPlane<uint8_t>(const uint8_t*, int16_t*, int32_t, int32_t, int32_t,
                                             int32_t, const int32_t*, const int32_t*,
                                             const uint16_t*, const ResizeWeightQ14Pair*, int16_t*,
                                             int16_t*);
template void ownrResizeLinearPlane<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t,
                                              int32_t, const int32_t*, const int32_t*,
                                              const float*, const float*, float*, float*);
template void ownrResizeLinearPlane<float>(const float*, float*, int32_t, int32_t, int32_t,
                                           int32_t, const int32_t*, const int32_t*, const float*,
                                           const float*, float*, float*);
template void ownResizeLinearPlane2<uint8_t>(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t,
                                             int32_t, const int32_t*, const int32_t*,
                                             const uint16_t*, const ResizeWeightQ14Pair*, int16_t*,
                                             int16_t*);
template void ownResizeLinearPlane2<uint16_t>(const uint16_t*, uint16_t*, int32_t, int32_t,
                                              int32_t, int32_t, const int32_t*, const int32_t*,
                                              const float*, const float*, float*, float*);
template void ownResizeLinearPlane2<float>(const float*, float*, int32_t, int32_t, int32_t,
                                           int32_t, const int32_t*, const int32_t*, const float*,
                                           const float*, float*, float*);
// The index forms have no named pointers in the header, so callers reach them by template name
// through these instantiations.
template void ownrResizeLinearPlaneByRows<uint8_t>(const uint8_t*, int16_t*, int32_t, int32_t, int32_t,
                                             int32_t, const int32_t*, const int32_t*,
                                             const uint16_t*, const ResizeWeightQ14Pair*, int16_t*,
                                             int16_t*);
template void ownrResizeLinearPlaneByRows<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t,
                                              int32_t, const int32_t*, const int32_t*,
                                              const float*, const float*, float*, float*);
template void ownrResizeLinearPlaneByRows<float>(const float*, float*, int32_t, int32_t, int32_t,
                                           int32_t, const int32_t*, const int32_t*, const float*,
                                           const float*, float*, float*);
template void ownResizeLinearPlane2ByRows<uint8_t>(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t,
                                             int32_t, const int32_t*, const int32_t*,
                                             const uint16_t*, const ResizeWeightQ14Pair*, int16_t*,
                                             int16_t*);
template void ownResizeLinearPlane2ByRows<uint16_t>(const uint16_t*, uint16_t*, int32_t, int32_t,
                                              int32_t, int32_t, const int32_t*, const int32_t*,
                                              const float*, const float*, float*, float*);
template void ownResizeLinearPlane2ByRows<float>(const float*, float*, int32_t, int32_t, int32_t,
                                           int32_t, const int32_t*, const int32_t*, const float*,
                                           const float*, float*, float*);
