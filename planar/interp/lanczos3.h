// Lanczos-3 point interpolators (InterLanczos3): 6 x 6 windows, the fraction
// being the position of tap 0 relative to the point, so tap k lies at the
// signed distance s = f + k.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "planar/interp/point_interp.h"
#include "planar/interp/point_interp_sse2.h"

namespace planar {

struct Lanczos3 {
  static constexpr int kTaps = 6;

  // w_k = sinc(s) sinc(s / 3) on the open support (-3, 3), 0 outside, then
  // normalised to a sum of 1 by one division per weight. Distances and thirds
  // are formed in the fraction type F; pi x is formed in double and the sine is
  // the C library's double sine.
  template <class F>
  static void Weights(F f, double* w) {
    for (int k = 0; k < kTaps; ++k) {
      const F s = f + F(k);
      w[k] = (s <= F(-3) || s >= F(3)) ? 0.0 : Sinc(s) * Sinc(s / F(3));
    }
    const double sum = (w[0] + w[2] + w[4]) + (w[1] + w[3] + w[5]);
    for (int k = 0; k < kTaps; ++k) w[k] = w[k] / sum;
  }

  // Both axes at once, lane 0 x and lane 1 y. The sines stay calls of the C
  // library, one per lane and factor, skipped where the weight is 0 or the
  // factor 1; products, quotients and the normalisation run two lanes at a time
  // in the order of Weights, so the bits are the same.
  template <class F>
  static void WeightsSse2(F fx, F fy, __m128d* w) {
    const __m128d pi = _mm_set1_pd(kPi);
    for (int k = 0; k < kTaps; ++k) {
      const F sx = fx + F(k), sy = fy + F(k);
      const bool inX = !(sx <= F(-3) || sx >= F(3)), inY = !(sy <= F(-3) || sy >= F(3));
      const __m128d ps = _mm_mul_pd(pi, _mm_setr_pd(sx, sy));
      const __m128d pt = _mm_mul_pd(pi, _mm_setr_pd(sx / F(3), sy / F(3)));
      const __m128d a = SincPair(ps, inX, inY);
      const __m128d b = SincPair(pt, inX, inY);
      const __m128d keep = _mm_castsi128_pd(_mm_setr_epi32(-int32_t(inX), -int32_t(inX),
                                                           -int32_t(inY), -int32_t(inY)));
      w[k] = _mm_and_pd(_mm_mul_pd(a, b), keep);
    }
    const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_add_pd(w[0], w[2]), w[4]),
                                   _mm_add_pd(_mm_add_pd(w[1], w[3]), w[5]));
    for (int k = 0; k < kTaps; ++k) w[k] = _mm_div_pd(w[k], sum);
  }

 private:
  static constexpr double kPi = 3.141592653589793;

  static double Sinc(double x) {
    const double px = kPi * x;
    return px == 0.0 ? 1.0 : std::sin(px) / px;
  }

  // sin(p) / p per lane, 1 where p is 0; lanes outside the support get 1 too
  // (masked by the caller) without a sine.
  static __m128d SincPair(__m128d p, bool inX, bool inY) {
    const double px = _mm_cvtsd_f64(p), py = _mm_cvtsd_f64(_mm_unpackhi_pd(p, p));
    const bool sx = inX && px != 0.0, sy = inY && py != 0.0;
    const __m128d num = _mm_setr_pd(sx ? std::sin(px) : 1.0, sy ? std::sin(py) : 1.0);
    const __m128d den = _mm_setr_pd(sx ? px : 1.0, sy ? py : 1.0);
    return _mm_div_pd(num, den);
  }
};

}  // namespace planar

// ---- Named members: the SSE2 twins -------------------------------------------
constexpr planar::PointPixelFn<uint8_t> ownpi_dInterPoint_L3_Pixel_8u =
    &planar::InterPointPixelSse2<planar::Lanczos3, uint8_t>;
constexpr planar::PointPixelFn<uint16_t> ownpi_dInterPoint_L3_Pixel_16u =
    &planar::InterPointPixelSse2<planar::Lanczos3, uint16_t>;
constexpr planar::PointPixelFn<int16_t> ownpi_dInterPoint_L3_Pixel_16s =
    &planar::InterPointPixelSse2<planar::Lanczos3, int16_t>;
constexpr planar::PointPixelFn<float> ownpi_dInterPoint_L3_Pixel_32f =
    &planar::InterPointPixelSse2<planar::Lanczos3, float>;
constexpr planar::PointPixelFn<double> ownpi_dInterPoint_L3_Pixel_64f =
    &planar::InterPointPixelSse2<planar::Lanczos3, double>;

constexpr planar::PointPixelBFn<uint8_t> ownpi_dInterPoint_L3_PixelB_8u =
    &planar::InterPointPixelBSse2<planar::Lanczos3, uint8_t>;
constexpr planar::PointPixelBFn<uint16_t> ownpi_dInterPoint_L3_PixelB_16u =
    &planar::InterPointPixelBSse2<planar::Lanczos3, uint16_t>;
constexpr planar::PointPixelBFn<int16_t> ownpi_dInterPoint_L3_PixelB_16s =
    &planar::InterPointPixelBSse2<planar::Lanczos3, int16_t>;
constexpr planar::PointPixelBFn<float> ownpi_dInterPoint_L3_PixelB_32f =
    &planar::InterPointPixelBSse2<planar::Lanczos3, float>;
constexpr planar::PointPixelBFn<double> ownpi_dInterPoint_L3_PixelB_64f =
    &planar::InterPointPixelBSse2<planar::Lanczos3, double>;

constexpr planar::PointPlaneFn<uint8_t> ownpi_dInterPoint_L3_Plane_8u =
    &planar::InterPointPlaneSse2<planar::Lanczos3, uint8_t>;
constexpr planar::PointPlaneFn<uint16_t> ownpi_dInterPoint_L3_Plane_16u =
    &planar::InterPointPlaneSse2<planar::Lanczos3, uint16_t>;
constexpr planar::PointPlaneFn<int16_t> ownpi_dInterPoint_L3_Plane_16s =
    &planar::InterPointPlaneSse2<planar::Lanczos3, int16_t>;
constexpr planar::PointPlaneFn<float> ownpi_dInterPoint_L3_Plane_32f =
    &planar::InterPointPlaneSse2<planar::Lanczos3, float>;
constexpr planar::PointPlaneFn<double> ownpi_dInterPoint_L3_Plane_64f =
    &planar::InterPointPlaneSse2<planar::Lanczos3, double>;

constexpr planar::PointPlaneBFn<uint8_t> ownpi_dInterPoint_L3_PlaneB_8u =
    &planar::InterPointPlaneBSse2<planar::Lanczos3, uint8_t>;
constexpr planar::PointPlaneBFn<uint16_t> ownpi_dInterPoint_L3_PlaneB_16u =
    &planar::InterPointPlaneBSse2<planar::Lanczos3, uint16_t>;
constexpr planar::PointPlaneBFn<int16_t> ownpi_dInterPoint_L3_PlaneB_16s =
    &planar::InterPointPlaneBSse2<planar::Lanczos3, int16_t>;
constexpr planar::PointPlaneBFn<float> ownpi_dInterPoint_L3_PlaneB_32f =
    &planar::InterPointPlaneBSse2<planar::Lanczos3, float>;
constexpr planar::PointPlaneBFn<double> ownpi_dInterPoint_L3_PlaneB_64f =
    &planar::InterPointPlaneBSse2<planar::Lanczos3, double>;
