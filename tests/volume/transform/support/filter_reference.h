// References of the 3D convolution, written from the convolution sum itself:
// dst(x, y, z) = sum over i, j, k of K(i, j, k) * src(x + ax - i, y + ay - j,
// z + az - k), each product wrapped to 32 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/volume/transform/support/filter_volumes.h"

namespace filter_test {

inline int32_t Wrap32(int64_t v) {
  const uint32_t u = uint32_t(uint64_t(v));
  return u < 0x80000000u ? int32_t(u) : int32_t(int64_t(u) - (int64_t(1) << 32));
}

inline int32_t Tap(const std::vector<int32_t>& taps, VolumeSize k, int32_t i, int32_t j,
                   int32_t kk) {
  return taps[size_t((int64_t(kk) * k.height + j) * k.width + i)];
}

// The exact sum, a naive loop over the kernel in its own index order.
inline int64_t ExactSum(const FilterSource& src, const FilterShape& s,
                        const std::vector<int32_t>& taps, int32_t x, int32_t y, int32_t z) {
  const VolumeSize k = s.kernel;
  int64_t sum = 0;
  for (int32_t kk = 0; kk < k.depth; ++kk)
    for (int32_t j = 0; j < k.height; ++j)
      for (int32_t i = 0; i < k.width; ++i)
        sum += Wrap32(int64_t(Tap(taps, k, i, j, kk)) *
                      src.at(int64_t(x) + s.anchor.x - i, int64_t(y) + s.anchor.y - j,
                             int64_t(z) + s.anchor.z - kk));
  return sum;
}

// n / d rounded to the nearest integer, ties to even, in integers.
inline int64_t RoundedQuotient(int64_t n, int64_t d) {
  const bool negative = (n < 0) != (d < 0);
  const uint64_t un = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  const uint64_t ud = d < 0 ? 0 - uint64_t(d) : uint64_t(d);
  uint64_t q = un / ud;
  const uint64_t r = un % ud;
  if (2 * r > ud || (2 * r == ud && (q & 1) != 0)) ++q;
  return negative ? -int64_t(q) : int64_t(q);
}

// Exact sum over the divisor, exactly rounded (ties to even) and saturated.
// The divisor counts as rounded to float: exact up to 2^24 and for powers of
// two, 16777217 divides as 16777216.
inline int16_t ExactScale(int64_t sum, int32_t divisor) {
  const int64_t q = RoundedQuotient(sum, int64_t(float(divisor)));
  return int16_t(q > 32767 ? 32767 : (q < -32768 ? -32768 : q));
}

// voxel(x, y, z) over the destination block, x fastest.
template <class F>
std::vector<int16_t> BlockOf(VolumeSize d, const F& voxel) {
  std::vector<int16_t> out;
  for (int32_t z = 0; z < d.depth; ++z)
    for (int32_t y = 0; y < d.height; ++y)
      for (int32_t x = 0; x < d.width; ++x) out.push_back(voxel(x, y, z));
  return out;
}

inline std::vector<int16_t> ExactReference(const FilterSource& src, const FilterShape& s,
                                           const std::vector<int32_t>& taps, int32_t divisor) {
  return BlockOf(s.dst, [&](int32_t x, int32_t y, int32_t z) {
    return ExactScale(ExactSum(src, s, taps, x, y, z), divisor);
  });
}

// The single-precision arithmetic of the 3x3x3 and 5x5x5 kernels, per voxel:
// for each source plane (ascending) and row (ascending) under the kernel the
// row's products summed modulo 2^32, converted to float and added to a float
// sum from +0; that sum times the float reciprocal of the divisor, clamped to
// int16 and rounded to nearest, ties to even.
inline int16_t SingleVoxel(const FilterSource& src, const FilterShape& s,
                           const std::vector<int32_t>& taps, int32_t divisor, int32_t x, int32_t y,
                           int32_t z) {
  const VolumeSize k = s.kernel;
  float acc = 0.0f;
  for (int32_t kk = k.depth - 1; kk >= 0; --kk)
    for (int32_t j = k.height - 1; j >= 0; --j) {
      int64_t row = 0;
      for (int32_t i = 0; i < k.width; ++i)
        row += int64_t(Tap(taps, k, i, j, kk)) *
               src.at(int64_t(x) + s.anchor.x - i, int64_t(y) + s.anchor.y - j,
                      int64_t(z) + s.anchor.z - kk);
      acc += float(Wrap32(row));
    }
  float v = acc * (1.0f / float(divisor));
  v = std::fmin(std::fmax(v, -32768.0f), 32767.0f);
  return int16_t(std::nearbyint(v));
}

inline std::vector<int16_t> SingleReference(const FilterSource& src, const FilterShape& s,
                                            const std::vector<int32_t>& taps, int32_t divisor) {
  return BlockOf(s.dst, [&](int32_t x, int32_t y, int32_t z) {
    return SingleVoxel(src, s, taps, divisor, x, y, z);
  });
}

}  // namespace filter_test
