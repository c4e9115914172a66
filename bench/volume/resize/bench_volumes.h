// Test volumes of the resize benchmarks: n^3 samples from a fixed linear
// congruential sequence (floats in [0, 256), integers from its high bits).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace resize_bench {

template <class T>
std::vector<T> RandomVolume(int n) {
  std::vector<T> v(size_t(n) * n * n);
  uint32_t s = 12345;
  for (T& x : v) {
    s = s * 1664525u + 1013904223u;
    if constexpr (std::is_same_v<T, float>)
      x = float(s >> 8) * (1.0f / 65536.0f);
    else
      x = T(s >> 16);
  }
  return v;
}

}  // namespace resize_bench
