// One point of the row bilinear interpolators (planar/interp/bilinear_row.h,
// bilinear_row_last.h): the scalar step that the scalar members run for every
// point and the SSE2 members for their remainders, and the per-form arithmetic
// both share.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "planar/image.h"

namespace bilinear_detail {

enum class Form { Q14, WHorizontal, Lerp };

// Region rules of the template. BoxRule: points outside the inclusive box
// write nothing; indices equal to the box's last column (row) step back.
// LastRule: every point is written; the indices are held in -1 .. xLast - 1
// (xLast > 0: 0 .. xLast - 1), which steps back from xLast and keeps points
// the caller should not pass (outside [0, xLast + 1), NaN) from reading
// outside the plane; 8u fractions are capped at 1, 16u results saturated, and
// the last point of a 16u or 32f C1 row is blended columns first.
struct BoxRule {
  static constexpr bool kTest = true;
};
struct LastRule {
  static constexpr bool kTest = false;
};

template <class T, class L>
constexpr Form kForm = std::is_same_v<T, uint8_t>      ? Form::Q14
                       : std::is_same_v<L, planar::C1> ? Form::WHorizontal
                                                       : Form::Lerp;

// A Q14 weight: f * 16384 (exact in float) rounded to nearest, ties to even.
inline int32_t Q14(float f) { return _mm_cvtss_si32(_mm_set_ss(f * 16384.0f)); }

// Signed 32-bit fixed point; every term is non-negative, so the shifts are
// plain divisions rounding down. The result lies in 0 .. 255.
inline int32_t BlendQ14(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy) {
  const int32_t top = (a * (16384 - fx) + b * fx) >> 8;
  const int32_t bottom = (c * (16384 - fx) + d * fx) >> 8;
  return (top * (16384 - fy) + bottom * fy + 33) >> 20;
}

inline float BlendWHorizontal(float a, float b, float c, float d, float fx, float fy) {
  const float wx = 1.0f - fx, wy = 1.0f - fy;
  const float top = a * wx + b * fx;
  const float bottom = c * wx + d * fx;
  return top * wy + bottom * fy;
}

inline float BlendLerp(float a, float b, float c, float d, float fx, float fy) {
  const float top = a + (b - a) * fx;
  const float bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

// A 16u result: rounded to nearest even by the processor's conversion; inside
// the box it always lies in 0 .. 65535.
inline uint16_t Store16u(float v) { return uint16_t(_mm_cvtss_si32(_mm_set_ss(v))); }

// Extrapolated 16u values can leave 0 .. 65535: held there first (NaN gives
// 0), which equals rounding and then saturating.
inline uint16_t Store16uSaturated(float v) {
  const __m128 held =
      _mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()), _mm_set_ss(65535.0f));
  return uint16_t(_mm_cvtss_si32(held));
}

// A capped Q14 weight: min(f * 16384, 16384) rounded to nearest even. The
// floor at 0 (NaN included) only acts outside the domain and keeps the
// integer sums defined there.
inline int32_t Q14Capped(float f) {
  const __m128 v = _mm_mul_ss(_mm_set_ss(f), _mm_set_ss(16384.0f));
  return _mm_cvtss_si32(_mm_min_ss(_mm_max_ss(v, _mm_setzero_ps()), _mm_set_ss(16384.0f)));
}

// W-vertical: the columns first, then across.
inline float BlendWVertical(float a, float b, float c, float d, float fx, float fy) {
  const float wx = 1.0f - fx, wy = 1.0f - fy;
  const float left = a * wy + c * fy;
  const float right = b * wy + d * fy;
  return left * wx + right * fx;
}

// LastRule index: trunc(v) held in min(0, last - 1) .. last - 1; a NaN or a
// value beyond int32 gives the processor's INT32_MIN and so the low end.
inline int32_t HeldIndex(float v, int32_t last) {
  const int32_t i = _mm_cvttss_si32(_mm_set_ss(v));
  const int32_t lo = std::min(0, last - 1);
  return std::min(std::max(i, lo), last - 1);
}

// True when column and row indices up to x1, y1 and the row step all fit 15
// bits, so that a tap's byte offset is one 16-bit multiply-add in 32 bits.
inline bool ShortOffsets(int32_t x1, int32_t y1, int32_t step) {
  return x1 < 32768 && y1 < 32768 && step < 32768;
}

// Taps of an inside point: columns ia (of a, c) and ib (of b, d), rows ja (a, b)
// and jb (c, d), with the fractions of the unmoved indices.
struct Taps {
  int32_t ia, ib, ja, jb;
  float fx, fy;
};

inline Taps TapsOf(float x, float y, int32_t x1, int32_t y1) {
  // Inside points are not negative and lie below 2^31.
  int32_t i = static_cast<int32_t>(x), j = static_cast<int32_t>(y);
  if (i == x1) i = x1 - 1;
  if (j == y1) j = y1 - 1;
  // A one-column box at column 0 gives i = -1: its weight-0 taps read column 0.
  return {std::max(i, 0), i + 1, std::max(j, 0), j + 1, x - float(i), y - float(j)};
}

// LastRule taps: every point, indices held by HeldIndex.
inline Taps TapsOfLast(float x, float y, int32_t xLast, int32_t yLast) {
  const int32_t i = HeldIndex(x, xLast), j = HeldIndex(y, yLast);
  return {std::max(i, 0), i + 1, std::max(j, 0), j + 1, x - float(i), y - float(j)};
}

// Point k of the row: the region test (BoxRule), then each channel (plane)
// blended with the same taps and weights. x1, y1: the box's last column and
// row, or xLast, yLast. lastPoint: k is the row's last point.
template <class T, class L, class Rule = BoxRule>
inline void BilinearPoint(planar::SrcArg<T, L> src, int32_t step, planar::DstArg<T, L> dst,
                          int32_t k, float x, float y, const planar::FloatBox& box, int32_t x1,
                          int32_t y1, bool lastPoint = false) {
  constexpr bool kLast = !Rule::kTest;
  if constexpr (Rule::kTest) {
    if (!(x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1)) return;
  }
  const Taps t = kLast ? TapsOfLast(x, y, x1, y1) : TapsOf(x, y, x1, y1);
  [[maybe_unused]] int32_t wx = 0, wy = 0;
  if constexpr (kForm<T, L> == Form::Q14) {
    wx = kLast ? Q14Capped(t.fx) : Q14(t.fx);
    wy = kLast ? Q14Capped(t.fy) : Q14(t.fy);
  }
  for (int c = 0; c < planar::kChannels<L>; ++c) {
    const T a = planar::SampleAt<T, L>(src, step, t.ia, t.ja, c);
    const T b = planar::SampleAt<T, L>(src, step, t.ib, t.ja, c);
    const T cc = planar::SampleAt<T, L>(src, step, t.ia, t.jb, c);
    const T d = planar::SampleAt<T, L>(src, step, t.ib, t.jb, c);
    T& out = planar::DstElement<T, L>(dst, k, c);
    if constexpr (kForm<T, L> == Form::Q14) {
      out = uint8_t(BlendQ14(a, b, cc, d, wx, wy));
    } else {
      const float v =
          kForm<T, L> == Form::WHorizontal
              ? (kLast && lastPoint
                     ? BlendWVertical(float(a), float(b), float(cc), float(d), t.fx, t.fy)
                     : BlendWHorizontal(float(a), float(b), float(cc), float(d), t.fx, t.fy))
              : BlendLerp(float(a), float(b), float(cc), float(d), t.fx, t.fy);
      if constexpr (std::is_same_v<T, float>) {
        out = v;
      } else {
        out = kLast ? Store16uSaturated(v) : Store16u(v);
      }
    }
  }
}

}  // namespace bilinear_detail
