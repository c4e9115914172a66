// SSE2 cubic warp kernels: the position pair is stepped in one register, held
// and rounded as a pair, and four pairs are regrouped into four x and four y
// values per store; the rows go to the SSE2 row cubic interpolators.
#include <emmintrin.h>

#include <cstdint>

#include "planar/image.h"
#include "planar/interp/row_cubic.h"
#include "planar/warp/warp_cubic.h"
#include "planar/warp/warp_walk.h"

namespace {

// Position pair (x, y) held in [lo, hi] as warp::ClampPosition holds each
// coordinate (a NaN gives lo), rounded to single precision in lanes 0 and 1.
inline __m128 HoldAndRound(__m128d v, __m128d lo, __m128d hi) {
  return _mm_cvtpd_ps(_mm_min_pd(_mm_max_pd(v, lo), hi));
}

// Rounded pairs of positions k .. k + 3 into x row k .. k + 3 and y row
// k .. k + 3.
inline void StoreFour(__m128 p0, __m128 p1, __m128 p2, __m128 p3, float* xs, float* ys) {
  const __m128 low = _mm_unpacklo_ps(p0, p1);   // x0 x1 y0 y1
  const __m128 high = _mm_unpacklo_ps(p2, p3);  // x2 x3 y2 y3
  _mm_storeu_ps(xs, _mm_movelh_ps(low, high));
  _mm_storeu_ps(ys, _mm_movehl_ps(high, low));
}

inline void StoreOne(__m128 p, float* x, float* y) {
  _mm_store_ss(x, p);
  _mm_store_ss(y, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
}

}  // namespace

template <class T, class L>
void WarpCubicSse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                   int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                   int32_t yMax, float* coords) {
  const warp_cubic::Hold h = warp_cubic::HoldOf(xMax, yMax);
  const __m128d lo = _mm_set_pd(h.y0, h.x0), hi = _mm_set_pd(h.y1, h.x1);
  const __m128d step = _mm_set_pd(back->b10, back->b00);
  warp_cubic::WalkSpans<T, L>(
      src, dst, dstStep, yFirst, yLast, spans, *back, coords,
      [&](float* xs, float* ys, int32_t n, double x, double y) {
        __m128d v = _mm_set_pd(y, x);
        int32_t k = 0;
        for (; k + 4 <= n; k += 4) {
          const __m128 p0 = HoldAndRound(v, lo, hi);
          v = _mm_add_pd(v, step);
          const __m128 p1 = HoldAndRound(v, lo, hi);
          v = _mm_add_pd(v, step);
          const __m128 p2 = HoldAndRound(v, lo, hi);
          v = _mm_add_pd(v, step);
          const __m128 p3 = HoldAndRound(v, lo, hi);
          v = _mm_add_pd(v, step);
          StoreFour(p0, p1, p2, p3, xs + k, ys + k);
        }
        for (; k < n; ++k) {
          StoreOne(HoldAndRound(v, lo, hi), xs + k, ys + k);
          v = _mm_add_pd(v, step);
        }
      },
      [&](planar::SrcArg<T, L> s, planar::DstArg<T, L> d, const float* xs, const float* ys,
          int32_t n) {
        InterVectorClipC<T, L>(s, srcStep, d, xs, ys, n, -1, -1, xMax + 1, yMax + 1, xMax, yMax);
      });
}

template warp::KernelBody WarpCubicSse2<uint8_t, planar::C1>;
template warp::KernelBody WarpCubicSse2<uint8_t, planar::C3>;
template warp::KernelBody WarpCubicSse2<uint8_t, planar::AC4>;
template warp::KernelBody WarpCubicSse2<uint8_t, planar::P3>;
template warp::KernelBody WarpCubicSse2<uint8_t, planar::C4>;
template warp::KernelBody WarpCubicSse2<uint8_t, planar::P4>;
template warp::KernelBody WarpCubicSse2<uint16_t, planar::C1>;
template warp::KernelBody WarpCubicSse2<uint16_t, planar::C3>;
template warp::KernelBody WarpCubicSse2<uint16_t, planar::AC4>;
template warp::KernelBody WarpCubicSse2<uint16_t, planar::P3>;
template warp::KernelBody WarpCubicSse2<uint16_t, planar::C4>;
template warp::KernelBody WarpCubicSse2<uint16_t, planar::P4>;
template warp::KernelBody WarpCubicSse2<float, planar::C1>;
template warp::KernelBody WarpCubicSse2<float, planar::C3>;
template warp::KernelBody WarpCubicSse2<float, planar::AC4>;
template warp::KernelBody WarpCubicSse2<float, planar::P3>;
template warp::KernelBody WarpCubicSse2<float, planar::C4>;
template warp::KernelBody WarpCubicSse2<float, planar::P4>;
