// Test volumes in both resize layouts, calls of the six resize exports by
// sample type, and the written range of a resize from its defining formula.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/guarded.h"
#include "zylr.h"

namespace resize_test {

// A volume inside one guarded allocation: rows padded by rowPad elements,
// planes by planePad elements; flipped rows/planes are stored bottom-up /
// back-to-front (negative steps). Plane order in memory can be permuted for the
// plane-array form.
template <class T>
class TestVolume {
 public:
  TestVolume(int w, int h, int d, int rowPad = 0, int planePad = 0, bool flipRows = false,
             bool flipPlanes = false, uint8_t fill = 0x33)
      : w_(w), h_(h), d_(d), rowLen_(w + rowPad), planeLen_((w + rowPad) * h + planePad),
        flipRows_(flipRows), flipPlanes_(flipPlanes),
        mem_(static_cast<size_t>(planeLen_) * d, 0, fill) {
    order_.resize(d);
    for (int z = 0; z < d; ++z) order_[z] = z;
  }

  // Stores plane z at memory slot perm[z] (plane-array form only).
  void PermutePlanes(const std::vector<int>& perm) { order_ = perm; }

  int width() const { return w_; }
  int height() const { return h_; }
  int depth() const { return d_; }
  VolumeSize size() const { return VolumeSize{w_, h_, d_}; }

  ptrdiff_t Index(int x, int y, int z) const {
    const int row = flipRows_ ? h_ - 1 - y : y;
    const int slot = flipPlanes_ ? d_ - 1 - order_[z] : order_[z];
    return static_cast<ptrdiff_t>(slot) * planeLen_ + static_cast<ptrdiff_t>(row) * rowLen_ + x;
  }
  T& at(int x, int y, int z) { return mem_[Index(x, y, z)]; }
  const T& at(int x, int y, int z) const { return mem_.data()[Index(x, y, z)]; }

  // Packed form: voxel (0, 0, 0) and byte steps.
  T* base() { return &at(0, 0, 0); }
  int stepBytes() const { return (flipRows_ ? -1 : 1) * rowLen_ * static_cast<int>(sizeof(T)); }
  int planeStepBytes() const {
    return (flipPlanes_ ? -1 : 1) * planeLen_ * static_cast<int>(sizeof(T));
  }
  // Plane-array form.
  std::vector<T*> planes() {
    std::vector<T*> p(d_);
    for (int z = 0; z < d_; ++z) p[z] = &at(0, 0, z);
    return p;
  }

  testing_support::Guarded<T>& memory() { return mem_; }
  const testing_support::Guarded<T>& memory() const { return mem_; }

 private:
  int w_, h_, d_, rowLen_, planeLen_;
  bool flipRows_, flipPlanes_;
  std::vector<int> order_;
  testing_support::Guarded<T> mem_;
};

struct ResizeArgs {
  Cuboid srcVoi;
  Cuboid dstVoi;
  double factor[3];
  double shift[3];
  int32_t interpolation;
};

inline Status CallV(const uint8_t* s, VolumeSize ss, int st, int sp, uint8_t* d, int dt, int dp,
                    const ResizeArgs& a, uint8_t* buf) {
  return zylrResize_8u_C1V(s, ss, st, sp, a.srcVoi, d, dt, dp, a.dstVoi, a.factor[0], a.factor[1],
                           a.factor[2], a.shift[0], a.shift[1], a.shift[2], a.interpolation, buf);
}
inline Status CallV(const uint16_t* s, VolumeSize ss, int st, int sp, uint16_t* d, int dt, int dp,
                    const ResizeArgs& a, uint8_t* buf) {
  return zylrResize_16u_C1V(s, ss, st, sp, a.srcVoi, d, dt, dp, a.dstVoi, a.factor[0],
                            a.factor[1], a.factor[2], a.shift[0], a.shift[1], a.shift[2],
                            a.interpolation, buf);
}
inline Status CallV(const float* s, VolumeSize ss, int st, int sp, float* d, int dt, int dp,
                    const ResizeArgs& a, uint8_t* buf) {
  return zylrResize_32f_C1V(s, ss, st, sp, a.srcVoi, d, dt, dp, a.dstVoi, a.factor[0],
                            a.factor[1], a.factor[2], a.shift[0], a.shift[1], a.shift[2],
                            a.interpolation, buf);
}
inline Status CallPV(const uint8_t* const* s, VolumeSize ss, int st, uint8_t* const* d, int dt,
                     const ResizeArgs& a, uint8_t* buf) {
  return zylrResize_8u_C1PV(s, ss, st, a.srcVoi, d, dt, a.dstVoi, a.factor[0], a.factor[1],
                            a.factor[2], a.shift[0], a.shift[1], a.shift[2], a.interpolation, buf);
}
inline Status CallPV(const uint16_t* const* s, VolumeSize ss, int st, uint16_t* const* d, int dt,
                     const ResizeArgs& a, uint8_t* buf) {
  return zylrResize_16u_C1PV(s, ss, st, a.srcVoi, d, dt, a.dstVoi, a.factor[0], a.factor[1],
                             a.factor[2], a.shift[0], a.shift[1], a.shift[2], a.interpolation,
                             buf);
}
inline Status CallPV(const float* const* s, VolumeSize ss, int st, float* const* d, int dt,
                     const ResizeArgs& a, uint8_t* buf) {
  return zylrResize_32f_C1PV(s, ss, st, a.srcVoi, d, dt, a.dstVoi, a.factor[0], a.factor[1],
                             a.factor[2], a.shift[0], a.shift[1], a.shift[2], a.interpolation,
                             buf);
}

// Packed or plane-array call on whole test volumes.
template <class T>
Status Resize(bool planeArray, TestVolume<T>& src, TestVolume<T>& dst, const ResizeArgs& a,
              uint8_t* buf) {
  if (planeArray) {
    std::vector<T*> sp = src.planes();
    std::vector<const T*> csp(sp.begin(), sp.end());
    std::vector<T*> dp = dst.planes();
    return CallPV(csp.data(), src.size(), src.stepBytes(), dp.data(), dst.stepBytes(), a, buf);
  }
  return CallV(static_cast<const T*>(src.base()), src.size(), src.stepBytes(),
               src.planeStepBytes(), dst.base(), dst.stepBytes(), dst.planeStepBytes(), a, buf);
}

// Written range [lo, hi) of one axis: the voxels whose centres lie in the image
// [start, end] of the volume of interest (cut to the source volume), within
// 1e-10, cut to the destination region.
struct Range {
  int lo, hi;
};
inline Range WrittenRange(int size, int voiStart, int voiExtent, int dstStart, int dstExtent,
                          double factor, double shift) {
  const int extent = std::min(voiExtent, size - voiStart);
  const double start = voiStart * factor + shift;
  const double end = (voiStart + extent) * factor + shift;
  const double lo = std::trunc(std::max(start, static_cast<double>(dstStart)) + 0.4999999999);
  const double hi =
      std::trunc(std::min(end, static_cast<double>(dstStart) + dstExtent) + 0.5000000001);
  if (!(lo < hi)) return Range{0, 0};
  return Range{static_cast<int>(lo), static_cast<int>(hi)};
}

// Nearest source index of destination position d: the voxel containing the
// mapped centre, nudged down by 1e-10, kept inside the volume.
inline int NearestSource(int d, double factor, double shift, int size) {
  const double c = (d + 0.5) * (1.0 / factor) + (0.0 - shift) / factor;
  const double t = std::trunc(c - 1e-10);
  if (t < 0) return 0;
  if (t > size - 1) return size - 1;
  return static_cast<int>(t);
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace resize_test
