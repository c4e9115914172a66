// Lane types the evaluators are written over: one point in scalar registers,
// or four points side by side in SSE2 registers (floats in one register,
// doubles in two). Each lane runs exactly the scalar operation sequence, so
// both give the same bits.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace sh {

// ---- One point ----

struct ScalarLanes {
  using Float = float;
  using Real = double;
  using Out = float;
  static Real Widen(Float v) { return static_cast<double>(v); }
  static Out Narrow(Real v) { return static_cast<float>(v); }
  static Float Broadcast(float v) { return v; }
  static Real Load(const double (&c)[2]) { return c[0]; }
};

// ---- Four points ----

struct Float4 {
  __m128 v;
};

static inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
static inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
static inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }

struct Double4 {
  __m128d lo, hi;  // points 0, 1 and points 2, 3
  Double4() = default;
  Double4(__m128d l, __m128d h) : lo(l), hi(h) {}
  explicit Double4(double c) : lo(_mm_set1_pd(c)), hi(_mm_set1_pd(c)) {}
};

static inline Double4 operator+(Double4 a, Double4 b) {
  return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)};
}
static inline Double4 operator-(Double4 a, Double4 b) {
  return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)};
}
static inline Double4 operator*(Double4 a, Double4 b) {
  return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)};
}

struct Sse2Lanes {
  using Float = Float4;
  using Real = Double4;
  using Out = Float4;
  static Real Widen(Float v) { return {_mm_cvtps_pd(v.v), _mm_cvtps_pd(_mm_movehl_ps(v.v, v.v))}; }
  static Out Narrow(Real v) { return {_mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi))}; }
  static Float Broadcast(float v) { return {_mm_set1_ps(v)}; }
  static Real Load(const double (&c)[2]) {
    const __m128d v = _mm_load_pd(c);
    return {v, v};
  }
};

static inline Float4 LoadFloat4(const float* p) { return {_mm_loadu_ps(p)}; }

// Writes count values of four points, held lane-wise (lane p = point p), as four
// runs: run p starts at dst + p * stride. Writes exactly 4 * count floats.
static inline void StoreRuns4(const Float4* vals, int32_t count, float* dst, ptrdiff_t stride) {
  float* d0 = dst;
  float* d1 = dst + stride;
  float* d2 = dst + 2 * stride;
  float* d3 = dst + 3 * stride;
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    __m128 r0 = vals[k].v, r1 = vals[k + 1].v, r2 = vals[k + 2].v, r3 = vals[k + 3].v;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(d0 + k, r0);
    _mm_storeu_ps(d1 + k, r1);
    _mm_storeu_ps(d2 + k, r2);
    _mm_storeu_ps(d3 + k, r3);
  }
  for (; k < count; ++k) {
    alignas(16) float lane[4];
    _mm_store_ps(lane, vals[k].v);
    d0[k] = lane[0];
    d1[k] = lane[1];
    d2[k] = lane[2];
    d3[k] = lane[3];
  }
}

}  // namespace sh
