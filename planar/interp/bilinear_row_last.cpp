// Row bilinear interpolators without a region test, scalar form: the point
// step of the shared template for every point.
#include "planar/interp/bilinear_row_last.h"

#include "planar/interp/bilinear_row_point.h"

// Writes every pixel of a row through the same scalar point step as the region-test form, with
// LastRule in place of the default rule. Only the position in the row is added: the step is told
// when k is the final point, since 16u and 32f C1 blend that one in another order. Splitting a row
// into two calls can therefore change the low bits of a C1 result.
template <class T, class L>
void InterVectorLScalar(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                        const float* xRow, const float* yRow, int32_t count, int32_t xLast,
                        int32_t yLast) {
  // Fills the step's box parameter only; LastRule compiles the region test out, so its values are
  // not read.
  const planar::FloatBox none{};
  for (int32_t k = 0; k < count; ++k)
    bilinear_detail::BilinearPoint<T, L, bilinear_detail::LastRule>(
        src, srcStep, dst, k, xRow[k], yRow[k], none, xLast, yLast, k == count - 1);
}

// With xLast = 9, x = 9.5 gives index 8 and fx = 1.5; 8u caps the weight at 16384.
template RowBilinearLastFn<uint8_t, planar::C1> InterVectorLScalar<uint8_t, planar::C1>;
template RowBilinearLastFn<uint8_t, planar::C3> InterVectorLScalar<uint8_t, planar::C3>;
template RowBilinearLastFn<uint8_t, planar::C4> InterVectorLScalar<uint8_t, planar::C4>;
template RowBilinearLastFn<uint8_t, planar::AC4> InterVectorLScalar<uint8_t, planar::AC4>;
template RowBilinearLastFn<uint8_t, planar::P3> InterVectorLScalar<uint8_t, planar::P3>;
template RowBilinearLastFn<uint8_t, planar::P4> InterVectorLScalar<uint8_t, planar::P4>;
template RowBilinearLastFn<float, planar::C1> InterVectorLScalar<float, planar::C1>;
template RowBilinearLastFn<float, planar::C3> InterVectorLScalar<float, planar::C3>;
template RowBilinearLastFn<float, planar::C4> InterVectorLScalar<float, planar::C4>;
template RowBilinearLastFn<float, planar::AC4> InterVectorLScalar<float, planar::AC4>;
template RowBilinearLastFn<float, planar::P3> InterVectorLScalar<float, planar::P3>;
template RowBilinearLastFn<float, planar::P4> InterVectorLScalar<float, planar::P4>;
// The same point with taps 60000 and 65000 in both rows extrapolates to 67500, stored as 65535.
template RowBilinearLastFn<uint16_t, planar::C1> InterVectorLScalar<uint16_t, planar::C1>;
template RowBilinearLastFn<uint16_t, planar::C3> InterVectorLScalar<uint16_t, planar::C3>;
template RowBilinearLastFn<uint16_t, planar::C4> InterVectorLScalar<uint16_t, planar::C4>;
template RowBilinearLastFn<uint16_t, planar::AC4> InterVectorLScalar<uint16_t, planar::AC4>;
template RowBilinearLastFn<uint16_t, planar::P3> InterVectorLScalar<uint16_t, planar::P3>;
template RowBilinearLastFn<uint16_t, planar::P4> InterVectorLScalar<uint16_t, planar::P4>;
