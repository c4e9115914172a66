// Lanczos-3 point interpolators (InterLanczos3): 6 x 6 windows, the fraction
// being the position of tap 0 relative to the point, so tap k lies at the
// signed distance s = f + k.
#pragma once

#include <cmath>
#include <cstdint>

#include "planar/interp/point_interp.h"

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

 private:
  static double Sinc(double x) {
    const double px = 3.141592653589793 * x;
    return px == 0.0 ? 1.0 : std::sin(px) / px;
  }
};

}  // namespace planar

// ---- Named members -----------------------------------------------------------
constexpr planar::PointPixelFn<uint8_t> ownpi_dInterPoint_L3_Pixel_8u =
    &planar::InterPointPixel<planar::Lanczos3, uint8_t>;
constexpr planar::PointPixelFn<uint16_t> ownpi_dInterPoint_L3_Pixel_16u =
    &planar::InterPointPixel<planar::Lanczos3, uint16_t>;
constexpr planar::PointPixelFn<int16_t> ownpi_dInterPoint_L3_Pixel_16s =
    &planar::InterPointPixel<planar::Lanczos3, int16_t>;
constexpr planar::PointPixelFn<float> ownpi_dInterPoint_L3_Pixel_32f =
    &planar::InterPointPixel<planar::Lanczos3, float>;
constexpr planar::PointPixelFn<double> ownpi_dInterPoint_L3_Pixel_64f =
    &planar::InterPointPixel<planar::Lanczos3, double>;

constexpr planar::PointPixelBFn<uint8_t> ownpi_dInterPoint_L3_PixelB_8u =
    &planar::InterPointPixelB<planar::Lanczos3, uint8_t>;
constexpr planar::PointPixelBFn<uint16_t> ownpi_dInterPoint_L3_PixelB_16u =
    &planar::InterPointPixelB<planar::Lanczos3, uint16_t>;
constexpr planar::PointPixelBFn<int16_t> ownpi_dInterPoint_L3_PixelB_16s =
    &planar::InterPointPixelB<planar::Lanczos3, int16_t>;
constexpr planar::PointPixelBFn<float> ownpi_dInterPoint_L3_PixelB_32f =
    &planar::InterPointPixelB<planar::Lanczos3, float>;
constexpr planar::PointPixelBFn<double> ownpi_dInterPoint_L3_PixelB_64f =
    &planar::InterPointPixelB<planar::Lanczos3, double>;

constexpr planar::PointPlaneFn<uint8_t> ownpi_dInterPoint_L3_Plane_8u =
    &planar::InterPointPlane<planar::Lanczos3, uint8_t>;
constexpr planar::PointPlaneFn<uint16_t> ownpi_dInterPoint_L3_Plane_16u =
    &planar::InterPointPlane<planar::Lanczos3, uint16_t>;
constexpr planar::PointPlaneFn<int16_t> ownpi_dInterPoint_L3_Plane_16s =
    &planar::InterPointPlane<planar::Lanczos3, int16_t>;
constexpr planar::PointPlaneFn<float> ownpi_dInterPoint_L3_Plane_32f =
    &planar::InterPointPlane<planar::Lanczos3, float>;
constexpr planar::PointPlaneFn<double> ownpi_dInterPoint_L3_Plane_64f =
    &planar::InterPointPlane<planar::Lanczos3, double>;

constexpr planar::PointPlaneBFn<uint8_t> ownpi_dInterPoint_L3_PlaneB_8u =
    &planar::InterPointPlaneB<planar::Lanczos3, uint8_t>;
constexpr planar::PointPlaneBFn<uint16_t> ownpi_dInterPoint_L3_PlaneB_16u =
    &planar::InterPointPlaneB<planar::Lanczos3, uint16_t>;
constexpr planar::PointPlaneBFn<int16_t> ownpi_dInterPoint_L3_PlaneB_16s =
    &planar::InterPointPlaneB<planar::Lanczos3, int16_t>;
constexpr planar::PointPlaneBFn<float> ownpi_dInterPoint_L3_PlaneB_32f =
    &planar::InterPointPlaneB<planar::Lanczos3, float>;
constexpr planar::PointPlaneBFn<double> ownpi_dInterPoint_L3_PlaneB_64f =
    &planar::InterPointPlaneB<planar::Lanczos3, double>;
