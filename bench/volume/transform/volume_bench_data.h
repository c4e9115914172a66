// Source volumes of the volume remap and warp benchmarks: 256^3 samples of
// each type (a smooth field with noise) and their plane pointers.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace volume_bench {

constexpr int32_t kN = 256;
constexpr int64_t kVoxels = int64_t(kN) * kN * kN;

template <class T>
struct Volume {
  std::vector<T> data;
  std::vector<T*> planes;
  std::vector<const T*> constPlanes;
  Volume() : data(size_t(kVoxels)) {
    for (int32_t k = 0; k < kN; ++k) {
      planes.push_back(&data[size_t(k) * kN * kN]);
      constPlanes.push_back(planes.back());
    }
  }
};

template <class T>
const Volume<T>& SourceOf() {
  static const Volume<T>* v = [] {
    auto* out = new Volume<T>;
    const double scale = std::is_same_v<T, float> ? 1.0 : (sizeof(T) == 1 ? 100.0 : 25000.0);
    uint32_t s = 99;
    for (size_t i = 0; i < out->data.size(); ++i) {
      s = s * 1664525u + 1013904223u;
      const int32_t x = int32_t(i % kN), y = int32_t(i / kN % kN), z = int32_t(i / kN / kN);
      const double smooth =
          1.2 + std::sin(x * 0.05) * std::cos(y * 0.07) + 0.5 * std::sin(z * 0.03);
      out->data[i] = T(scale * smooth + (s >> 28));
    }
    return out;
  }();
  return *v;
}

}  // namespace volume_bench
