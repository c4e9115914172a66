// Source images for the planar interpolators: one or several planes of pixels
// of `stride` elements, each plane an allocation that ends exactly with its last
// pixel, so a read past the image is caught by AddressSanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

namespace planar_test {

template <class T>
T RandomSample(std::mt19937& rng, double lo, double hi) {
  if constexpr (std::is_floating_point_v<T>)
    return T(std::uniform_real_distribution<double>(lo, hi)(rng));
  else
    return T(std::uniform_int_distribution<int64_t>(int64_t(lo), int64_t(hi))(rng));
}

// Full range of the integer types, [-100, 100] for floats.
template <class T>
T RandomSample(std::mt19937& rng) {
  if constexpr (std::is_floating_point_v<T>)
    return RandomSample<T>(rng, -100, 100);
  else
    return RandomSample<T>(rng, double(std::numeric_limits<T>::min()),
                           double(std::numeric_limits<T>::max()));
}

template <class T>
class SourcePlanes {
 public:
  // padElements: elements of row padding beyond width x stride (not after the
  // last row).
  SourcePlanes(int32_t width, int32_t height, int32_t stride, int32_t planes,
               int32_t padElements = 0)
      : width_(width), height_(height), stride_(stride),
        step_(int32_t((width * stride + padElements) * sizeof(T))) {
    const size_t n = size_t(height - 1) * size_t(step_ / sizeof(T)) + size_t(width) * stride;
    for (int32_t p = 0; p < planes; ++p) {
      storage_.emplace_back(new T[n]());
      pointers_.push_back(storage_.back().get());
    }
  }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  int32_t planes() const { return int32_t(storage_.size()); }
  int32_t step() const { return step_; }
  int32_t xLast() const { return width_ - 1; }
  int32_t yLast() const { return height_ - 1; }

  const T* plane(int32_t p) const { return pointers_[size_t(p)]; }
  const T* const* planePointers() const { return pointers_.data(); }

  T& at(int32_t p, int32_t x, int32_t y, int32_t c) {
    return storage_[size_t(p)][size_t(y) * (step_ / sizeof(T)) + size_t(x) * stride_ + c];
  }
  T get(int32_t p, int32_t x, int32_t y, int32_t c) const {
    return storage_[size_t(p)][size_t(y) * (step_ / sizeof(T)) + size_t(x) * stride_ + c];
  }

  void Fill(std::mt19937& rng) {
    for (int32_t p = 0; p < planes(); ++p)
      for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
          for (int32_t c = 0; c < stride_; ++c) at(p, x, y, c) = RandomSample<T>(rng);
  }
  template <class F>
  void FillWith(F f) {  // f(plane, x, y, channel)
    for (int32_t p = 0; p < planes(); ++p)
      for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
          for (int32_t c = 0; c < stride_; ++c) at(p, x, y, c) = T(f(p, x, y, c));
  }

  // sample(column, row) of channel c of plane p, for the references.
  auto Sampler(int32_t p, int32_t c) const {
    return [this, p, c](int32_t x, int32_t y) { return get(p, x, y, c); };
  }

 private:
  int32_t width_, height_, stride_, step_;
  std::vector<std::unique_ptr<T[]>> storage_;
  std::vector<const T*> pointers_;
};

}  // namespace planar_test
