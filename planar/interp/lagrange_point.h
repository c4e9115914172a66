// Lagrange cubic point interpolators (InterCubic): one destination pixel from a
// 4 x 4 window, in the Pixel and Plane forms of point_interp.h.
//
// - Double members (8u, 16u, 16s, 64f): the fraction from tap 1 (taps at -1,
//   0, 1, 2), weights as short chains in double, the shared result conversion.
// - Single-precision members (32f): the CUBC polynomial and the sums of the
//   16u and 32f row interpolators, stored without clamping or flushing.
// - Fixed-point members (8u): the fraction from tap 0 in double, weights from
//   CUB_TABLE at the nearest 1/512 position, the 8u row interpolators' sums.
// The caller places the window inside the image; nothing is validated and a
// channel or plane count below 1 writes nothing.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "planar/interp/point_interp.h"
#include "planar/interp/point_interp_sse2.h"

namespace planar {

struct LagrangeCubic {
  static constexpr int kTaps = 4;

  // -t^3/6 + t^2/2 - t/3, t^3/2 - t^2 - t/2 + 1, -t^3/2 + t^2/2 + t, (t^3 - t)/6:
  // the weights of the nodes -1, 0, 1, 2 at t. The float members take the t^2
  // of the second weight in single precision.
  static void Weights(float f, double* w) {
    const double t = f;
    const double s = f * f;
    w[0] = First(t);
    w[1] = 0.5 * ((t * t) * t - t) + (1.0 - s);
    Rest(t, w);
  }
  static void Weights(double t, double* w) {
    w[0] = First(t);
    w[1] = (((t * 0.5) * t - t) - 0.5) * t + 1.0;
    Rest(t, w);
  }

 private:
  static double First(double t) { return ((t * (-1.0 / 6) + 0.5) * t + (-1.0 / 3)) * t; }
  static void Rest(double t, double* w) {
    w[2] = ((t * -0.5 + 0.5) * t) * t + t;
    w[3] = ((t * t) * t - t) * (1.0 / 6);
  }

 public:
  // Both axes at once, lane 0 x and lane 1 y: the operations of Weights in the
  // same order, so the same bits.
  static void WeightsSse2(float fx, float fy, __m128d* w) {
    const __m128 f = _mm_setr_ps(fx, fy, 0.0f, 0.0f);
    const __m128d t = _mm_cvtps_pd(f);
    const __m128d s = _mm_cvtps_pd(_mm_mul_ps(f, f));
    w[0] = FirstSse2(t);
    w[1] = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(0.5), Cube(t)), _mm_sub_pd(_mm_set1_pd(1.0), s));
    RestSse2(t, w);
  }
  static void WeightsSse2(double fx, double fy, __m128d* w) {
    const __m128d t = _mm_setr_pd(fx, fy);
    w[0] = FirstSse2(t);
    const __m128d a = _mm_sub_pd(_mm_mul_pd(_mm_mul_pd(t, _mm_set1_pd(0.5)), t), t);
    w[1] = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(a, _mm_set1_pd(0.5)), t), _mm_set1_pd(1.0));
    RestSse2(t, w);
  }

 private:
  // (t t) t - t
  static __m128d Cube(__m128d t) { return _mm_sub_pd(_mm_mul_pd(_mm_mul_pd(t, t), t), t); }
  static __m128d FirstSse2(__m128d t) {
    const __m128d a = _mm_add_pd(_mm_mul_pd(t, _mm_set1_pd(-1.0 / 6)), _mm_set1_pd(0.5));
    return _mm_mul_pd(_mm_add_pd(_mm_mul_pd(a, t), _mm_set1_pd(-1.0 / 3)), t);
  }
  static void RestSse2(__m128d t, __m128d* w) {
    const __m128d a = _mm_add_pd(_mm_mul_pd(t, _mm_set1_pd(-0.5)), _mm_set1_pd(0.5));
    w[2] = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(a, t), t), t);
    w[3] = _mm_mul_pd(Cube(t), _mm_set1_pd(1.0 / 6));
  }
};

// Fixed-point forms: fractions in double, measured from tap 0 (0 .. 3).
using FixedPointPixelFn = void (*)(const uint8_t* pTap, int32_t srcStep, int32_t pixelStride,
                                   uint8_t* pDst, int32_t nChannels, double fx, double fy);
using FixedPointPlaneFn = void (*)(const uint8_t* const* pSrcPlane, int32_t srcStep,
                                   int32_t tapOffset, uint8_t* const* pDstRow, int32_t dstX,
                                   int32_t nPlanes, double fx, double fy);

// CUB_TABLE position of a distance from tap 0: fx x 512 rounded to nearest
// even, held to 0 .. 1536 for distances outside the window.
int32_t FixedPointPosition(double f);

void LagrangePixel32fScalar(const float* pTap, int32_t srcStep, int32_t pixelStride,
                            float* pDst, int32_t nChannels, float fx, float fy);
void LagrangePixel32fSse2(const float* pTap, int32_t srcStep, int32_t pixelStride, float* pDst,
                          int32_t nChannels, float fx, float fy);
void LagrangePlane32fScalar(const float* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                            float* const* pDstRow, int32_t dstX, int32_t nPlanes, float fx,
                            float fy);
void LagrangePlane32fSse2(const float* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                          float* const* pDstRow, int32_t dstX, int32_t nPlanes, float fx,
                          float fy);

}  // namespace planar

// ---- Named members: the SSE2 twins of the double and single-precision members --
constexpr planar::PointPixelFn<uint8_t> ownpi_dInterPoint_C_Pixel_8u =
    &planar::InterPointPixelSse2<planar::LagrangeCubic, uint8_t>;
constexpr planar::PointPixelFn<uint16_t> ownpi_dInterPoint_C_Pixel_16u =
    &planar::InterPointPixelSse2<planar::LagrangeCubic, uint16_t>;
constexpr planar::PointPixelFn<int16_t> ownpi_dInterPoint_C_Pixel_16s =
    &planar::InterPointPixelSse2<planar::LagrangeCubic, int16_t>;
constexpr planar::PointPixelFn<double> ownpi_dInterPoint_C_Pixel_64f =
    &planar::InterPointPixelSse2<planar::LagrangeCubic, double>;

constexpr planar::PointPlaneFn<uint8_t> ownpi_dInterPoint_C_Plane_8u =
    &planar::InterPointPlaneSse2<planar::LagrangeCubic, uint8_t>;
constexpr planar::PointPlaneFn<uint16_t> ownpi_dInterPoint_C_Plane_16u =
    &planar::InterPointPlaneSse2<planar::LagrangeCubic, uint16_t>;
constexpr planar::PointPlaneFn<int16_t> ownpi_dInterPoint_C_Plane_16s =
    &planar::InterPointPlaneSse2<planar::LagrangeCubic, int16_t>;
constexpr planar::PointPlaneFn<double> ownpi_dInterPoint_C_Plane_64f =
    &planar::InterPointPlaneSse2<planar::LagrangeCubic, double>;

constexpr planar::PointPixelFn<float> ownpi_dInterPoint_C_Pixel_32f = &planar::LagrangePixel32fSse2;
constexpr planar::PointPlaneFn<float> ownpi_dInterPoint_C_Plane_32f = &planar::LagrangePlane32fSse2;

void ownpi_idInterPoint_C_Pixel_8u(const uint8_t* pTap, int32_t srcStep, int32_t pixelStride,
                                   uint8_t* pDst, int32_t nChannels, double fx, double fy);
void ownpi_idInterPoint_C_Plane_8u(const uint8_t* const* pSrcPlane, int32_t srcStep,
                                   int32_t tapOffset, uint8_t* const* pDstRow, int32_t dstX,
                                   int32_t nPlanes, double fx, double fy);

// The Pixel and Plane members of a sample type, for kernels written once over
// the types.
template <class T>
struct LagrangePointMembers;
template <>
struct LagrangePointMembers<uint8_t> {
  static constexpr planar::PointPixelFn<uint8_t> kPixel = ownpi_dInterPoint_C_Pixel_8u;
  static constexpr planar::PointPlaneFn<uint8_t> kPlane = ownpi_dInterPoint_C_Plane_8u;
};
template <>
struct LagrangePointMembers<uint16_t> {
  static constexpr planar::PointPixelFn<uint16_t> kPixel = ownpi_dInterPoint_C_Pixel_16u;
  static constexpr planar::PointPlaneFn<uint16_t> kPlane = ownpi_dInterPoint_C_Plane_16u;
};
template <>
struct LagrangePointMembers<int16_t> {
  static constexpr planar::PointPixelFn<int16_t> kPixel = ownpi_dInterPoint_C_Pixel_16s;
  static constexpr planar::PointPlaneFn<int16_t> kPlane = ownpi_dInterPoint_C_Plane_16s;
};
template <>
struct LagrangePointMembers<float> {
  static constexpr planar::PointPixelFn<float> kPixel = ownpi_dInterPoint_C_Pixel_32f;
  static constexpr planar::PointPlaneFn<float> kPlane = ownpi_dInterPoint_C_Plane_32f;
};
template <>
struct LagrangePointMembers<double> {
  static constexpr planar::PointPixelFn<double> kPixel = ownpi_dInterPoint_C_Pixel_64f;
  static constexpr planar::PointPlaneFn<double> kPlane = ownpi_dInterPoint_C_Plane_64f;
};
