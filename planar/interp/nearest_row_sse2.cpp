// Row nearest-neighbour fetch, SSE2 form: four points are tested and rounded
// at once (the rounding is the same conversion as the scalar members'), then
// each pixel is copied; the next group's conversion overlaps the copies.
#include <emmintrin.h>

#include <cstdint>

#include "planar/interp/nearest_row.h"
#include "planar/interp/nearest_row_pixel.h"

using namespace nearest_detail;

namespace {

// Rounded columns and rows of four points, and which of them lie in the box.
struct NearestGroup {
  // The alignment is required by the aligned stores in LoadNearest, which fault on an address that
  // is not a multiple of 16.
  alignas(16) int32_t ix[4];
  alignas(16) int32_t iy[4];
  int inside;  // bit q: point q is copied
};

// Lane-wise twin of InsideBox: a lane is all ones when its point is inside, ends included, and
// zero otherwise. The comparisons are false for NaN, so both forms skip the same points.
inline __m128 InsideLanes(__m128 x, __m128 y, const planar::FloatBox& b) {
  const __m128 inX =
      _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(b.x0)), _mm_cmple_ps(x, _mm_set1_ps(b.x1)));
  const __m128 inY =
      _mm_and_ps(_mm_cmpge_ps(y, _mm_set1_ps(b.y0)), _mm_cmple_ps(y, _mm_set1_ps(b.y1)));
  return _mm_and_ps(inX, inY);
}

// Fills all of g for four consecutive points. Clip is a template argument, so the plain form
// carries no box test and never reads box.
template <bool Clip>
inline void LoadNearest(const float* xRow, const float* yRow, const planar::FloatBox& box,
                        NearestGroup* g) {
  // Unaligned loads, since the coordinate rows may start at any float. Each reads four floats, so
  // the caller must have four points left.
  const __m128 x = _mm_loadu_ps(xRow), y = _mm_loadu_ps(yRow);
  // The sign bits of the lane masks become bits 0 to 3: if only points 0 and 2 are inside, the
  // value is 5. The plain form sets all four bits.
  g->inside = Clip ? _mm_movemask_ps(InsideLanes(x, y, box)) : 0xF;
  // Uses the current rounding mode, as RoundIndex does, so grouped and single points round alike.
  // Lanes outside the box are converted too, but their clear bit keeps the index from being used.
  _mm_store_si128(reinterpret_cast<__m128i*>(g->ix), _mm_cvtps_epi32(x));
  _mm_store_si128(reinterpret_cast<__m128i*>(g->iy), _mm_cvtps_epi32(y));
}

// Shared body of both public members: groups of four first, then the remaining points singly. For
// n = 10 the groups start at 0 and 4, and points 8 and 9 go through the second loop.
template <class E, class L, bool Clip>
void FetchRow(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
              const float* xRow, const float* yRow, int32_t n, const planar::FloatBox& box) {
  // Declared outside the loops because the second one continues where the first stops.
  int32_t k = 0;
  NearestGroup g;
  for (; k + 4 <= n; k += 4) {
    LoadNearest<Clip>(xRow + k, yRow + k, box, &g);
    // SSE2 has no gather load, so the pixels are fetched one at a time from the stored indices.
    for (int q = 0; q < 4; ++q)
      if ((g.inside >> q) & 1) CopyNearest<E, L>(src, srcStep, dst, k + q, g.ix[q], g.iy[q]);
  }
  // Handles the last zero to three points, where a four-float load would run past the end of the
  // coordinate rows.
  for (; k < n; ++k) {
    const float x = xRow[k], y = yRow[k];
    // With Clip false the box test is short-circuited and every point is copied.
    if (!Clip || InsideBox(x, y, box))
      CopyNearest<E, L>(src, srcStep, dst, k, RoundIndex(x), RoundIndex(y));
  }
}

}  // namespace

// The empty box only fills the parameter; with Clip false nothing in FetchRow compares against it.
template <class E, class L>
void InterVectorNNSse2(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
                       const float* xRow, const float* yRow, int32_t n) {
  FetchRow<E, L, false>(src, srcStep, dst, xRow, yRow, n, planar::FloatBox{});
}

// The integer limits are converted once here, by the same InwardFloatBox call as in the scalar
// member, so both forms compare against equal bounds.
template <class E, class L>
void InterVectorClipNNSse2(planar::SrcArg<E, L> src, int32_t srcStep, planar::DstArg<E, L> dst,
                           const float* xRow, const float* yRow, int32_t n, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1) {
  FetchRow<E, L, true>(src, srcStep, dst, xRow, yRow, n, planar::InwardFloatBox(x0, y0, x1, y1));
}

// The constant pointers in nearest_row.h take the addresses of these instantiations, so removing a
// line leaves its named member unresolved at link time.
template RowNearestFn<uint8_t, planar::C1> InterVectorNNSse2<uint8_t, planar::C1>;
template RowNearestFn<uint8_t, planar::C3> InterVectorNNSse2<uint8_t, planar::C3>;
template RowNearestFn<uint8_t, planar::C4> InterVectorNNSse2<uint8_t, planar::C4>;
template RowNearestFn<uint8_t, planar::AC4> InterVectorNNSse2<uint8_t, planar::AC4>;
template RowNearestFn<uint8_t, planar::P3> InterVectorNNSse2<uint8_t, planar::P3>;
template RowNearestFn<uint8_t, planar::P4> InterVectorNNSse2<uint8_t, planar::P4>;
template RowNearestFn<uint16_t, planar::C1> InterVectorNNSse2<uint16_t, planar::C1>;
template RowNearestFn<uint16_t, planar::C3> InterVectorNNSse2<uint16_t, planar::C3>;
template RowNearestFn<uint16_t, planar::C4> InterVectorNNSse2<uint16_t, planar::C4>;
template RowNearestFn<uint16_t, planar::AC4> InterVectorNNSse2<uint16_t, planar::AC4>;
template RowNearestFn<uint16_t, planar::P3> InterVectorNNSse2<uint16_t, planar::P3>;
template RowNearestFn<uint16_t, planar::P4> InterVectorNNSse2<uint16_t, planar::P4>;
template RowNearestFn<uint32_t, planar::C1> InterVectorNNSse2<uint32_t, planar::C1>;
template RowNearestFn<uint32_t, planar::C3> InterVectorNNSse2<uint32_t, planar::C3>;
template RowNearestFn<uint32_t, planar::C4> InterVectorNNSse2<uint32_t, planar::C4>;
template RowNearestFn<uint32_t, planar::AC4> InterVectorNNSse2<uint32_t, planar::AC4>;
template RowNearestFn<uint32_t, planar::P3> InterVectorNNSse2<uint32_t, planar::P3>;
template RowNearestFn<uint32_t, planar::P4> InterVectorNNSse2<uint32_t, planar::P4>;

// Clip counterparts for the same element types and layouts, needed by the
// ownpi_dInterVectorClip_NN pointers in the same way.
template RowNearestClipFn<uint8_t, planar::C1> InterVectorClipNNSse2<uint8_t, planar::C1>;
template RowNearestClipFn<uint8_t, planar::C3> InterVectorClipNNSse2<uint8_t, planar::C3>;
template RowNearestClipFn<uint8_t, planar::C4> InterVectorClipNNSse2<uint8_t, planar::C4>;
template RowNearestClipFn<uint8_t, planar::AC4> InterVectorClipNNSse2<uint8_t, planar::AC4>;
template RowNearestClipFn<uint8_t, planar::P3> InterVectorClipNNSse2<uint8_t, planar::P3>;
template RowNearestClipFn<uint8_t, planar::P4> InterVectorClipNNSse2<uint8_t, planar::P4>;
template RowNearestClipFn<uint16_t, planar::C1> InterVectorClipNNSse2<uint16_t, planar::C1>;
template RowNearestClipFn<uint16_t, planar::C3> InterVectorClipNNSse2<uint16_t, planar::C3>;
template RowNearestClipFn<uint16_t, planar::C4> InterVectorClipNNSse2<uint16_t, planar::C4>;
template RowNearestClipFn<uint16_t, planar::AC4> InterVectorClipNNSse2<uint16_t, planar::AC4>;
template RowNearestClipFn<uint16_t, planar::P3> InterVectorClipNNSse2<uint16_t, planar::P3>;
template RowNearestClipFn<uint16_t, planar::P4> InterVectorClipNNSse2<uint16_t, planar::P4>;
template RowNearestClipFn<uint32_t, planar::C1> InterVectorClipNNSse2<uint32_t, planar::C1>;
template RowNearestClipFn<uint32_t, planar::C3> InterVectorClipNNSse2<uint32_t, planar::C3>;
template RowNearestClipFn<uint32_t, planar::C4> InterVectorClipNNSse2<uint32_t, planar::C4>;
template RowNearestClipFn<uint32_t, planar::AC4> InterVectorClipNNSse2<uint32_t, planar::AC4>;
template RowNearestClipFn<uint32_t, planar::P3> InterVectorClipNNSse2<uint32_t, planar::P3>;
template RowNearestClipFn<uint32_t, planar::P4> InterVectorClipNNSse2<uint32_t, planar::P4>;
