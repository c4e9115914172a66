// The walk of the 64f point kernels: per pixel the accumulated double
// position, the destination element pointers of its row, and the two forms of
// addressing a window (an interleaved tap pointer, or plane pointers moved to
// the window's first tap so the plane forms take a tap offset of 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_walk.h"

namespace warp64f {

// Calls pixel(rows, col, x, y) for every span pixel; rows[p] is the start of
// destination row Y in plane p (rows[0] for interleaved layouts).
template <class L, class PixelFn>
inline void WalkPixels(void* dst, int32_t dstStep, int32_t yFirst, int32_t yLast,
                       const RowSpan* spans, const BackMatrix2x3& back, PixelFn&& pixel) {
  const auto d = warp::Planes<double, L>::From(dst);
  warp::WalkRows(yFirst, yLast, spans, back,
                 [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
                   double* rows[L::kPlanes];
                   for (int p = 0; p < L::kPlanes; ++p) rows[p] = d.at(p, dstStep, row, 0);
                   for (int64_t k = 0; k < n; ++k) {
                     pixel(rows, static_cast<int32_t>(xStart + k), x, y);
                     x += back.b00;
                     y += back.b10;
                   }
                 });
}

// The source planes with each pointer at pixel (col, row).
template <class L>
struct WindowPlanes {
  const double* plane[L::kPlanes];
};

template <class L>
inline WindowPlanes<L> PlanesAt(const warp::Planes<const double, L>& s, int32_t step, int32_t col,
                                int32_t row) {
  WindowPlanes<L> w;
  for (int p = 0; p < L::kPlanes; ++p) w.plane[p] = s.at(p, step, row, col);
  return w;
}

// Channels a point interpolator computes per pixel (AC4: three of four).
template <class L>
constexpr int32_t kPointChannels = L::kPlanar ? L::kPlanes : L::kWritten;

}  // namespace warp64f
