// SSE2 row cubic interpolators.
//
// 8u: window starts, table positions and the box test of four points at a
// time. One-element pixels (C1, P3, P4) weigh four points side by side when all
// four are inside; pixels of three or four channels weigh one point with the
// channels side by side. Both take the row sums with pmaddwd on the Q14 table
// weights and keep integer sums, so any grouping gives the scalar bits.
// 16u and 32f: one point at a time; the weights of each axis come from one
// four-lane polynomial, and the products and sums keep the scalar grouping.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "planar/interp/row_cubic.h"
#include "planar/interp/row_cubic_step.h"
#include "planar/interp/cubic_sse2.h"

namespace {

using row_cubic::BoxF;
using namespace cubic_sse2;

inline void Store24(uint8_t* p, int32_t v) {
  const uint16_t low = uint16_t(uint32_t(v));
  std::memcpy(p, &low, 2);
  p[2] = uint8_t(uint32_t(v) >> 16);
}

// ---- 8u: four points' windows -------------------------------------------------

struct BoxVectors {
  __m128 x0, y0, x1, y1;
};
inline BoxVectors Broadcast(const BoxF& b) {
  return {_mm_set1_ps(b.x0), _mm_set1_ps(b.y0), _mm_set1_ps(b.x1), _mm_set1_ps(b.y1)};
}

// As row_cubic::WindowStart in every lane.
inline __m128i WindowStart4(__m128 v, __m128i lastMinus2) {
  const __m128i zero = _mm_setzero_si128();
  __m128i s = _mm_cvttps_epi32(v);
  const __m128i over = _mm_cmpgt_epi32(s, lastMinus2);
  s = _mm_or_si128(_mm_and_si128(over, lastMinus2), _mm_andnot_si128(over, s));
  s = _mm_add_epi32(s, _mm_cmpgt_epi32(s, zero));  // one back where above 0
  return _mm_andnot_si128(_mm_cmplt_epi32(s, zero), s);
}

// As row_cubic::TablePosition in every lane; a NaN lane (a padded or skipped
// point) comes out as 0.
inline __m128i TablePosition4(__m128 d) {
  __m128 u = _mm_mul_ps(d, _mm_load_ps(CubTabDelta));
  u = _mm_min_ps(_mm_max_ps(u, _mm_setzero_ps()), _mm_set1_ps(float(kCubTabLast)));
  return _mm_cvtps_epi32(u);
}

struct Group {
  alignas(16) int32_t sx[4];
  alignas(16) int32_t sy[4];
  alignas(16) int32_t ux[4];
  alignas(16) int32_t uy[4];
  int inside;  // bit k: point k passed the box
};

inline Group PlaceGroup(const float* xs, const float* ys, const BoxVectors& box,
                        __m128i xLastMinus2, __m128i yLastMinus2) {
  const __m128 x = _mm_loadu_ps(xs), y = _mm_loadu_ps(ys);
  const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, box.x0), _mm_cmple_ps(x, box.x1)),
                               _mm_and_ps(_mm_cmpge_ps(y, box.y0), _mm_cmple_ps(y, box.y1)));
  Group g;
  g.inside = _mm_movemask_ps(in);
  const __m128i sx = WindowStart4(x, xLastMinus2), sy = WindowStart4(y, yLastMinus2);
  _mm_store_si128(reinterpret_cast<__m128i*>(g.sx), sx);
  _mm_store_si128(reinterpret_cast<__m128i*>(g.sy), sy);
  _mm_store_si128(reinterpret_cast<__m128i*>(g.ux),
                  TablePosition4(_mm_sub_ps(x, _mm_cvtepi32_ps(sx))));
  _mm_store_si128(reinterpret_cast<__m128i*>(g.uy),
                  TablePosition4(_mm_sub_ps(y, _mm_cvtepi32_ps(sy))));
  return g;
}

// The last n < 4 points of a row, padded with NaN.
inline Group PlaceTail(const float* xs, const float* ys, int32_t n, const BoxVectors& box,
                       __m128i xLastMinus2, __m128i yLastMinus2) {
  alignas(16) float x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = k < n ? xs[k] : std::numeric_limits<float>::quiet_NaN();
    y[k] = k < n ? ys[k] : std::numeric_limits<float>::quiet_NaN();
  }
  return PlaceGroup(x, y, box, xLastMinus2, yLastMinus2);
}

// Table entries {a, b} of positions u (near) and 1536 - u (far), one per lane.
inline int32_t NearEntry(int32_t u) { return Load32(&CUB_TABLE[size_t(u)]); }
inline int32_t FarEntry(int32_t u) { return Load32(&CUB_TABLE[size_t(kCubTabLast - u)]); }
inline __m128i SwapHalves(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
}

// Horizontal pair sums of two madd results: [a0 + a1, a2 + a3, b0 + b1, b2 + b3].
inline __m128i PairSums(__m128i a, __m128i b) {
  const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Four Q6 row values per lane (rows 0 .. 3) weighed in y: near holds {wy0, wy1}
// pairs, far {wy3, wy2}; returns the saturated levels in the low four bytes.
inline int32_t Levels4(const __m128i rows[4], __m128i near, __m128i far) {
  const __m128i r01 =
      _mm_unpacklo_epi16(_mm_packs_epi32(rows[0], rows[0]), _mm_packs_epi32(rows[1], rows[1]));
  const __m128i r32 =
      _mm_unpacklo_epi16(_mm_packs_epi32(rows[3], rows[3]), _mm_packs_epi32(rows[2], rows[2]));
  const __m128i v = _mm_add_epi32(_mm_madd_epi16(r01, near), _mm_madd_epi16(r32, far));
  const __m128i level = _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(0x80000)), 20);
  const __m128i words = _mm_packs_epi32(level, level);
  return _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
}

// Weights of four points side by side: x taps of points 0, 1 and 2, 3 as int16
// quadruples, y pairs as in Levels4.
struct GroupWeights {
  __m128i x01, x23, yNear, yFar;
};
inline GroupWeights WeighGroup(const Group& g) {
  const __m128i xn = _mm_setr_epi32(NearEntry(g.ux[0]), NearEntry(g.ux[1]), NearEntry(g.ux[2]),
                                    NearEntry(g.ux[3]));
  const __m128i xf = SwapHalves(_mm_setr_epi32(FarEntry(g.ux[0]), FarEntry(g.ux[1]),
                                               FarEntry(g.ux[2]), FarEntry(g.ux[3])));
  GroupWeights w;
  w.x01 = _mm_unpacklo_epi32(xn, xf);
  w.x23 = _mm_unpackhi_epi32(xn, xf);
  w.yNear = _mm_setr_epi32(NearEntry(g.uy[0]), NearEntry(g.uy[1]), NearEntry(g.uy[2]),
                           NearEntry(g.uy[3]));
  w.yFar = _mm_setr_epi32(FarEntry(g.uy[0]), FarEntry(g.uy[1]), FarEntry(g.uy[2]),
                          FarEntry(g.uy[3]));
  return w;
}

// Four points of one plane; tap[k] is point k's first tap, all inside the plane.
inline int32_t CubicGroup(const uint8_t* const tap[4], int32_t step, const GroupWeights& w) {
  const __m128i zero = _mm_setzero_si128();
  __m128i rows[4];
  for (int r = 0; r < 4; ++r) {
    const __m128i px = _mm_setr_epi32(
        Load32(planar::RowAt(tap[0], step, r)), Load32(planar::RowAt(tap[1], step, r)),
        Load32(planar::RowAt(tap[2], step, r)), Load32(planar::RowAt(tap[3], step, r)));
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(px, zero), w.x01);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(px, zero), w.x23);
    rows[r] = _mm_srai_epi32(PairSums(lo, hi), 8);
  }
  return Levels4(rows, w.yNear, w.yFar);
}

// The four pixels of one window row, 4 bytes each (three-channel pixels get a
// fourth byte from the next pixel of the window, or zero for the last).
template <int Stride>
inline __m128i LoadWindowRow(const uint8_t* p) {
  if constexpr (Stride == 4) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm_setr_epi32(Load32(p), Load32(p + 3), Load32(p + 6),
                          int32_t(uint32_t(Load32(p + 8)) >> 8));
  }
}

// One point with its channels side by side; levels of channels 0 .. 3 in the
// low four bytes.
template <int Stride>
inline int32_t CubicPixel(const uint8_t* tap, int32_t step, int32_t ux, int32_t uy) {
  const row_cubic::Q14Weights wx = row_cubic::TableWeights(ux);
  const __m128i w02 = _mm_set1_epi32(int32_t(uint32_t(uint16_t(wx.w[0])) |
                                             (uint32_t(uint16_t(wx.w[2])) << 16)));
  const __m128i w13 = _mm_set1_epi32(int32_t(uint32_t(uint16_t(wx.w[1])) |
                                             (uint32_t(uint16_t(wx.w[3])) << 16)));
  const __m128i zero = _mm_setzero_si128();
  __m128i rows[4];
  for (int r = 0; r < 4; ++r) {
    const __m128i px = LoadWindowRow<Stride>(planar::RowAt(tap, step, r));
    const __m128i lo = _mm_unpacklo_epi8(px, zero);  // taps 0, 1
    const __m128i hi = _mm_unpackhi_epi8(px, zero);  // taps 2, 3
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(lo, hi), w02),
                                      _mm_madd_epi16(_mm_unpackhi_epi16(lo, hi), w13));
    rows[r] = _mm_srai_epi32(sum, 8);
  }
  return Levels4(rows, _mm_set1_epi32(NearEntry(uy)), _mm_set1_epi32(FarEntry(uy)));
}

template <class L>
void Row8u(planar::SrcArg<uint8_t, L> src, int32_t step,
           planar::DstArg<uint8_t, L> dst, const float* xs, const float* ys,
           int32_t count, const BoxF& box, int32_t xLast, int32_t yLast) {
  const uint8_t* const* srcPlanes;
  uint8_t* const* dstPlanes;
  if constexpr (L::kPlanar) {
    srcPlanes = src;
    dstPlanes = dst;
  } else {
    srcPlanes = &src;
    dstPlanes = &dst;
  }
  const BoxVectors boxv = Broadcast(box);
  const __m128i xLastMinus2 = _mm_set1_epi32(xLast - 2), yLastMinus2 = _mm_set1_epi32(yLast - 2);
  for (int32_t i = 0; i < count; i += 4) {
    // Whole groups are read in place (a copy stored lane by lane and read as
    // one vector would stall the load); the last points are padded with NaN,
    // which no box holds.
    const int32_t n = std::min<int32_t>(4, count - i);
    const Group g = n == 4 ? PlaceGroup(xs + i, ys + i, boxv, xLastMinus2, yLastMinus2)
                           : PlaceTail(xs + i, ys + i, n, boxv, xLastMinus2, yLastMinus2);
    if (g.inside == 0) continue;
    if constexpr (L::kStride == 1) {
      if (g.inside == 15) {
        const GroupWeights w = WeighGroup(g);
        ptrdiff_t first[4];
        for (int k = 0; k < 4; ++k) first[k] = ptrdiff_t(g.sy[k]) * step + g.sx[k];
        for (int p = 0; p < L::kPlanes; ++p) {
          const uint8_t* const tap[4] = {srcPlanes[p] + first[0], srcPlanes[p] + first[1],
                                         srcPlanes[p] + first[2], srcPlanes[p] + first[3]};
          Store32(dstPlanes[p] + i, CubicGroup(tap, step, w));
        }
      } else {
        for (int k = 0; k < n; ++k)
          if (g.inside & (1 << k))
            row_cubic::CubicPoint(srcPlanes, step, dstPlanes, i + k, xs[i + k], ys[i + k], xLast,
                                  yLast, 1, 1, L::kPlanes);
      }
    } else {
      for (int k = 0; k < n; ++k) {
        if (!(g.inside & (1 << k))) continue;
        const uint8_t* tap = planar::RowAt(src, step, g.sy[k]) + ptrdiff_t(g.sx[k]) * L::kStride;
        const int32_t levels = CubicPixel<L::kStride>(tap, step, g.ux[k], g.uy[k]);
        uint8_t* out = dst + ptrdiff_t(i + k) * L::kStride;
        if constexpr (L::kWritten == 4)
          Store32(out, levels);
        else
          Store24(out, levels);
      }
    }
  }
}

// ---- 16u and 32f ---------------------------------------------------------------

template <class T, class L>
void RowFloat(planar::SrcArg<T, L> src, int32_t step, planar::DstArg<T, L> dst,
              const float* xs, const float* ys, int32_t count, const BoxF& box, int32_t xLast,
              int32_t yLast) {
  for (int32_t i = 0; i < count; ++i) {
    const float x = xs[i], y = ys[i];
    if (!row_cubic::Inside(box, x, y)) continue;
    const row_cubic::Window w = row_cubic::PlaceWindow(x, y, xLast, yLast);
    const __m128 wx = Weights4(w.dx - CUB_COEFF[0]);
    const __m128 wy = Weights4(w.dy - CUB_COEFF[0]);
    if constexpr (L::kPlanar) {
      const ptrdiff_t first = ptrdiff_t(w.sy) * step + ptrdiff_t(w.sx) * ptrdiff_t(sizeof(T));
      for (int p = 0; p < L::kPlanes; ++p) {
        const T* tap = reinterpret_cast<const T*>(reinterpret_cast<const char*>(src[p]) + first);
        row_cubic::Store(dst[p] + i, CubicElement(tap, step, wx, wy));
      }
    } else if constexpr (L::kStride == 1) {
      const T* tap = planar::RowAt(src, step, w.sy) + w.sx;
      row_cubic::Store(dst + i, CubicElement(tap, step, wx, wy));
    } else {
      const __m128 bx[4] = {Splat<0>(wx), Splat<1>(wx), Splat<2>(wx), Splat<3>(wx)};
      const __m128 by[4] = {Splat<0>(wy), Splat<1>(wy), Splat<2>(wy), Splat<3>(wy)};
      const T* tap = planar::RowAt(src, step, w.sy) + ptrdiff_t(w.sx) * L::kStride;
      StoreChannels<L::kWritten>(dst + ptrdiff_t(i) * L::kStride,
                                 CubicChannels<L::kStride>(tap, step, bx, by));
    }
  }
}

}  // namespace

template <class T, class L>
void RowCubicSse2(planar::SrcArg<T, L> src, int32_t srcStep,
                  planar::DstArg<T, L> dst, const float* xs, const float* ys,
                  int32_t count, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                  int32_t xLast, int32_t yLast) {
  const BoxF box = row_cubic::MakeBox(xMin, yMin, xMax, yMax);
  if constexpr (std::is_same_v<T, uint8_t>)
    Row8u<L>(src, srcStep, dst, xs, ys, count, box, xLast, yLast);
  else
    RowFloat<T, L>(src, srcStep, dst, xs, ys, count, box, xLast, yLast);
}

namespace {

// The fixed-layout kernels behind the stride and plane-count forms.
template <class T, class L>
void PixelShape(const T* src, int32_t srcStep, T* dst, const float* xs, const float* ys,
                int32_t count, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                int32_t xLast, int32_t yLast, int32_t, int32_t) {
  RowCubicSse2<T, L>(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast, yLast);
}
template <class T, class L>
void PlaneShape(const T* const* src, int32_t srcStep, T* const* dst, const float* xs,
                const float* ys, int32_t count, int32_t xMin, int32_t yMin, int32_t xMax,
                int32_t yMax, int32_t xLast, int32_t yLast, int32_t) {
  RowCubicSse2<T, L>(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast, yLast);
}

template <class T>
RowCubicPixelKernel<T> PixelBody(int32_t stride, int32_t channels) {
  if (stride == 1 && channels == 1) return &PixelShape<T, planar::C1>;
  if (stride == 3 && channels == 3) return &PixelShape<T, planar::C3>;
  if (stride == 4 && channels == 4) return &PixelShape<T, planar::C4>;
  if (stride == 4 && channels == 3) return &PixelShape<T, planar::AC4>;
  return &RowCubicPixelScalar<T>;
}
template <class T>
RowCubicPlaneKernel<T> PlaneBody(int32_t planes) {
  if (planes == 3) return &PlaneShape<T, planar::P3>;
  if (planes == 4) return &PlaneShape<T, planar::P4>;
  return &RowCubicPlaneScalar<T>;
}

}  // namespace

template <class T>
void RowCubicPixelSse2(const T* src, int32_t srcStep, T* dst, const float* xs,
                       const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                       int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                       int32_t stride, int32_t channels) {
  PixelBody<T>(stride, channels)(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax,
                                 xLast, yLast, stride, channels);
}

template <class T>
void RowCubicPlaneSse2(const T* const* src, int32_t srcStep, T* const* dst, const float* xs,
                       const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                       int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                       int32_t planes) {
  PlaneBody<T>(planes)(src, srcStep, dst, xs, ys, count, xMin, yMin, xMax, yMax, xLast, yLast,
                       planes);
}

// Explicitly instantiating these records instantiates the kernels.
template <class T>
struct Sse2LayoutKernels {
  static constexpr RowCubicKernel<T, planar::C1> kC1 = &RowCubicSse2<T, planar::C1>;
  static constexpr RowCubicKernel<T, planar::C3> kC3 = &RowCubicSse2<T, planar::C3>;
  static constexpr RowCubicKernel<T, planar::C4> kC4 = &RowCubicSse2<T, planar::C4>;
  static constexpr RowCubicKernel<T, planar::AC4> kAC4 = &RowCubicSse2<T, planar::AC4>;
  static constexpr RowCubicKernel<T, planar::P3> kP3 = &RowCubicSse2<T, planar::P3>;
  static constexpr RowCubicKernel<T, planar::P4> kP4 = &RowCubicSse2<T, planar::P4>;
};
template struct Sse2LayoutKernels<uint8_t>;
template struct Sse2LayoutKernels<uint16_t>;
template struct Sse2LayoutKernels<float>;

template <class T>
struct Sse2ShapeKernels {
  static constexpr RowCubicPixelKernel<T> kPixel = &RowCubicPixelSse2<T>;
  static constexpr RowCubicPlaneKernel<T> kPlane = &RowCubicPlaneSse2<T>;
};
template struct Sse2ShapeKernels<uint16_t>;
template struct Sse2ShapeKernels<float>;
