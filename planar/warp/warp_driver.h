// The warp driver's last steps, once every argument is checked: clip and scan
// the quad into spans, point at the destination rows, take the cubic
// coordinate buffer, run the kernel, free everything.
#pragma once

#include <cstdint>

#include "planar/image.h"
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
};

// StatusNoOverlap when the quad holds no pixel of the destination region,
// StatusNoMemory when the span table or the coordinate buffer (InterCubic:
// 8 bytes per destination region column) cannot be had; nothing written and
// nothing left allocated on both. StatusOk after the kernel ran.
Status WarpRunKernel(const WarpRun& run, WarpAffineKernel kernel);
