// One resize driver for the three sample types and the two layouts. A driver
// call builds a ResizeJob (element steps, the run of destination planes to
// produce, the work-buffer slice) and hands it to ResizeBody, which carves the
// index tables and runs the body of the mode. Each mode body is one template
// over the sample type and the layout, explicitly instantiated for the six
// forms in its own file (nearest: resize_nearest.cpp, linear: linear_driver.cpp,
// cubic: cubic_driver.cpp).
#pragma once

#include <cstdint>

#include "volume/resize/resize_buffer.h"
#include "volume/resize/resize_context.h"
#include "volume/resize/resize_volume.h"
#include "zylr.h"

// Everything a mode body needs. T is the stored sample (uint8_t, uint16_t,
// float). ctx describes exactly the run to produce: x0, y0, width, height of
// the clipped region and the planes z0 .. z0 + depth - 1 (the whole clipped
// range, or one thread's run of it); its inv/off fields are the prelude's.
template <class T, class Layout>
struct ResizeJob {
  typename Layout::template Volume<const T> src;  // steps in elements
  VolumeSize srcSize;
  typename Layout::template Volume<T> dst;  // steps in elements
  ResizeContext ctx;
  int32_t interpolation;  // accepted by the prelude
  uint8_t* buffer;        // the slice for this run
};

// Mode bodies. On entry wb holds the carved index tables (CarveResizeIndexTables
// for the run's width, height, depth); the body fills them, carves the rest of
// its layout and writes destination planes z0 .. z0 + depth - 1 of the run.
template <class T, class Layout>
Status ResizeNearestMode(const ResizeJob<T, Layout>& job, ResizeWorkBuffer& wb);
template <class T, class Layout>
Status ResizeLinearMode(const ResizeJob<T, Layout>& job, ResizeWorkBuffer& wb);
template <class T, class Layout>
Status ResizeCubicMode(const ResizeJob<T, Layout>& job, ResizeWorkBuffer& wb);

// The body every driver runs (the worker of the packed 32f form included).
template <class T, class Layout>
Status ResizeBody(const ResizeJob<T, Layout>& job) {
  ResizeWorkBuffer wb;
  CarveResizeIndexTables(job.buffer, job.ctx.width, job.ctx.height, job.ctx.depth, &wb);
  switch (ResizeFamilyOf(job.interpolation)) {
    case ResizeFamily::Nearest:
      return ResizeNearestMode(job, wb);
    case ResizeFamily::Linear:
      return ResizeLinearMode(job, wb);
    case ResizeFamily::Cubic:
      return ResizeCubicMode(job, wb);
  }
  return StatusBadInterpolation;  // not reached: the prelude accepted the mode
}

// Byte step to element step of a sample type: an arithmetic shift right by
// log2 of the element size (16u: 201 acts as 200, -201 as -202).
template <class T>
constexpr int32_t ResizeElementStep(int32_t byteStep) {
  return sizeof(T) == 1 ? byteStep : (sizeof(T) == 2 ? (byteStep >> 1) : (byteStep >> 2));
}

// Worker of zylrResize_32f_C1V: the body for 32f packed volumes over the run of
// planes zStart .. zStart + planeCount - 1, element steps, its own buffer slice.
Status ownrResize_32f_C1V(const float* pSrc, int32_t srcWidth, int32_t srcHeight,
                          int32_t srcDepth, int32_t srcStep, int32_t srcPlaneStep, float* pDst,
                          int32_t dstStep, int32_t dstPlaneStep, int32_t x0, int32_t y0,
                          int32_t zStart, int32_t width, int32_t height, int32_t planeCount,
                          double invX, double invY, double invZ, double offX, double offY,
                          double offZ, int32_t interpolation, uint8_t* pBuffer);
