// Shared pieces of the resize benchmarks: test volumes, the packed resize of a
// cube by one factor on every axis, and the saturating store of the plain loops.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "zylr.h"

namespace resize_bench {

// n^3 samples from a fixed linear congruential sequence (floats in [0, 256),
// integers from its high bits).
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

// Packed n^3 -> m^3 resize by m / n on every axis, no shift.
inline Status ResizeCube(const uint8_t* s, int n, uint8_t* d, int m, int mode, uint8_t* buf) {
  const double f = double(m) / n;
  return zylrResize_8u_C1V(s, VolumeSize{n, n, n}, n, n * n, Cuboid{0, 0, 0, n, n, n}, d, m,
                           m * m, Cuboid{0, 0, 0, m, m, m}, f, f, f, 0, 0, 0, mode, buf);
}
inline Status ResizeCube(const uint16_t* s, int n, uint16_t* d, int m, int mode, uint8_t* buf) {
  const double f = double(m) / n;
  return zylrResize_16u_C1V(s, VolumeSize{n, n, n}, 2 * n, 2 * n * n, Cuboid{0, 0, 0, n, n, n},
                            d, 2 * m, 2 * m * m, Cuboid{0, 0, 0, m, m, m}, f, f, f, 0, 0, 0, mode,
                            buf);
}
inline Status ResizeCube(const float* s, int n, float* d, int m, int mode, uint8_t* buf) {
  const double f = double(m) / n;
  return zylrResize_32f_C1V(s, VolumeSize{n, n, n}, 4 * n, 4 * n * n, Cuboid{0, 0, 0, n, n, n},
                            d, 4 * m, 4 * m * m, Cuboid{0, 0, 0, m, m, m}, f, f, f, 0, 0, 0, mode,
                            buf);
}

// Times ResizeCube of a random n^3 volume under the configured thread count;
// output voxels per second.
template <class T>
void RunCubeResize(benchmark::State& state, int n, int m, int mode) {
  const std::vector<T> src = RandomVolume<T>(n);
  std::vector<T> dst(size_t(m) * m * m);
  int32_t size = 0;
  zylrResizeGetBufSize(Cuboid{0, 0, 0, n, n, n}, Cuboid{0, 0, 0, m, m, m}, 1, mode, &size);
  std::vector<uint8_t> buf(size);
  for (auto _ : state) {
    if (ResizeCube(src.data(), n, dst.data(), m, mode, buf.data()) != StatusOk)
      state.SkipWithError("resize failed");
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(m) * m * m);
}

// The plain loops' store: rounded and saturated for integers, as is for float.
template <class T>
T StoreSaturated(float v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    const float hi = float(std::numeric_limits<T>::max());
    return T(std::min(hi, std::max(0.0f, v + 0.5f)));
  }
}

}  // namespace resize_bench
