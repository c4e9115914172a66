// Bit patterns of floats, for exact comparisons that also tell -0 from 0 and
// one NaN from another.
#pragma once

#include <cstdint>
#include <cstring>

namespace rt_test {

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

inline float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace rt_test
