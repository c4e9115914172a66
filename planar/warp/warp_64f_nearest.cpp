// Nearest-neighbour kernels for 64-bit elements: the position is stepped and
// 0.5 added to each pixel's position before truncation (the narrower members
// add it once and step the sum), the index held inside the plane.
#include <emmintrin.h>

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_64f_kernels.h"
#include "planar/warp/warp_walk.h"

namespace {

// Both indices of one position pair, trunc(v + 0.5) held in [0, last].
inline void NearestPair64(__m128d v, __m128d last, int32_t* x, int32_t* y) {
  // Zero is the second operand of the max, so a NaN position comes out as 0. Holding before the
  // conversion keeps the value inside the int32 range. With last 9, a position of 2.5 gives 3, 9.7
  // becomes 10.2 and is held to 9, and -0.7 becomes -0.2 and is held to 0.
  const __m128d held =
      _mm_min_pd(_mm_max_pd(_mm_add_pd(v, _mm_set1_pd(0.5)), _mm_setzero_pd()), last);
  // The two indices land in integer lanes 0 and 1; the shuffle brings lane 1 down so that y can be
  // read.
  const __m128i ij = _mm_cvttpd_epi32(held);
  *x = _mm_cvtsi128_si32(ij);
  *y = _mm_cvtsi128_si32(_mm_shuffle_epi32(ij, 1));
}

}  // namespace

template <class L>
void WarpNearest64Scalar(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                         int32_t yFirst, int32_t yLast, const RowSpan* spans,
                         const BackMatrix2x3* back, int32_t xMax, int32_t yMax, float*) {
  // Elements move as 64-bit integers, so the bits of a double, NaN payloads included, are copied
  // without any arithmetic on them.
  const auto s = warp::Planes<const uint64_t, L>::From(src);
  const auto d = warp::Planes<uint64_t, L>::From(dst);
  const double stepX = back->b00, stepY = back->b10;
  warp::WalkRows(
      yFirst, yLast, spans, *back, [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
        for (int64_t k = 0; k < n; ++k) {
          // The 0.5 goes into the argument only; x and y stay the raw positions that the next step
          // builds on.
          warp::CopyPixel(s, srcStep, warp::NearestIndex(x + 0.5, xMax),
                          warp::NearestIndex(y + 0.5, yMax), d, dstStep, row, xStart + k);
          x += stepX;
          y += stepY;
        }
      });
}

template <class L>
void WarpNearest64Sse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                       int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                       int32_t yMax, float*) {
  const auto s = warp::Planes<const uint64_t, L>::From(src);
  const auto d = warp::Planes<uint64_t, L>::From(dst);
  // _mm_set_pd takes the high lane first, so x sits in lane 0 and y in lane 1. last, step and v
  // must keep this same order.
  const __m128d last = _mm_set_pd(yMax, xMax);
  const __m128d step = _mm_set_pd(back->b10, back->b00);
  warp::WalkRows(yFirst, yLast, spans, *back,
                 [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
                   __m128d v = _mm_set_pd(y, x);
                   for (int64_t k = 0; k < n; ++k) {
                     int32_t ix, iy;
                     NearestPair64(v, last, &ix, &iy);
                     warp::CopyPixel(s, srcStep, ix, iy, d, dstStep, row, xStart + k);
                     // Repeated addition, one step per pixel, matches the scalar loop; computing
                     // start + k * step instead could round differently and pick another pixel.
                     v = _mm_add_pd(v, step);
                   }
                 });
}

// The template bodies are defined in this source file, so a further layout needs its own line here
// for each kernel.
template warp::KernelBody WarpNearest64Scalar<planar::C1>;
template warp::KernelBody WarpNearest64Scalar<planar::C3>;
template warp::KernelBody WarpNearest64Scalar<planar::AC4>;
template warp::KernelBody WarpNearest64Scalar<planar::P3>;
template warp::KernelBody WarpNearest64Scalar<planar::C4>;
template warp::KernelBody WarpNearest64Scalar<planar::P4>;
template warp::KernelBody WarpNearest64Sse2<planar::C1>;
template warp::KernelBody WarpNearest64Sse2<planar::C3>;
template warp::KernelBody WarpNearest64Sse2<planar::AC4>;
template warp::KernelBody WarpNearest64Sse2<planar::P3>;
template warp::KernelBody WarpNearest64Sse2<planar::C4>;
template warp::KernelBody WarpNearest64Sse2<planar::P4>;
