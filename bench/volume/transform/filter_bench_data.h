// Shared data of the 3D convolution benchmarks: a 256^3 16s destination, its
// source with a halo of 3 voxels on every side (enough for 7 x 7 x 7), and the
// kernels measured.
#pragma once

#include <omp.h>

#include <cstdint>
#include <vector>

#include "zylr.h"

namespace filter_bench {

constexpr int kSize = 256;  // destination edge
constexpr int kHalo = 3;
constexpr int kSrc = kSize + 2 * kHalo;

// Kernels by index: 1x1x1, 3x3x3, 5x5x5, 3x3x5, 7x7x7, and 3x3x3 with taps
// outside int16 (the cube path's wide form).
inline VolumeSize KernelSize(int index) {
  const VolumeSize sizes[] = {{1, 1, 1}, {3, 3, 3}, {5, 5, 5}, {3, 3, 5}, {7, 7, 7}, {3, 3, 3}};
  return sizes[index];
}
inline const char* KernelName(int index) {
  const char* names[] = {"1x1x1", "3x3x3", "5x5x5", "3x3x5", "7x7x7", "3x3x3wide"};
  return names[index];
}

// Small positive and negative taps from a fixed sequence; the wide kernel
// scales them by 70000.
inline std::vector<int32_t> KernelTaps(int index) {
  const VolumeSize k = KernelSize(index);
  std::vector<int32_t> t(size_t(k.width) * k.height * k.depth);
  uint32_t s = 99;
  for (int32_t& v : t) {
    s = s * 1664525u + 1013904223u;
    v = int32_t(s >> 29) - 3;  // -3 .. 4
    if (index == 5) v *= 70000;
  }
  return t;
}

// The source and destination of every run, made once.
struct Volumes {
  std::vector<int16_t> src;        // kSrc^3, packed
  std::vector<int16_t> dst;        // kSize^3, packed
  std::vector<const int16_t*> srcPlanes;  // kSrc entries; kernel-centred anchors
  std::vector<int16_t*> dstPlanes;

  Volumes() : src(size_t(kSrc) * kSrc * kSrc), dst(size_t(kSize) * kSize * kSize) {
    uint32_t s = 12345;
    for (int16_t& v : src) {
      s = s * 1664525u + 1013904223u;
      v = int16_t(int32_t(s >> 20) - 2048);  // -2048 .. 2047
    }
    for (int z = 0; z < kSrc; ++z)
      srcPlanes.push_back(src.data() + (size_t(z) * kSrc + kHalo) * kSrc + kHalo);
    for (int z = 0; z < kSize; ++z) dstPlanes.push_back(dst.data() + size_t(z) * kSize * kSize);
  }
  // Entry 0 lines up with destination plane 0.
  const int16_t* const* Source() const { return srcPlanes.data() + kHalo; }
};

inline Volumes& Shared() {
  static Volumes v;
  return v;
}

// Thread count of a benchmark argument: 0 means all processors.
inline int ThreadsOf(int64_t arg) { return arg > 0 ? int(arg) : omp_get_num_procs(); }

}  // namespace filter_bench
