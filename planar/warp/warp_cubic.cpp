// Scalar cubic warp kernels: the coordinate rows one position at a time, the
// scalar row cubic interpolators.
#include "planar/warp/warp_cubic.h"

#include <cstdint>

#include "planar/image.h"
#include "planar/interp/row_cubic.h"
#include "planar/warp/warp_walk.h"

// Fills a row of x and a row of y coordinates for each span, then interpolates the whole span in
// one call. WalkSpans drives both lambdas in that order and reuses coords for every span, so the
// rows are valid only until the next span is filled.
template <class T, class L>
void WarpCubicScalar(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                     int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                     int32_t yMax, float* coords) {
  // The bounds depend only on the plane size, so one computation serves all spans.
  const warp_cubic::Hold h = warp_cubic::HoldOf(xMax, yMax);
  const double stepX = back->b00, stepY = back->b10;
  warp_cubic::WalkSpans<T, L>(
      src, dst, dstStep, yFirst, yLast, spans, *back, coords,
      [&](float* xs, float* ys, int32_t n, double x, double y) {
        for (int32_t k = 0; k < n; ++k) {
          // Only the stored copy is held; x itself runs on unheld. From x = -3 with step 1.5 the
          // row gets -1, -1, 0, whereas stepping the held value would give -1, 0.5, 2 and shift
          // the rest of the span.
          xs[k] = static_cast<float>(warp::ClampPosition(x, h.x0, h.x1));
          ys[k] = static_cast<float>(warp::ClampPosition(y, h.y0, h.y1));
          x += stepX;
          y += stepY;
        }
      },
      [&](planar::SrcArg<T, L> s, planar::DstArg<T, L> d, const float* xs, const float* ys,
          int32_t n) {
        // The box passed here must stay the one given to HoldOf, or held positions could fall
        // outside it. xMax and yMax follow separately as the last valid column and row.
        InterVectorClipCScalar<T, L>(s, srcStep, d, xs, ys, n, -1, -1, xMax + 1, yMax + 1, xMax,
                                     yMax);
      });
}

// Each type and layout pair used elsewhere needs its line here, as the template body is visible
// only in this source file.
template warp::KernelBody WarpCubicScalar<uint8_t, planar::C1>;
template warp::KernelBody WarpCubicScalar<uint8_t, planar::C3>;
template warp::KernelBody WarpCubicScalar<uint8_t, planar::AC4>;
template warp::KernelBody WarpCubicScalar<uint8_t, planar::P3>;
template warp::KernelBody WarpCubicScalar<uint8_t, planar::C4>;
template warp::KernelBody WarpCubicScalar<uint8_t, planar::P4>;
template warp::KernelBody WarpCubicScalar<uint16_t, planar::C1>;
template warp::KernelBody WarpCubicScalar<uint16_t, planar::C3>;
template warp::KernelBody WarpCubicScalar<uint16_t, planar::AC4>;
template warp::KernelBody WarpCubicScalar<uint16_t, planar::P3>;
template warp::KernelBody WarpCubicScalar<uint16_t, planar::C4>;
template warp::KernelBody WarpCubicScalar<uint16_t, planar::P4>;
template warp::KernelBody WarpCubicScalar<float, planar::C1>;
template warp::KernelBody WarpCubicScalar<float, planar::C3>;
template warp::KernelBody WarpCubicScalar<float, planar::AC4>;
template warp::KernelBody WarpCubicScalar<float, planar::P3>;
template warp::KernelBody WarpCubicScalar<float, planar::C4>;
template warp::KernelBody WarpCubicScalar<float, planar::P4>;
