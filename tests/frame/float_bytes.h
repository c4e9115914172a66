// Float access at any byte offset (the sweeps use offsets that are not
// multiples of 4) and bit patterns for exact comparisons.
#pragma once

#include <cstdint>
#include <cstring>

namespace float_bytes {

inline float Get(const uint8_t* base, int64_t i) {
  float x;
  std::memcpy(&x, base + 4 * i, 4);
  return x;
}

inline void Put(uint8_t* base, int64_t i, float x) { std::memcpy(base + 4 * i, &x, 4); }

inline uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, 4);
  return b;
}

}  // namespace float_bytes
