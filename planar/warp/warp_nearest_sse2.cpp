// SSE2 nearest-neighbour warp kernels: the position pair is stepped, held
// inside the plane and converted in one register.
#include <emmintrin.h>

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_nearest.h"
#include "planar/warp/warp_walk.h"

namespace {

// Both source indices of one position pair (x + 0.5, y + 0.5), each held in
// [0, last]; the same values as warp::NearestIndex on each coordinate.
struct PairIndex {
  int32_t x, y;
};

// Lane 0 of v and last belongs to x, lane 1 to y.
inline PairIndex NearestPair(__m128d v, __m128d last) {
  // The hold comes before the conversion because _mm_cvttpd_epi32 turns a double beyond int32 into
  // INT32_MIN, which a later hold would send to 0 even for a huge positive position. With last =
  // 639, 640.2 gives 639 and -0.7 gives 0. A NaN lane becomes 0, since _mm_max_pd returns its
  // second operand then.
  const __m128i ij = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), last));
  // The conversion leaves both indices in the low two int32 lanes; the shuffle brings lane 1 down
  // to be read.
  return {_mm_cvtsi128_si32(ij), _mm_cvtsi128_si32(_mm_shuffle_epi32(ij, 1))};
}

}  // namespace

template <class T, class L>
void WarpNearestSse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                     int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                     int32_t yMax, float*) {
  const auto s = warp::Planes<const T, L>::From(src);
  const auto d = warp::Planes<T, L>::From(dst);
  // _mm_set_pd takes the high lane first, so y is written before x here, in step and in the start
  // position; all three must agree.
  const __m128d last = _mm_set_pd(yMax, xMax);
  const __m128d step = _mm_set_pd(back->b10, back->b00);
  warp::WalkRows(yFirst, yLast, spans, *back,
                 [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
                   // The half is added before stepping, as in the scalar kernel: adding it to each
                   // stepped position instead could round differently and choose another pixel
                   // near a boundary.
                   __m128d v = _mm_add_pd(_mm_set_pd(y, x), _mm_set1_pd(0.5));
                   for (int64_t k = 0; k < n; ++k) {
                     const PairIndex at = NearestPair(v, last);
                     warp::CopyPixel(s, srcStep, at.x, at.y, d, dstStep, row, xStart + k);
                     // Each position depends on the one before, so pixels are taken in order, one
                     // per pass.
                     v = _mm_add_pd(v, step);
                   }
                 });
}

// The 32-bit members are built for uint32_t only; float images use them as raw bits.
template warp::KernelBody WarpNearestSse2<uint8_t, planar::C1>;
template warp::KernelBody WarpNearestSse2<uint8_t, planar::C3>;
template warp::KernelBody WarpNearestSse2<uint8_t, planar::AC4>;
template warp::KernelBody WarpNearestSse2<uint8_t, planar::P3>;
template warp::KernelBody WarpNearestSse2<uint8_t, planar::C4>;
template warp::KernelBody WarpNearestSse2<uint8_t, planar::P4>;
template warp::KernelBody WarpNearestSse2<uint16_t, planar::C1>;
template warp::KernelBody WarpNearestSse2<uint16_t, planar::C3>;
template warp::KernelBody WarpNearestSse2<uint16_t, planar::AC4>;
template warp::KernelBody WarpNearestSse2<uint16_t, planar::P3>;
template warp::KernelBody WarpNearestSse2<uint16_t, planar::C4>;
template warp::KernelBody WarpNearestSse2<uint16_t, planar::P4>;
template warp::KernelBody WarpNearestSse2<uint32_t, planar::C1>;
template warp::KernelBody WarpNearestSse2<uint32_t, planar::C3>;
template warp::KernelBody WarpNearestSse2<uint32_t, planar::AC4>;
template warp::KernelBody WarpNearestSse2<uint32_t, planar::P3>;
template warp::KernelBody WarpNearestSse2<uint32_t, planar::C4>;
template warp::KernelBody WarpNearestSse2<uint32_t, planar::P4>;
