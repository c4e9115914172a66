// Direct evaluation of the real spherical harmonics: straight-line polynomials
// per band in double precision, over the lanes of sh/lanes.h.
//
// Precision scheme: z^2 and the difference x^2 - y^2 are formed in single
// precision and widened; everything else (the polynomials in z^2 by Horner
// with the normalisation folded into their coefficients, Re and Im of
// (x + iy)^m by complex multiplication) is double; each value is rounded to
// float once. The rounding of z^2 is amplified by the slope of the high-order
// polynomials near the poles, so accuracy falls with the order: largest error
// against the exact basis 2e-7 at order 5, 2.2e-6 at order 15 (measured;
// per-band bounds in tests/sh/direct_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sh/lanes.h"
#include "zylr.h"

namespace sh {

// The bits of Y(0, 0) = 1 / (2 sqrt(pi)) as a float.
constexpr uint32_t kY00Bits = 0x3e906ebbu;
inline float Y00() {
  float v;
  std::memcpy(&v, &kY00Bits, sizeof v);
  return v;
}

// Per-point inputs of the band polynomials up to order L.
template <class Ln>
struct DirectPowers {
  using F = typename Ln::Float;
  using R = typename Ln::Real;
  R z;                     // z
  R w;                     // z^2, a single-precision product
  R re[SHMaxOrder + 1];    // Re((x + iy)^m), m >= 1
  R im[SHMaxOrder + 1];    // Im((x + iy)^m), m >= 1
  R zre[SHMaxOrder + 1];   // z Re((x + iy)^m), for the bands whose Q is odd
  R zim[SHMaxOrder + 1];   // z Im((x + iy)^m)

  void Compute(F x, F y, F zc, uint32_t L) {
    z = Ln::Widen(zc);
    w = Ln::Widen(zc * zc);
    re[1] = Ln::Widen(x);
    im[1] = Ln::Widen(y);
    if (L >= 2) {
      re[2] = Ln::Widen(x * x - y * y);
      im[2] = R(2.0) * re[1] * im[1];
    }
    for (uint32_t m = 3; m <= L; ++m) {
      re[m] = re[1] * re[m - 1] - im[1] * im[m - 1];
      im[m] = re[1] * im[m - 1] + im[1] * re[m - 1];
    }
    // Band l uses z Re, z Im of the orders m < l.
    for (uint32_t m = 1; m < L; ++m) {
      zre[m] = z * re[m];
      zim[m] = z * im[m];
    }
  }
};

template <class Ln>
void DirectBand0(const DirectPowers<Ln>&, const double (*)[2], typename Ln::Out* y) {
  y[0] = Ln::Narrow(typename Ln::Real(static_cast<double>(Y00())));
}

#include "sh/direct_bands.inc"

// One band: writes y[0 .. 2l] = Y(l, -l) .. Y(l, l) from powers up to order l,
// with the band's constant table k.
template <class Ln>
using DirectBandFn = void (*)(const DirectPowers<Ln>&, const double (*k)[2], typename Ln::Out*);

template <class Ln>
struct DirectBand {
  DirectBandFn<Ln> run;
  const double (*constants)[2];
  void operator()(const DirectPowers<Ln>& p, typename Ln::Out* y) const { run(p, constants, y); }
};

template <class Ln>
constexpr DirectBand<Ln> kDirectBands[] = {
    {&DirectBand0<Ln>, nullptr},     {&DirectBand1<Ln>, kBand1},   {&DirectBand2<Ln>, kBand2},
    {&DirectBand3<Ln>, kBand3},      {&DirectBand4<Ln>, kBand4},   {&DirectBand5<Ln>, kBand5},
    {&DirectBand6<Ln>, kBand6},      {&DirectBand7<Ln>, kBand7},   {&DirectBand8<Ln>, kBand8},
    {&DirectBand9<Ln>, kBand9},      {&DirectBand10<Ln>, kBand10}, {&DirectBand11<Ln>, kBand11},
    {&DirectBand12<Ln>, kBand12},    {&DirectBand13<Ln>, kBand13}, {&DirectBand14<Ln>, kBand14},
    {&DirectBand15<Ln>, kBand15}};
static_assert(sizeof(kDirectBands<ScalarLanes>) / sizeof(kDirectBands<ScalarLanes>[0]) ==
                  SHMaxOrder + 1,
              "one band function per order");

// ---- Point kernels (L <= 15, n >= 0; no checks) ----
// All bands 0..L of point i go to dst + i * stride. The SSE2 kernel takes a
// multiple of four points; both write exactly (L + 1)^2 floats per point.
void DirectPointsScalar(const float* x, const float* y, const float* z, int32_t n, float* dst,
                        ptrdiff_t stride, uint32_t L);
void DirectPointsSse2(const float* x, const float* y, const float* z, int32_t n, float* dst,
                      ptrdiff_t stride, uint32_t L);

// Band L alone, 2L + 1 floats per point, runs packed one after the other.
void BandPointsScalar(const float* x, const float* y, const float* z, int32_t n, float* dst,
                      uint32_t L);
void BandPointsSse2(const float* x, const float* y, const float* z, int32_t n, float* dst,
                    uint32_t L);

}  // namespace sh
