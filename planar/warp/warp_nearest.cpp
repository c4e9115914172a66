// Scalar nearest-neighbour warp kernels.
#include "planar/warp/warp_nearest.h"

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_walk.h"

// Fills each destination pixel of a span with a copy of one source pixel, without blending.
// warp::WalkRows hands the lambda a row, a pixel count, a first column and the source position
// there; the lambda steps that position along the span and turns it into two held indices for
// warp::CopyPixel. The additions must stay in this order to give the same pixels as
// WarpNearestSse2. The unnamed float* is unused and only completes the shared kernel signature.
template <class T, class L>
void WarpNearestScalar(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                       int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                       int32_t yMax, float*) {
  const auto s = warp::Planes<const T, L>::From(src);
  const auto d = warp::Planes<T, L>::From(dst);
  const double hiX = xMax, hiY = yMax;
  // One destination column to the right moves the source position by the first column of the back
  // matrix, so y changes along a row too when b10 is not zero.
  const double stepX = back->b00, stepY = back->b10;
  warp::WalkRows(yFirst, yLast, spans, *back,
                 [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
                   // 0.5 is added once, to the first position, and the sum stepped.
                   x += 0.5;
                   y += 0.5;
                   for (int64_t k = 0; k < n; ++k) {
                     // With x = 2.25 and stepX = 0.5 the sums are 2.75, 3.25, 3.75, which pick
                     // columns 2, 3, 3.
                     warp::CopyPixel(s, srcStep, warp::NearestIndex(x, hiX),
                                     warp::NearestIndex(y, hiY), d, dstStep, row, xStart + k);
                     x += stepX;
                     y += stepY;
                   }
                 });
}

// The header only declares the template, so a member without a line here would not link.
template warp::KernelBody WarpNearestScalar<uint8_t, planar::C1>;
template warp::KernelBody WarpNearestScalar<uint8_t, planar::C3>;
template warp::KernelBody WarpNearestScalar<uint8_t, planar::AC4>;
template warp::KernelBody WarpNearestScalar<uint8_t, planar::P3>;
template warp::KernelBody WarpNearestScalar<uint8_t, planar::C4>;
template warp::KernelBody WarpNearestScalar<uint8_t, planar::P4>;
template warp::KernelBody WarpNearestScalar<uint16_t, planar::C1>;
template warp::KernelBody WarpNearestScalar<uint16_t, planar::C3>;
template warp::KernelBody WarpNearestScalar<uint16_t, planar::AC4>;
template warp::KernelBody WarpNearestScalar<uint16_t, planar::P3>;
template warp::KernelBody WarpNearestScalar<uint16_t, planar::C4>;
template warp::KernelBody WarpNearestScalar<uint16_t, planar::P4>;
template warp::KernelBody WarpNearestScalar<uint32_t, planar::C1>;
template warp::KernelBody WarpNearestScalar<uint32_t, planar::C3>;
template warp::KernelBody WarpNearestScalar<uint32_t, planar::AC4>;
template warp::KernelBody WarpNearestScalar<uint32_t, planar::P3>;
template warp::KernelBody WarpNearestScalar<uint32_t, planar::C4>;
template warp::KernelBody WarpNearestScalar<uint32_t, planar::P4>;
