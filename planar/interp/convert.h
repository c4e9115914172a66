// Result conversion of the double-precision point interpolators: one rule per
// sample type, the same in every argument form. All tests are made in double on
// the interpolated value v.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace planar {

// Truncation toward zero through the processor's conversion, so that a value
// the range tests let through (NaN only) converts without undefined behaviour.
inline int32_t TruncToInt(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

template <class T>
inline T ConvertPoint(double v);

// 8u and 16u: saturate, then round half up.
template <>
inline uint8_t ConvertPoint<uint8_t>(double v) {
  if (v > 255.0) return 255;
  if (v < 0.0) return 0;
  return static_cast<uint8_t>(TruncToInt(v + 0.5));
}

template <>
inline uint16_t ConvertPoint<uint16_t>(double v) {
  if (v > 65535.0) return 65535;
  if (v < 0.0) return 0;
  return static_cast<uint16_t>(TruncToInt(v + 0.5));
}

// 16s: saturate, then round half away from zero.
template <>
inline int16_t ConvertPoint<int16_t>(double v) {
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<int16_t>(v > 0.0 ? TruncToInt(v + 0.5) : TruncToInt(v - 0.5));
}

// 32f: magnitudes below the smallest normal single (2^-126) become +0.0, the
// sign of tiny negative values included; the rest rounds to nearest. The
// narrowing goes through cvtsd2ss, which is defined for values beyond the
// single range too (they become infinities).
template <>
inline float ConvertPoint<float>(double v) {
  if (std::fabs(v) < 1.1754943508222875e-38) return 0.0f;
  return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(v)));
}

template <>
inline double ConvertPoint<double>(double v) {
  return v;
}

}  // namespace planar
