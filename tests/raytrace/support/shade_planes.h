// Planes for the shading-helper tests: guarded planes with element offsets,
// planar triples, seeded random data and bit comparisons.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/raytrace/support/bits.h"
#include "tests/support/guarded.h"

namespace rt_test {

using testing_support::Guarded;

// A float or int32 plane of len elements, offset elements past a 64-byte boundary.
template <class T>
struct Plane {
  Guarded<T> g;
  Plane(size_t len, size_t offset) : g(len, offset * sizeof(T)) {}
  T* p() { return g.data(); }
  T& operator[](size_t i) { return g[i]; }
};

// Three float planes and the pointer arrays the helpers take.
struct Triple {
  std::unique_ptr<Plane<float>> plane[3];
  float* ptr[3];
  const float* cptr[3];
  Triple(size_t len, size_t offset) : Triple(len, offset, offset, offset) {}
  Triple(size_t len, size_t ox, size_t oy, size_t oz) {
    const size_t off[3] = {ox, oy, oz};
    for (int c = 0; c < 3; ++c) {
      plane[c] = std::make_unique<Plane<float>>(len, off[c]);
      ptr[c] = plane[c]->p();
      cptr[c] = ptr[c];
    }
  }
  float& at(int c, size_t i) { return ptr[c][i]; }
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> all;
    for (int c = 0; c < 3; ++c) {
      auto s = plane[c]->g.Snapshot();
      all.insert(all.end(), s.begin(), s.end());
    }
    return all;
  }
  bool GuardsIntact() const {
    return plane[0]->g.GuardsIntact() && plane[1]->g.GuardsIntact() && plane[2]->g.GuardsIntact();
  }
};

// Seeded generator of floats in [lo, hi) and of masks with whole inactive
// quads as well as mixed ones.
class Random {
 public:
  explicit Random(uint32_t seed) : rng_(seed) {}
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
  void Fill(float* p, size_t n, float lo, float hi) {
    for (size_t i = 0; i < n; ++i) p[i] = Uniform(lo, hi);
  }
  void Fill(Triple& t, size_t n, float lo, float hi) {
    for (int c = 0; c < 3; ++c) Fill(t.ptr[c], n, lo, hi);
  }
  // Negative values of several sizes at inactive elements; quad 1 (elements
  // 4-7) all inactive when present.
  void FillMask(int32_t* m, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const int32_t r = Int(0, 9);
      m[i] = r < 6 ? Int(0, 1000) : -Int(1, 7);
      if (i >= 4 && i < 8) m[i] = -static_cast<int32_t>(i);
    }
  }

 private:
  std::mt19937 rng_;
};

// |got - ref| within `ulps` float epsilons of `scale` (the size of the terms).
inline ::testing::AssertionResult Near(double got, double ref, double scale, double ulps) {
  const double tol = ulps * FLT_EPSILON * (scale > FLT_MIN ? scale : FLT_MIN);
  if (std::fabs(got - ref) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << " want " << ref << " tol " << tol;
}

inline bool SameBits(const float* a, const float* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(float)) == 0;
}

// Lengths and element offsets that the four-wide paths make special.
constexpr int kMaxLen = 40;
constexpr int kMaxOffset = 3;

}  // namespace rt_test
