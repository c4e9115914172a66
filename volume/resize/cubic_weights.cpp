// Cubic weight generators: four taps at the negated signed distances
// t0 = -1 - f, t0 + 1, t0 + 2, t0 + 3 (formed in float), each weight the mode's
// polynomial of |t| in double, stored as float. Not normalised.
#include <cmath>
#include <cstdint>

#include "volume/resize/cubic_kernels.h"

namespace {

// Coefficients are the doubles nearest to the fractions written.
constexpr double kSixth = 1.0 / 6.0;

// Four-point Lagrange: a^3/2 - a^2 - a/2 + 1 and -a^3/6 + a^2 - 11a/6 + 1.
double LagrangeInner(double a) { return ((0.5 * a) * a - a - 0.5) * a + 1.0; }
double LagrangeOuter(double a) { return ((-kSixth * a) * a + a - 11.0 / 6.0) * a + 1.0; }

// Cubic B-spline (B = 1, C = 0).
double BSplineInner(double a) { return ((0.5 * a) * a - a) * a + 2.0 / 3.0; }
double BSplineOuter(double a) { return ((-kSixth * a) * a + a) * a + (4.0 / 3.0 - a - a); }

// Mitchell-Netravali with (B, C) = (0, 1/2): Catmull-Rom.
double CatmullRomInner(double a) { return (1.5 * a - 2.5) * a * a + 1.0; }
double CatmullRomOuter(double a) { return ((-0.5 * a + 2.5) * a - 4.0) * a + 2.0; }

// Mitchell-Netravali with (B, C) = (1/2, 3/10).
double BCInner(double a) { return (0.95 * a - 1.7) * a * a + 5.0 / 6.0; }
double BCOuter(double a) { return ((-23.0 / 60.0 * a + 2.0) * a - 3.4) * a + 28.0 / 15.0; }

}  // namespace

const CubicPolynomials kLagrangeCubic{LagrangeInner, LagrangeOuter};
const CubicPolynomials kBSplineCubic{BSplineInner, BSplineOuter};
const CubicPolynomials kCatmullRomCubic{CatmullRomInner, CatmullRomOuter};
const CubicPolynomials kBCCubic{BCInner, BCOuter};

template <const CubicPolynomials& P>
void CubicWeightsOf(const float* frac, int32_t n, CubicWeights* out) {
  for (int32_t k = 0; k < n; ++k) {
    const float t0 = -1.0f - frac[k];
    const float t[4] = {t0, t0 + 1.0f, t0 + 2.0f, t0 + 3.0f};
    float w[4];
    for (int j = 0; j < 4; ++j) {
      const double a = std::fabs(double(t[j]));
      w[j] = a >= 2.0 ? 0.0f : float(a < 1.0 ? P.inner(a) : P.outer(a));
    }
    out[k] = CubicWeights{w[0], w[1], w[2], w[3]};
  }
}

template void CubicWeightsOf<kLagrangeCubic>(const float*, int32_t, CubicWeights*);
template void CubicWeightsOf<kBSplineCubic>(const float*, int32_t, CubicWeights*);
template void CubicWeightsOf<kCatmullRomCubic>(const float*, int32_t, CubicWeights*);
template void CubicWeightsOf<kBCCubic>(const float*, int32_t, CubicWeights*);
