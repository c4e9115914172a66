// Linear mode body of the resize driver: per-axis tap tables and strip counts,
// border planes resized in two dimensions from the first or last source plane,
// and interior planes blended along z from a window of two resampled source
// planes that moves forward only when a destination plane needs new ones.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "volume/resize/border_linear.h"
#include "volume/resize/linear_kernels.h"
#include "volume/resize/resize_driver.h"

namespace {

// The kernel of each role, by sample type.
template <class T>
struct LinearModeKernels;
template <>
struct LinearModeKernels<uint8_t> {
  static constexpr ResizeLayout layout = ResizeLayout::Linear8u;
  static constexpr CalcBorderLinear2DKernel<uint8_t> border2D = ownpi_CalcBorder8plL;
  static constexpr PlaneLinearPass2<uint8_t> plane2D = ownResize8plL2;
  static constexpr CalcBorderLinearKernel<uint8_t> border = ownpr_CalcBorder8plL;
  static constexpr PlaneLinearPass<uint8_t> plane = ownrResize8plL;
  static constexpr DepBorderLinearKernel<uint8_t> depBorder = ownpr_DepBorder8plL;
  static constexpr DepLinearKernel<uint8_t> depth = ownpr_DepLinear8pl;
};
template <>
struct LinearModeKernels<uint16_t> {
  static constexpr ResizeLayout layout = ResizeLayout::LinearFloat;
  static constexpr CalcBorderLinear2DKernel<uint16_t> border2D = ownpi_CalcBorder16plL;
  static constexpr PlaneLinearPass2<uint16_t> plane2D = ownResize16plL2;
  static constexpr CalcBorderLinearKernel<uint16_t> border = ownpr_CalcBorder16plL;
  static constexpr PlaneLinearPass<uint16_t> plane = ownrResize16plL;
  static constexpr DepBorderLinearKernel<uint16_t> depBorder = ownpr_DepBorder16plL;
  static constexpr DepLinearKernel<uint16_t> depth = ownpr_DepLinear16pl;
};
template <>
struct LinearModeKernels<float> {
  static constexpr ResizeLayout layout = ResizeLayout::LinearFloat;
  static constexpr CalcBorderLinear2DKernel<float> border2D = ownpi_CalcBorder32plL;
  static constexpr PlaneLinearPass2<float> plane2D = ownResize32plL2;
  static constexpr CalcBorderLinearKernel<float> border = ownpr_CalcBorder32plL;
  static constexpr PlaneLinearPass<float> plane = ownrResize32plL;
  static constexpr DepBorderLinearKernel<float> depBorder = ownpr_DepBorder32plL;
  static constexpr DepLinearKernel<float> depth = ownpr_DepLinear32pl;
};

// ---- Tables ----------------------------------------------------------------------

// c' of destination position d, measured from the first sample centre. The 8u
// Q14 tables and the float fraction tables each keep their own association.
template <class T>
double TapCoord(int32_t d, double inv, double off) {
  if constexpr (std::is_same_v<T, uint8_t>)
    return (d + 0.5) * inv + (off - 0.5);
  else
    return (d + 0.5) * inv + off - 0.5;
}

// Positions whose taps leave the source: c' < 0 at the start, c' >= size - 1
// at the end. c' grows with d, so each is one run.
struct AxisStrips {
  int32_t low, high;
};

// Visits every position of an axis with its tap (c' clamped into the source, so
// that ill-conditioned factors cannot index outside it) and counts the strips.
template <class T, class Visit>
AxisStrips ForEachTap(int32_t a0, int32_t n, double inv, double off, int32_t size, Visit visit) {
  AxisStrips s{0, 0};
  for (int32_t k = 0; k < n; ++k) {
    const double c = ClampResizeTapCoord(TapCoord<T>(a0 + k, inv, off), size);
    if (c < 0) ++s.low;
    if (c >= size - 1) ++s.high;
    visit(k, ResizeTapOf(c));
  }
  return s;
}

template <class T>
AxisStrips CountStrips(int32_t a0, int32_t n, double inv, double off, int32_t size) {
  return ForEachTap<T>(a0, n, inv, off, size, [](int32_t, ResizeTap) {});
}

// Q14 weight of a fraction: 0 .. 16384 (16384 only within about 6e-12 of 1).
inline uint16_t Q14Of(double f) { return uint16_t(int32_t(f * 16384 + 1e-7)); }

inline void SetWeight(ResizeWeightQ14Pair* w, double f) {
  const uint16_t q = Q14Of(f);
  *w = ResizeWeightQ14Pair{int16_t(16384 - q), int16_t(q)};
}
inline void SetWeight(uint16_t* w, double f) { *w = Q14Of(f); }
inline void SetWeight(float* w, double f) { *w = float(f); }

// The 8u column and row tables move forward within their blocks when the first
// positions lie before the first sample, so that the first interior entry sits
// 16 bytes into the block; fraction tables start at their blocks.
template <class T>
LinearXWeight<T>* XWeightTable(uint8_t* block, int32_t leading) {
  if constexpr (std::is_same_v<T, uint8_t>)
    return ResizeQ14ColumnTable(block, leading);
  else
    return reinterpret_cast<float*>(block);
}
template <class T>
LinearYWeight<T>* YWeightTable(uint8_t* block, int32_t leading) {
  if constexpr (std::is_same_v<T, uint8_t>)
    return ResizeQ14RowTable(block, leading);
  else
    return reinterpret_cast<float*>(block);
}

}  // namespace

template <class T, class Layout>
Status ResizeLinearMode(const ResizeJob<T, Layout>& job, ResizeWorkBuffer& wb) {
  using K = LinearModeKernels<T>;
  using Inter = LinearInter<T>;
  using Border = LinearBorder<T>;
  const ResizeContext& c = job.ctx;
  const int32_t W = job.srcSize.width, H = job.srcSize.height, D = job.srcSize.depth;
  const int32_t srcStep = job.src.step, dstStep = job.dst.step;

  // Planes whose row offsets overflow int32 keep row indices in ResizeYOffset
  // and take the passes that address rows from them.
  const bool rowOffsets = ResizeRowOffsetsFit(H, srcStep);
  const CalcBorderLinear2DKernel<T> border2D =
      rowOffsets ? K::border2D : &CalcBorderLinear2DByRows<T>;
  const PlaneLinearPass2<T> plane2D = rowOffsets ? K::plane2D : &ownResizeLinearPlane2ByRows<T>;
  const CalcBorderLinearKernel<T> border = rowOffsets ? K::border : &CalcBorderLinearByRows<T>;
  const PlaneLinearPass<T> planePass = rowOffsets ? K::plane : &ownrResizeLinearPlaneByRows<T>;

  // ---- Tap tables and strip counts of the three axes.
  CarveResizeWeightTables(K::layout, c.width, c.height, c.depth, &wb);
  LinearXWeight<T>* xW =
      XWeightTable<T>(wb.xWeights, CountStrips<T>(c.x0, c.width, c.invX, c.offX, W).low);
  LinearYWeight<T>* yW =
      YWeightTable<T>(wb.yWeights, CountStrips<T>(c.y0, c.height, c.invY, c.offY, H).low);
  LinearYWeight<T>* zW = reinterpret_cast<LinearYWeight<T>*>(wb.zWeights);
  const AxisStrips sx =
      ForEachTap<T>(c.x0, c.width, c.invX, c.offX, W, [&](int32_t k, ResizeTap t) {
        wb.xIndex[k] = t.i;
        SetWeight(xW + k, t.f);
      });
  const AxisStrips sy =
      ForEachTap<T>(c.y0, c.height, c.invY, c.offY, H, [&](int32_t k, ResizeTap t) {
        wb.yOffset[k] = rowOffsets ? int32_t(int64_t(t.i) * srcStep) : t.i;
        SetWeight(yW + k, t.f);
      });
  const AxisStrips sz =
      ForEachTap<T>(c.z0, c.depth, c.invZ, c.offZ, D, [&](int32_t k, ResizeTap t) {
        wb.zOffset[k] = ResizeZEntry(job.src, t.i);
        SetWeight(zW + k, t.f);
      });
  const int32_t L = sx.low, R = sx.high, Tn = sy.low, Bn = sy.high, F = sz.low, E = sz.high;
  const int32_t iw = c.width - L - R, ih = c.height - Tn - Bn;
  const bool interior = iw > 0 && ih > 0;

  // ---- Row buffers, intermediate planes and border buffers for the interior.
  CarveResizePlaneBlocks(K::layout, c.width, c.height, c.depth, iw, ih, &wb);
  Inter* rowBuf0 = reinterpret_cast<Inter*>(wb.rowBuf[0]);
  Inter* rowBuf1 = reinterpret_cast<Inter*>(wb.rowBuf[1]);
  const int32_t S = wb.interStride;
  const int32_t* yIn = wb.yOffset + Tn;
  const int32_t* xIn = wb.xIndex + L;
  const LinearYWeight<T>* yWIn = yW + Tn;
  const LinearXWeight<T>* xWIn = xW + L;
  auto interiorOf = [&](T* region) { return region + ptrdiff_t(Tn) * dstStep + L; };

  // ---- Front and end border planes: both z taps on the first or last plane.
  auto resize2D = [&](int32_t k, const T* plane) {
    T* region = RegionPlane(job.dst, c, k);
    border2D(plane, region, srcStep, dstStep, W, H, c.width, c.height, wb.yOffset, wb.xIndex,
                yW, xW, Tn, Bn, L, R);
    if (interior)
      plane2D(plane, interiorOf(region), srcStep, dstStep, iw, ih, yIn, xIn, yWIn, xWIn,
                 rowBuf0, rowBuf1);
  };
  const T* firstPlane = PlaneOf(job.src, ResizeZEntry(job.src, 0));
  const T* lastPlane = PlaneOf(job.src, ResizeZEntry(job.src, D - 1));
  for (int32_t k = 0; k < F; ++k) resize2D(k, firstPlane);
  for (int32_t k = c.depth - E; k < c.depth; ++k) resize2D(k, lastPlane);
  if (F >= c.depth - E) return StatusOk;

  // ---- Interior planes: a window of two resampled source planes.
  struct Slot {
    Border* border;
    Inter* inter;
  };
  Slot a{reinterpret_cast<Border*>(wb.border[0]), reinterpret_cast<Inter*>(wb.inter[0])};
  Slot b{reinterpret_cast<Border*>(wb.border[1]), reinterpret_cast<Inter*>(wb.inter[1])};
  auto resample = [&](ResizeZOffset entry, const Slot& slot) {
    const T* plane = PlaneOf(job.src, entry);
    border(plane, slot.border, srcStep, W, H, c.width, c.height, wb.yOffset, wb.xIndex, yW, xW,
              Tn, Bn, L, R);
    if (interior)
      planePass(plane, slot.inter, srcStep, S, iw, ih, yIn, xIn, yWIn, xWIn, rowBuf0, rowBuf1);
  };
  resample(wb.zOffset[F], b);
  ResizeZOffset last = wb.zOffset[F] - 1;  // the first plane counts as new
  for (int32_t k = F; k < c.depth - E; ++k) {
    const ResizeZOffset e = wb.zOffset[k];
    if (ResizeWindowIsNew(e, last)) {
      resample(e + 1, a);
      if (ResizeWindowAdvanced(e, last, 2)) resample(e, b);
      std::swap(a, b);  // a: plane e, b: plane e + 1
      last = e;
    }
    T* region = RegionPlane(job.dst, c, k);
    K::depBorder(region, dstStep, c.width, c.height, zW[k], a.border, b.border, Tn, Bn, L, R);
    if (interior) K::depth(interiorOf(region), dstStep, iw, ih, zW[k], a.inter, b.inter, S);
  }
  return StatusOk;
}

template Status ResizeLinearMode(const ResizeJob<uint8_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<uint16_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<float, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<uint8_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<uint16_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeLinearMode(const ResizeJob<float, LayoutPV>&, ResizeWorkBuffer&);
