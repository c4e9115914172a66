// The planar warp driver: argument checks in order, the quad and the back map
// of the clipped source region, the kernel from the table.
#include "planar/warp/warp_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/memory.h"
#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/smooth_border.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_table.h"

using namespace warp_checks;

namespace warp_checks {

// For these layouts src and dst are arrays of plane pointers, not pixels, so the null checks and
// WarpRunSpans both branch on this.
bool IsPlanar(int32_t layout) {
  return layout == planar::P3::kWarpIndex || layout == planar::P4::kWarpIndex;
}

namespace {
// Gives 3 for anything but P4, so the answer counts only where IsPlanar has already said yes.
int32_t PlaneCount(int32_t layout) { return layout == planar::P4::kWarpIndex ? 4 : 3; }
}  // namespace

bool PlanePointerMissing(const void* array, int32_t layout) {
  const void* const* planes = static_cast<const void* const*>(array);
  for (int32_t p = 0; p < PlaneCount(layout); ++p)
    if (!planes[p]) return true;
  return false;
}

// The linear part of the matrix too close to singular. NaN products pass here;
// the quad check catches them.
bool CoefficientsDegenerate(const AffineMatrix2x3& m) {
  const double w = m.c00 * m.c11;
  const double c = m.c01 * m.c10;
  // The determinant is measured relative to w, so a small scale is not mistaken for a singular
  // map: c00 = c11 = 1e-6 without shear gives w = 1e-12 and a ratio of 1, which passes.
  if (std::fabs(w) > 1e-200) return std::fabs((w - c) / w) <= 1e-10;
  // With w near zero the ratio cannot be formed, so c alone decides: a quarter turn has w = 0 and
  // c = -1 and passes.
  return std::fabs(c) <= 1e-10;
}

// Last column (row) of a region: x + width - 1 in 64 bits, no further than
// the last int32 column.
int32_t LastOf(int32_t origin, int32_t extent) {
  // Origin 2147483647 with extent 2 would end one past int32; the minimum brings it back before
  // the narrowing cast.
  return static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(origin) + extent - 1, INT32_MAX));
}

// Clipping multiplies coordinate differences; below 1e150 every such product
// stays finite.
bool QuadWithinClipRange(const Quad& q) {
  // The test is negated so that a NaN coordinate, for which both comparisons are false, is refused
  // as well.
  for (const WarpVertex& v : q.v)
    if (!(std::fabs(v.x) <= 1e150 && std::fabs(v.y) <= 1e150)) return false;
  return true;
}

// The inverse of the forward map, from the quad of the region (x0, y0, w, h):
// q1 - q0 = (w - 1) (c00, c10) and q2 - q1 = (h - 1) (c01, c11).
BackMatrix2x3 BackMatrixOf(const Quad& quad, int32_t x0, int32_t y0, int32_t w, int32_t h,
                           int32_t* orientation) {
  const WarpVertex q0 = quad.v[0], q1 = quad.v[1], q2 = quad.v[2];
  // Equals (w - 1)(h - 1)(c00 c11 - c01 c10), so w and h must both be at least 2 or the next line
  // divides by zero.
  const double det = (q1.x - q0.x) * (q2.y - q1.y) - (q2.x - q1.x) * (q1.y - q0.y);
  const double r = 1.0 / det;
  // The factors w - 1 and h - 1 cancel the side lengths in the quad differences. Doubling a 5 x 3
  // region at the origin gives q1 = (8, 0), q2 = (8, 4), det = 32, s = 0.125 and t = 0.0625, so
  // b00 = b11 = 0.5.
  const double s = static_cast<double>(w - 1) * r;
  const double t = static_cast<double>(h - 1) * r;
  BackMatrix2x3 b;
  b.b00 = (q2.y - q1.y) * s;
  b.b01 = -(q2.x - q1.x) * s;
  // Solved so that q0 lands on column x0, which needs b00 and b01 first; b12 does the same for row
  // y0.
  b.b02 = (x0 - b.b00 * q0.x) - b.b01 * q0.y;
  b.b10 = -(q1.y - q0.y) * t;
  b.b11 = (q1.x - q0.x) * t;
  b.b12 = (y0 - b.b10 * q0.x) - b.b11 * q0.y;
  *orientation = r > 0 ? 1 : 0;
  return b;
}

}  // namespace warp_checks

// The corners are inclusive pixel positions, taken along the top edge and then down the right one.
// BackMatrixOf relies on this order when it reads q1 - q0 as the x side and q2 - q1 as the y side.
void ownpi_WarpAffineRect(const AffineMatrix2x3* m, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          Quad* quad) {
  const int32_t xs[4] = {x0, x1, x1, x0};
  const int32_t ys[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) {
    const double x = xs[k], y = ys[k];
    quad->v[k] = {(m->c00 * x + m->c01 * y) + m->c02, (m->c10 * x + m->c11 * y) + m->c12};
  }
}

Status zyliGetAffineQuad(ImageRect roi, Quad* quad, const AffineMatrix2x3* matrix) {
  if (!quad || !matrix) return StatusNullPointer;
  if (roi.x < 0) return StatusBadSize;
  if (roi.y < 0) return StatusBadSize;
  if (roi.width < 1) return StatusBadSize;
  if (roi.height < 1) return StatusBadSize;
  // A last column or row past int32 addresses no pixel.
  if (static_cast<int64_t>(roi.x) + roi.width - 1 > INT32_MAX) return StatusBadSize;
  if (static_cast<int64_t>(roi.y) + roi.height - 1 > INT32_MAX) return StatusBadSize;
  // Subtracting 1 before adding keeps the sum within int32: x = 1 with width 2147483647 ends
  // exactly at 2147483647. The quad is filled in even when the check below refuses it.
  ownpi_WarpAffineRect(matrix, roi.x, roi.y, roi.x + (roi.width - 1), roi.y + (roi.height - 1),
                       quad);
  return ownpi_CheckQuad(quad) < 0 ? StatusBadCoefficients : StatusOk;
}

Status WarpRunKernel(const WarpRun& run, WarpAffineKernel kernel) {
  const ImageRect& d = run.dstRoi;
  RowSpan* spans = nullptr;
  int32_t yFirst = 0, yLast = -1;
  const Status clipped =
      ownpi_ClipQuad(&run.quad, d.x, d.y, LastOf(d.x, d.width), LastOf(d.y, d.height),
                     run.orientation, &spans, &yFirst, &yLast);
  if (clipped != StatusOk) return clipped;
  return WarpRunSpans(run, kernel, spans, yFirst, yLast);
}

Status WarpRunSpans(const WarpRun& run, WarpAffineKernel kernel, RowSpan* spans, int32_t yFirst,
                    int32_t yLast) {
  const ImageRect& d = run.dstRoi;

  // The kernel starts at row yFirst; plane pointers go into a copy.
  void* planes[4] = {};
  void* dst = nullptr;
  if (IsPlanar(run.layout)) {
    void* const* given = static_cast<void* const*>(run.dst);
    for (int32_t p = 0; p < PlaneCount(run.layout); ++p)
      planes[p] = planar::RowAt(static_cast<uint8_t*>(given[p]), run.dstStep, yFirst);
    dst = planes;
  } else {
    dst = planar::RowAt(static_cast<uint8_t*>(run.dst), run.dstStep, yFirst);
  }

  float* coords = nullptr;
  if (run.mode == InterCubic && run.cubicRows) {
    // The allocator takes an int32 size, so a width above 268435455 skips the call and ends in
    // StatusNoMemory.
    const int64_t bytes = 8 * static_cast<int64_t>(d.width);  // x and y row of the widest span
    if (bytes <= INT32_MAX)
      coords = reinterpret_cast<float*>(zylsMalloc_8u(static_cast<int32_t>(bytes)));
    if (!coords) {
      zylsFree(spans);
      return StatusNoMemory;
    }
  }
  kernel(run.src, dst, run.srcStep, run.dstStep, yFirst, yLast, spans, &run.back, run.xMax,
         run.yMax, coords);
  if (coords) zylsFree(coords);
  zylsFree(spans);
  // The edge pass gets run.dst, not the advanced dst, and works from the quad, so the spans may
  // already be gone.
  if (run.smoothEdge)
    ownpi_SmoothBorder(run.dst, run.dstStep, run.typeCode, &run.quad, d.x, d.y,
                       LastOf(d.x, d.width), LastOf(d.y, d.height), run.orientation);
  return StatusOk;
}

Status warp_checks::PrepareForwardWarp(const void* src, ImageSize srcSize, int32_t srcStep,
                                       ImageRect srcRoi, void* dst, int32_t dstStep,
                                       ImageRect dstRoi, int32_t typeCode,
                                       const AffineMatrix2x3* matrix, int32_t interpolation,
                                       WarpRun* run) {
  if (!src || !dst) return StatusNullPointer;
  if (!matrix) return StatusNullPointer;
  if (srcSize.width <= 0) return StatusBadSize;
  if (srcSize.height <= 0) return StatusBadSize;
  if (srcRoi.x < 0) return StatusBadSize;
  if (srcRoi.y < 0) return StatusBadSize;
  if (srcRoi.width <= 0) return StatusBadSize;
  if (srcRoi.height <= 0) return StatusBadSize;
  if (dstRoi.x < 0) return StatusBadSize;
  if (dstRoi.y < 0) return StatusBadSize;
  if (dstRoi.width <= 0) return StatusBadSize;
  if (dstRoi.height <= 0) return StatusBadSize;
  // Drops the top bit so the mode compares with the plain values; the smooth-edge flag is read
  // from the full argument further down.
  const int32_t requested = interpolation & INT32_MAX;
  if (requested != InterNearest && requested != InterLinear && requested != InterCubic &&
      requested != InterCatmullRom)
    return StatusBadInterpolation;
  const int32_t layout = typeCode & 7;
  if (IsPlanar(layout) && (PlanePointerMissing(src, layout) || PlanePointerMissing(dst, layout)))
    return StatusNullPointer;
  if (CoefficientsDegenerate(*matrix)) return StatusBadCoefficients;
  const bool smallPlane = srcSize.width < 4 || srcSize.height < 4;
  // The fallback looks at the whole plane, not the region: cubic on a 3 x 100 plane runs as
  // linear, while InterCatmullRom is kept.
  const int32_t mode = requested == InterCubic && smallPlane ? InterLinear : requested;
  if (srcRoi.x >= srcSize.width) return StatusRoiOutsideImage;
  if (srcRoi.y >= srcSize.height) return StatusRoiOutsideImage;
  // The checks above leave at least one column and row. A region at x = 90 of width 20 in a
  // 100-wide plane gives w = 10.
  const int32_t w = std::min(srcRoi.width, srcSize.width - srcRoi.x);
  const int32_t h = std::min(srcRoi.height, srcSize.height - srcRoi.y);
  if (w < 2 || h < 2) return StatusRoiTooSmall;

  // The status can be dropped because the clipped region passes the size checks and the quad is
  // checked again next.
  zyliGetAffineQuad(ImageRect{srcRoi.x, srcRoi.y, w, h}, &run->quad, matrix);
  if (ownpi_CheckQuad(&run->quad) < 0) return StatusBadCoefficients;
  if (!QuadWithinClipRange(run->quad)) return StatusBadCoefficients;

  run->src = src;
  run->srcStep = srcStep;
  run->dst = dst;
  run->dstStep = dstStep;
  run->layout = layout;
  run->dstRoi = dstRoi;
  run->back = BackMatrixOf(run->quad, srcRoi.x, srcRoi.y, w, h, &run->orientation);
  run->xMax = srcSize.width - 1;
  run->yMax = srcSize.height - 1;
  run->mode = mode;
  run->typeCode = typeCode;
  run->smoothEdge = (interpolation & InterSmoothEdge) != 0;
  return StatusOk;
}

Status ownpi_WarpAffine(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                        void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                        const AffineMatrix2x3* matrix, int32_t interpolation) {
  WarpRun run;
  const Status st = PrepareForwardWarp(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoi,
                                       typeCode, matrix, interpolation, &run);
  if (st != StatusOk) return st;
  // The slot uses run.mode, so the small-plane fallback also picks the kernel.
  const WarpAffineKernel kernel = ownpi_WarpAffineFunc[WarpKernelSlot(typeCode, run.mode)];
  if (kernel == &ownpi_WarpAffine_Unserved) return StatusBadInterpolation;
  return WarpRunKernel(run, kernel);
}
