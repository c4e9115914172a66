// What the cubic remap and warp benchmarks set the library beside: a plain
// per-pixel Lagrange cubic (the weights of each point evaluated in float, the
// 16 taps summed, no table, no vectors) and a double-precision reference of
// OpenCV's cubic (Keys, a = -0.75) for judging OpenCV against its own kernel.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "tests/planar/support/lagrange_reference.h"

namespace cubic_bench {

// Interleaved plane of cn channels, rows of width pixels without padding.
template <class T>
struct PlaneView {
  const T* data;
  int32_t width, height, cn;
  double at(int32_t x, int32_t y, int32_t c) const {
    return double(data[(size_t(y) * width + x) * cn + c]);
  }
};

template <class T>
T StoreRounded(float v) {
  if constexpr (std::is_floating_point_v<T>) {
    return v;
  } else {
    const float hi = float(std::numeric_limits<T>::max());
    return T(std::lrint(std::min(std::max(v, 0.0f), hi)));
  }
}

// Lagrange weights of nodes -1, 0, 1, 2 at t, in float.
inline void LagrangeWeights(float t, float w[4]) {
  w[0] = -t * (t - 1) * (t - 2) / 6;
  w[1] = (t + 1) * (t - 1) * (t - 2) / 2;
  w[2] = -(t + 1) * t * (t - 2) / 2;
  w[3] = (t + 1) * t * (t - 1) / 6;
}

// One point (x, y) inside the plane into out[0 .. cn - 1]: the window one
// column before the point's, held inside the plane.
template <class T>
void PlainLagrange(const T* src, int32_t width, int32_t height, int32_t cn, float x, float y,
                   T* out) {
  const int32_t sx = std::min(std::max(int32_t(x) - 1, 0), width - 4);
  const int32_t sy = std::min(std::max(int32_t(y) - 1, 0), height - 4);
  float wx[4], wy[4];
  LagrangeWeights(x - float(sx + 1), wx);
  LagrangeWeights(y - float(sy + 1), wy);
  for (int32_t c = 0; c < cn; ++c) {
    float v = 0;
    for (int r = 0; r < 4; ++r) {
      const T* p = src + (size_t(sy + r) * width + sx) * cn + c;
      v += wy[r] * (wx[0] * float(p[0]) + wx[1] * float(p[cn]) + wx[2] * float(p[2 * cn]) +
                    wx[3] * float(p[3 * cn]));
    }
    out[c] = StoreRounded<T>(v);
  }
}

// Keys' cubic with a = -0.75 at (x, y), window floor(x) - 1 .. floor(x) + 2,
// in double; the caller keeps the window inside the plane.
template <class T>
double KeysAt(const PlaneView<T>& p, double x, double y, int32_t c) {
  auto weights = [](double t, double w[4]) {
    const double a = -0.75;
    auto near = [&](double d) { return ((a + 2) * d - (a + 3)) * d * d + 1; };
    auto far = [&](double d) { return ((a * d - 5 * a) * d + 8 * a) * d - 4 * a; };
    w[0] = far(1 + t);
    w[1] = near(t);
    w[2] = near(1 - t);
    w[3] = far(2 - t);
  };
  const int32_t i = int32_t(std::floor(x)), j = int32_t(std::floor(y));
  double wx[4], wy[4];
  weights(x - i, wx);
  weights(y - j, wy);
  double v = 0;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) v += wy[r] * wx[k] * p.at(i - 1 + k, j - 1 + r, c);
  return v;
}

// The value an integer result stands for: the reference clamped to the range.
template <class T>
double Clamped(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return v;
  } else {
    return std::min(std::max(v, 0.0), double(std::numeric_limits<T>::max()));
  }
}

// Mean and largest |result - reference| over the points fed to Add.
struct ErrorSum {
  double sum = 0, largest = 0;
  size_t n = 0;
  void Add(double e) {
    e = std::fabs(e);
    sum += e;
    largest = std::max(largest, e);
    ++n;
  }
  double Mean() const { return n ? sum / double(n) : 0.0; }
};

// Errors of the library against the Lagrange cubic in double and of OpenCV
// against its own cubic in double, point by point; Report sets the counters.
template <class T>
struct Accuracy {
  PlaneView<T> view;
  ErrorSum ours, theirs;

  void Add(double x, double y, T mine, T opencv) {
    auto sample = [&](int32_t i, int32_t j) { return view.at(i, j, 0); };
    const lagrange_reference::Value r =
        lagrange_reference::At(sample, x, y, view.width - 1, view.height - 1);
    ours.Add(double(mine) - Clamped<T>(r.v));
    theirs.Add(double(opencv) - Clamped<T>(KeysAt(view, x, y, 0)));
  }

  void Report(benchmark::State& state, bool withOpenCV) const {
    state.counters["zylr_mean"] = ours.Mean();
    state.counters["zylr_max"] = ours.largest;
    if (!withOpenCV) return;
    state.counters["opencv_mean"] = theirs.Mean();
    state.counters["opencv_max"] = theirs.largest;
  }
};

}  // namespace cubic_bench
