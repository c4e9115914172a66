// Planar affine warp: the caller gives the forward map from source to
// destination pixel coordinates; the destination pixels whose centres lie in
// the image of the source region (and in the destination region) are mapped
// back into the source and interpolated there, every other pixel keeps its
// value. Coordinates are absolute: the pointers address pixel (0, 0) of their
// planes. The volume affine warp hands a single-plane source to the entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "include/zylr.h"
#include "planar/image.h"
#include "planar/warp/quad.h"

// Maps (x, y) to (c00 x + c01 y + c02, c10 x + c11 y + c12).
struct AffineMatrix2x3 {
  double c00, c01, c02, c10, c11, c12;
};

// The inverse map of one warp: destination (X, Y) to source
// (b00 X + b01 Y + b02, b10 X + b11 Y + b12).
struct BackMatrix2x3 {
  double b00, b01, b02, b10, b11, b12;
};

static_assert(sizeof(AffineMatrix2x3) == 48 && offsetof(AffineMatrix2x3, c12) == 40);
static_assert(sizeof(BackMatrix2x3) == 48 && offsetof(BackMatrix2x3, b12) == 40);

// Warp type code: bits 0..2 the layout (planar::*::kWarpIndex), bits 3 and up
// the sample type.
constexpr int32_t kWarpType8u = 0;
constexpr int32_t kWarpType32f = 1;
constexpr int32_t kWarpType16u = 2;
constexpr int32_t kWarpTypeCount = 3;  // types the kernel table serves
constexpr int32_t kWarpType64f = 3;    // the 64f driver and its own table
constexpr int32_t kWarpType16s = 4;    // known to the smooth-edge pass only
constexpr int32_t kWarpLayoutCount = 6;
constexpr int32_t kWarpModeCount = 4;  // nearest, linear, cubic, Catmull-Rom

constexpr int32_t WarpTypeCode(int32_t type, int32_t layout) { return type * 8 + layout; }

// One warp kernel: fills the spans of rows yFirst..yLast (absolute). src
// addresses source pixel (0, 0), dst the start of destination row yFirst; for
// P3 and P4 both are arrays of plane pointers, the destination ones advanced
// to row yFirst, and only read. spans holds yLast - yFirst + 1 rows. xMax and
// yMax are the last column and row of the whole source plane; coords is the
// cubic kernels' buffer (8 bytes per destination column), null otherwise.
//
// Stepping: the row base starts at (b01 yFirst + b02, b11 yFirst + b12) and
// grows by (b01, b11) after every row, empty rows included; the position of
// column xStart is (b00 xStart + base x, b10 xStart + base y), and each further
// pixel adds (b00, b10). Positions are accumulated, never recomputed.
using WarpAffineKernel = void (*)(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                                  int32_t yFirst, int32_t yLast, const RowSpan* spans,
                                  const BackMatrix2x3* back, int32_t xMax, int32_t yMax,
                                  float* coords);

// Writes vertex 0..3 = M(x0, y0), M(x1, y0), M(x1, y1), M(x0, y1), each
// coordinate as (c x + c' y) + c''.
void ownpi_WarpAffineRect(const AffineMatrix2x3* matrix, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1, Quad* quad);

// The quad of a source region under a matrix. StatusNullPointer (quad or
// matrix null), StatusBadSize (roi.x < 0, roi.y < 0, width < 1, height < 1;
// quad untouched), StatusBadCoefficients (quad written but degenerate or not
// convex), StatusOk.
Status zyliGetAffineQuad(ImageRect roi, Quad* quad, const AffineMatrix2x3* matrix);

// The warp driver for every type code of the kernel table. src and dst are
// pixel (0, 0) of their planes, or for P3 and P4 arrays of plane pointers
// (only read). The destination region must lie inside the destination plane;
// steps are not checked. interpolation: InterNearest, InterLinear or
// InterCubic (cubic on a source plane narrower or lower than 4 runs linear)
// or InterCatmullRom (kept on every plane). With InterSmoothEdge the
// smooth-edge pass runs over the quad after the kernel. Nothing is written
// unless StatusOk is returned.
Status ownpi_WarpAffine(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                        void* dst, int32_t dstStep, ImageRect dstRoi, int32_t typeCode,
                        const AffineMatrix2x3* matrix, int32_t interpolation);

// One-channel entries (what the volume warp calls for a single-plane source).
Status zyliWarpAffine_8u_C1R(const uint8_t* src, ImageSize srcSize, int32_t srcStep,
                             ImageRect srcRoi, uint8_t* dst, int32_t dstStep, ImageRect dstRoi,
                             const AffineMatrix2x3* matrix, int32_t interpolation);
Status zyliWarpAffine_16u_C1R(const uint16_t* src, ImageSize srcSize, int32_t srcStep,
                              ImageRect srcRoi, uint16_t* dst, int32_t dstStep, ImageRect dstRoi,
                              const AffineMatrix2x3* matrix, int32_t interpolation);
Status zyliWarpAffine_32f_C1R(const float* src, ImageSize srcSize, int32_t srcStep,
                              ImageRect srcRoi, float* dst, int32_t dstStep, ImageRect dstRoi,
                              const AffineMatrix2x3* matrix, int32_t interpolation);
