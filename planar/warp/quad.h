// Geometry of the planar affine warp: the convexity test of a warp quadrangle,
// Sutherland-Hodgman clipping of a convex polygon to an inclusive pixel box,
// and the scan of the clipped polygon into one column span per destination row.
// All of it works in double on absolute destination pixel coordinates; pixel
// centres are the integer points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "include/zylr.h"

struct WarpVertex {
  double x, y;
};

// Vertices 0..3 of a warp are the images of the source region's corner pixel
// centres (x0, y0), (x1, y0), (x1, y1), (x0, y1).
struct Quad {
  WarpVertex v[4];
};

// Inclusive destination columns of one row; the row is empty when xEnd < xStart.
struct RowSpan {
  int32_t xStart, xEnd;
};

static_assert(sizeof(WarpVertex) == 16 && offsetof(WarpVertex, y) == 8);
static_assert(sizeof(Quad) == 64);
static_assert(sizeof(RowSpan) == 8 && offsetof(RowSpan, xEnd) == 4);

// Room of each of the two polygons a clip needs for a four-vertex input. A
// convex input gains at most one vertex per pass (at most 8, plus the closing
// copy a pass stores behind its input). Rounding of the crossing points can
// leave the polygon slightly non-convex near a box corner, and a pass can then
// gain up to half its vertex count: 4, 6, 9, 13, 19, with the closing copy 20.
constexpr int32_t kClipPolygonCapacity = 20;

// Results of ownpi_CheckQuad.
constexpr int32_t kQuadDegenerate = -5;  // a turn product zero or not finite
constexpr int32_t kQuadNotConvex = -4;
constexpr int32_t kQuadNegative = 0;  // convex, negative turn products (a mirror)
constexpr int32_t kQuadPositive = 1;  // convex, positive turn products

// Turn products at vertices 3, 0, 1, 2: one not finite or zero gives
// kQuadDegenerate, a sign differing from vertex 3's kQuadNotConvex, otherwise
// the orientation (kQuadPositive or kQuadNegative).
int32_t ownpi_CheckQuad(const Quad* quad);

// One clip pass against a line of the box. Reads count vertices of in (and
// stores the closing copy of vertex 0 at in[count], so in needs count + 1
// places), writes the result to out and its length to *count. extreme is the
// polygon's least y (Upper), greatest y (Lower), least x (Left) or greatest x
// (Right) before the first pass; when it lies inside, the pass only copies.
void ownpi_ClipUpper(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme, int32_t line);
void ownpi_ClipLower(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme, int32_t line);
void ownpi_ClipLeft(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme, int32_t line);
void ownpi_ClipRight(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme, int32_t line);

// Clips a convex polygon in place to the box x0..x1, y0..y1 (edges inside);
// *count becomes 0 when nothing is left. polygon and work each hold
// kClipPolygonCapacity vertices; work is scratch.
void ownpi_ClipPolygon(WarpVertex* polygon, WarpVertex* work, int32_t* count, int32_t x0,
                       int32_t y0, int32_t x1, int32_t y1);

// Fills spans[Y - ceil(least y)] for every row Y of a convex polygon of
// count >= 1 vertices lying in a pixel box; with orientation 1 the left column
// comes from the chain of decreasing vertex indices. Column ends take a
// crossing within 1e-13 beyond a whole column as that column.
void ownpi_FindPerimeter(const WarpVertex* polygon, int32_t count, int32_t orientation,
                         RowSpan* spans);

// Clips the quad to the box and scans it into a span table allocated with
// zylsMalloc_32s (the caller frees it with zylsFree). StatusOk: *spans,
// *yFirst and *yLast set, the table holds yLast - yFirst + 1 rows.
// StatusNoOverlap: nothing of the quad in the box, or its clipped extent holds
// no whole row or no whole column. StatusNoMemory: the table could not be
// allocated. On both warnings nothing is left allocated.
Status ownpi_ClipQuad(const Quad* quad, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      int32_t orientation, RowSpan** spans, int32_t* yFirst, int32_t* yLast);
