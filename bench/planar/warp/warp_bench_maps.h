// Shared by the warp benchmarks: the forward map, its exact inverse, and
// random source planes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/warp/warp.h"

namespace warp_bench {

// The forward map: rotation by 30 degrees and scale 1.25 about the centre of
// a source of the destination's size.
inline AffineMatrix2x3 Rotation(int32_t width, int32_t height) {
  const double a = 30.0 * 3.14159265358979323846 / 180.0, s = 1.25;
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
  AffineMatrix2x3 m{s * std::cos(a), -s * std::sin(a), 0, s * std::sin(a), s * std::cos(a), 0};
  m.c02 = cx - (m.c00 * cx + m.c01 * cy);
  m.c12 = cy - (m.c10 * cx + m.c11 * cy);
  return m;
}

inline BackMatrix2x3 Inverse(const AffineMatrix2x3& m) {
  const double det = m.c00 * m.c11 - m.c01 * m.c10;
  BackMatrix2x3 b{m.c11 / det, -m.c01 / det, 0, -m.c10 / det, m.c00 / det, 0};
  b.b02 = -(b.b00 * m.c02 + b.b01 * m.c12);
  b.b12 = -(b.b10 * m.c02 + b.b11 * m.c12);
  return b;
}

template <class T>
std::vector<T> RandomPlane(size_t elements) {
  std::mt19937 rng(7);
  std::vector<T> v(elements);
  for (T& s : v) {
    if constexpr (std::is_floating_point_v<T>)
      s = T(std::uniform_real_distribution<double>(0, 255)(rng));
    else
      s = T(rng());
  }
  return v;
}

template <class T>
constexpr int32_t kTypeIndex = std::is_same_v<T, uint8_t> ? kWarpType8u
                               : std::is_same_v<T, float> ? kWarpType32f
                                                          : kWarpType16u;

}  // namespace warp_bench
