// Value types of the linear resize per sample type, and the scalar arithmetic
// of one interpolation step. The vector kernels reproduce these to the bit,
// and their scalar tails call them.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "volume/resize/resize_buffer.h"

template <class T>
struct LinearTraits;

template <>
struct LinearTraits<uint8_t> {
  // {16384 - w, w} side by side: one multiply-add forms p0 (16384 - w) + p1 w
  // from an interleaved sample pair.
  using XWeight = ResizeWeightQ14Pair;  // per column
  using YWeight = uint16_t;          // per row and per plane, Q14 w
  using Inter = int16_t;             // row buffers and intermediate planes, Q6
  using Border = uint16_t;           // border buffer values: levels 0..255
};

template <>
struct LinearTraits<uint16_t> {
  using XWeight = float;  // the fraction f
  using YWeight = float;
  using Inter = float;
  using Border = float;
};

template <>
struct LinearTraits<float> {
  using XWeight = float;
  using YWeight = float;
  using Inter = float;
  using Border = float;
};

template <class T>
using LinearXWeight = typename LinearTraits<T>::XWeight;
template <class T>
using LinearYWeight = typename LinearTraits<T>::YWeight;
template <class T>
using LinearInter = typename LinearTraits<T>::Inter;
template <class T>
using LinearBorder = typename LinearTraits<T>::Border;

// Column kernels are told apart by their output type D.
template <class D>
struct ColTraits;
template <>
struct ColTraits<int16_t> {  // Q6 rows to a Q6 intermediate row
  using Input = int16_t;
  using Weight = uint16_t;
};
template <>
struct ColTraits<uint8_t> {  // Q6 rows to 8-bit levels
  using Input = int16_t;
  using Weight = uint16_t;
};
template <>
struct ColTraits<uint16_t> {  // float rows to rounded 16-bit levels
  using Input = float;
  using Weight = float;
};
template <>
struct ColTraits<float> {
  using Input = float;
  using Weight = float;
};
template <class D>
using ColInput = typename ColTraits<D>::Input;
template <class D>
using ColWeight = typename ColTraits<D>::Weight;

// ---- Scalar steps ----------------------------------------------------------

// The rounding addend of the float interior paths: 0.500000119f, two units in
// the last place above one half, so that exact halves round up after truncation.
constexpr float kRoundF = 0.5000001f;
// The border paths round in double with the nearest double to 0.5000001.
constexpr double kRoundD = 0.5000001;

// x pass of 8u: Q14 pair on two samples, rounded to Q6 and saturated to int16.
inline int16_t Q6FromSamples(uint8_t p0, uint8_t p1, ResizeWeightQ14Pair w) {
  int32_t v = (int32_t(p0) * w.w0 + int32_t(p1) * w.w1 + 128) >> 8;
  if (v > 32767) v = 32767;
  if (v < -32768) v = -32768;
  return int16_t(v);
}

// Three-axis y pass of 8u: unsigned 16 x 16 products summed in 32 bits,
// arithmetic shift, low 16 bits kept.
inline int16_t Q6Blend(int16_t r0, int16_t r1, uint16_t w) {
  const uint32_t sum = uint32_t(uint16_t(r0)) * uint32_t(uint16_t(16384 - w)) +
                       uint32_t(uint16_t(r1)) * uint32_t(w) + 8192u;
  return int16_t(uint16_t(uint32_t(int32_t(sum) >> 14)));
}

// Q6 pair to an 8-bit level: signed 16-bit products summed in 32 bits (with
// the wrap of the vector adds), >> 20, saturated to int16, then to 0..255.
inline uint8_t LevelFromQ6(int16_t r0, int16_t r1, uint16_t w) {
  const int32_t p = int32_t(r0) * int16_t(16384 - w) + int32_t(r1) * int16_t(w);
  const int32_t v = int32_t(uint32_t(p) + 0x80000u) >> 20;
  return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Truncation toward zero with the processor's answer (INT32_MIN) outside the
// int32 range, which the C++ cast leaves undefined.
inline int32_t TruncToInt(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }

// 0..65535 formed as the vector code forms it: (t - 32768) saturated to int16,
// plus 0x8000 modulo 65536.
inline uint16_t SaturateU16(int32_t t) {
  int32_t s = int32_t(uint32_t(t) - 32768u);
  if (s > 32767) s = 32767;
  if (s < -32768) s = -32768;
  return uint16_t(uint32_t(s) + 0x8000u);
}

// Interior float rounding: + 0.5000001f, truncated, saturated.
inline uint16_t RoundInterior16(float v) { return SaturateU16(TruncToInt(v + kRoundF)); }

// Border rounding: in double, truncated toward zero, clamped to 0..65535.
inline uint16_t RoundBorder16(float v) {
  const double d = double(v) + kRoundD;
  if (!(d > 0.0)) return 0;
  if (d >= 65535.0) return 65535;
  return uint16_t(int32_t(d));
}

// In-plane float interpolation: a + (b - a) f.
inline float LerpInPlane(float a, float b, float f) { return a + (b - a) * f; }

// Depth and border float blend: a (1 - f) + b f.
inline float BlendDepth(float a, float b, float f) { return a * (1.0f - f) + b * f; }

// 8u border step: Q14 on two integer values, rounded to an integer.
inline int32_t Q14Round(int32_t s0, int32_t s1, int32_t p0, int32_t p1) {
  return (s0 * p0 + s1 * p1 + 8192) >> 14;
}

// ---- One step per kernel family, overloaded by type -----------------------

// x pass: the taps p[0] and p[1] with the column's weight.
inline int16_t RowStep(const uint8_t* p, ResizeWeightQ14Pair w) { return Q6FromSamples(p[0], p[1], w); }
inline float RowStep(const uint16_t* p, float f) { return LerpInPlane(float(p[0]), float(p[1]), f); }
inline float RowStep(const float* p, float f) { return LerpInPlane(p[0], p[1], f); }

// y pass, told apart by the output type.
inline void ColStep(int16_t* d, int16_t a, int16_t b, uint16_t w) { *d = Q6Blend(a, b, w); }
inline void ColStep(uint8_t* d, int16_t a, int16_t b, uint16_t w) { *d = LevelFromQ6(a, b, w); }
inline void ColStep(uint16_t* d, float a, float b, float f) {
  *d = RoundInterior16(LerpInPlane(a, b, f));
}
inline void ColStep(float* d, float a, float b, float f) { *d = LerpInPlane(a, b, f); }

// Depth blend of two intermediate values into a destination sample.
inline uint8_t DepStep(int16_t a, int16_t b, uint16_t w) { return LevelFromQ6(a, b, w); }
inline uint16_t DepStep16(float a, float b, float f) {
  return SaturateU16(TruncToInt(BlendDepth(a, b, f) + kRoundF));
}

// Border blend along z of two border-buffer values, told apart by the output:
// 8u Q14 on integer levels, 16u float then rounded in double, 32f float.
inline uint8_t BorderBlend(uint8_t*, uint16_t b0, uint16_t b1, uint16_t w) {
  return uint8_t(Q14Round(b0, b1, 16384 - w, w));
}
inline uint16_t BorderBlend(uint16_t*, float b0, float b1, float f) {
  return RoundBorder16(BlendDepth(b0, b1, f));
}
inline float BorderBlend(float*, float b0, float b1, float f) { return BlendDepth(b0, b1, f); }
