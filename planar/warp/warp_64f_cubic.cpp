// Cubic kernels for 64f planes: per pixel the window start from trunc(v + 1e-7)
// (held to 0 .. srcW - 4), the fraction from the window's second tap, and the
// double Lagrange point interpolator.
#include <cstdint>

#include "planar/image.h"
#include "planar/interp/lagrange_point.h"
#include "planar/warp/warp_64f_kernels.h"
#include "planar/warp/warp_64f_point.h"

namespace {

// First column of the window: vMax - 3 from ix >= vMax - 1 on, 0 up to
// ix = 0 (a NaN's INT32_MIN included), ix - 1 between.
inline int32_t WindowStart(int32_t ix, int32_t vMax) {
  if (ix >= vMax - 1) return vMax - 3;
  if (ix <= 0) return 0;
  return ix - 1;
}

}  // namespace

template <class L>
void WarpCubic64f(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                  int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                  int32_t yMax, float*) {
  const auto s = warp::Planes<const double, L>::From(src);
  warp64f::WalkPixels<L>(
      dst, dstStep, yFirst, yLast, spans, *back,
      [&](double* const* rows, int32_t col, double x, double y) {
        const int32_t sx = WindowStart(warp64f::BiasedIndex(x), xMax);
        const int32_t sy = WindowStart(warp64f::BiasedIndex(y), yMax);
        const double fx = (x - 1.0) - sx, fy = (y - 1.0) - sy;
        if constexpr (L::kPlanar) {
          const warp64f::WindowPlanes<L> w = warp64f::PlanesAt(s, srcStep, sx, sy);
          ownpi_dInterPoint_C_Plane_64f(w.plane, srcStep, 0, rows, col, L::kPlanes, fx, fy);
        } else {
          ownpi_dInterPoint_C_Pixel_64f(s.at(0, srcStep, sy, sx), srcStep, L::kStride,
                                        rows[0] + ptrdiff_t(col) * L::kStride,
                                        warp64f::kPointChannels<L>, fx, fy);
        }
      });
}

template warp::KernelBody WarpCubic64f<planar::C1>;
template warp::KernelBody WarpCubic64f<planar::C3>;
template warp::KernelBody WarpCubic64f<planar::AC4>;
template warp::KernelBody WarpCubic64f<planar::P3>;
template warp::KernelBody WarpCubic64f<planar::C4>;
template warp::KernelBody WarpCubic64f<planar::P4>;
