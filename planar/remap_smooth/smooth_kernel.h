// The body of every smooth-edge remap kernel, written once over the family's
// inside path, the sample type and the layout. Included by the family files,
// which instantiate their thirty members.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap_smooth/smooth_decl.h"
#include "planar/remap_smooth/smooth_frame.h"

template <template <class, class> class Family, class T, class L>
void RemapSmooth(const void* src, int32_t srcStep, void* dst, int32_t dstStep, const void* xMap,
                 int32_t xMapStep, const void* yMap, int32_t yMapStep, int32_t width,
                 int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xLast,
                 int32_t yLast) {
  using W = RemapMapOf<T>;
  using namespace remap_smooth;
  if (width < 1 || height < 1) return;
  const auto s = remap_detail::SrcOf<T, L>(src);
  const SmoothAxis<W> ax = SmoothAxisOf<W>(x0, x1), ay = SmoothAxisOf<W>(y0, y1);
  const Family<T, L> inside(s, srcStep, xLast, yLast);
  remap_detail::KernelRows<T, L, W> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next()) {
    for (int32_t i = 0; i < width; ++i) {
      const W x = rows.x[i], y = rows.y[i];
      // More than one pixel outside, or NaN: the pixel keeps its value.
      if (!ax.Reaches(x) || !ay.Reaches(y)) continue;
      const AxisPlace<W> px = ax.Place(x), py = ay.Place(y);
      if (!px.band && !py.band) {
        inside.Write(x, y, rows.dst, i);
        continue;
      }
      // The band: the single edge pixel of the box, never interpolated.
      const BandWeights<W> w = BandWeightsOf(px, py);
      for (int c = 0; c < planar::kChannels<L>; ++c) {
        T& d = DstAt<T, L>(rows.dst, i, c);
        d = BlendStore<T, W>(planar::SampleAt<T, L>(s, srcStep, px.edge, py.edge, c), d, w);
      }
    }
  }
}
