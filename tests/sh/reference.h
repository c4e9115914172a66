// Independent double-precision reference for the spherical-harmonic tests: the
// real orthonormal basis with the Condon-Shortley sign from the associated
// Legendre recurrence, test points and a Gauss-Legendre rule.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace shref {

constexpr double kPi = 3.14159265358979323846;

inline int Count(int L) { return (L + 1) * (L + 1); }
inline int Index(int l, int m) { return l * l + l + m; }

// Y(l, m) for l <= L at (x, y, z), index l^2 + l + m. Evaluated as the
// polynomial the library defines: D^m P_l(z) times Re / Im (x + iy)^m, so it
// also serves points that are not exactly unit vectors.
inline std::vector<double> Basis(double x, double y, double z, int L) {
  std::vector<double> out(Count(L));
  std::complex<double> power(1.0, 0.0);  // (x + iy)^m
  double doubleFactorial = 1.0;          // (2m - 1)!!
  for (int m = 0; m <= L; ++m) {
    if (m > 0) {
      power *= std::complex<double>(x, y);
      doubleFactorial *= 2 * m - 1;
    }
    // d[l] = D^m P_l(z): d[m] = (2m - 1)!!, d[m + 1] = (2m + 1) z d[m],
    // (l - m) d[l] = (2l - 1) z d[l - 1] - (l + m - 1) d[l - 2].
    std::vector<double> d(L + 1, 0.0);
    d[m] = doubleFactorial;
    if (m + 1 <= L) d[m + 1] = (2 * m + 1) * z * d[m];
    for (int l = m + 2; l <= L; ++l)
      d[l] = ((2 * l - 1) * z * d[l - 1] - (l + m - 1) * d[l - 2]) / (l - m);
    for (int l = m; l <= L; ++l) {
      double ratio = 1.0;  // (l - m)! / (l + m)!
      for (int k = l - m + 1; k <= l + m; ++k) ratio /= k;
      const double K = std::sqrt((2 * l + 1) / (4 * kPi) * ratio);
      if (m == 0) {
        out[Index(l, 0)] = K * d[l];
      } else {
        const double c = (m % 2 ? -1.0 : 1.0) * std::sqrt(2.0) * K * d[l];
        out[Index(l, m)] = c * power.real();
        out[Index(l, -m)] = c * power.imag();
      }
    }
  }
  return out;
}

struct Points {
  std::vector<float> x, y, z;
  int32_t size() const { return static_cast<int32_t>(x.size()); }
  void Add(double px, double py, double pz) {
    x.push_back(static_cast<float>(px));
    y.push_back(static_cast<float>(py));
    z.push_back(static_cast<float>(pz));
  }
};

// Random unit vectors (normalised in double, then rounded to float).
inline Points RandomUnit(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  Points p;
  while (p.size() < n) {
    const double a = g(rng), b = g(rng), c = g(rng);
    const double r = std::sqrt(a * a + b * b + c * c);
    if (r > 1e-6) p.Add(a / r, b / r, c / r);
  }
  return p;
}

// The poles, points close to them, and the equator.
inline Points Special() {
  Points p;
  p.Add(0, 0, 1);
  p.Add(0, 0, -1);
  for (double t : {1e-3, 1e-2, 5e-2}) {
    for (double phi : {0.3, 2.0, 4.5}) {
      p.Add(std::sin(t) * std::cos(phi), std::sin(t) * std::sin(phi), std::cos(t));
      p.Add(std::sin(t) * std::cos(phi), std::sin(t) * std::sin(phi), -std::cos(t));
    }
  }
  for (int k = 0; k < 16; ++k) p.Add(std::cos(k * kPi / 8), std::sin(k * kPi / 8), 0);
  p.Add(1, 0, 0);
  p.Add(0, 1, 0);
  return p;
}

inline Points Concat(const Points& a, const Points& b) {
  Points p = a;
  for (int32_t i = 0; i < b.size(); ++i) {
    p.x.push_back(b.x[i]);
    p.y.push_back(b.y[i]);
    p.z.push_back(b.z[i]);
  }
  return p;
}

// Legendre P_n(t) and its derivative (t != +-1), by the three-term recurrence.
inline void Legendre(int n, double t, double* p, double* dp) {
  double p0 = 1.0, p1 = t;
  for (int k = 2; k <= n; ++k) {
    const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  *p = p1;
  *dp = n * (t * p1 - p0) / (t * t - 1.0);
}

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on P_n).
inline void GaussLegendre(int n, std::vector<double>* nodes, std::vector<double>* weights) {
  nodes->assign(n, 0.0);
  weights->assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    double t = std::cos(kPi * (i + 0.75) / (n + 0.5)), p = 0.0, dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      Legendre(n, t, &p, &dp);
      const double step = p / dp;
      t -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    Legendre(n, t, &p, &dp);
    (*nodes)[i] = t;
    (*weights)[i] = 2.0 / ((1.0 - t * t) * dp * dp);
  }
}

}  // namespace shref
