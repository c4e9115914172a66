// Test helpers for the warp geometry: quads from coordinates, a scan that
// copies the span table out and frees it, and a brute-force check of a scan
// against the pixel centres inside the quad.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/memory.h"
#include "planar/warp/quad.h"

namespace warp_test {

struct Box {
  int32_t x0, y0, x1, y1;
};

inline Quad MakeQuad(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                     double y3) {
  return Quad{{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

struct Scan {
  Status status = StatusOk;
  int32_t yFirst = 0, yLast = -1;
  std::vector<RowSpan> spans;  // yLast - yFirst + 1 rows on StatusOk
};

inline Scan ScanQuad(const Quad& q, Box b, int32_t orientation) {
  Scan s;
  RowSpan* table = nullptr;
  s.status = ownpi_ClipQuad(&q, b.x0, b.y0, b.x1, b.y1, orientation, &table, &s.yFirst, &s.yLast);
  if (s.status == StatusOk) {
    s.spans.assign(table, table + (s.yLast - s.yFirst + 1));
    zylsFree(table);
  }
  return s;
}

// Least signed distance of (x, y) from the quad's edge lines, positive inside.
inline double InsideDistance(const Quad& q, double x, double y) {
  double cross0 = 0;
  for (int k = 0; k < 4; ++k) {
    const WarpVertex a = q.v[k], b = q.v[(k + 1) % 4], c = q.v[(k + 2) % 4];
    cross0 += (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
  }
  const double sign = cross0 > 0 ? 1.0 : -1.0;
  double least = INFINITY;
  for (int k = 0; k < 4; ++k) {
    const WarpVertex a = q.v[k], b = q.v[(k + 1) % 4];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double d = sign * (ex * (y - a.y) - ey * (x - a.x)) / std::hypot(ex, ey);
    least = std::min(least, d);
  }
  return least;
}

// True when the scan holds exactly the box's pixel centres inside the quad,
// leaving out centres within margin of an edge, and nothing outside the box.
inline bool SpansMatchQuad(const Quad& q, Box b, const Scan& s, double margin = 1e-7) {
  if (s.status == StatusOk) {
    if (s.yFirst < b.y0 || s.yLast > b.y1) return false;
    for (const RowSpan& r : s.spans)
      if (r.xStart <= r.xEnd && (r.xStart < b.x0 || r.xEnd > b.x1)) return false;
  }
  for (int64_t y = b.y0; y <= b.y1; ++y)
    for (int64_t x = b.x0; x <= b.x1; ++x) {
      bool covered = false;
      if (s.status == StatusOk && y >= s.yFirst && y <= s.yLast) {
        const RowSpan& r = s.spans[size_t(y - s.yFirst)];
        covered = x >= r.xStart && x <= r.xEnd;
      }
      const double d = InsideDistance(q, double(x), double(y));
      if (d > margin && !covered) return false;
      if (d < -margin && covered) return false;
    }
  return true;
}

}  // namespace warp_test
