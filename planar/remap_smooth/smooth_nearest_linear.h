// Inside paths of the smooth-edge nearest (NN) and bilinear (L) kernels.
//
// NN: column trunc(x + 0.5), row trunc(y + 0.5) in double; every processed
// element copied bit for bit. The point lies in the box, so the pixel does too.
//
// L, 8u: 16.16 fixed point, samples scaled by 64: u = trunc(x * 65536), the
// product in single precision (exact) and u kept in 64 bits, so images wider
// or higher than 32768 pixels keep the same rule; at or past the last column
// the window is the last two columns with the full fraction. Rows alike.
// top = 64 p00 + floor(64 (p01 - p00) fx / 2^16), bottom alike, value =
// floor((top + floor((bottom - top) fy / 2^16) + 32) / 2^6).
//
// L, 16u, 16s, 32f, 64f: i = trunc(x + 1e-7) in double, fx = x - i in the
// map's precision, or i = srcW - 2 and fx = 1 at or past the last column; rows
// alike; the blend in double, truncated toward zero for 16u and 16s, rounded
// to float for 32f. Both windows follow the image, not the box.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "planar/image.h"
#include "planar/interp/convert.h"
#include "planar/interp/tap_index.h"
#include "planar/remap/remap_kernel.h"
#include "planar/remap_smooth/smooth_frame.h"

namespace remap_smooth {

// floor(v / 2^s) for any sign, without shifting a negative value.
inline int32_t FloorShift(int32_t v, int s) { return v >= 0 ? v >> s : ~(~v >> s); }

}  // namespace remap_smooth

template <class T, class L>
class SmoothNearest {
 public:
  using M = RemapMapOf<T>;

  SmoothNearest(planar::SrcArg<T, L> src, int32_t srcStep, int32_t, int32_t)
      : src_(src), srcStep_(srcStep) {}

  void Write(M x, M y, T* const* dstRows, int32_t i) const {
    const int32_t c = planar::TruncToInt(double(x) + 0.5);
    const int32_t r = planar::TruncToInt(double(y) + 0.5);
    for (int k = 0; k < planar::kChannels<L>; ++k) {
      const T v = planar::SampleAt<T, L>(src_, srcStep_, c, r, k);
      std::memcpy(&remap_smooth::DstAt<T, L>(dstRows, i, k), &v, sizeof(T));
    }
  }

 private:
  planar::SrcArg<T, L> src_;
  int32_t srcStep_;
};

template <class T, class L>
class SmoothLinear {
 public:
  using M = RemapMapOf<T>;

  SmoothLinear(planar::SrcArg<T, L> src, int32_t srcStep, int32_t xLast, int32_t yLast)
      : src_(src), srcStep_(srcStep), xLast_(xLast), yLast_(yLast) {}

  void Write(M x, M y, T* const* dstRows, int32_t i) const {
    if constexpr (std::is_same_v<T, uint8_t>) {
      WriteFixed(x, y, dstRows, i);
    } else {
      WriteDouble(x, y, dstRows, i);
    }
  }

 private:
  // Column (row) and 16-bit fraction of the 8u path.
  struct FixedTap {
    int32_t index, frac;
  };
  static FixedTap FixedTapOf(float v, int32_t last) {
    const int64_t u = static_cast<int64_t>(v * 65536.0f);  // 0 <= v < 2^31: in range
    if (u >= int64_t(last) * 65536) return {last - 1, 65536};
    return {int32_t(u >> 16), int32_t(u & 0xFFFF)};
  }

  void WriteFixed(float x, float y, T* const* dstRows, int32_t i) const {
    using remap_smooth::FloorShift;
    const FixedTap tx = FixedTapOf(x, xLast_), ty = FixedTapOf(y, yLast_);
    for (int c = 0; c < planar::kChannels<L>; ++c) {
      const int32_t p00 = Sample(tx.index, ty.index, c), p01 = Sample(tx.index + 1, ty.index, c);
      const int32_t p10 = Sample(tx.index, ty.index + 1, c);
      const int32_t p11 = Sample(tx.index + 1, ty.index + 1, c);
      const int32_t top = 64 * p00 + FloorShift(64 * (p01 - p00) * tx.frac, 16);
      const int32_t bottom = 64 * p10 + FloorShift(64 * (p11 - p10) * tx.frac, 16);
      const int32_t out = FloorShift(top + FloorShift((bottom - top) * ty.frac, 16) + 32, 6);
      remap_smooth::DstAt<T, L>(dstRows, i, c) = static_cast<T>(out);
    }
  }

  // Index and fraction of the double path: the single-precision difference
  // widened for float maps, the double one for double maps.
  static int32_t DoubleTapOf(M v, int32_t last, double* f) {
    const int32_t i = planar::TapBase(double(v));
    if (i >= last) {
      *f = 1.0;
      return last - 1;
    }
    *f = double(v - M(i));
    return i;
  }

  void WriteDouble(M x, M y, T* const* dstRows, int32_t i) const {
    double fx, fy;
    const int32_t ix = DoubleTapOf(x, xLast_, &fx), iy = DoubleTapOf(y, yLast_, &fy);
    for (int c = 0; c < planar::kChannels<L>; ++c) {
      const double p00 = Sample(ix, iy, c), p01 = Sample(ix + 1, iy, c);
      const double p10 = Sample(ix, iy + 1, c), p11 = Sample(ix + 1, iy + 1, c);
      const double top = p00 + (p01 - p00) * fx;
      const double bottom = p10 + (p11 - p10) * fx;
      const double v = top + (bottom - top) * fy;
      T& d = remap_smooth::DstAt<T, L>(dstRows, i, c);
      if constexpr (std::is_same_v<T, double>) {
        d = v;
      } else if constexpr (std::is_same_v<T, float>) {
        d = _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(v)));
      } else {
        // Within a unit of the taps' range: the truncation fits the type.
        d = static_cast<T>(planar::TruncToInt(v));
      }
    }
  }

  T Sample(int32_t col, int32_t row, int c) const {
    return planar::SampleAt<T, L>(src_, srcStep_, col, row, c);
  }

  planar::SrcArg<T, L> src_;
  int32_t srcStep_, xLast_, yLast_;
};
