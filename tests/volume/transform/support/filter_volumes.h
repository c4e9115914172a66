// Fixtures of the 3D convolution tests: a source holding exactly the voxels a
// kernel reaches (halo planes, rows and columns included) with junk around
// them, and a guarded destination whose padding must stay untouched.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "zylr.h"

namespace filter_test {

// A destination block and the kernel shape and anchor that filter it.
struct FilterShape {
  VolumeSize dst;
  VolumeSize kernel;
  VolumePoint anchor;
};

inline int64_t TapCount(VolumeSize k) { return int64_t(k.width) * k.height * k.depth; }

// Source voxels src(c, r, p) for the window reach of a shape: columns
// ax - kw + 1 .. w - 1 + ax, rows ay - kh + 1 .. h - 1 + ay, plane entries
// az - kd + 1 .. d - 1 + az. Every plane is its own exact allocation and the
// plane-pointer array is exact too, so a read of a plane entry, row or plane
// outside the allocation is caught by the sanitizer. Rows carry junk columns
// on both sides and junk rows surround the reach where the origin lies
// outside it: a read outside the reach changes the result.
class FilterSource {
 public:
  // stepPad: extra bytes in the row step (odd values test the rounding down).
  FilterSource(const FilterShape& s, int32_t stepPad = 0) {
    const int64_t ax = s.anchor.x, ay = s.anchor.y, az = s.anchor.z;
    x0_ = ax - s.kernel.width + 1;
    x1_ = s.dst.width - 1 + ax;
    y0_ = ay - s.kernel.height + 1;
    y1_ = s.dst.height - 1 + ay;
    z0_ = az - s.kernel.depth + 1;
    z1_ = s.dst.depth - 1 + az;
    // The allocation also covers voxel (0, 0) and entry 0, where pSrc points.
    cx0_ = std::min<int64_t>(x0_, 0) - kJunk;
    const int64_t cx1 = std::max<int64_t>(x1_, 0) + kJunk;
    cy0_ = std::min<int64_t>(y0_, 0);
    const int64_t cy1 = std::max<int64_t>(y1_, 0);
    cz0_ = std::min<int64_t>(z0_, 0);
    const int64_t cz1 = std::max<int64_t>(z1_, 0);
    rows_ = cy1 - cy0_ + 1;
    stepBytes_ = int32_t(2 * (cx1 - cx0_ + 1) + stepPad);
    stepE_ = stepBytes_ / 2;
    planeData_.resize(size_t(cz1 - cz0_ + 1));
    entries_.assign(planeData_.size(), nullptr);
    for (int64_t p = z0_; p <= z1_; ++p) {
      auto& plane = planeData_[size_t(p - cz0_)];
      plane.reset(new int16_t[size_t(rows_ * stepE_)]);
      entries_[size_t(p - cz0_)] = plane.get() + (-cy0_ * stepE_ - cx0_);
    }
    Fill(0, 0);
  }
  FilterSource(const FilterSource&) = delete;
  FilterSource& operator=(const FilterSource&) = delete;

  const int16_t* const* planes() const { return entries_.data() - cz0_; }
  int32_t stepBytes() const { return stepBytes_; }
  int64_t stepElements() const { return stepE_; }

  // Voxel of the reach (the tests' references read these only).
  int16_t at(int64_t c, int64_t r, int64_t p) const {
    return entries_[size_t(p - cz0_)][r * stepE_ + c];
  }
  int16_t& at(int64_t c, int64_t r, int64_t p) {
    return const_cast<int16_t*>(entries_[size_t(p - cz0_)])[r * stepE_ + c];
  }

  // Every voxel of the reach to `value`, every junk element to `junk`.
  void Fill(int16_t value, int16_t junk) {
    ForEachElement([&](int64_t, int64_t, int64_t, bool inside, int16_t& e) {
      e = inside ? value : junk;
    });
  }
  // Reach uniform in [lo, hi]; junk uniform over all int16 values.
  void FillRandom(uint32_t seed, int32_t lo, int32_t hi) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> in(lo, hi), junk(-32768, 32767);
    ForEachElement([&](int64_t, int64_t, int64_t, bool inside, int16_t& e) {
      e = int16_t(inside ? in(rng) : junk(rng));
    });
  }
  // Reach from f(c, r, p); junk `junk`.
  template <class F>
  void FillWith(const F& f, int16_t junk = 12345) {
    ForEachElement([&](int64_t c, int64_t r, int64_t p, bool inside, int16_t& e) {
      e = inside ? int16_t(f(c, r, p)) : junk;
    });
  }

 private:
  static constexpr int64_t kJunk = 9;  // junk columns on each side of a row

  template <class F>
  void ForEachElement(const F& f) {
    for (int64_t p = z0_; p <= z1_; ++p) {
      int16_t* plane = planeData_[size_t(p - cz0_)].get();
      for (int64_t r = cy0_; r < cy0_ + rows_; ++r)
        for (int64_t e = 0; e < stepE_; ++e) {
          const int64_t c = cx0_ + e;
          const bool inside = r >= y0_ && r <= y1_ && c >= x0_ && c <= x1_;
          f(c, r, p, inside, plane[(r - cy0_) * stepE_ + e]);
        }
    }
  }

  int64_t x0_, x1_, y0_, y1_, z0_, z1_;  // the reach, inclusive
  int64_t cx0_, cy0_, cz0_;              // first allocated column, row, entry
  int64_t rows_;
  int32_t stepBytes_;
  int64_t stepE_;
  std::vector<std::unique_ptr<int16_t[]>> planeData_;
  std::vector<const int16_t*> entries_;
};

// Destination planes of width x height voxels in one guarded allocation, rows
// `pad` elements longer than the block and planes one row apart, pre-filled
// with a pattern; the plane-pointer array holds exactly depth entries.
class FilterDest {
 public:
  explicit FilterDest(VolumeSize d, int32_t pad = 3, size_t offsetBytes = 2)
      : size_(d),
        stepE_(d.width + pad),
        planeE_(int64_t(d.height + 1) * stepE_),
        mem_(size_t(planeE_ * d.depth), offsetBytes, 0x5A) {
    for (int32_t z = 0; z < d.depth; ++z) entries_.push_back(mem_.data() + z * planeE_);
  }

  int16_t* const* planes() { return entries_.data(); }
  int32_t stepBytes() const { return int32_t(2 * stepE_); }
  int64_t stepElements() const { return stepE_; }
  int16_t at(int32_t x, int32_t y, int32_t z) const { return entries_[size_t(z)][y * stepE_ + x]; }

  // The block in x-fastest order.
  std::vector<int16_t> Block() const {
    std::vector<int16_t> v;
    for (int32_t z = 0; z < size_.depth; ++z)
      for (int32_t y = 0; y < size_.height; ++y)
        for (int32_t x = 0; x < size_.width; ++x) v.push_back(at(x, y, z));
    return v;
  }
  // Nothing outside the block was written: padding keeps its pattern, the
  // guards around the allocation are intact.
  bool OnlyBlockWritten() const {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(mem_.data());
    for (int64_t e = 0; e < int64_t(mem_.size()); ++e) {
      const int64_t inPlane = e % planeE_, y = inPlane / stepE_, x = inPlane % stepE_;
      if (y < size_.height && x < size_.width) continue;
      if (bytes[2 * e] != 0x5A || bytes[2 * e + 1] != 0x5A) return false;
    }
    return mem_.GuardsIntact();
  }
  std::vector<uint8_t> Snapshot() const { return mem_.Snapshot(); }
  bool Unchanged(const std::vector<uint8_t>& snap) const {
    return mem_.Unchanged(snap) && mem_.GuardsIntact();
  }

 private:
  VolumeSize size_;
  int64_t stepE_, planeE_;
  testing_support::Guarded<int16_t> mem_;
  std::vector<int16_t*> entries_;
};

// Random taps uniform in [lo, hi].
inline std::vector<int32_t> RandomTaps(VolumeSize k, uint32_t seed, int32_t lo, int32_t hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(lo, hi);
  std::vector<int32_t> t(size_t(TapCount(k)));
  for (int32_t& v : t) v = d(rng);
  return t;
}

// Taps of zeros but one: K(i, j, k) = value.
inline std::vector<int32_t> DeltaTaps(VolumeSize k, int32_t i, int32_t j, int32_t kk,
                                      int32_t value = 1) {
  std::vector<int32_t> t(size_t(TapCount(k)), 0);
  t[size_t((int64_t(kk) * k.height + j) * k.width + i)] = value;
  return t;
}

}  // namespace filter_test
