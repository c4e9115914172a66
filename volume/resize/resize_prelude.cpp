// The resize prelude and the two resize queries.
#include <climits>
#include <cmath>

#include "core/zylcore.h"
#include "volume/resize/resize_buffer.h"
#include "volume/resize/resize_context.h"

namespace {

// Six tests in the documented order: x < 0, width <= 0, y, height, z, depth.
bool BadCuboid(const Cuboid& c) {
  // Start plus extent is not tested here, so a cuboid may run past INT32_MAX; later code adds the
  // two in double or subtracts instead.
  return c.x < 0 || c.width <= 0 || c.y < 0 || c.height <= 0 || c.z < 0 || c.depth <= 0;
}

// A NaN factor is caught later: the prelude stops it at AllFinite, and in the cuboid query it
// turns both bounds into 0, an empty range.
bool BadFactor(double f) { return f <= 0.0; }  // NaN passes, as documented

bool AllFinite(double a, double b, double c, double d, double e, double f) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

// Truncates toward zero into 0 .. INT32_MAX; callers compare the results, so
// values beyond either end only need to keep their order.
int32_t TruncClamped(double v) {
  // Written as a negated test so that NaN also gives 0 and never reaches the cast.
  if (!(v > 0.0)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Written range [lo, hi) of one axis of the prelude (step 6).
struct AxisRange {
  int32_t lo, hi;
};
AxisRange PreludeAxis(int32_t size, int32_t voiStart, int32_t voiExtent, int32_t dstStart,
                      int32_t dstExtent, double factor, double shift) {
  // Subtracting avoids the int32 wrap of voiStart + voiExtent. The caller has checked voiStart <
  // size, so at least 1 remains: size 100, start 90, extent 20 gives 10.
  const int32_t trimmed = voiExtent < size - voiStart ? voiExtent : size - voiStart;
  const double start = voiStart * factor + shift;
  const double end = (static_cast<double>(voiStart) + trimmed) * factor + shift;
  const double regionEnd = static_cast<double>(dstStart) + dstExtent;  // no int32 wrap
  // The two constants straddle one half so that a voxel exactly half covered is kept at either
  // end: an edge at 2.5 truncates to 2 as lo and to 3 as hi. Source 0 to 10 at factor 0.25 thus
  // spans 0 to 2.5 and writes voxels 0, 1 and 2.
  const double lo = (start > dstStart ? start : static_cast<double>(dstStart)) + 0.4999999999;
  const double hi = (end < regionEnd ? end : regionEnd) + 0.5000000001;
  return AxisRange{TruncClamped(lo), TruncClamped(hi)};
}

// Bound of the resize cuboid query: truncated to int32 as the processor does
// (NaN and out-of-range values give INT32_MIN), then raised to 0 if negative.
int32_t CuboidBound(double v) {
  int32_t t = INT32_MIN;
  // NaN fails both comparisons. A value too large also ends as 0, not INT32_MAX as in
  // TruncClamped, so an oversized upper bound makes the range empty.
  if (v > -2147483649.0 && v < 2147483648.0) t = static_cast<int32_t>(v);
  return t < 0 ? 0 : t;
}

}  // namespace

// The first failing test decides the status, so the order of the checks is part of the result. ctx
// is complete only on StatusOk.
Status ownrPreludeToResize(const void* pSrc, VolumeSize srcSize, Cuboid srcVoi, const void* pDst,
                           Cuboid dstVoi, double xFactor, double yFactor, double zFactor,
                           double xShift, double yShift, double zShift, int32_t interpolation,
                           const void* pBuffer, ResizeContext* ctx) {
  if (pSrc == nullptr || pDst == nullptr || pBuffer == nullptr) return StatusNullPointer;
  if (srcSize.width <= 0 || srcSize.height <= 0 || srcSize.depth <= 0) return StatusBadSize;
  if (BadCuboid(srcVoi)) return StatusBadSize;
  if (BadCuboid(dstVoi)) return StatusBadSize;
  if (BadFactor(xFactor) || BadFactor(yFactor) || BadFactor(zFactor)) return StatusBadResizeFactor;
  if (!IsResizeInterpolation(interpolation)) return StatusBadInterpolation;
  // Only the start must lie inside the source; an extent that overruns it is trimmed by
  // PreludeAxis.
  if (srcVoi.x >= srcSize.width || srcVoi.y >= srcSize.height || srcVoi.z >= srcSize.depth)
    return StatusVoiOutsideVolume;
  if (!AllFinite(xFactor, yFactor, zFactor, xShift, yShift, zShift)) return StatusEmptyResult;

  const AxisRange x = PreludeAxis(srcSize.width, srcVoi.x, srcVoi.width, dstVoi.x, dstVoi.width,
                                  xFactor, xShift);
  const AxisRange y = PreludeAxis(srcSize.height, srcVoi.y, srcVoi.height, dstVoi.y,
                                  dstVoi.height, yFactor, yShift);
  const AxisRange z = PreludeAxis(srcSize.depth, srcVoi.z, srcVoi.depth, dstVoi.z, dstVoi.depth,
                                  zFactor, zShift);
  // Bounds are stored before the empty test, so an empty range leaves them set while the inverse
  // factors, offsets and extents stay unwritten.
  ctx->x0 = x.lo;
  ctx->x1 = x.hi;
  ctx->y0 = y.lo;
  ctx->y1 = y.hi;
  ctx->z0 = z.lo;
  ctx->z1 = z.hi;
  if (x.lo >= x.hi || y.lo >= y.hi || z.lo >= z.hi) return StatusEmptyResult;

  ctx->invX = 1.0 / xFactor;
  ctx->invY = 1.0 / yFactor;
  ctx->invZ = 1.0 / zFactor;
  // Inverts dst = src * factor + shift into src = dst * inv + off: factor 2 and shift 3 give inv
  // 0.5 and off -1.5, so dst 7 maps to src 2. Subtracting from 0.0 keeps a zero shift from
  // becoming -0.0.
  ctx->offX = (0.0 - xShift) / xFactor;
  ctx->offY = (0.0 - yShift) / yFactor;
  ctx->offZ = (0.0 - zShift) / zFactor;
  ctx->width = x.hi - x.lo;
  ctx->height = y.hi - y.lo;
  ctx->depth = z.hi - z.lo;
  return StatusOk;
}

// No source size is known here, so unlike the prelude nothing is trimmed. The output is written
// only on success.
extern "C" ZYLR_API Status zylrGetResizeCuboid(Cuboid srcVoi, Cuboid* pDstVoi, double xFactor,
                                               double yFactor, double zFactor, double xShift,
                                               double yShift, double zShift,
                                               int32_t interpolation) {
  if (pDstVoi == nullptr) return StatusNullPointer;
  if (BadCuboid(srcVoi)) return StatusBadSize;
  if (BadFactor(xFactor) || BadFactor(yFactor) || BadFactor(zFactor)) return StatusBadResizeFactor;
  if (!IsResizeInterpolation(interpolation)) return StatusBadInterpolation;

  const double fx[3] = {xFactor, yFactor, zFactor};
  const double sh[3] = {xShift, yShift, zShift};
  const int32_t start[3] = {srcVoi.x, srcVoi.y, srcVoi.z};
  const int32_t extent[3] = {srcVoi.width, srcVoi.height, srcVoi.depth};
  int32_t lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = CuboidBound(start[a] * fx[a] + sh[a] + 0.4999999999);
    hi[a] = CuboidBound((static_cast<double>(start[a]) + extent[a]) * fx[a] + sh[a] + 0.5000000001);
    if (lo[a] >= hi[a]) return StatusEmptyResult;
  }
  *pDstVoi = Cuboid{lo[0], lo[1], lo[2], hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  return StatusOk;
}

// srcVoi is validated but does not affect the size. The result holds for the thread count
// configured at this call, so query again after raising it.
extern "C" ZYLR_API Status zylrResizeGetBufSize(Cuboid srcVoi, Cuboid dstVoi, int32_t nChannel,
                                                int32_t interpolation, int32_t* pSize) {
  if (pSize == nullptr) return StatusNullPointer;
  if (BadCuboid(srcVoi)) return StatusBadSize;
  if (BadCuboid(dstVoi)) return StatusBadSize;
  if (nChannel != 1) return StatusBadChannelCount;
  if (!IsResizeInterpolation(interpolation)) return StatusBadInterpolation;

  const int64_t total = ResizeBufferBytes(dstVoi.width, dstVoi.height, dstVoi.depth,
                                          interpolation, ownGetNumThreads());
  if (total < 0) return StatusBadSize;  // would not fit the int32 the caller gets
  *pSize = static_cast<int32_t>(total);
  return StatusOk;
}
