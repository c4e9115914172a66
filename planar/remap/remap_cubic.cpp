// Cubic remap kernels: the row family (8u, 16u, 32f) hands each destination
// row to its row cubic interpolator; the point family (16s, 64f) places each
// window itself and calls the double Lagrange point interpolator.
#include "planar/remap/remap_cubic.h"

#include <emmintrin.h>

#include <type_traits>

#include "planar/interp/lagrange_point.h"
#include "planar/interp/row_cubic.h"

using namespace remap_detail;

namespace {

// Window start along one axis from trunc(v + 1e-7) in double: column 0 for the
// first band, last - 3 from last - 1 on, one before the point otherwise.
inline int32_t PointWindowStart(double v, int32_t last) {
  // The conversion cuts toward zero and answers INT32_MIN for a value outside int32. The allowance
  // turns 2.99999999 into 3, so a position that fell just short of a pixel through rounding still
  // gets that pixel's window.
  const int32_t i = _mm_cvttsd_si32(_mm_set_sd(v + 1e-7));
  // Needs last >= 3, or the start would be negative. With last = 9, a position of 8.2 gives i = 8
  // and start 6, so the four taps 6 to 9 end on the last pixel.
  if (i >= last - 1) return last - 3;
  if (i <= 0) return 0;
  // Here i lies in 1 to last - 2, so the taps i - 1 to i + 2 stay within 0 to last. With last = 9,
  // position 4.3 takes taps 3 to 6.
  return i - 1;
}

template <class T, class L>
void RemapCubicRows(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                    const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                    int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t xLast, int32_t yLast) {
  const auto s = SrcOf<T, L>(src);
  // Holds its own copy of the plane pointers, so Next() can move them down a row while the
  // caller's array stays as it was.
  KernelRows<T, L, float> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next())
    InterVectorClipC<T, L>(s, srcStep, rows.DstArg(), rows.x, rows.y, width, x0, y0, x1, y1,
                           xLast, yLast);
}

template <class T, class L>
void RemapCubicPoints(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                      const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                      int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t xLast, int32_t yLast) {
  using M = RemapMapOf<T>;
  if (width < 1 || height < 1) return;
  const auto s = SrcOf<T, L>(src);
  // For 16s the maps are floats and the box limits are rounded inward; for 64f they are the exact
  // integers.
  const MapBox<M> box = MapBoxOf<M>(x0, y0, x1, y1);
  KernelRows<T, L, M> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next()) {
    for (int32_t i = 0; i < width; ++i) {
      const M x = rows.x[i], y = rows.y[i];
      // A position outside the box, or a NaN, leaves the destination pixel as it is. The test must
      // come before the window is placed, since it keeps the coordinates within the image.
      if (!box.Inside(x, y)) continue;
      // At the borders the window stops moving and the fraction leaves 0 to 1 instead. With xLast
      // = 9, x = 4.25 gives sx = 3 and fx = 0.25, x = 0.5 gives sx = 0 and fx = -0.5, and x = 9
      // gives sx = 6 and fx = 2.
      const int32_t sx = PointWindowStart(double(x), xLast);
      const int32_t sy = PointWindowStart(double(y), yLast);
      // From the window's second tap, 1 subtracted first, in the map's precision.
      const M fx = (x - M(1)) - M(sx), fy = (y - M(1)) - M(sy);
      if constexpr (L::kPlanar) {
        // The planes moved to the window's first row, so the tap offset stays
        // small whatever the plane size.
        const T* planes[L::kPlanes];
        for (int p = 0; p < L::kPlanes; ++p) planes[p] = planar::RowAt(s[p], srcStep, sy);
        // The column goes in as a byte offset, so sx = 3 becomes 6 for 16s and 24 for 64f. The
        // destination column i is passed as a pixel index next to the row pointers.
        LagrangePointMembers<T>::kPlane(planes, srcStep, int32_t(sx * int32_t(sizeof(T))), rows.dst, i,
                                L::kPlanes, fx, fy);
      } else {
        // RowAt moves by byte steps, while the column is added in elements: sx = 3 with a stride
        // of 4 moves 12 elements.
        const T* tap = planar::RowAt(s, srcStep, sy) + ptrdiff_t(sx) * L::kStride;
        // Stride and written count are separate arguments, so a layout can step over an element
        // that must keep its destination value.
        LagrangePointMembers<T>::kPixel(tap, srcStep, L::kStride, rows.dst[0] + ptrdiff_t(i) * L::kStride,
                                L::kWritten, fx, fy);
      }
    }
  }
}

}  // namespace

template <class T, class L>
void RemapCubic(const void* src, int32_t srcStep, void* dst, int32_t dstStep, const void* xMap,
                int32_t xMapStep, const void* yMap, int32_t yMapStep, int32_t width,
                int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xLast,
                int32_t yLast) {
  // Chosen at compile time: with if constexpr the branch not taken is never instantiated, so each
  // interpolator is needed only for the types of its own family.
  constexpr bool kRows = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> ||
                         std::is_same_v<T, float>;
  if constexpr (kRows)
    RemapCubicRows<T, L>(src, srcStep, dst, dstStep, xMap, xMapStep, yMap, yMapStep, width,
                         height, x0, y0, x1, y1, xLast, yLast);
  else
    RemapCubicPoints<T, L>(src, srcStep, dst, dstStep, xMap, xMapStep, yMap, yMapStep, width,
                           height, x0, y0, x1, y1, xLast, yLast);
}

// The header declares the template without its body and takes the address of each instance, so
// every pair named there must be instantiated here to link.
template RemapKernelFn RemapCubic<uint8_t, planar::C1>;
template RemapKernelFn RemapCubic<uint8_t, planar::C3>;
template RemapKernelFn RemapCubic<uint8_t, planar::AC4>;
template RemapKernelFn RemapCubic<uint8_t, planar::P3>;
template RemapKernelFn RemapCubic<uint8_t, planar::C4>;
template RemapKernelFn RemapCubic<uint8_t, planar::P4>;
template RemapKernelFn RemapCubic<uint16_t, planar::C1>;
template RemapKernelFn RemapCubic<uint16_t, planar::C3>;
template RemapKernelFn RemapCubic<uint16_t, planar::AC4>;
template RemapKernelFn RemapCubic<uint16_t, planar::P3>;
template RemapKernelFn RemapCubic<uint16_t, planar::C4>;
template RemapKernelFn RemapCubic<uint16_t, planar::P4>;
template RemapKernelFn RemapCubic<int16_t, planar::C1>;
template RemapKernelFn RemapCubic<int16_t, planar::C3>;
template RemapKernelFn RemapCubic<int16_t, planar::AC4>;
template RemapKernelFn RemapCubic<int16_t, planar::P3>;
template RemapKernelFn RemapCubic<int16_t, planar::C4>;
template RemapKernelFn RemapCubic<int16_t, planar::P4>;
template RemapKernelFn RemapCubic<float, planar::C1>;
template RemapKernelFn RemapCubic<float, planar::C3>;
template RemapKernelFn RemapCubic<float, planar::AC4>;
template RemapKernelFn RemapCubic<float, planar::P3>;
template RemapKernelFn RemapCubic<float, planar::C4>;
template RemapKernelFn RemapCubic<float, planar::P4>;
template RemapKernelFn RemapCubic<double, planar::C1>;
template RemapKernelFn RemapCubic<double, planar::C3>;
template RemapKernelFn RemapCubic<double, planar::AC4>;
template RemapKernelFn RemapCubic<double, planar::P3>;
template RemapKernelFn RemapCubic<double, planar::C4>;
template RemapKernelFn RemapCubic<double, planar::P4>;
