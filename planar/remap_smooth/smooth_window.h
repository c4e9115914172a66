// Inside paths of the smooth-edge Catmull-Rom (CR) and Lanczos-3 (L3)
// kernels: an N x N window around b = trunc(v + 1e-7) along each axis (CR
// columns b - 1 .. b + 2, L3 b - 2 .. b + 3). A window inside the image goes
// to the plain form of the point interpolator; one that crosses the image's
// edge gets clamped tap lists from setIndexCR / setIndexL3, rewritten into
// the relative form, and the edge form (B), so the edge column or row repeats
// while every tap keeps the weight of its unclamped position. The window
// follows the image, not the box; the fractions are those of the unclamped
// window in the map's precision.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/interp/catmull_rom.h"
#include "planar/interp/lanczos3.h"
#include "planar/interp/tap_index.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap_smooth/smooth_point_call.h"

namespace remap_smooth {

// Catmull-Rom: taps at -1 .. 2 from b, fraction v - b (from tap 1).
struct CatmullRomRule {
  using Kernel = planar::CatmullRom;
  static constexpr int kBefore = 1;
  template <class M>
  static M Fraction(M v, int32_t b) {
    return v - M(b);
  }
  static void Clamped(double v, int32_t n, int32_t* list) { setIndexCR(v, n, list); }
};

// Lanczos-3: taps at -2 .. 3 from b, fraction (b - 2) - v (tap 0 from the point).
struct Lanczos3Rule {
  using Kernel = planar::Lanczos3;
  static constexpr int kBefore = 2;
  template <class M>
  static M Fraction(M v, int32_t b) {
    return (M(b) - M(2)) - v;
  }
  static void Clamped(double v, int32_t n, int32_t* list) { setIndexL3(v, n, list); }
};

// The members ownpi_dInterPoint_<CR|L3>_<Pixel|PixelB|Plane|PlaneB>_<T>.
template <class Rule, class T, class L>
class SmoothWindow {
 public:
  using M = RemapMapOf<T>;
  using K = typename Rule::Kernel;
  static constexpr int N = K::kTaps;

  SmoothWindow(planar::SrcArg<T, L> src, int32_t srcStep, int32_t xLast, int32_t yLast)
      : call_{src, srcStep}, xLast_(xLast), yLast_(yLast) {}

  void Write(M x, M y, T* const* dstRows, int32_t i) const {
    const int32_t bx = planar::TapBase(double(x)), by = planar::TapBase(double(y));
    const M fx = Rule::Fraction(x, bx), fy = Rule::Fraction(y, by);
    if (Interior(bx, xLast_) && Interior(by, yLast_)) {
      call_.At(&planar::InterPointPixelSse2<K, T>, &planar::InterPointPlaneSse2<K, T>,
               bx - Rule::kBefore, by - Rule::kBefore, dstRows, i, fx, fy);
      return;
    }
    int32_t xList[N], yList[N];
    Rule::Clamped(double(x), xLast_ + 1, xList);
    Rule::Clamped(double(y), yLast_ + 1, yList);
    const int32_t cx = xList[0], cy = yList[0];
    planar::ToRelativeLists<N>(xList, yList);
    call_.At(&planar::InterPointPixelBSse2<K, T>, &planar::InterPointPlaneBSse2<K, T>, cx, cy,
             dstRows, i, fx, fy, static_cast<const int32_t*>(xList),
             static_cast<const int32_t*>(yList));
  }

 private:
  // Taps b - kBefore .. b - kBefore + N - 1 all within 0 .. last.
  static bool Interior(int32_t b, int32_t last) {
    return b >= Rule::kBefore && b <= last - (N - 1 - Rule::kBefore);
  }

  PointCall<T, L> call_;
  int32_t xLast_, yLast_;
};

}  // namespace remap_smooth

template <class T, class L>
class SmoothCatmullRom : public remap_smooth::SmoothWindow<remap_smooth::CatmullRomRule, T, L> {
  using remap_smooth::SmoothWindow<remap_smooth::CatmullRomRule, T, L>::SmoothWindow;
};
template <class T, class L>
class SmoothLanczos3 : public remap_smooth::SmoothWindow<remap_smooth::Lanczos3Rule, T, L> {
  using remap_smooth::SmoothWindow<remap_smooth::Lanczos3Rule, T, L>::SmoothWindow;
};
