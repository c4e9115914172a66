// Catmull-Rom point interpolators (InterCatmullRom): 4 x 4 windows, the
// fraction measured from tap 1, so the taps sit at -1, 0, 1, 2 from the point.
#pragma once

#include <cstdint>

#include "planar/interp/point_interp.h"

namespace planar {

struct CatmullRom {
  static constexpr int kTaps = 4;

  // -t^3/2 + t^2 - t/2, 3t^3/2 - 5t^2/2 + 1, -3t^3/2 + 2t^2 + t/2, t^3/2 - t^2/2,
  // each in its own evaluation order, all in double. The float members take the
  // t^2 of the first weight in single precision.
  static void Weights(float f, double* w) {
    const double t = f;
    const double q = f * f;
    w[0] = ((-0.5 * t) * t - 0.5) * t + q;
    Rest(t, w);
  }
  static void Weights(double t, double* w) {
    w[0] = (((-0.5 * t) * t + t) - 0.5) * t;
    Rest(t, w);
  }

 private:
  static void Rest(double t, double* w) {
    w[1] = ((1.5 * t - 2.5) * t) * t + 1.0;
    w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
    w[3] = ((t * t - t) * t) * 0.5;
  }
};

}  // namespace planar

// ---- Named members -----------------------------------------------------------
constexpr planar::PointPixelFn<uint8_t> ownpi_dInterPoint_CR_Pixel_8u =
    &planar::InterPointPixel<planar::CatmullRom, uint8_t>;
constexpr planar::PointPixelFn<uint16_t> ownpi_dInterPoint_CR_Pixel_16u =
    &planar::InterPointPixel<planar::CatmullRom, uint16_t>;
constexpr planar::PointPixelFn<int16_t> ownpi_dInterPoint_CR_Pixel_16s =
    &planar::InterPointPixel<planar::CatmullRom, int16_t>;
constexpr planar::PointPixelFn<float> ownpi_dInterPoint_CR_Pixel_32f =
    &planar::InterPointPixel<planar::CatmullRom, float>;
constexpr planar::PointPixelFn<double> ownpi_dInterPoint_CR_Pixel_64f =
    &planar::InterPointPixel<planar::CatmullRom, double>;

constexpr planar::PointPixelBFn<uint8_t> ownpi_dInterPoint_CR_PixelB_8u =
    &planar::InterPointPixelB<planar::CatmullRom, uint8_t>;
constexpr planar::PointPixelBFn<uint16_t> ownpi_dInterPoint_CR_PixelB_16u =
    &planar::InterPointPixelB<planar::CatmullRom, uint16_t>;
constexpr planar::PointPixelBFn<int16_t> ownpi_dInterPoint_CR_PixelB_16s =
    &planar::InterPointPixelB<planar::CatmullRom, int16_t>;
constexpr planar::PointPixelBFn<float> ownpi_dInterPoint_CR_PixelB_32f =
    &planar::InterPointPixelB<planar::CatmullRom, float>;
constexpr planar::PointPixelBFn<double> ownpi_dInterPoint_CR_PixelB_64f =
    &planar::InterPointPixelB<planar::CatmullRom, double>;

constexpr planar::PointPlaneFn<uint8_t> ownpi_dInterPoint_CR_Plane_8u =
    &planar::InterPointPlane<planar::CatmullRom, uint8_t>;
constexpr planar::PointPlaneFn<uint16_t> ownpi_dInterPoint_CR_Plane_16u =
    &planar::InterPointPlane<planar::CatmullRom, uint16_t>;
constexpr planar::PointPlaneFn<int16_t> ownpi_dInterPoint_CR_Plane_16s =
    &planar::InterPointPlane<planar::CatmullRom, int16_t>;
constexpr planar::PointPlaneFn<float> ownpi_dInterPoint_CR_Plane_32f =
    &planar::InterPointPlane<planar::CatmullRom, float>;
constexpr planar::PointPlaneFn<double> ownpi_dInterPoint_CR_Plane_64f =
    &planar::InterPointPlane<planar::CatmullRom, double>;

constexpr planar::PointPlaneBFn<uint8_t> ownpi_dInterPoint_CR_PlaneB_8u =
    &planar::InterPointPlaneB<planar::CatmullRom, uint8_t>;
constexpr planar::PointPlaneBFn<uint16_t> ownpi_dInterPoint_CR_PlaneB_16u =
    &planar::InterPointPlaneB<planar::CatmullRom, uint16_t>;
constexpr planar::PointPlaneBFn<int16_t> ownpi_dInterPoint_CR_PlaneB_16s =
    &planar::InterPointPlaneB<planar::CatmullRom, int16_t>;
constexpr planar::PointPlaneBFn<float> ownpi_dInterPoint_CR_PlaneB_32f =
    &planar::InterPointPlaneB<planar::CatmullRom, float>;
constexpr planar::PointPlaneBFn<double> ownpi_dInterPoint_CR_PlaneB_64f =
    &planar::InterPointPlaneB<planar::CatmullRom, double>;
