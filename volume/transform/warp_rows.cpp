// Scalar volume warp row kernels, one voxel at a time.
#include "volume/transform/warp_rows.h"

#include <cstdint>

// Reference form of the row: each column is tested on its own, and the family's Voxel does the
// sampling with the box built once per row.
template <class T, class Family>
void WarpRow(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t sx0, int32_t sx1,
             int32_t sy0, int32_t sy1, int32_t sz0, int32_t sz1, int32_t dx0, int32_t dx1,
             double xs, double ys, double zs, double dxs, double dys, double dzs) {
  // Must come before the loop, which tests for its end only after handling a column: with dx0 = 5
  // and dx1 = 4, column 5 would be written and the end passed by.
  if (dx0 > dx1) return;
  const WarpRowBox box(sx0, sx1, sy0, sy1, sz0, sz1);
  double cx = xs, cy = ys, cz = zs;
  for (int32_t x = dx0;; ++x) {
    if (box.Contains(cx, cy, cz))
      dstRow[x] = Family::template Voxel<T>(pSrc, srcStep, box, cx, cy, cz);
    if (x == dx1) break;  // dx1 may be INT32_MAX
    // The trilinear SSE2 row hands its running sums to this loop as the start, so stepping in any
    // other way could change the rounding from that column on.
    cx += dxs, cy += dys, cz += dzs;
  }
}

// The eighteen scalar twins.
template WarpRowSignature<uint8_t> WarpRow<uint8_t, WarpNearest>;
// Called from the SSE2 rows too, for the up to three columns left after the last group of four and
// for boxes one voxel wide in x.
template WarpRowSignature<uint8_t> WarpRow<uint8_t, WarpTrilinear>;
template WarpRowSignature<uint8_t> WarpRow<uint8_t, WarpTricubicC0>;
template WarpRowSignature<uint8_t> WarpRow<uint8_t, WarpTricubicC1>;
template WarpRowSignature<uint8_t> WarpRow<uint8_t, WarpTricubicC2>;
template WarpRowSignature<uint8_t> WarpRow<uint8_t, WarpTricubicC3>;
template WarpRowSignature<uint16_t> WarpRow<uint16_t, WarpNearest>;
template WarpRowSignature<uint16_t> WarpRow<uint16_t, WarpTrilinear>;
template WarpRowSignature<uint16_t> WarpRow<uint16_t, WarpTricubicC0>;
template WarpRowSignature<uint16_t> WarpRow<uint16_t, WarpTricubicC1>;
template WarpRowSignature<uint16_t> WarpRow<uint16_t, WarpTricubicC2>;
template WarpRowSignature<uint16_t> WarpRow<uint16_t, WarpTricubicC3>;
template WarpRowSignature<float> WarpRow<float, WarpNearest>;
template WarpRowSignature<float> WarpRow<float, WarpTrilinear>;
template WarpRowSignature<float> WarpRow<float, WarpTricubicC0>;
template WarpRowSignature<float> WarpRow<float, WarpTricubicC1>;
template WarpRowSignature<float> WarpRow<float, WarpTricubicC2>;
template WarpRowSignature<float> WarpRow<float, WarpTricubicC3>;
