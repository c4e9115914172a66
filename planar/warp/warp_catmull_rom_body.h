// The body of the Catmull-Rom warp kernels (warp_catmull_rom.h), over the
// point interpolators' path.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "planar/image.h"
#include "planar/interp/catmull_rom.h"
#include "planar/interp/point_window.h"
#include "planar/interp/tap_index.h"
#include "planar/warp/warp_walk.h"

namespace warp {

// A double fraction rounded to single; the conversion is defined for values
// beyond the single range (positions far off the plane), which become
// infinities.
inline float ToSingle(double v) {
  return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(v)));
}

template <class T, class L, class Forms>
void WarpCatmullRom(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                    int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                    int32_t yMax, float*) {
  using F = planar::PointFrac<T>;
  const auto s = Planes<const T, L>::From(src);
  const auto d = Planes<T, L>::From(dst);
  planar::SrcArg<T, L> image;
  if constexpr (L::kPlanar)
    image = s.plane;
  else
    image = s.plane[0];
  const double stepX = back->b00, stepY = back->b10;
  WalkRows(yFirst, yLast, spans, *back,
           [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
             T* rows[L::kPlanes];
             for (int p = 0; p < L::kPlanes; ++p) rows[p] = planar::RowAt(d.plane[p], dstStep, row);
             for (int64_t k = 0; k < n; ++k) {
               const int32_t ix = planar::TapBase(x), iy = planar::TapBase(y);
               F fx, fy;
               if constexpr (std::is_same_v<F, float>) {
                 fx = ToSingle(x - double(ix));
                 fy = ToSingle(y - double(iy));
               } else {
                 fx = x - double(ix);
                 fy = y - double(iy);
               }
               planar::SamplePoint<planar::CatmullRom, Forms, T, L>(
                   image, srcStep, xMax, yMax, x, y, ix, iy, fx, fy, rows,
                   static_cast<int32_t>(xStart + k));
               x += stepX;
               y += stepY;
             }
           });
}

}  // namespace warp
