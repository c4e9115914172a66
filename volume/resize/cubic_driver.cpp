// Cubic mode body (modes 4 to 7) of the resize driver: per-axis tap tables,
// strip counts and weights; border planes blended from the clamped source
// planes; interior planes blended along z from a window of four resampled source
// planes that moves forward only when a destination plane needs new ones.
//
// Border values go through the border buffers when they fit (32 (width +
// height) floats each); otherwise, as for strong in-plane enlargements, the
// border pixels are computed straight from the source planes with the same
// arithmetic, so no enlargement overruns the work buffer.
#include <cstddef>
#include <cstdint>

#include "volume/resize/border_cubic.h"
#include "volume/resize/cubic_kernels.h"
#include "volume/resize/resize_driver.h"

namespace {

// The kernel of each role, by sample type.
template <class T>
struct CubicModeKernels;
template <>
struct CubicModeKernels<uint8_t> {
  static constexpr PlaneCubicPass<uint8_t> plane = ownrResize8plC;
  static constexpr DepCubicKernel<uint8_t> depth = ownpr_DepCubic8pl;
  static constexpr CalcBorderCubicKernel<uint8_t> border = ownpr_CalcBorder8plC;
  static constexpr DepBorderCubicKernel<uint8_t> depBorder = ownpr_DepBorder8plC;
};
template <>
struct CubicModeKernels<uint16_t> {
  static constexpr PlaneCubicPass<uint16_t> plane = ownrResize16plC;
  static constexpr DepCubicKernel<uint16_t> depth = ownpr_DepCubic16pl;
  static constexpr CalcBorderCubicKernel<uint16_t> border = ownpr_CalcBorder16plC;
  static constexpr DepBorderCubicKernel<uint16_t> depBorder = ownpr_DepBorder16plC;
};
template <>
struct CubicModeKernels<float> {
  static constexpr PlaneCubicPass<float> plane = ownrResize32plC;
  static constexpr DepCubicKernel<float> depth = ownpr_DepCubic32pl;
  static constexpr CalcBorderCubicKernel<float> border = ownpr_CalcBorder32plC;
  static constexpr DepBorderCubicKernel<float> depBorder = ownpr_DepBorder32plC;
};

// Runs of an axis whose taps i - 1 .. i + 2 leave the source: low c' < 1 (of
// which low1 c' < 0), high c' >= size - 2 (of which high1 c' >= size - 1). For
// sources of fewer than three samples the runs would overlap; a position is
// then counted in the low run only.
struct CubicAxisStrips {
  int32_t low, high, low1, high1;
};

// Visits every position of an axis with its tap (c' clamped into the source, so
// that ill-conditioned factors cannot index outside it) and counts the strips.
template <class Visit>
CubicAxisStrips ForEachCubicTap(int32_t a0, int32_t n, double inv, double off, int32_t size,
                                Visit visit) {
  CubicAxisStrips s{0, 0, 0, 0};
  for (int32_t k = 0; k < n; ++k) {
    const double c = ClampResizeTapCoord((a0 + k + 0.5) * inv + off - 0.5, size);
    if (c < 1) {
      ++s.low;
      if (c < 0) ++s.low1;
    } else if (c >= size - 2) {
      ++s.high;
      if (c >= size - 1) ++s.high1;
    }
    visit(k, ResizeTapOf(c));
  }
  return s;
}

inline int32_t ClampPlane(int32_t i, int32_t depth) {
  return i < 0 ? 0 : (i > depth - 1 ? depth - 1 : i);
}

}  // namespace

template <class T, class Layout>
Status ResizeCubicMode(const ResizeJob<T, Layout>& job, ResizeWorkBuffer& wb) {
  using K = CubicModeKernels<T>;
  const ResizeContext& c = job.ctx;
  const int32_t W = job.srcSize.width, H = job.srcSize.height, D = job.srcSize.depth;
  const int32_t srcStep = job.src.step, dstStep = job.dst.step;

  // Planes whose row offsets overflow int32 keep row indices in ResizeYOffset
  // and take the passes that address rows from them.
  const bool rowOffsets = ResizeRowOffsetsFit(H, srcStep);
  const PlaneCubicPass<T> planePass = rowOffsets ? K::plane : &ownrResizeCubicPlaneByRows<T>;
  const CalcBorderCubicKernel<T> border = rowOffsets ? K::border : &CalcBorderCubicByRows<T>;
  const DepBorderCubicDirectKernel<T> direct =
      rowOffsets ? &DepBorderCubicDirect<T> : &DepBorderCubicDirectByRows<T>;

  // ---- Tap tables, fractions and strip counts of the three axes.
  CarveResizeWeightTables(ResizeLayout::Cubic, c.width, c.height, c.depth, &wb);
  ResizeFraction* xF = reinterpret_cast<ResizeFraction*>(wb.xWeights);
  ResizeFraction* yF = reinterpret_cast<ResizeFraction*>(wb.yWeights);
  ResizeFraction* zF = reinterpret_cast<ResizeFraction*>(wb.zWeights);
  const CubicAxisStrips sx =
      ForEachCubicTap(c.x0, c.width, c.invX, c.offX, W, [&](int32_t k, ResizeTap t) {
        wb.xIndex[k] = t.i;
        xF[k] = ResizeFraction(t.f);
      });
  const CubicAxisStrips sy =
      ForEachCubicTap(c.y0, c.height, c.invY, c.offY, H, [&](int32_t k, ResizeTap t) {
        wb.yOffset[k] = rowOffsets ? int32_t(int64_t(t.i) * srcStep) : t.i;
        yF[k] = ResizeFraction(t.f);
      });
  const CubicAxisStrips sz =
      ForEachCubicTap(c.z0, c.depth, c.invZ, c.offZ, D, [&](int32_t k, ResizeTap t) {
        wb.zOffset[k] = ResizeZEntry(job.src, t.i);
        zF[k] = ResizeFraction(t.f);
      });
  const int32_t L = sx.low, R = sx.high, Tn = sy.low, Bn = sy.high, F = sz.low, E = sz.high;
  const int32_t L1 = sx.low1, R1 = sx.high1, T1 = sy.low1, B1 = sy.high1;
  const int32_t iw = c.width - L - R, ih = c.height - Tn - Bn;
  const bool interior = iw > 0 && ih > 0;

  // ---- Row buffers, intermediate planes, weights and border buffers.
  CarveResizePlaneBlocks(ResizeLayout::Cubic, c.width, c.height, c.depth, iw, ih, &wb);
  const CubicWeightKernel weights = kCubicWeightKernels[job.interpolation - InterCubic];
  weights(xF, c.width, wb.xCubic);
  weights(yF, c.height, wb.yCubic);
  weights(zF, c.depth, wb.zCubic);
  float* rowBuf[4];
  for (int j = 0; j < 4; ++j) rowBuf[j] = reinterpret_cast<float*>(wb.rowBuf[j]);
  const int32_t S = wb.interStride;
  const int32_t* yIn = wb.yOffset + Tn;
  const int32_t* xIn = wb.xIndex + L;
  const CubicWeights* yWIn = wb.yCubic + Tn;
  const CubicWeights* xWIn = wb.xCubic + L;
  const bool buffered = CubicBorderFitsBuffer(c.width, c.height, Tn, Bn, L, R);

  // One source plane resampled into a slot: border values (when buffered) and
  // the interior intermediate plane.
  struct Slot {
    ResizeZOffset entry;
    float* border;
    float* inter;
  };
  auto resample = [&](Slot& slot, ResizeZOffset entry) {
    slot.entry = entry;
    const T* plane = PlaneOf(job.src, entry);
    if (buffered)
      border(plane, slot.border, srcStep, W, H, c.width, c.height, wb.yOffset, wb.xIndex,
             wb.yCubic, wb.xCubic, T1, B1, L1, R1, Tn, Bn, L, R);
    if (interior)
      planePass(plane, slot.inter, srcStep, S, iw, ih, yIn, xIn, yWIn, xWIn, rowBuf[0],
                rowBuf[1], rowBuf[2], rowBuf[3]);
  };
  Slot slots[4];
  for (int j = 0; j < 4; ++j)
    slots[j] = Slot{0, reinterpret_cast<float*>(wb.border[j]), reinterpret_cast<float*>(wb.inter[j])};

  // Destination plane k from the slots holding its taps i - 1 .. i + 2.
  auto blend = [&](int32_t k, const Slot* taps[4]) {
    T* region = RegionPlane(job.dst, c, k);
    const CubicWeights* w = wb.zCubic + k;
    if (buffered) {
      K::depBorder(region, dstStep, c.width, c.height, w, taps[0]->border, taps[1]->border,
                   taps[2]->border, taps[3]->border, T1, B1, L1, R1, Tn, Bn, L, R);
    } else {
      const T* planes[4];
      for (int j = 0; j < 4; ++j) planes[j] = PlaneOf(job.src, taps[j]->entry);
      direct(region, dstStep, c.width, c.height, w, planes, srcStep, W, H, wb.yOffset, wb.xIndex,
             wb.yCubic, wb.xCubic, T1, B1, L1, R1, Tn, Bn, L, R);
    }
    if (interior)
      K::depth(region + ptrdiff_t(Tn) * dstStep + L, dstStep, iw, ih, w, taps[0]->inter,
               taps[1]->inter, taps[2]->inter, taps[3]->inter, S);
  };

  // ---- Front and end border planes: taps clamped to the source planes one by
  // one, each distinct plane resampled once, from scratch for every plane.
  auto borderPlane = [&](int32_t k) {
    const ResizeZOffset i = wb.zOffset[k];
    const Slot* taps[4];
    int used = 0;
    for (int j = 0; j < 4; ++j) {
      const ResizeZOffset e = ResizeZEntry(job.src, ClampPlane(i - 1 + j, D));
      taps[j] = nullptr;
      for (int q = 0; q < used; ++q)
        if (slots[q].entry == e) taps[j] = &slots[q];
      if (!taps[j]) {
        resample(slots[used], e);
        taps[j] = &slots[used++];
      }
    }
    blend(k, taps);
  };
  for (int32_t k = 0; k < F; ++k) borderPlane(k);
  for (int32_t k = c.depth - E; k < c.depth; ++k) borderPlane(k);
  if (F >= c.depth - E) return StatusOk;

  // ---- Interior planes: slots 0 .. 3 hold source planes i - 1 .. i + 2.
  Slot* window[4] = {&slots[0], &slots[1], &slots[2], &slots[3]};
  const ResizeZOffset first = wb.zOffset[F];
  for (int j = 1; j < 4; ++j) resample(*window[j], first + j - 2);
  ResizeZOffset last = first - 1;  // the first plane counts as new
  for (int32_t k = F; k < c.depth - E; ++k) {
    const ResizeZOffset e = wb.zOffset[k];
    if (ResizeWindowIsNew(e, last)) {
      // An advance of m planes keeps 4 - m of them; the missing ones are resampled.
      const int m = 1 + ResizeWindowAdvanced(e, last, 2) + ResizeWindowAdvanced(e, last, 3) +
                    ResizeWindowAdvanced(e, last, 4);
      RotateCubicWindow(window, m);
      for (int j = 3; j >= 4 - m; --j) resample(*window[j], e + j - 1);
      last = e;
    }
    const Slot* taps[4] = {window[0], window[1], window[2], window[3]};
    blend(k, taps);
  }
  return StatusOk;
}

template Status ResizeCubicMode(const ResizeJob<uint8_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<uint16_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<float, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<uint8_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<uint16_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeCubicMode(const ResizeJob<float, LayoutPV>&, ResizeWorkBuffer&);
