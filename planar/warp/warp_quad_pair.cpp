// The quadrangle-to-quadrangle warp driver: the affine map of the first three
// vertex pairs, the warning for a fourth pair off that map, and two ways to
// the span table: the destination quad when the source quad lies inside the
// clipped source box, else the source quad clipped to that box, mapped and
// clipped to the destination box.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "frame/memory.h"
#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_driver.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_further.h"
#include "planar/warp/warp_table.h"

using namespace warp_checks;

namespace {

// The first clip of a four-vertex quad gains at most half its vertices per
// pass (19 after four, kClipPolygonCapacity with the closing copy); the second
// clip of those 19 at most 94, and the closing copy.
constexpr int32_t kMappedPolygonCapacity = 96;

// One coordinate of the fourth vertex fits the map when it equals its image
// to a relative 1e-10 (absolute for an image within 1e-200 of zero).
bool Fits(double image, double given) {
  if (std::fabs(image) <= 1e-200) return std::fabs(given) <= 1e-10;
  return std::fabs((image - given) / image) <= 1e-10;
}

WarpVertex Apply(const AffineMatrix2x3& a, WarpVertex p) {
  return {(a.c00 * p.x + a.c02) + a.c01 * p.y, (a.c10 * p.x + a.c12) + a.c11 * p.y};
}

bool WithinClipRange(const WarpVertex& v) {
  return std::fabs(v.x) <= 1e150 && std::fabs(v.y) <= 1e150;
}

bool Inside(const Quad& q, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (const WarpVertex& v : q.v)
    if (!(v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1)) return false;
  return true;
}

// Least and greatest y and x of a polygon.
struct Extent {
  double minX, maxX, minY, maxY;
};

Extent ExtentOf(const WarpVertex* p, int32_t count) {
  Extent e{p[0].x, p[0].x, p[0].y, p[0].y};
  for (int32_t j = 1; j < count; ++j) {
    e.minX = std::min(e.minX, p[j].x);
    e.maxX = std::max(e.maxX, p[j].x);
    e.minY = std::min(e.minY, p[j].y);
    e.maxY = std::max(e.maxY, p[j].y);
  }
  return e;
}

// The span table of the part of the source quad inside the source box:
// clipped there, mapped by a, clipped to the destination box, scanned.
// StatusBadQuad when a mapped vertex leaves the clip range.
Status PolygonSpans(const Quad& s, const ImageBox& srcBox, const AffineMatrix2x3& a,
                    const ImageBox& dstBox, int32_t orientation, RowSpan** spans, int32_t* yFirst,
                    int32_t* yLast) {
  WarpVertex first[kClipPolygonCapacity], work[kClipPolygonCapacity];
  for (int k = 0; k < 4; ++k) first[k] = s.v[k];
  int32_t count = 4;
  ownpi_ClipPolygon(first, work, &count, srcBox.x0, srcBox.y0, srcBox.x1, srcBox.y1);
  if (count <= 0) return StatusNoOverlap;

  WarpVertex mapped[kMappedPolygonCapacity], work2[kMappedPolygonCapacity];
  for (int32_t k = 0; k < count; ++k) {
    mapped[k] = Apply(a, first[k]);
    if (!WithinClipRange(mapped[k])) return StatusBadQuad;
  }
  ownpi_ClipPolygon(mapped, work2, &count, dstBox.x0, dstBox.y0, dstBox.x1, dstBox.y1);
  if (count <= 0) return StatusNoOverlap;

  const Extent e = ExtentOf(mapped, count);
  const double top = std::ceil(e.minY), bottom = std::floor(e.maxY);
  if (bottom < top || std::floor(e.maxX) < std::ceil(e.minX)) return StatusNoOverlap;
  // Inside the destination box, so the rows are int32.
  const int32_t y0 = static_cast<int32_t>(top), y1 = static_cast<int32_t>(bottom);
  const int64_t ints = 2 * (static_cast<int64_t>(y1) - y0) + 2;
  if (ints > INT32_MAX) return StatusNoMemory;
  RowSpan* table = reinterpret_cast<RowSpan*>(zylsMalloc_32s(static_cast<int32_t>(ints)));
  if (!table) return StatusNoMemory;
  ownpi_FindPerimeter(mapped, count, orientation, table);
  *spans = table;
  *yFirst = y0;
  *yLast = y1;
  return StatusOk;
}

}  // namespace

Status ownpi_WarpAffineQ(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                         const Quad* srcQuad, void* dst, int32_t dstStep, ImageRect dstRoi,
                         const Quad* dstQuad, int32_t typeCode, int32_t interpolation) {
  assert((typeCode >> 3) < kWarpTypeCount);
  if (!src || !dst) return StatusNullPointer;
  if (!srcQuad || !dstQuad) return StatusNullPointer;
  if (srcSize.width < 1) return StatusBadSize;
  if (srcSize.height < 1) return StatusBadSize;
  if (srcRoi.x < 0) return StatusBadSize;
  if (srcRoi.y < 0) return StatusBadSize;
  if (srcRoi.width < 1) return StatusBadSize;
  if (srcRoi.height < 1) return StatusBadSize;
  if (dstRoi.x < 0) return StatusBadSize;
  if (dstRoi.y < 0) return StatusBadSize;
  if (dstRoi.width < 1) return StatusBadSize;
  if (dstRoi.height < 1) return StatusBadSize;
  const int32_t requested = interpolation & INT32_MAX;
  if (requested != InterNearest && requested != InterLinear && requested != InterCubic)
    return StatusBadInterpolation;
  const int32_t layout = typeCode & 7;
  if (IsPlanar(layout) && (PlanePointerMissing(src, layout) || PlanePointerMissing(dst, layout)))
    return StatusNullPointer;
  if (ownpi_CheckQuad(srcQuad) < 0) return StatusBadQuad;
  if (ownpi_CheckQuad(dstQuad) < 0) return StatusBadQuad;
  // Coordinates whose products overflow in the clip are refused as well.
  if (!QuadWithinClipRange(*srcQuad) || !QuadWithinClipRange(*dstQuad)) return StatusBadQuad;

  // The forward map of the first three pairs and the image of the fourth
  // source vertex.
  AffineMatrix2x3 a;
  int32_t unused;
  ownpi_GetAffineTransformQ(dstQuad, srcQuad, &a, &unused);
  const WarpVertex m3 = Apply(a, srcQuad->v[3]);
  const WarpVertex d3 = dstQuad->v[3];
  const Status result = Fits(m3.x, d3.x) && Fits(m3.y, d3.y) ? StatusOk : StatusQuadNotAffine;
  if (!WithinClipRange(m3)) return StatusBadQuad;

  int32_t mode = requested;
  if (srcSize.width == 1 || srcSize.height == 1)
    mode = InterNearest;
  else if (requested == InterCubic && (srcSize.width < 4 || srcSize.height < 4))
    mode = InterLinear;
  if (srcRoi.x >= srcSize.width) return StatusRoiOutsideImage;
  if (srcRoi.y >= srcSize.height) return StatusRoiOutsideImage;
  const WarpAffineKernel kernel = ownpi_WarpAffineFunc[WarpKernelSlot(typeCode, mode)];
  if (kernel == &ownpi_WarpAffine_Unserved) return StatusBadInterpolation;

  const ImageBox srcBox{srcRoi.x, srcRoi.y,
                        srcRoi.x + std::min(srcSize.width - srcRoi.x, srcRoi.width) - 1,
                        srcRoi.y + std::min(srcSize.height - srcRoi.y, srcRoi.height) - 1};
  const bool inside = Inside(*srcQuad, srcBox.x0, srcBox.y0, srcBox.x1, srcBox.y1);

  WarpRun run;
  AffineMatrix2x3 b;
  ownpi_GetAffineTransformQ(srcQuad, dstQuad, &b, &run.orientation);
  run.src = src;
  run.srcStep = srcStep;
  run.dst = dst;
  run.dstStep = dstStep;
  run.layout = layout;
  run.dstRoi = dstRoi;
  run.quad = Quad{{dstQuad->v[0], dstQuad->v[1], dstQuad->v[2], m3}};
  run.back = {b.c00, b.c01, b.c02, b.c10, b.c11, b.c12};
  run.xMax = srcSize.width - 1;
  run.yMax = srcSize.height - 1;
  run.mode = mode;
  run.typeCode = typeCode;
  run.smoothEdge = inside && (interpolation & InterSmoothEdge) != 0;

  Status done;
  if (inside) {
    done = WarpRunKernel(run, kernel);
  } else {
    const ImageBox dstBox{dstRoi.x, dstRoi.y, LastOf(dstRoi.x, dstRoi.width),
                          LastOf(dstRoi.y, dstRoi.height)};
    RowSpan* spans = nullptr;
    int32_t yFirst = 0, yLast = -1;
    done = PolygonSpans(*srcQuad, srcBox, a, dstBox, run.orientation, &spans, &yFirst, &yLast);
    if (done == StatusOk) done = WarpRunSpans(run, kernel, spans, yFirst, yLast);
  }
  return done == StatusOk ? result : done;
}
