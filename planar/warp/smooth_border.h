// The smooth-edge pass of the planar warp: after a kernel has filled the
// spans, the destination pixels just outside the slanted edges of the warped
// quad are blended with their neighbours inside, each weighted by its distance
// from the edge's crossing of the row (steep edges) or column (shallow ones).
// Works in place on the destination; checks nothing.
#pragma once

#include <cstdint>

#include "planar/warp/quad.h"

// Clips the quad (copied; the caller's is only read) to the destination box
// x0..x1, y0..y1 (inclusive, absolute) and walks every edge of the result that
// is neither horizontal nor vertical. At each whole row j (|dy| > |dx|) or
// column j (|dx| >= |dy|, so 45 degrees goes by columns) strictly between
// whole positions the edge crosses at E, measured from the edge's first
// vertex; the pixel w = ceil(E) or floor(E) on the outer side (by the
// orientation flag and the edge's direction) takes |E - w| of its own value
// and |E - r| of its inner neighbour r. A crossing whose two pixels do not
// both lie inside the box is skipped (rounding in E can put one a column or
// row beyond the box), so nothing outside the box is ever written.
//
// dst is pixel (0, 0) of the destination, or for P3 and P4 (code & 7 = 3, 5)
// the caller's array of plane origins (only read); code is a warp type code
// with types 0 8u, 1 32f, 2 16u, 3 64f, 4 16s; orientation is the driver's
// flag, 1 for a positive turn q0 -> q1 -> q2.
void ownpi_SmoothBorder(void* dst, int32_t dstStep, int32_t code, const Quad* quad, int32_t x0,
                        int32_t y0, int32_t x1, int32_t y1, int32_t orientation);

// Blends pixel (xR, yR) into pixel (xW, yW): each element becomes
// W wW + R wR in double, stored as trunc(v + 0.5) (8u, 16u), half away from
// zero (16s), rounded to single (32f) or as is (64f). C1 blends one element,
// C3 and AC4 three (AC4 alpha is never written), C4 four, P3 and P4 one in
// each plane. No saturation: the weights are non-negative and sum to one.
void ownpi_SmoothPel(void* dst, int32_t dstStep, int32_t code, int32_t xW, int32_t yW, int32_t xR,
                     int32_t yR, double wW, double wR);
