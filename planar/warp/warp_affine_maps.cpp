// Affine maps from vertex pairs: rectangle to quad (either way) and quad to
// quad, in double in the evaluation orders the drivers rely on.
#include <cstdint>

#include "planar/warp/warp_further.h"

// Builds 2 x 3 affine matrices from three vertex pairs; the fourth vertex of a quad is never read.
// Edge differences give the linear part, and one matched vertex then fixes the translation. Each
// function also reports the sign of a quad's turn as an orientation of 1 or 0. Here a nonzero
// direction maps the rectangle to the quad, and zero maps the quad to the rectangle.
void ownpi_GetAffineTransform(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Quad* quad,
                              AffineMatrix2x3* out, int32_t* orientation, int32_t direction) {
  const WarpVertex q0 = quad->v[0], q1 = quad->v[1], q2 = quad->v[2];
  // Widening before subtracting avoids int32 overflow.
  const double w = double(x1) - double(x0), h = double(y1) - double(y0);
  const double ex1 = q1.x - q0.x, ex2 = q2.x - q1.x;
  const double ey1 = q1.y - q0.y, ey2 = q2.y - q1.y;
  const double det = ex1 * ey2 - ex2 * ey1;
  AffineMatrix2x3 m;
  if (direction != 0) {
    // Needs x1 != x0 and y1 != y0. Rectangle (0, 0)..(4, 2) with vertices (10, 20), (18, 20), (18,
    // 26) gives c00 = 2, c11 = 3, c02 = 10, c12 = 20.
    const double rw = 1.0 / w, rh = 1.0 / h;  // the reciprocals first, then the products
    m.c00 = ex1 * rw;
    m.c01 = ex2 * rh;
    m.c02 = (q0.x - m.c01 * y0) - m.c00 * x0;
    m.c10 = ey1 * rw;
    m.c11 = ey2 * rh;
    m.c12 = (q0.y - m.c10 * x0) - m.c11 * y0;
    *orientation = det > 0 ? 1 : 0;
  } else {
    const double inv = 1.0 / det;
    const double sw = w * inv, sh = h * inv;
    m.c00 = ey2 * sw;
    m.c01 = -ex2 * sw;
    m.c02 = (x0 - m.c01 * q0.y) - m.c00 * q0.x;
    m.c10 = -ey1 * sh;
    m.c11 = ex1 * sh;
    m.c12 = (y0 - m.c10 * q0.x) - m.c11 * q0.y;
    *orientation = inv > 0 ? 1 : 0;
  }
  *out = m;
}

// The result maps b onto a, so b supplies the determinant and the orientation.
void ownpi_GetAffineTransformQ(const Quad* a, const Quad* b, AffineMatrix2x3* out,
                               int32_t* orientation) {
  const WarpVertex a0 = a->v[0], a1 = a->v[1], a2 = a->v[2];
  const WarpVertex b0 = b->v[0], b1 = b->v[1], b2 = b->v[2];
  const double bx10 = b1.x - b0.x, by10 = b1.y - b0.y, bx21 = b2.x - b1.x, by21 = b2.y - b1.y;
  const double ax10 = a1.x - a0.x, ay10 = a1.y - a0.y, ax21 = a2.x - a1.x, ay21 = a2.y - a1.y;
  const double inv = 1.0 / (bx10 * by21 - bx21 * by10);
  AffineMatrix2x3 m;
  m.c00 = (by21 * ax10 - by10 * ax21) * inv;
  m.c01 = (ax21 * bx10 - ax10 * bx21) * inv;
  // The translation is anchored at the third vertex pair, not the first as above.
  m.c02 = (a2.x - m.c00 * b2.x) - m.c01 * b2.y;
  m.c10 = (by21 * ay10 - by10 * ay21) * inv;
  m.c11 = (ay21 * bx10 - ay10 * bx21) * inv;
  m.c12 = (a2.y - m.c10 * b2.x) - m.c11 * b2.y;
  *orientation = inv > 0 ? 1 : 0;
  *out = m;
}
