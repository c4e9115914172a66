// The warp drivers' last steps, once every argument is checked: clip and scan
// the quad into spans, point at the destination rows, take the cubic
// coordinate buffer, run the kernel, free everything, and on request run the
// smooth-edge pass. The checks the drivers share are here too.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"

struct WarpRun {
  const void* src;  // pixel (0, 0), or the source plane pointers for P3 and P4
  int32_t srcStep;
  void* dst;  // as the caller gave it
  int32_t dstStep;
  int32_t layout;  // the type code's layout
  ImageRect dstRoi;
  Quad quad;
  BackMatrix2x3 back;
  int32_t orientation;
  int32_t xMax, yMax;  // last column and row of the whole source plane
  int32_t mode;        // after the small-plane fallback
  int32_t typeCode = 0;      // for the smooth-edge pass
  bool smoothEdge = false;   // run the smooth-edge pass over quad after the kernel
  bool cubicRows = true;     // InterCubic kernels take the coordinate buffer (not 64f)
};

// StatusNoOverlap when the quad holds no pixel of the destination region,
// StatusNoMemory when the span table or the coordinate buffer (InterCubic:
// 8 bytes per destination region column) cannot be had; nothing written and
// nothing left allocated on both. StatusOk after the kernel ran.
Status WarpRunKernel(const WarpRun& run, WarpAffineKernel kernel);

// The steps after the scan, for a span table of rows yFirst..yLast that the
// caller allocated with zylsMalloc_32s; the table is freed on every path.
Status WarpRunSpans(const WarpRun& run, WarpAffineKernel kernel, RowSpan* spans, int32_t yFirst,
                    int32_t yLast);

namespace warp_checks {

bool IsPlanar(int32_t layout);
// A plane pointer of a P3 or P4 array null.
bool PlanePointerMissing(const void* array, int32_t layout);
// The linear part of the matrix too close to singular.
bool CoefficientsDegenerate(const AffineMatrix2x3& m);
// The quad's coordinates small enough for the clip's products.
bool QuadWithinClipRange(const Quad& q);
// x + extent - 1 in 64 bits, no further than the last int32 column.
int32_t LastOf(int32_t origin, int32_t extent);
// The inverse of a forward map from the quad of the region (x0, y0, w, h),
// and the orientation flag (1: positive turn q0 -> q1 -> q2).
BackMatrix2x3 BackMatrixOf(const Quad& quad, int32_t x0, int32_t y0, int32_t w, int32_t h,
                           int32_t* orientation);

// The checks of a warp by a forward matrix, in their order, then the mode after
// the small-plane fallback and everything of *run but cubicRows. Nothing is
// written to the destination.
Status PrepareForwardWarp(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                          void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                          const AffineMatrix2x3* matrix, int32_t interpolation, WarpRun* run);

}  // namespace warp_checks
