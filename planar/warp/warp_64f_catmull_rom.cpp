// Catmull-Rom kernels for 64f planes: per pixel ix = trunc(x + 1e-7) and the
// fraction x - ix; interior windows (1 <= ix <= srcW - 3, rows alike) go to
// the dense forms at (ix - 1, iy - 1), windows crossing the edge to the list
// forms through clamped tap lists.
#include <cstdint>

#include "planar/image.h"
#include "planar/interp/catmull_rom.h"
#include "planar/interp/tap_index.h"
#include "planar/warp/warp_64f_kernels.h"
#include "planar/warp/warp_64f_point.h"

// Handles each destination pixel WalkPixels delivers with its back-mapped source position,
// choosing between two paths that share the same fractions: a direct read of the 4 x 4 window, or
// clamped tap lists near the border. The unnamed last parameter is the coordinate buffer, which
// this kernel ignores.
template <class L>
void WarpCatmullRom64f(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                       int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                       int32_t yMax, float*) {
  const auto s = warp::Planes<const double, L>::From(src);
  const int32_t srcW = xMax + 1, srcH = yMax + 1;
  warp64f::WalkPixels<L>(
      dst, dstStep, yFirst, yLast, spans, *back,
      [&](double* const* rows, int32_t col, double x, double y) {
        // A position just under a whole column counts as that column: x = 4.99999995 gives ix = 5
        // and fx of about -5e-8, so fractions can be slightly negative. A NaN gives INT32_MIN,
        // fails the interior test and takes the list path.
        const int32_t ix = warp64f::BiasedIndex(x), iy = warp64f::BiasedIndex(y);
        const double fx = x - ix, fy = y - iy;
        double* const out = rows[0] + ptrdiff_t(col) * L::kStride;
        // The window spans ix - 1 to ix + 2, so with srcW = 8, ix = 5 reads columns 4..7 and is
        // the last to fit. Below a width or height of 4 no pixel passes.
        if (ix >= 1 && ix <= srcW - 3 && iy >= 1 && iy <= srcH - 3) {
          if constexpr (L::kPlanar) {
            const warp64f::WindowPlanes<L> w = warp64f::PlanesAt(s, srcStep, ix - 1, iy - 1);
            ownpi_dInterPoint_CR_Plane_64f(w.plane, srcStep, 0, rows, col, L::kPlanes, fx, fy);
          } else {
            ownpi_dInterPoint_CR_Pixel_64f(s.at(0, srcStep, iy - 1, ix - 1), srcStep, L::kStride,
                                           out, warp64f::kPointChannels<L>, fx, fy);
          }
          return;
        }
        int32_t xList[4], yList[4];
        setIndexCR(x, srcW, xList);
        setIndexCR(y, srcH, yList);
        // Taken before ToRelativeLists receives the lists, because the source pointers below need
        // the absolute first taps.
        const int32_t x0 = xList[0], y0 = yList[0];
        planar::ToRelativeLists<4>(xList, yList);
        if constexpr (L::kPlanar) {
          const warp64f::WindowPlanes<L> w = warp64f::PlanesAt(s, srcStep, x0, y0);
          ownpi_dInterPoint_CR_PlaneB_64f(w.plane, srcStep, 0, rows, col, L::kPlanes, fx, fy, xList,
                                          yList);
        } else {
          ownpi_dInterPoint_CR_PixelB_64f(s.at(0, srcStep, y0, x0), srcStep, L::kStride, out,
                                          warp64f::kPointChannels<L>, fx, fy, xList, yList);
        }
      });
}

// The table in warp_64f_kernels.h takes the addresses of these six, and the template body is
// visible only here, so dropping one breaks the link.
template warp::KernelBody WarpCatmullRom64f<planar::C1>;
template warp::KernelBody WarpCatmullRom64f<planar::C3>;
template warp::KernelBody WarpCatmullRom64f<planar::AC4>;
template warp::KernelBody WarpCatmullRom64f<planar::P3>;
template warp::KernelBody WarpCatmullRom64f<planar::C4>;
template warp::KernelBody WarpCatmullRom64f<planar::P4>;
