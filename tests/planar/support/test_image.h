// A planar-engine test image of any sample type and layout (planar::C1 .. P4):
// rows padded with guard bytes, guard bytes before and after every plane, an
// optional misalignment, or the last row placed at the very end of its
// allocation so that AddressSanitizer reports any read past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "planar/image.h"

namespace planar_test {

constexpr uint8_t kGuard = 0xA5;

enum class Placement {
  Guarded,          // guard bytes before the first and after the last row
  AtAllocationEnd,  // nothing before the first row, the last row ends the allocation
};

struct ImageShape {
  int width = 1, height = 1;
  Placement placement = Placement::Guarded;
  int padElements = 3;  // guard elements after every row
  int offsetBytes = 0;  // start this far past a 16-byte boundary (Guarded only)
};

template <class T, class L>
class TestImage {
 public:
  static constexpr int kPlanes = L::kPlanes;
  static constexpr int kElems = L::kStride;  // elements per pixel within one plane

  explicit TestImage(const ImageShape& s) : shape_(s) {
    rowBytes_ = size_t(s.width) * kElems * sizeof(T);
    step_ = int32_t(rowBytes_ + size_t(s.padElements) * sizeof(T));
    const size_t body = size_t(s.height - 1) * size_t(step_) + rowBytes_;
    for (int p = 0; p < kPlanes; ++p) {
      Store& st = planes_[p];
      if (s.placement == Placement::AtAllocationEnd) {
        st.bytes.assign(body, kGuard);
        st.begin = 0;
      } else {
        st.bytes.assign(body + 2 * kGuardBytes + 16, kGuard);
        const uintptr_t raw = reinterpret_cast<uintptr_t>(st.bytes.data()) + kGuardBytes;
        st.begin = size_t(((raw + 15) & ~uintptr_t(15)) - reinterpret_cast<uintptr_t>(st.bytes.data())) +
                   size_t(s.offsetBytes);
      }
      for (int y = 0; y < s.height; ++y) std::memset(Row(p, y), 0, rowBytes_);
      ptr_[p] = reinterpret_cast<T*>(st.bytes.data() + st.begin);
    }
  }
  TestImage(int width, int height) : TestImage(ImageShape{width, height}) {}

  // Copies are deep; the plane-pointer array follows the copy.
  TestImage(const TestImage& o) : shape_(o.shape_), rowBytes_(o.rowBytes_), step_(o.step_) {
    for (int p = 0; p < kPlanes; ++p) {
      planes_[p] = o.planes_[p];
      ptr_[p] = reinterpret_cast<T*>(planes_[p].bytes.data() + planes_[p].begin);
    }
  }
  TestImage& operator=(const TestImage&) = delete;

  int width() const { return shape_.width; }
  int height() const { return shape_.height; }
  ImageSize size() const { return {shape_.width, shape_.height}; }
  int32_t step() const { return step_; }

  // Element c of pixel (x, y): channel c of an interleaved pixel (alpha is 3),
  // or the pixel in plane c.
  T& at(int x, int y, int c) {
    return L::kPlanar ? RowOf(c, y)[x] : RowOf(0, y)[ptrdiff_t(x) * kElems + c];
  }
  const T& at(int x, int y, int c) const { return const_cast<TestImage*>(this)->at(x, y, c); }

  planar::SrcArg<T, L> src() const {
    if constexpr (L::kPlanar) {
      return ptr_;
    } else {
      return ptr_[0];
    }
  }
  planar::DstArg<T, L> dst() {
    if constexpr (L::kPlanar) {
      return ptr_;
    } else {
      return ptr_[0];
    }
  }

  template <class F>
  void Fill(F f) {  // f(x, y, c) for every element, alpha included
    for (int c = 0; c < kChannelsAll; ++c)
      for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) at(x, y, c) = f(x, y, c);
  }

  // Guard bytes around the planes and after every row are untouched.
  bool GuardsIntact() const {
    for (int p = 0; p < kPlanes; ++p) {
      const Store& st = planes_[p];
      const size_t body = size_t(height() - 1) * size_t(step_) + rowBytes_;
      for (size_t i = 0; i < st.begin; ++i)
        if (st.bytes[i] != kGuard) return false;
      for (size_t i = st.begin + body; i < st.bytes.size(); ++i)
        if (st.bytes[i] != kGuard) return false;
      for (int y = 0; y + 1 < height(); ++y) {
        const uint8_t* pad = Row(p, y) + rowBytes_;
        for (size_t i = 0; i < size_t(step_) - rowBytes_; ++i)
          if (pad[i] != kGuard) return false;
      }
    }
    return true;
  }

  // Every byte, guards included.
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> all;
    for (int p = 0; p < kPlanes; ++p)
      all.insert(all.end(), planes_[p].bytes.begin(), planes_[p].bytes.end());
    return all;
  }
  bool Unchanged(const std::vector<uint8_t>& snap) const { return Snapshot() == snap; }

  static constexpr int kChannelsAll = L::kPlanar ? L::kPlanes : L::kStride;

 private:
  static constexpr size_t kGuardBytes = 64;
  struct Store {
    std::vector<uint8_t> bytes;
    size_t begin = 0;  // offset of pixel (0, 0)
  };

  uint8_t* Row(int p, int y) {
    return planes_[p].bytes.data() + planes_[p].begin + size_t(y) * size_t(step_);
  }
  const uint8_t* Row(int p, int y) const { return const_cast<TestImage*>(this)->Row(p, y); }
  T* RowOf(int p, int y) { return reinterpret_cast<T*>(Row(p, y)); }

  ImageShape shape_;
  size_t rowBytes_ = 0;
  int32_t step_ = 0;
  Store planes_[kPlanes];
  T* ptr_[kPlanes] = {};
};

}  // namespace planar_test
