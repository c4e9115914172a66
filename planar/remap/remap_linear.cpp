// Bilinear remap kernels: the row loop over the row interpolators (8u, 16u,
// 32f) and the per-pixel double blend (64f, 16s).
#include "planar/remap/remap_linear.h"

#include <type_traits>

#include "planar/interp/bilinear_row.h"
#include "planar/remap/remap_kernel.h"

using namespace remap_detail;

template <class T, class L>
void RemapLinearRows(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                     const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                     int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t, int32_t) {
  // The row interpolator of the same type and layout (its named member
  // ownpi_dInterVectorClip_L_<T>_<L>).
  constexpr RowBilinear<T, L> row = &InterVectorClipLSse2<T, L>;
  const auto s = SrcOf<T, L>(src);
  KernelRows<T, L, float> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next())
    row(s, srcStep, rows.DstArg(), rows.x, rows.y, width, x0, y0, x1, y1);
}

namespace {

// The fraction of a coordinate and its index: a double difference for double
// maps, the single-precision difference widened afterwards for float maps.
// Taken from x itself, so just below an integer it is slightly negative.
inline double FractionOf(double x, int32_t i) { return x - double(i); }
inline double FractionOf(float x, int32_t i) { return double(x - float(i)); }

// Index and fraction along one axis, the window kept inside the image.
template <class M>
inline int32_t ImageTap(M v, int32_t last, double* f) {
  // Inside the box v is not negative and lies below 2^31 - 1.
  const int32_t i = static_cast<int32_t>(double(v) + 1e-7);
  if (i < last) {
    *f = FractionOf(v, i);
    return i;
  }
  *f = 1.0;
  return last - 1;
}

}  // namespace

template <class T, class L>
void RemapLinearInline(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                       const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                       int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, int32_t xLast, int32_t yLast) {
  using M = RemapMapOf<T>;
  const auto s = SrcOf<T, L>(src);
  const MapBox<M> box = MapBoxOf<M>(x0, y0, x1, y1);
  KernelRows<T, L, M> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next())
    for (int32_t i = 0; i < width; ++i) {
      const M x = rows.x[i], y = rows.y[i];
      if (!box.InsideX(x) || !box.InsideY(y)) continue;
      double fx, fy;
      const int32_t ix = ImageTap(x, xLast, &fx);
      const int32_t iy = ImageTap(y, yLast, &fy);
      for (int c = 0; c < planar::kChannels<L>; ++c) {
        const double p00 = planar::SampleAt<T, L>(s, srcStep, ix, iy, c);
        const double p01 = planar::SampleAt<T, L>(s, srcStep, ix + 1, iy, c);
        const double p10 = planar::SampleAt<T, L>(s, srcStep, ix, iy + 1, c);
        const double p11 = planar::SampleAt<T, L>(s, srcStep, ix + 1, iy + 1, c);
        const double top = (p01 - p00) * fx + p00;
        const double bottom = (p11 - p10) * fx + p10;
        const double v = top + (bottom - top) * fy;
        if constexpr (std::is_same_v<T, double>) {
          planar::DstElement<T, L>(rows.DstArg(), i, c) = v;
        } else {
          // Within 0.02 of the taps' range: the truncation always fits 16 bits.
          planar::DstElement<T, L>(rows.DstArg(), i, c) = int16_t(static_cast<int32_t>(v));
        }
      }
    }
}

template RemapKernelFn RemapLinearRows<uint8_t, planar::C1>;
template RemapKernelFn RemapLinearRows<uint8_t, planar::C3>;
template RemapKernelFn RemapLinearRows<uint8_t, planar::AC4>;
template RemapKernelFn RemapLinearRows<uint8_t, planar::P3>;
template RemapKernelFn RemapLinearRows<uint8_t, planar::C4>;
template RemapKernelFn RemapLinearRows<uint8_t, planar::P4>;
template RemapKernelFn RemapLinearRows<float, planar::C1>;
template RemapKernelFn RemapLinearRows<float, planar::C3>;
template RemapKernelFn RemapLinearRows<float, planar::AC4>;
template RemapKernelFn RemapLinearRows<float, planar::P3>;
template RemapKernelFn RemapLinearRows<float, planar::C4>;
template RemapKernelFn RemapLinearRows<float, planar::P4>;
template RemapKernelFn RemapLinearRows<uint16_t, planar::C1>;
template RemapKernelFn RemapLinearRows<uint16_t, planar::C3>;
template RemapKernelFn RemapLinearRows<uint16_t, planar::AC4>;
template RemapKernelFn RemapLinearRows<uint16_t, planar::P3>;
template RemapKernelFn RemapLinearRows<uint16_t, planar::C4>;
template RemapKernelFn RemapLinearRows<uint16_t, planar::P4>;
template RemapKernelFn RemapLinearInline<double, planar::C1>;
template RemapKernelFn RemapLinearInline<double, planar::C3>;
template RemapKernelFn RemapLinearInline<double, planar::AC4>;
template RemapKernelFn RemapLinearInline<double, planar::P3>;
template RemapKernelFn RemapLinearInline<double, planar::C4>;
template RemapKernelFn RemapLinearInline<double, planar::P4>;
template RemapKernelFn RemapLinearInline<int16_t, planar::C1>;
template RemapKernelFn RemapLinearInline<int16_t, planar::C3>;
template RemapKernelFn RemapLinearInline<int16_t, planar::AC4>;
template RemapKernelFn RemapLinearInline<int16_t, planar::P3>;
template RemapKernelFn RemapLinearInline<int16_t, planar::C4>;
template RemapKernelFn RemapLinearInline<int16_t, planar::P4>;
