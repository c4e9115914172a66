// Shared pieces of the spherical-harmonic tests: states in guarded blocks,
// float comparisons, and running the library over a point set.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/sh/reference.h"
#include "tests/support/guarded.h"
#include "zylr.h"

namespace shtest {

using testing_support::Guarded;

// A state of exactly the reported size, offsetBytes past a 64-byte boundary,
// with guard bytes on both sides.
struct StateBlock {
  int32_t size = 0;
  Guarded<uint8_t> block;
  StateBlock(uint32_t L, int32_t type, size_t offsetBytes = 0)
      : size(SizeOf(L, type)), block(static_cast<size_t>(size), offsetBytes) {
    EXPECT_EQ(StatusOk, zylrSHInit_32f(state(), L, type));
    EXPECT_TRUE(block.GuardsIntact());
  }
  static int32_t SizeOf(uint32_t L, int32_t type) {
    int32_t s = -1;
    EXPECT_EQ(StatusOk, zylrSHGetSize_32f(L, type, &s));
    return s;
  }
  SHState* state() { return reinterpret_cast<SHState*>(block.data()); }
  SHState header() const {
    SHState h;
    std::memcpy(&h, block.data(), sizeof h);
    return h;
  }
};

inline uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

inline float FromBits(uint32_t b) {
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Distance in units in the last place between two finite floats of one sign.
inline int64_t UlpDistance(float a, float b) {
  auto key = [](float v) {
    const int32_t i = static_cast<int32_t>(Bits(v));
    return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
  };
  const int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Largest absolute error per band of runs of (L + 1)^2 values against the
// double reference, over all points.
inline std::vector<double> BandErrors(const shref::Points& p, const float* runs, int L) {
  std::vector<double> err(L + 1, 0.0);
  const int K = shref::Count(L);
  for (int32_t i = 0; i < p.size(); ++i) {
    const std::vector<double> ref = shref::Basis(p.x[i], p.y[i], p.z[i], L);
    for (int l = 0; l <= L; ++l)
      for (int m = -l; m <= l; ++m) {
        const int k = shref::Index(l, m);
        err[l] = std::fmax(err[l], std::fabs(runs[static_cast<size_t>(i) * K + k] - ref[k]));
      }
  }
  return err;
}

inline void PrintBandErrors(const char* what, const std::vector<double>& err) {
  std::printf("%s: largest error per band\n", what);
  for (size_t l = 0; l < err.size(); ++l) std::printf("  band %2zu  %.3g\n", l, err[l]);
}

}  // namespace shtest

namespace shtest {
// Point counts the four-wide kernels take.
inline int32_t VectorCount(int32_t n) { return n & ~3; }
}  // namespace shtest
