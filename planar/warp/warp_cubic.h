// Cubic warp kernels (InterCubic, four-point Lagrange over a 4 x 4 window) for
// 8u, 16u and 32f. Per span the accumulated source positions go, rounded to
// single precision, into the coordinate buffer (x row from element 0, y row
// from element n for a span of n pixels) and the row cubic interpolator of the
// type and layout weighs them, with the box (-1, -1) .. (srcW, srcH) and the
// last column and row of the plane.
//
// Each position is held inside that box before it is rounded: a position the
// box passes is unchanged, one a stray back map puts farther out (a matrix
// with c00 = 1e-11 passes every check) takes the box edge, so every span pixel
// is written and, with the interpolator's window and table rules, every tap
// lies inside the plane.
//
// Preconditions: srcW >= 4 and srcH >= 4 (the driver runs cubic on smaller
// planes bilinear); coords holds two floats per column of the widest span.
// The SSE2 members fill the rows four positions at a time and call the SSE2
// interpolators; the scalar twins give the same bits.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_family.h"
#include "planar/warp/warp_walk.h"

// Function templates with the kernel signature (warp::KernelBody).
template <class T, class L>
warp::KernelBody WarpCubicScalar;
template <class T, class L>
warp::KernelBody WarpCubicSse2;

constexpr WarpAffineKernel ownpi_WarpAffine_C_8u_C1 = &WarpCubicSse2<uint8_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_8u_C3 = &WarpCubicSse2<uint8_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_8u_AC4 = &WarpCubicSse2<uint8_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_8u_P3 = &WarpCubicSse2<uint8_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_8u_C4 = &WarpCubicSse2<uint8_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_8u_P4 = &WarpCubicSse2<uint8_t, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_32f_C1 = &WarpCubicSse2<float, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_32f_C3 = &WarpCubicSse2<float, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_32f_AC4 = &WarpCubicSse2<float, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_32f_P3 = &WarpCubicSse2<float, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_32f_C4 = &WarpCubicSse2<float, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_32f_P4 = &WarpCubicSse2<float, planar::P4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_16u_C1 = &WarpCubicSse2<uint16_t, planar::C1>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_16u_C3 = &WarpCubicSse2<uint16_t, planar::C3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_16u_AC4 = &WarpCubicSse2<uint16_t, planar::AC4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_16u_P3 = &WarpCubicSse2<uint16_t, planar::P3>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_16u_C4 = &WarpCubicSse2<uint16_t, planar::C4>;
constexpr WarpAffineKernel ownpi_WarpAffine_C_16u_P4 = &WarpCubicSse2<uint16_t, planar::P4>;

// The family in table order (8u, 32f, 16u; C1, C3, AC4, P3, C4, P4).
constexpr WarpFamily kWarpCubicKernels = {
    ownpi_WarpAffine_C_8u_C1,  ownpi_WarpAffine_C_8u_C3,  ownpi_WarpAffine_C_8u_AC4,
    ownpi_WarpAffine_C_8u_P3,  ownpi_WarpAffine_C_8u_C4,  ownpi_WarpAffine_C_8u_P4,
    ownpi_WarpAffine_C_32f_C1, ownpi_WarpAffine_C_32f_C3, ownpi_WarpAffine_C_32f_AC4,
    ownpi_WarpAffine_C_32f_P3, ownpi_WarpAffine_C_32f_C4, ownpi_WarpAffine_C_32f_P4,
    ownpi_WarpAffine_C_16u_C1, ownpi_WarpAffine_C_16u_C3, ownpi_WarpAffine_C_16u_AC4,
    ownpi_WarpAffine_C_16u_P3, ownpi_WarpAffine_C_16u_C4, ownpi_WarpAffine_C_16u_P4};

namespace warp_cubic {

// The interpolator's box, each bound a float (beyond 2^24 rounded inward) held
// as a double: a position clamped to it in double rounds to a float inside it.
struct Hold {
  double x0, y0, x1, y1;
};

inline Hold HoldOf(int32_t xMax, int32_t yMax) {
  const planar::FloatBox b = planar::InwardFloatBox(-1, -1, xMax + 1, yMax + 1);
  return {b.x0, b.y0, b.x1, b.y1};
}

// Calls fill(xs, ys, n, x, y) to write the coordinate rows of every non-empty
// span from its first position, then row(src, dst, xs, ys, n) with dst the
// destination of the span's first pixel (for P3 and P4 an array of plane
// pointers).
template <class T, class L, class FillFn, class RowFn>
inline void WalkSpans(const void* src, void* dst, int32_t dstStep, int32_t yFirst, int32_t yLast,
                      const RowSpan* spans, const BackMatrix2x3& back, float* coords,
                      FillFn&& fill, RowFn&& row) {
  const auto s = static_cast<planar::SrcArg<T, L>>(src);
  const auto d = warp::Planes<T, L>::From(dst);
  warp::WalkRows(yFirst, yLast, spans, back,
                 [&](int64_t i, int64_t n, int32_t xStart, double x, double y) {
                   // A span lies inside the destination region: n fits its width.
                   const int32_t count = static_cast<int32_t>(n);
                   float* xs = coords;
                   float* ys = coords + count;
                   fill(xs, ys, count, x, y);
                   if constexpr (L::kPlanar) {
                     T* rows[L::kPlanes];
                     for (int p = 0; p < L::kPlanes; ++p) rows[p] = d.at(p, dstStep, i, xStart);
                     row(s, rows, xs, ys, count);
                   } else {
                     row(s, d.at(0, dstStep, i, xStart), xs, ys, count);
                   }
                 });
}

}  // namespace warp_cubic
