// The smooth-edge pass: the edge walk over the clipped quad and the per-pixel
// blend.
#include "planar/warp/smooth_border.h"

#include <emmintrin.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp.h"

namespace {

// ---- One blend ------------------------------------------------------------------

template <class T>
T StoreBlend(double v);
template <>
uint8_t StoreBlend<uint8_t>(double v) {
  return static_cast<uint8_t>(static_cast<int32_t>(v + 0.5));
}
template <>
uint16_t StoreBlend<uint16_t>(double v) {
  return static_cast<uint16_t>(static_cast<int32_t>(v + 0.5));
}
template <>
int16_t StoreBlend<int16_t>(double v) {
  return static_cast<int16_t>(static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5));
}
template <>
float StoreBlend<float>(double v) {
  return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(v)));
}
template <>
double StoreBlend<double>(double v) {
  return v;
}

// Elements blended per pixel (AC4: the three colours), elements from one pixel
// to the next, planes.
struct PelShape {
  int32_t elements, stride, planes;
};

PelShape ShapeOf(int32_t layout) {
  switch (layout) {
    case 1:
      return {3, 3, 1};  // C3
    case 2:
      return {3, 4, 1};  // AC4
    case 3:
      return {1, 1, 3};  // P3
    case 4:
      return {4, 4, 1};  // C4
    case 5:
      return {1, 1, 4};  // P4
    default:
      return {1, 1, 1};  // C1
  }
}

template <class T>
void BlendPel(void* dst, int32_t step, PelShape shape, int32_t xW, int32_t yW, int32_t xR,
              int32_t yR, double wW, double wR) {
  for (int32_t p = 0; p < shape.planes; ++p) {
    T* origin = shape.planes > 1 ? static_cast<T* const*>(dst)[p] : static_cast<T*>(dst);
    T* w = planar::RowAt(origin, step, yW) + ptrdiff_t(xW) * shape.stride;
    const T* r = planar::RowAt(origin, step, yR) + ptrdiff_t(xR) * shape.stride;
    for (int32_t k = 0; k < shape.elements; ++k)
      w[k] = StoreBlend<T>(double(w[k]) * wW + double(r[k]) * wR);
  }
}

using BlendFn = void (*)(void*, int32_t, PelShape, int32_t, int32_t, int32_t, int32_t, double,
                         double);

// By the type code's type: 8u, 32f, 16u, 64f, 16s.
constexpr BlendFn kBlends[] = {&BlendPel<uint8_t>, &BlendPel<float>, &BlendPel<uint16_t>,
                               &BlendPel<double>, &BlendPel<int16_t>};
static_assert(sizeof(kBlends) / sizeof(kBlends[0]) == kWarpType16s + 1);

// ---- The edge walk --------------------------------------------------------------

// One crossing of an edge with the whole line j (a row for steep edges, a
// column for shallow ones) at E along the other axis; lo..hi is the box along
// that axis. outerIsCeil: the outer pixel is ceil(E).
struct Crossing {
  int32_t written, read;
  double wWritten, wRead;
};

// False when E is whole or either pixel falls outside lo..hi.
bool CrossingAt(double e, int32_t lo, int32_t hi, bool outerIsCeil, Crossing* c) {
  if (!(e >= lo - 1.0 && e <= hi + 1.0)) return false;  // NaN too
  const double up = std::ceil(e), down = std::floor(e);
  const double w = outerIsCeil ? up : down, r = outerIsCeil ? down : up;
  if (e == r) return false;
  if (w < lo || w > hi || r < lo || r > hi) return false;
  *c = {static_cast<int32_t>(w), static_cast<int32_t>(r), std::fabs(e - w), std::fabs(e - r)};
  return true;
}

// Whole lines from ceil(a) to floor(b) (a <= b), inside lo..hi.
struct LineRange {
  int32_t first, last;
};

LineRange LinesBetween(double a, double b, int32_t lo, int32_t hi) {
  const double first = std::fmax(std::ceil(a), double(lo));
  const double last = std::fmin(std::floor(b), double(hi));
  if (!(first <= last)) return {1, 0};
  return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

}  // namespace

void ownpi_SmoothPel(void* dst, int32_t dstStep, int32_t code, int32_t xW, int32_t yW, int32_t xR,
                     int32_t yR, double wW, double wR) {
  assert(code >= 0 && (code >> 3) <= kWarpType16s);
  kBlends[code >> 3](dst, dstStep, ShapeOf(code & 7), xW, yW, xR, yR, wW, wR);
}

void ownpi_SmoothBorder(void* dst, int32_t dstStep, int32_t code, const Quad* quad, int32_t x0,
                        int32_t y0, int32_t x1, int32_t y1, int32_t orientation) {
  WarpVertex poly[kClipPolygonCapacity], work[kClipPolygonCapacity];
  for (int k = 0; k < 4; ++k) poly[k] = quad->v[k];
  int32_t count = 4;
  ownpi_ClipPolygon(poly, work, &count, x0, y0, x1, y1);
  if (count < 3) return;

  assert(code >= 0 && (code >> 3) <= kWarpType16s);
  const BlendFn blend = kBlends[code >> 3];
  const PelShape shape = ShapeOf(code & 7);
  for (int32_t i = 0; i < count; ++i) {
    const WarpVertex a = poly[i], b = poly[i + 1 < count ? i + 1 : 0];
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 || dy == 0) continue;  // axis-parallel, the box's sides among them
    Crossing c;
    if (std::fabs(dy) > std::fabs(dx)) {
      // Steep: rows, crossings along x. Orientation 1 downward: outer is ceil.
      const double s = dx / dy;
      const bool outerIsCeil = (orientation == 1) == (dy > 0);
      const LineRange rows =
          dy > 0 ? LinesBetween(a.y, b.y, y0, y1) : LinesBetween(b.y, a.y, y0, y1);
      for (int64_t row = rows.first; row <= rows.last; ++row) {
        const int32_t j = static_cast<int32_t>(row);
        if (CrossingAt((j - a.y) * s + a.x, x0, x1, outerIsCeil, &c))
          blend(dst, dstStep, shape, c.written, j, c.read, j, c.wWritten, c.wRead);
      }
    } else {
      // Shallow: columns, crossings along y. Orientation 1 rightward: outer is floor.
      const double s = dy / dx;
      const bool outerIsCeil = (orientation == 1) != (dx > 0);
      const LineRange cols =
          dx > 0 ? LinesBetween(a.x, b.x, x0, x1) : LinesBetween(b.x, a.x, x0, x1);
      for (int64_t col = cols.first; col <= cols.last; ++col) {
        const int32_t j = static_cast<int32_t>(col);
        if (CrossingAt((j - a.x) * s + a.y, y0, y1, outerIsCeil, &c))
          blend(dst, dstStep, shape, j, c.written, j, c.read, c.wWritten, c.wRead);
      }
    }
  }
}
