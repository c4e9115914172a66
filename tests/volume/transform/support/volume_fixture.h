// Plane-array volumes for the volume transform tests. Every plane is its own
// allocation: source and map planes end exactly where their allocation ends
// (a read past the last voxel of the last row trips ASan), destination planes
// sit between sentinel guards and start from a known fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "tests/support/guarded.h"
#include "zylr.h"

namespace volume_test {

// A source or map volume: w x h x d voxels, rows step elements apart (step
// >= w), each plane exactly (h - 1) * step + w elements long.
template <class T>
class SourceVolume {
 public:
  SourceVolume(int32_t w, int32_t h, int32_t d, int32_t step = 0)
      : w_(w), h_(h), d_(d), step_(step > 0 ? step : w) {
    for (int32_t z = 0; z < d; ++z) {
      const size_t n = size_t(h - 1) * size_t(step_) + size_t(w);
      planes_.emplace_back(new T[n]);
      std::memset(planes_.back().get(), 0, n * sizeof(T));
      pointers_.push_back(planes_.back().get());
    }
  }

  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  int32_t depth() const { return d_; }
  VolumeSize size() const { return VolumeSize{w_, h_, d_}; }
  int32_t stepElements() const { return step_; }
  int32_t stepBytes() const { return step_ * int32_t(sizeof(T)); }

  T& at(int32_t x, int32_t y, int32_t z) { return pointers_[size_t(z)][ptrdiff_t(y) * step_ + x]; }
  T at(int32_t x, int32_t y, int32_t z) const {
    return pointers_[size_t(z)][ptrdiff_t(y) * step_ + x];
  }
  const T* const* planes() const { return constPointers(); }
  T* const* mutablePlanes() { return pointers_.data(); }

  template <class F>
  void Fill(F f) {
    for (int32_t z = 0; z < d_; ++z)
      for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x) at(x, y, z) = f(x, y, z);
  }

 private:
  const T* const* constPointers() const {
    constPointers_.assign(pointers_.begin(), pointers_.end());
    return constPointers_.data();
  }

  int32_t w_, h_, d_, step_;
  std::vector<std::unique_ptr<T[]>> planes_;
  std::vector<T*> pointers_;
  mutable std::vector<const T*> constPointers_;
};

// A destination volume: each plane h rows of step elements inside guards,
// filled with one sentinel value.
template <class T>
class DestVolume {
 public:
  DestVolume(int32_t w, int32_t h, int32_t d, T sentinel, int32_t step = 0, size_t offsetBytes = 0)
      : w_(w), h_(h), d_(d), step_(step > 0 ? step : w) {
    for (int32_t z = 0; z < d; ++z) {
      planes_.emplace_back(new testing_support::Guarded<T>(size_t(h) * size_t(step_), offsetBytes));
      for (size_t i = 0; i < planes_.back()->size(); ++i) (*planes_.back())[i] = sentinel;
      pointers_.push_back(planes_.back()->data());
    }
  }

  int32_t width() const { return w_; }
  int32_t height() const { return h_; }
  int32_t depth() const { return d_; }
  VolumeSize size() const { return VolumeSize{w_, h_, d_}; }
  int32_t stepBytes() const { return step_ * int32_t(sizeof(T)); }
  T* const* planes() { return pointers_.data(); }
  T at(int32_t x, int32_t y, int32_t z) const {
    return pointers_[size_t(z)][ptrdiff_t(y) * step_ + x];
  }

  bool GuardsIntact() const {
    for (const auto& p : planes_)
      if (!p->GuardsIntact()) return false;
    return true;
  }
  // Every byte of every plane, row padding included.
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> all;
    for (const auto& p : planes_) {
      const std::vector<uint8_t> s = p->Snapshot();
      all.insert(all.end(), s.begin(), s.end());
    }
    return all;
  }

 private:
  int32_t w_, h_, d_, step_;
  std::vector<std::unique_ptr<testing_support::Guarded<T>>> planes_;
  std::vector<T*> pointers_;
};

// The three coordinate maps of a remap, one plane per destination plane.
struct RemapMaps {
  SourceVolume<float> x, y, z;
  RemapMaps(int32_t w, int32_t h, int32_t d, int32_t step = 0)
      : x(w, h, d, step), y(w, h, d, step), z(w, h, d, step) {}

  int32_t stepBytes() const { return x.stepBytes(); }
  template <class F>
  void Fill(F f) {  // f(i, j, k, &x, &y, &z)
    for (int32_t k = 0; k < x.depth(); ++k)
      for (int32_t j = 0; j < x.height(); ++j)
        for (int32_t i = 0; i < x.width(); ++i)
          f(i, j, k, &x.at(i, j, k), &y.at(i, j, k), &z.at(i, j, k));
  }
};

// Random samples over the whole range of an integer type, [-100, 100] for floats.
template <class T>
T RandomSample(std::mt19937& rng) {
  if constexpr (std::is_integral_v<T>)
    return T(std::uniform_int_distribution<uint32_t>(0, uint32_t(T(~T(0))))(rng));
  else
    return std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
}

template <class T>
void FillRandom(SourceVolume<T>& v, uint32_t seed) {
  std::mt19937 rng(seed);
  v.Fill([&](int32_t, int32_t, int32_t) { return RandomSample<T>(rng); });
}

// Random absolute positions over [-1, size] on each axis: a little outside the
// volume on both sides, every fraction, with a sprinkle of whole positions
// and of NaN when asked.
inline void FillRandomMaps(RemapMaps& m, VolumeSize src, uint32_t seed, bool withNaN) {
  std::mt19937 rng(seed);
  auto coord = [&](int32_t n) {
    const uint32_t kind = rng() % 16;
    if (kind == 0) return float(int32_t(rng() % uint32_t(n)));  // whole voxel
    if (kind == 1 && withNaN) return std::numeric_limits<float>::quiet_NaN();
    return std::uniform_real_distribution<float>(-1.0f, float(n))(rng);
  };
  m.Fill([&](int32_t, int32_t, int32_t, float* x, float* y, float* z) {
    *x = coord(src.width);
    *y = coord(src.height);
    *z = coord(src.depth);
  });
}

}  // namespace volume_test
