#include "planar/warp/quad.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "frame/memory.h"

namespace {

// A whole-valued double as int32 with the processor's conversion: a value out
// of range (or NaN, from an edge so flat that its slope overflows) gives
// INT32_MIN, which makes the span empty rather than undefined.
inline int32_t WholeToInt32(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

struct Extent {
  double minX, maxX, minY, maxY;
};

Extent ExtentOf(const WarpVertex* p, int32_t count) {
  Extent e{p[0].x, p[0].x, p[0].y, p[0].y};
  for (int32_t j = 1; j < count; ++j) {
    if (p[j].x < e.minX) e.minX = p[j].x;
    if (p[j].x > e.maxX) e.maxX = p[j].x;
    if (p[j].y < e.minY) e.minY = p[j].y;
    if (p[j].y > e.maxY) e.maxY = p[j].y;
  }
  return e;
}

double Cross(WarpVertex a, WarpVertex b) { return a.x * b.y - a.y * b.x; }

WarpVertex Edge(const Quad& q, int k) {
  const WarpVertex& from = q.v[k & 3];
  const WarpVertex& to = q.v[(k + 1) & 3];
  return {to.x - from.x, to.y - from.y};
}

// ---- Clip passes -----------------------------------------------------------
// One body for the four passes: Axis 1 clips against a horizontal line (tests
// y), Axis 0 against a vertical one (tests x); KeepGreater keeps the side
// v >= line, otherwise v <= line.
template <int Axis, bool KeepGreater>
struct ClipSide {
  static double Coord(const WarpVertex& p) { return Axis == 1 ? p.y : p.x; }
  static bool Beyond(double v, double c) { return KeepGreater ? v < c : v > c; }
  static bool Within(double v, double c) { return KeepGreater ? v > c : v < c; }

  // The edge's crossing with the line; the coordinate on the line is c exactly.
  static WarpVertex Crossing(const WarpVertex& prev, const WarpVertex& cur, double c) {
    if (Axis == 1) return {((c - prev.y) * (cur.x - prev.x)) / (cur.y - prev.y) + prev.x, c};
    return {c, ((c - prev.x) * (cur.y - prev.y)) / (cur.x - prev.x) + prev.y};
  }

  static void Pass(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme, int32_t line) {
    const double c = static_cast<double>(line);
    const int32_t n = *count;
    if (!Beyond(extreme, c)) {  // the whole polygon lies on the kept side
      for (int32_t j = 0; j < n; ++j) out[j] = in[j];
      return;
    }
    in[n] = in[0];
    int32_t m = 0;
    for (int32_t j = 1; j <= n; ++j) {
      const WarpVertex prev = in[j - 1];
      const WarpVertex cur = in[j];
      const double p = Coord(prev);
      const double q = Coord(cur);
      if (!Within(p, c) && Beyond(q, c)) continue;  // on or beyond, then beyond
      if (q == c) {
        out[m++] = cur;
      } else if (Beyond(p, c)) {  // entering: cur lies strictly within
        out[m++] = Crossing(prev, cur, c);
        out[m++] = cur;
      } else if (Within(q, c)) {
        out[m++] = cur;
      } else {  // leaving: prev strictly within, cur strictly beyond
        out[m++] = Crossing(prev, cur, c);
      }
    }
    *count = m;
  }
};

// ---- Row scan --------------------------------------------------------------
// One chain of the scan: the current edge and the index of its end vertex.
struct Chain {
  int32_t end = 0;
  double startX = 0, startY = 0, slope = 0;
};

struct Scan {
  const WarpVertex* p;
  int32_t n;

  int32_t Next(int32_t i, int32_t dir) const {
    return dir > 0 ? (i + 1 == n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1);
  }

  // Moves the chain to its next edge, skipping horizontal ones. Returns false
  // when the scan is over: a horizontal edge led to the other chain's end.
  bool Advance(Chain& c, int32_t dir, int32_t otherEnd) const {
    int32_t start = c.end;
    int32_t end = Next(start, dir);
    while (p[end].y - p[start].y == 0.0) {
      if (end == otherEnd) return false;
      start = end;
      end = Next(start, dir);
    }
    c.end = end;
    c.startX = p[start].x;
    c.startY = p[start].y;
    c.slope = (p[end].x - p[start].x) / (p[end].y - p[start].y);
    return true;
  }
};

double ChainX(const Chain& c, double y) { return (y - c.startY) * c.slope + c.startX; }

// First whole column at or right of v, taking a v within 1e-13 past a whole
// column as that column.
int32_t SpanStart(double v) {
  double s = std::ceil(v);
  if ((v + 1.0) - s < 1e-13) s -= 1.0;
  return WholeToInt32(s);
}

int32_t SpanEnd(double v) {
  double e = std::floor(v);
  if ((1.0 - v) + e < 1e-13) e += 1.0;
  return WholeToInt32(e);
}

}  // namespace

int32_t ownpi_CheckQuad(const Quad* quad) {
  const int order[4] = {3, 0, 1, 2};
  double turn[4];
  for (int k = 0; k < 4; ++k) {
    const int at = order[k];
    turn[k] = Cross(Edge(*quad, at + 3), Edge(*quad, at));
  }
  for (double t : turn)
    if (!std::isfinite(t) || t == 0.0) return kQuadDegenerate;
  const bool positive = turn[0] > 0.0;
  for (int k = 1; k < 4; ++k)
    if ((turn[k] > 0.0) != positive) return kQuadNotConvex;
  return positive ? kQuadPositive : kQuadNegative;
}

void ownpi_ClipUpper(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme,
                     int32_t line) {
  ClipSide<1, true>::Pass(in, out, count, extreme, line);
}

void ownpi_ClipLower(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme,
                     int32_t line) {
  ClipSide<1, false>::Pass(in, out, count, extreme, line);
}

void ownpi_ClipLeft(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme, int32_t line) {
  ClipSide<0, true>::Pass(in, out, count, extreme, line);
}

void ownpi_ClipRight(WarpVertex* in, WarpVertex* out, int32_t* count, double extreme,
                     int32_t line) {
  ClipSide<0, false>::Pass(in, out, count, extreme, line);
}

void ownpi_ClipPolygon(WarpVertex* polygon, WarpVertex* work, int32_t* count, int32_t x0,
                       int32_t y0, int32_t x1, int32_t y1) {
  const Extent e = ExtentOf(polygon, *count);
  if (y0 > e.maxY || e.minY > y1 || x0 > e.maxX || e.minX > x1) {
    *count = 0;
    return;
  }
  if (e.maxY <= y1 && e.minY >= y0 && e.maxX <= x1 && e.minX >= x0) return;

  ownpi_ClipUpper(polygon, work, count, e.minY, y0);
  ownpi_ClipLower(work, polygon, count, e.maxY, y1);
  ownpi_ClipLeft(polygon, work, count, e.minX, x0);
  ownpi_ClipRight(work, polygon, count, e.maxX, x1);

  // Merge equal neighbours (the last vertex is not compared with the first).
  int32_t n = *count;
  for (int32_t j = 1; j < n;) {
    if (polygon[j].x == polygon[j - 1].x && polygon[j].y == polygon[j - 1].y) {
      for (int32_t k = j + 1; k < n; ++k) polygon[k - 1] = polygon[k];
      --n;
    } else {
      ++j;
    }
  }
  *count = n;
}

void ownpi_FindPerimeter(const WarpVertex* polygon, int32_t count, int32_t orientation,
                         RowSpan* spans) {
  int32_t top = 0;
  for (int32_t j = 1; j < count; ++j)
    if (polygon[j].y < polygon[top].y) top = j;
  const int32_t yTop = WholeToInt32(std::ceil(polygon[top].y));

  if (count == 1) {
    const int32_t x = WholeToInt32(std::floor(polygon[0].x));
    spans[0] = {x, x};
    return;
  }
  // A polygon flat on one row keeps the extent of its first two vertices.
  spans[0] = {WholeToInt32(std::ceil(std::fmin(polygon[0].x, polygon[1].x))),
              WholeToInt32(std::floor(std::fmax(polygon[0].x, polygon[1].x)))};

  const Scan scan{polygon, count};
  Chain a, b;  // a walks to decreasing indices, b to increasing ones
  a.end = b.end = top;
  int32_t row = yTop;
  for (;;) {
    if (polygon[a.end].y <= polygon[b.end].y) {
      if (!scan.Advance(a, -1, b.end)) return;
      if (a.startY >= polygon[b.end].y && !scan.Advance(b, +1, a.end)) return;
    } else {
      if (!scan.Advance(b, +1, a.end)) return;
    }
    const int32_t yEnd = WholeToInt32(std::floor(std::fmin(polygon[a.end].y, polygon[b.end].y)));
    for (int32_t y = row; y <= yEnd; ++y) {
      const double xa = ChainX(a, y);
      const double xb = ChainX(b, y);
      const double left = orientation ? xa : xb;
      const double right = orientation ? xb : xa;
      spans[y - yTop] = {SpanStart(left), SpanEnd(right)};
    }
    if (a.end == b.end) return;
    row = yEnd + 1;
  }
}

Status ownpi_ClipQuad(const Quad* quad, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      int32_t orientation, RowSpan** spans, int32_t* yFirst, int32_t* yLast) {
  WarpVertex polygon[kClipPolygonCapacity];
  WarpVertex work[kClipPolygonCapacity];
  for (int k = 0; k < 4; ++k) polygon[k] = quad->v[k];
  int32_t count = 4;
  ownpi_ClipPolygon(polygon, work, &count, x0, y0, x1, y1);
  if (count <= 0) return StatusNoOverlap;

  const Extent e = ExtentOf(polygon, count);
  const int32_t first = WholeToInt32(std::ceil(e.minY));
  const int32_t last = WholeToInt32(std::floor(e.maxY));
  *yFirst = first;
  *yLast = last;
  if (last < first) return StatusNoOverlap;
  if (std::floor(e.maxX) < std::ceil(e.minX)) return StatusNoOverlap;

  const int64_t ints = 2 * (static_cast<int64_t>(last) - first + 1);
  if (ints > INT32_MAX) return StatusNoMemory;
  RowSpan* table = reinterpret_cast<RowSpan*>(zylsMalloc_32s(static_cast<int32_t>(ints)));
  if (!table) return StatusNoMemory;
  ownpi_FindPerimeter(polygon, count, orientation, table);
  *spans = table;
  return StatusOk;
}
