// Inside paths of the smooth-edge Catmull-Rom (CR) and Lanczos-3 (L3)
// kernels: the point sampling of the plain CR and L3 remap kernels
// (planar/interp/point_window.h), call for call. Along each axis b =
// trunc(v + 1e-7); a window inside the image (CR columns b - 1 .. b + 2, L3
// b - 2 .. b + 3) goes to the plain form of the point interpolator, one that
// crosses the image's edge to clamped tap lists and the edge form, so the
// edge column or row repeats while every tap keeps the weight of its
// unclamped position. The window follows the image, not the box; the
// fractions are those of the unclamped window in the map's precision.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/interp/catmull_rom.h"
#include "planar/interp/lanczos3.h"
#include "planar/interp/point_window.h"
#include "planar/interp/tap_index.h"
#include "planar/remap/remap_kernel.h"

namespace remap_smooth {

// The members ownpi_dInterPoint_<CR|L3>_<Pixel|PixelB|Plane|PlaneB>_<T>.
template <class K, class T, class L>
class SmoothWindow {
 public:
  using M = RemapMapOf<T>;

  SmoothWindow(planar::SrcArg<T, L> src, int32_t srcStep, int32_t xLast, int32_t yLast)
      : src_(src), srcStep_(srcStep), xLast_(xLast), yLast_(yLast) {}

  void Write(M x, M y, T* const* dstRows, int32_t i) const {
    const int32_t bx = planar::TapBase(double(x)), by = planar::TapBase(double(y));
    planar::SamplePoint<K, planar::PointFormsSse2, T, L>(src_, srcStep_, xLast_, yLast_,
                                                        double(x), double(y), bx, by,
                                                        Fraction(x, bx), Fraction(y, by),
                                                        dstRows, i);
  }

 private:
  // Catmull-Rom from tap 1: v - b; Lanczos-3 tap 0 from the point: (b - 2) - v.
  static M Fraction(M v, int32_t b) {
    if constexpr (K::kTaps == 4) {
      return v - M(b);
    } else {
      return (M(b) - M(2)) - v;
    }
  }

  planar::SrcArg<T, L> src_;
  int32_t srcStep_, xLast_, yLast_;
};

}  // namespace remap_smooth

template <class T, class L>
class SmoothCatmullRom : public remap_smooth::SmoothWindow<planar::CatmullRom, T, L> {
  using remap_smooth::SmoothWindow<planar::CatmullRom, T, L>::SmoothWindow;
};
template <class T, class L>
class SmoothLanczos3 : public remap_smooth::SmoothWindow<planar::Lanczos3, T, L> {
  using remap_smooth::SmoothWindow<planar::Lanczos3, T, L>::SmoothWindow;
};
