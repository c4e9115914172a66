// Further planar warp drivers and affine maps from vertex pairs. The drivers
// share the main driver's machinery (quad check, clip, span table, kernels,
// smooth-edge pass) and, like it, write nothing unless they return StatusOk
// or StatusQuadNotAffine. src and dst are pixel (0, 0) of their planes, or for
// P3 and P4 arrays of plane pointers (only read); destination regions lie
// inside the destination plane; steps are not checked.
#pragma once

#include <cstdint>

#include "include/zylr.h"
#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"

// The main driver for 64f planes (type code 24 + layout), with the same checks
// in the same order, kernels from ownpi_WarpAffineFuncD, no coordinate buffer
// for InterCubic, and the smooth-edge pass with InterSmoothEdge.
Status ownpi_WarpAffine_64f(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                            void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                            const AffineMatrix2x3* matrix, int32_t interpolation);

// The warp with the caller's coefficients as the back map (destination to
// source), types 8u, 32f, 16u. InterNearest, InterLinear, InterCubic;
// InterCatmullRom is refused (StatusBadInterpolation), InterSmoothEdge
// ignored (no edge pass). A clipped source region one pixel wide or high maps
// to a degenerate quad: StatusBadCoefficients. StatusNoMemory when the span
// table or the cubic coordinate buffer cannot be had.
Status ownpi_WarpAffineBack(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                            void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                            const BackMatrix2x3* back, int32_t interpolation);

// The warp that maps the source quad onto the destination quad by the affine
// map of their first three vertex pairs; StatusQuadNotAffine (after the warp)
// when the fourth pair does not fit it to 1e-10. Crossed, collinear or
// degenerate quads, or quads (and fourth images) beyond the clip range:
// StatusBadQuad. When the source quad reaches outside the clipped source
// region only the pixels mapping inside it are written and no smooth-edge
// pass runs. A one-pixel source plane runs nearest.
Status ownpi_WarpAffineQ(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                         const Quad* srcQuad, void* dst, int32_t dstStep, ImageRect dstRoi,
                         const Quad* dstQuad, int32_t typeCode, int32_t interpolation);

// The map between the rectangle (x0, y0)-(x1, y1) and a quad: direction
// non-zero the forward map taking (x0, y0), (x1, y0), (x1, y1) to q0, q1, q2;
// zero the back map from the quad to the rectangle (written into *out in the
// same coefficient order). *orientation: 1 when the quad turns positively.
void ownpi_GetAffineTransform(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Quad* quad,
                              AffineMatrix2x3* out, int32_t* orientation, int32_t direction);

// The map M with M(b_k) = a_k for k = 0, 1, 2; *orientation 1 when b turns
// positively.
void ownpi_GetAffineTransformQ(const Quad* a, const Quad* b, AffineMatrix2x3* out,
                               int32_t* orientation);
