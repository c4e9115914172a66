// Row nearest-neighbour fetch, scalar form: each point rounded and copied.
#include "planar/interp/nearest_row.h"

#include <cstdint>

#include "planar/interp/nearest_row_pixel.h"

using namespace nearest_detail;

// Each point goes through RoundIndex and then CopyNearest with no range test, so (2.5, 3.5) reads
// column 2 of row 4. A NaN coordinate rounds to INT32_MIN, which names no pixel, so the caller has
// to keep such points out of the rows.
template <class E, class L>
void InterVectorNNScalar(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
                         const float* xRow, const float* yRow, int32_t n) {
  // The same k indexes the coordinate rows and the destination, so output pixels stay in point
  // order however the source positions jump, and several points may read one source pixel.
  for (int32_t k = 0; k < n; ++k)
    CopyNearest<E, L>(src, srcStep, dst, k, RoundIndex(xRow[k]), RoundIndex(yRow[k]));
}

template <class E, class L>
void InterVectorClipNNScalar(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
                             const float* xRow, const float* yRow, int32_t n, int32_t x0,
                             int32_t y0, int32_t x1, int32_t y1) {
  // Built once per row, as the limits do not change between points. Above 2^24 a float holds only
  // even integers: an upper limit of 16777219 would round to 16777220 under the default conversion
  // and admit a point outside, hence the inward rounding.
  const planar::FloatBox box = planar::InwardFloatBox(x0, y0, x1, y1);
  for (int32_t k = 0; k < n; ++k) {
    const float x = xRow[k], y = yRow[k];
    // The limits are whole numbers and inclusive, so a position that passes also rounds to a pixel
    // within them: for x from 0 to 9, 9.0 fetches column 9 and 9.2 is skipped.
    if (InsideBox(x, y, box)) CopyNearest<E, L>(src, srcStep, dst, k, RoundIndex(x), RoundIndex(y));
  }
}

// The header only declares the templates and their bodies are in this file, so these
// instantiations are what other translation units link to. A new element type or layout needs its
// own line here.
template RowNearestFn<uint8_t, planar::C1> InterVectorNNScalar<uint8_t, planar::C1>;
template RowNearestFn<uint8_t, planar::C3> InterVectorNNScalar<uint8_t, planar::C3>;
template RowNearestFn<uint8_t, planar::C4> InterVectorNNScalar<uint8_t, planar::C4>;
template RowNearestFn<uint8_t, planar::AC4> InterVectorNNScalar<uint8_t, planar::AC4>;
template RowNearestFn<uint8_t, planar::P3> InterVectorNNScalar<uint8_t, planar::P3>;
template RowNearestFn<uint8_t, planar::P4> InterVectorNNScalar<uint8_t, planar::P4>;
template RowNearestFn<uint16_t, planar::C1> InterVectorNNScalar<uint16_t, planar::C1>;
template RowNearestFn<uint16_t, planar::C3> InterVectorNNScalar<uint16_t, planar::C3>;
template RowNearestFn<uint16_t, planar::C4> InterVectorNNScalar<uint16_t, planar::C4>;
template RowNearestFn<uint16_t, planar::AC4> InterVectorNNScalar<uint16_t, planar::AC4>;
template RowNearestFn<uint16_t, planar::P3> InterVectorNNScalar<uint16_t, planar::P3>;
template RowNearestFn<uint16_t, planar::P4> InterVectorNNScalar<uint16_t, planar::P4>;
template RowNearestFn<uint32_t, planar::C1> InterVectorNNScalar<uint32_t, planar::C1>;
template RowNearestFn<uint32_t, planar::C3> InterVectorNNScalar<uint32_t, planar::C3>;
template RowNearestFn<uint32_t, planar::C4> InterVectorNNScalar<uint32_t, planar::C4>;
template RowNearestFn<uint32_t, planar::AC4> InterVectorNNScalar<uint32_t, planar::AC4>;
template RowNearestFn<uint32_t, planar::P3> InterVectorNNScalar<uint32_t, planar::P3>;
template RowNearestFn<uint32_t, planar::P4> InterVectorNNScalar<uint32_t, planar::P4>;

// The clip template is instantiated for the same eighteen pairs of element type and layout as the
// plain one; keep both lists in step.
template RowNearestClipFn<uint8_t, planar::C1> InterVectorClipNNScalar<uint8_t, planar::C1>;
template RowNearestClipFn<uint8_t, planar::C3> InterVectorClipNNScalar<uint8_t, planar::C3>;
template RowNearestClipFn<uint8_t, planar::C4> InterVectorClipNNScalar<uint8_t, planar::C4>;
template RowNearestClipFn<uint8_t, planar::AC4> InterVectorClipNNScalar<uint8_t, planar::AC4>;
template RowNearestClipFn<uint8_t, planar::P3> InterVectorClipNNScalar<uint8_t, planar::P3>;
template RowNearestClipFn<uint8_t, planar::P4> InterVectorClipNNScalar<uint8_t, planar::P4>;
template RowNearestClipFn<uint16_t, planar::C1> InterVectorClipNNScalar<uint16_t, planar::C1>;
template RowNearestClipFn<uint16_t, planar::C3> InterVectorClipNNScalar<uint16_t, planar::C3>;
template RowNearestClipFn<uint16_t, planar::C4> InterVectorClipNNScalar<uint16_t, planar::C4>;
template RowNearestClipFn<uint16_t, planar::AC4> InterVectorClipNNScalar<uint16_t, planar::AC4>;
template RowNearestClipFn<uint16_t, planar::P3> InterVectorClipNNScalar<uint16_t, planar::P3>;
template RowNearestClipFn<uint16_t, planar::P4> InterVectorClipNNScalar<uint16_t, planar::P4>;
template RowNearestClipFn<uint32_t, planar::C1> InterVectorClipNNScalar<uint32_t, planar::C1>;
template RowNearestClipFn<uint32_t, planar::C3> InterVectorClipNNScalar<uint32_t, planar::C3>;
template RowNearestClipFn<uint32_t, planar::C4> InterVectorClipNNScalar<uint32_t, planar::C4>;
template RowNearestClipFn<uint32_t, planar::AC4> InterVectorClipNNScalar<uint32_t, planar::AC4>;
template RowNearestClipFn<uint32_t, planar::P3> InterVectorClipNNScalar<uint32_t, planar::P3>;
template RowNearestClipFn<uint32_t, planar::P4> InterVectorClipNNScalar<uint32_t, planar::P4>;
