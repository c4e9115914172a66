// Bilinear kernels for 64f planes: rule E with the double allowance 1e-7,
// double fractions, double lerps per channel (plane).
#include <emmintrin.h>

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp_64f_kernels.h"
#include "planar/warp/warp_walk.h"

int32_t warp64f::BiasedIndex(double v) { return _mm_cvttsd_si32(_mm_set_sd(v + kBias)); }

namespace {

struct Tap64 {
  int32_t index;
  double frac;
};

// Rule E in double: i = trunc(v + 1e-7), fraction v - i; at or past the last
// column the last two columns with fraction 1. The position is first held
// within half a pixel of the plane (unchanged inside it), so a stray back map
// reads only plane pixels and the fraction stays in [-0.5, 1].
inline Tap64 TapE64(double v, int32_t vMax) {
  const double held = warp::ClampPosition(v, -warp::kBilinearMargin, vMax + warp::kBilinearMargin);
  const int32_t i = warp64f::BiasedIndex(held);
  if (i < vMax) return {i, held - i};
  return {vMax - 1, 1.0};
}

inline double Lerp2(double a, double b, double c, double d, double fx, double fy) {
  const double top = a + (b - a) * fx;
  const double bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

}  // namespace

template <class L>
void WarpLinear64f(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                   int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                   int32_t yMax, float*) {
  constexpr int kElements = L::kPlanar ? 1 : L::kWritten;
  const auto s = warp::Planes<const double, L>::From(src);
  const auto d = warp::Planes<double, L>::From(dst);
  const double stepX = back->b00, stepY = back->b10;
  warp::WalkRows(
      yFirst, yLast, spans, *back, [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
        for (int64_t k = 0; k < n; ++k) {
          const Tap64 tx = TapE64(x, xMax), ty = TapE64(y, yMax);
          for (int p = 0; p < L::kPlanes; ++p) {
            const double* a = s.at(p, srcStep, ty.index, tx.index);
            const double* c = planar::RowAt(a, srcStep, 1);
            double* out = d.at(p, dstStep, row, xStart + k);
            for (int e = 0; e < kElements; ++e)
              out[e] = Lerp2(a[e], a[e + L::kStride], c[e], c[e + L::kStride], tx.frac, ty.frac);
          }
          x += stepX;
          y += stepY;
        }
      });
}

template warp::KernelBody WarpLinear64f<planar::C1>;
template warp::KernelBody WarpLinear64f<planar::C3>;
template warp::KernelBody WarpLinear64f<planar::AC4>;
template warp::KernelBody WarpLinear64f<planar::P3>;
template warp::KernelBody WarpLinear64f<planar::C4>;
template warp::KernelBody WarpLinear64f<planar::P4>;
