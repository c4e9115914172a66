// Independent reference for the Catmull-Rom, Lanczos-3 and Lagrange cubic point
// interpolation: the weights written as the textbook polynomials, sinc products
// and products over the nodes in long double, the separable window sum in long
// double, and the per-type result rules written from their definitions. The only
// single-precision steps kept are the ones that define the float members'
// weights: the square in the Catmull-Rom first and the Lagrange second weight,
// and the third of the Lanczos distance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace point_reference {

enum class Kernel { kCatmullRom, kLanczos3, kLagrange };

constexpr int Taps(Kernel k) { return k == Kernel::kLanczos3 ? 6 : 4; }

// Catmull-Rom weights of the taps at -1, 0, 1, 2 from tap 1, the point at t.
template <class F>
void CatmullRomWeights(F f, long double* w) {
  const long double t = f;
  w[0] = (-t * t * t + 2 * t * t - t) / 2;
  w[1] = (3 * t * t * t - 5 * t * t + 2) / 2;
  w[2] = (-3 * t * t * t + 4 * t * t + t) / 2;
  w[3] = (t * t * t - t * t) / 2;
  if constexpr (std::is_same_v<F, float>) {
    const float sq = f * f;  // the float members square t in single precision
    w[0] += static_cast<long double>(sq) - t * t;
  }
}

inline long double Sinc(long double x) {
  const long double pi = 3.141592653589793238462643383279503L;
  return x == 0 ? 1.0L : sinl(pi * x) / (pi * x);
}

// Lanczos-3 weights of taps at s = f + k, normalised to a sum of 1.
template <class F>
void Lanczos3Weights(F f, long double* w) {
  long double sum = 0;
  for (int k = 0; k < 6; ++k) {
    const F s = f + F(k);
    const F third = s / F(3);  // formed in the fraction type, as the members do
    w[k] = (std::fabs(static_cast<long double>(s)) < 3) ? Sinc(s) * Sinc(third) : 0.0L;
    sum += w[k];
  }
  for (int k = 0; k < 6; ++k) w[k] /= sum;
}

// Lagrange weights of the nodes -1, 0, 1, 2 at t (the point at t from tap 1).
template <class F>
void LagrangeWeights(F f, long double* w) {
  const long double t = f;
  w[0] = -t * (t - 1) * (t - 2) / 6;
  w[1] = (t + 1) * (t - 1) * (t - 2) / 2;
  w[2] = -(t + 1) * t * (t - 2) / 2;
  w[3] = (t + 1) * t * (t - 1) / 6;
  if constexpr (std::is_same_v<F, float>) {
    const float sq = f * f;  // the float members square t in single precision
    w[1] += t * t - static_cast<long double>(sq);
  }
}

template <class F>
void Weights(Kernel kernel, F f, long double* w) {
  if (kernel == Kernel::kCatmullRom)
    CatmullRomWeights(f, w);
  else if (kernel == Kernel::kLagrange)
    LagrangeWeights(f, w);
  else
    Lanczos3Weights(f, w);
}

// The interpolated value and the scale of the rounding error a double
// evaluation may make: the terms' magnitudes (rounding of the sums) and the
// samples weighted by |wx| + |wy| (a weight evaluated in double is off by a few
// units of 2^-53 absolute, not relative: sin(pi s) near a multiple of pi, the
// Horner forms near a root).
struct Value {
  long double v;
  long double magnitude;
  long double weightScale;

  long double Tolerance() const {
    const long double eps = std::numeric_limits<double>::epsilon();
    return 64 * eps * magnitude + 4 * eps * weightScale;
  }
};

// sample(j, k) gives tap k of window row j.
template <class F, class Sample>
Value Interpolate(Kernel kernel, F fx, F fy, Sample sample) {
  long double wx[6], wy[6];
  Weights(kernel, fx, wx);
  Weights(kernel, fy, wy);
  Value r{0, 0, 0};
  for (int j = 0; j < Taps(kernel); ++j)
    for (int k = 0; k < Taps(kernel); ++k) {
      const long double s = static_cast<long double>(sample(j, k));
      const long double term = wy[j] * wx[k] * s;
      r.v += term;
      r.magnitude += std::fabs(term);
      r.weightScale += std::fabs(s) * (std::fabs(wx[k]) + std::fabs(wy[j]));
    }
  return r;
}

inline int64_t FloatOrder(float f) {
  int32_t i;
  std::memcpy(&i, &f, sizeof i);
  return i < 0 ? -int64_t(i & 0x7fffffff) : int64_t(i);
}

// Allowed error: integer types exact unless the value lies within 1e-6 of a
// rounding tie; 32f within ulps units in the last place of the rounded value
// (or the double rounding scale where cancellation leaves a small result);
// 64f within the double rounding scale.
template <class T>
::testing::AssertionResult Agrees(T got, const Value& ref, int ulps) {
  const long double v = ref.v;
  if constexpr (std::is_same_v<T, double>) {
    if (std::fabs(static_cast<long double>(got) - v) <= ref.Tolerance()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << " reference " << double(v);
  } else if constexpr (std::is_same_v<T, float>) {
    const float want = std::fabs(v) < 1.1754943508222875e-38L ? 0.0f : static_cast<float>(v);
    const long double scale = ref.Tolerance();
    if (std::llabs(FloatOrder(got) - FloatOrder(want)) <= ulps ||
        std::fabs(static_cast<long double>(got) - v) <= scale)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << got << " reference " << double(v) << " (" << want << ")";
  } else {
    const long double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    const long double frac = std::fabs(v) - std::floor(std::fabs(v));
    if (v > lo - 0.5 && v < hi + 0.5 && std::fabs(frac - 0.5L) < 1e-6L)
      return ::testing::AssertionSuccess();  // too close to a tie to decide
    long double want;
    if (v > hi)
      want = hi;
    else if (v < lo)
      want = lo;
    else if (std::is_signed_v<T>)
      want = v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L);  // half away from zero
    else
      want = std::floor(v + 0.5L);  // half up
    if (static_cast<long double>(got) == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << double(got) << " want " << double(want) << " reference " << double(v);
  }
}

}  // namespace point_reference
