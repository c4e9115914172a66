// Catmull-Rom point interpolators (InterCatmullRom): 4 x 4 windows, the
// fraction measured from tap 1, so the taps sit at -1, 0, 1, 2 from the point.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "planar/interp/point_interp.h"
#include "planar/interp/point_interp_sse2.h"

namespace planar {

// Turns the x and y fractions of a point into four Catmull-Rom weights per axis and plugs that
// calculation into the point interpolator templates. The scalar forms fill one axis per call,
// while the SSE2 forms carry x and y together through the same steps. In both, the float and
// double overloads differ in how they compute the first weight, then share a helper for the other
// three. The constants at the end bind the SSE2 templates to this struct, one per sample type and
// argument form, so a change to the vector weights reaches all of them.
struct CatmullRom {
  static constexpr int kTaps = 4;

  // -t^3/2 + t^2 - t/2, 3t^3/2 - 5t^2/2 + 1, -3t^3/2 + 2t^2 + t/2, t^3/2 - t^2/2,
  // each in its own evaluation order, all in double. The float members take the
  // t^2 of the first weight in single precision.
  static void Weights(float f, double* w) {
    // Widening is exact, so the float and double overloads agree on t; only q carries
    // single-precision rounding.
    const double t = f;
    const double q = f * f;
    // At f = 0.5, q is 0.25 and this gives (-0.125 - 0.5) * 0.5 + 0.25 = -0.0625.
    w[0] = ((-0.5 * t) * t - 0.5) * t + q;
    Rest(t, w);
  }
  static void Weights(double t, double* w) {
    w[0] = (((-0.5 * t) * t + t) - 0.5) * t;
    Rest(t, w);
  }

 private:
  static void Rest(double t, double* w) {
    // At t = 0 this is 1 and the other weights are zero, so the point reproduces tap 1; at t = 1
    // the full weight moves to tap 2.
    w[1] = ((1.5 * t - 2.5) * t) * t + 1.0;
    w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
    // The outer weights are negative between the taps, so a result can overshoot its inputs: at t
    // = 0.5 the weights are -0.0625, 0.5625, 0.5625, -0.0625, and taps 0, 255, 255, 0 give
    // 286.875.
    w[3] = ((t * t - t) * t) * 0.5;
  }

 public:
  // Both axes at once, lane 0 x and lane 1 y: the same operations in the same
  // order as Weights, so the same bits.
  static void WeightsSse2(float fx, float fy, __m128d* w) {
    const __m128 f = _mm_setr_ps(fx, fy, 0.0f, 0.0f);
    const __m128d t = _mm_cvtps_pd(f);
    // The square is taken before widening, to repeat the rounding of q in the scalar form;
    // squaring t instead would change the low bits.
    const __m128d q = _mm_cvtps_pd(_mm_mul_ps(f, f));
    const __m128d half = _mm_set1_pd(0.5);
    w[0] = _mm_add_pd(
        _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(-0.5), t), t), half), t), q);
    RestSse2(t, w);
  }
  static void WeightsSse2(double fx, double fy, __m128d* w) {
    const __m128d t = _mm_setr_pd(fx, fy);
    // Kept as (-0.5 t) t rather than -0.5 (t t), because regrouping can round differently from the
    // scalar overload.
    const __m128d prod = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(-0.5), t), t);
    w[0] = _mm_mul_pd(_mm_sub_pd(_mm_add_pd(prod, t), _mm_set1_pd(0.5)), t);
    RestSse2(t, w);
  }

 private:
  static void RestSse2(__m128d t, __m128d* w) {
    // Each w[k] holds the weight of tap k for both axes, so w needs room for four vectors.
    const __m128d a = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(1.5), t), _mm_set1_pd(2.5));
    w[1] = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(a, t), t), _mm_set1_pd(1.0));
    const __m128d b = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(-1.5), t), t);
    // t + t is exact, but it must be added to b before the 0.5, as in Rest.
    w[2] = _mm_mul_pd(_mm_add_pd(_mm_add_pd(b, _mm_add_pd(t, t)), _mm_set1_pd(0.5)), t);
    const __m128d c = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(t, t), t), t);
    w[3] = _mm_mul_pd(c, _mm_set1_pd(0.5));
  }
};

}  // namespace planar

// ---- Named members: the SSE2 twins -------------------------------------------
constexpr planar::PointPixelFn<uint8_t> ownpi_dInterPoint_CR_Pixel_8u =
    &planar::InterPointPixelSse2<planar::CatmullRom, uint8_t>;
constexpr planar::PointPixelFn<uint16_t> ownpi_dInterPoint_CR_Pixel_16u =
    &planar::InterPointPixelSse2<planar::CatmullRom, uint16_t>;
constexpr planar::PointPixelFn<int16_t> ownpi_dInterPoint_CR_Pixel_16s =
    &planar::InterPointPixelSse2<planar::CatmullRom, int16_t>;
// The fractions arrive as float here: LagrangePixel32fSse2 has this same pointer type.
constexpr planar::PointPixelFn<float> ownpi_dInterPoint_CR_Pixel_32f =
    &planar::InterPointPixelSse2<planar::CatmullRom, float>;
constexpr planar::PointPixelFn<double> ownpi_dInterPoint_CR_Pixel_64f =
    &planar::InterPointPixelSse2<planar::CatmullRom, double>;

constexpr planar::PointPixelBFn<uint8_t> ownpi_dInterPoint_CR_PixelB_8u =
    &planar::InterPointPixelBSse2<planar::CatmullRom, uint8_t>;
constexpr planar::PointPixelBFn<uint16_t> ownpi_dInterPoint_CR_PixelB_16u =
    &planar::InterPointPixelBSse2<planar::CatmullRom, uint16_t>;
constexpr planar::PointPixelBFn<int16_t> ownpi_dInterPoint_CR_PixelB_16s =
    &planar::InterPointPixelBSse2<planar::CatmullRom, int16_t>;
constexpr planar::PointPixelBFn<float> ownpi_dInterPoint_CR_PixelB_32f =
    &planar::InterPointPixelBSse2<planar::CatmullRom, float>;
constexpr planar::PointPixelBFn<double> ownpi_dInterPoint_CR_PixelB_64f =
    &planar::InterPointPixelBSse2<planar::CatmullRom, double>;

constexpr planar::PointPlaneFn<uint8_t> ownpi_dInterPoint_CR_Plane_8u =
    &planar::InterPointPlaneSse2<planar::CatmullRom, uint8_t>;
constexpr planar::PointPlaneFn<uint16_t> ownpi_dInterPoint_CR_Plane_16u =
    &planar::InterPointPlaneSse2<planar::CatmullRom, uint16_t>;
constexpr planar::PointPlaneFn<int16_t> ownpi_dInterPoint_CR_Plane_16s =
    &planar::InterPointPlaneSse2<planar::CatmullRom, int16_t>;
// As in the Pixel group, this pointer type takes float fractions, which select the overload with
// the single-precision square if passed on unchanged.
constexpr planar::PointPlaneFn<float> ownpi_dInterPoint_CR_Plane_32f =
    &planar::InterPointPlaneSse2<planar::CatmullRom, float>;
constexpr planar::PointPlaneFn<double> ownpi_dInterPoint_CR_Plane_64f =
    &planar::InterPointPlaneSse2<planar::CatmullRom, double>;

constexpr planar::PointPlaneBFn<uint8_t> ownpi_dInterPoint_CR_PlaneB_8u =
    &planar::InterPointPlaneBSse2<planar::CatmullRom, uint8_t>;
constexpr planar::PointPlaneBFn<uint16_t> ownpi_dInterPoint_CR_PlaneB_16u =
    &planar::InterPointPlaneBSse2<planar::CatmullRom, uint16_t>;
constexpr planar::PointPlaneBFn<int16_t> ownpi_dInterPoint_CR_PlaneB_16s =
    &planar::InterPointPlaneBSse2<planar::CatmullRom, int16_t>;
constexpr planar::PointPlaneBFn<float> ownpi_dInterPoint_CR_PlaneB_32f =
    &planar::InterPointPlaneBSse2<planar::CatmullRom, float>;
constexpr planar::PointPlaneBFn<double> ownpi_dInterPoint_CR_PlaneB_64f =
    &planar::InterPointPlaneBSse2<planar::CatmullRom, double>;
