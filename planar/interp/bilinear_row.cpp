// Row bilinear interpolators, scalar form: the point step for every point.
#include "planar/interp/bilinear_row.h"

#include "planar/interp/bilinear_row_point.h"

// Runs the shared scalar point step over a coordinate row and writes only the pixels whose point
// passes the region test. Points don't depend on each other, and the step picks its arithmetic
// from T and L at compile time, so one loop serves every layout. The index k is handed on instead
// of advancing dst, because a planar dst is an array of row pointers.
template <class T, class L>
void InterVectorClipLScalar(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                            const float* xRow, const float* yRow, int32_t count, int32_t x0,
                            int32_t y0, int32_t x1, int32_t y1) {
  // Built once, as the bounds hold for the whole row. The integer x1, y1 still go along for the
  // step back: with x1 = 9, x = 9.0 gives index 9, moved to 8 with fx = 1.
  const planar::FloatBox box = planar::InwardFloatBox(x0, y0, x1, y1);
  for (int32_t k = 0; k < count; ++k)
    bilinear_detail::BilinearPoint<T, L>(src, srcStep, dst, k, xRow[k], yRow[k], box, x1, y1);
}

// The template body is visible only here, so a new type and layout pair needs its own line to
// link.
template RowBilinearFn<uint8_t, planar::C1> InterVectorClipLScalar<uint8_t, planar::C1>;
template RowBilinearFn<uint8_t, planar::C3> InterVectorClipLScalar<uint8_t, planar::C3>;
template RowBilinearFn<uint8_t, planar::C4> InterVectorClipLScalar<uint8_t, planar::C4>;
template RowBilinearFn<uint8_t, planar::AC4> InterVectorClipLScalar<uint8_t, planar::AC4>;
template RowBilinearFn<uint8_t, planar::P3> InterVectorClipLScalar<uint8_t, planar::P3>;
template RowBilinearFn<uint8_t, planar::P4> InterVectorClipLScalar<uint8_t, planar::P4>;
template RowBilinearFn<float, planar::C1> InterVectorClipLScalar<float, planar::C1>;
template RowBilinearFn<float, planar::C3> InterVectorClipLScalar<float, planar::C3>;
template RowBilinearFn<float, planar::C4> InterVectorClipLScalar<float, planar::C4>;
template RowBilinearFn<float, planar::AC4> InterVectorClipLScalar<float, planar::AC4>;
template RowBilinearFn<float, planar::P3> InterVectorClipLScalar<float, planar::P3>;
template RowBilinearFn<float, planar::P4> InterVectorClipLScalar<float, planar::P4>;
template RowBilinearFn<uint16_t, planar::C1> InterVectorClipLScalar<uint16_t, planar::C1>;
template RowBilinearFn<uint16_t, planar::C3> InterVectorClipLScalar<uint16_t, planar::C3>;
template RowBilinearFn<uint16_t, planar::C4> InterVectorClipLScalar<uint16_t, planar::C4>;
template RowBilinearFn<uint16_t, planar::AC4> InterVectorClipLScalar<uint16_t, planar::AC4>;
template RowBilinearFn<uint16_t, planar::P3> InterVectorClipLScalar<uint16_t, planar::P3>;
template RowBilinearFn<uint16_t, planar::P4> InterVectorClipLScalar<uint16_t, planar::P4>;
