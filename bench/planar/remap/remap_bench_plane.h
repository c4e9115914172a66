// The plane and maps the cubic and point remap benchmarks share: a 1920 x 1080
// plane of random samples and a rotation by 17 degrees with scale 0.9 about
// its centre.
#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <type_traits>
#include <vector>

namespace remap_bench {

constexpr int kWidth = 1920, kHeight = 1080;

struct Maps {
  std::vector<float> x, y;
};

inline const Maps& RotationMaps() {
  static const Maps maps = [] {
    Maps m{std::vector<float>(size_t(kWidth) * kHeight), std::vector<float>(size_t(kWidth) * kHeight)};
    const double cx = 0.5 * (kWidth - 1), cy = 0.5 * (kHeight - 1);
    const double a = 17.0 * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    for (int j = 0; j < kHeight; ++j)
      for (int i = 0; i < kWidth; ++i) {
        const double u = i - cx, v = j - cy;
        m.x[size_t(j) * kWidth + i] = float(cx + 0.9 * (c * u - s * v));
        m.y[size_t(j) * kWidth + i] = float(cy + 0.9 * (s * u + c * v));
      }
    return m;
  }();
  return maps;
}

// Samples from a fixed seed: the whole type range for integers, 0 .. 256 in
// steps of 1/256 for floats.
template <class T>
std::vector<T> RandomPlane(size_t n) {
  std::vector<T> v(n);
  std::mt19937 rng(3);
  for (auto& e : v) {
    if constexpr (std::is_floating_point_v<T>)
      e = T(rng() % 65536) / T(256);
    else
      e = T(rng());
  }
  return v;
}

}  // namespace remap_bench
