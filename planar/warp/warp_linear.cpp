// Scalar bilinear warp kernels.
#include "planar/warp/warp_linear.h"

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_linear_pixel.h"
#include "planar/warp/warp_walk.h"

// WalkRows supplies each span's start column, pixel count and source position, and the lambda
// walks the span from there. The last parameter, the cubic coordinate buffer, is unnamed because
// bilinear needs no such rows.
template <class T, class L>
void WarpLinearScalar(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                      int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                      int32_t yMax, float*) {
  const auto s = warp::Planes<const T, L>::From(src);
  const auto d = warp::Planes<T, L>::From(dst);
  // One destination column to the right moves the source position by the back map's first column;
  // with b00 = 0.5 and b10 = 0, two output pixels cover one source column.
  const double stepX = back->b00, stepY = back->b10;
  warp::WalkRows(yFirst, yLast, spans, *back,
                 [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
                   for (int64_t k = 0; k < n; ++k) {
                     warp::LinearPixel(s, srcStep, x, y, xMax, yMax, d, dstStep, row, xStart + k);
                     // The position is accumulated, not recomputed as x + k * stepX, because the
                     // rounding would differ and the SSE2 kernels must match this form to the bit.
                     x += stepX;
                     y += stepY;
                   }
                 });
}

// The template body is visible only here, so each sample type and layout used elsewhere needs its
// own instantiation.
template warp::KernelBody WarpLinearScalar<uint8_t, planar::C1>;
template warp::KernelBody WarpLinearScalar<uint8_t, planar::C3>;
template warp::KernelBody WarpLinearScalar<uint8_t, planar::AC4>;
template warp::KernelBody WarpLinearScalar<uint8_t, planar::P3>;
template warp::KernelBody WarpLinearScalar<uint8_t, planar::C4>;
template warp::KernelBody WarpLinearScalar<uint8_t, planar::P4>;
template warp::KernelBody WarpLinearScalar<uint16_t, planar::C1>;
template warp::KernelBody WarpLinearScalar<uint16_t, planar::C3>;
template warp::KernelBody WarpLinearScalar<uint16_t, planar::AC4>;
template warp::KernelBody WarpLinearScalar<uint16_t, planar::P3>;
template warp::KernelBody WarpLinearScalar<uint16_t, planar::C4>;
template warp::KernelBody WarpLinearScalar<uint16_t, planar::P4>;
template warp::KernelBody WarpLinearScalar<float, planar::C1>;
template warp::KernelBody WarpLinearScalar<float, planar::C3>;
template warp::KernelBody WarpLinearScalar<float, planar::AC4>;
template warp::KernelBody WarpLinearScalar<float, planar::P3>;
template warp::KernelBody WarpLinearScalar<float, planar::C4>;
template warp::KernelBody WarpLinearScalar<float, planar::P4>;
