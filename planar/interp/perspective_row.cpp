// Perspective coordinate rows, scalar and SSE2.
#include "planar/interp/perspective_row.h"

#include <emmintrin.h>

#include <cstdint>

namespace {

// Double to the nearest single; the intrinsic keeps values beyond the float
// range defined (they become infinities).
inline float ToSingle(double v) {
  return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(v)));
}

// Two lanes (even, odd pixel) of one running value and its pair step.
inline __m128d PairLanes(double v0, double step) { return _mm_setr_pd(v0, v0 + step); }
inline __m128d Swap(__m128d v) { return _mm_shuffle_pd(v, v, 1); }

inline void StorePair(float* p, __m128d v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(v));
}

}  // namespace

void WarpPCScalar(float* pXY, int32_t count, double denom0, double denomStep, double xNumer0,
                  double xNumerStep, double yNumer0, double yNumerStep) {
  if (count <= 0) return;
  double de = denom0, dO = denom0 + denomStep;
  double ue = xNumer0, uo = xNumer0 + xNumerStep;
  double ve = yNumer0, vo = yNumer0 + yNumerStep;
  const double d2 = denomStep + denomStep, u2 = xNumerStep + xNumerStep,
               v2 = yNumerStep + yNumerStep;
  float* const yRow = pXY + count;
  int32_t j = 0;
  for (; j + 1 < count; j += 2) {
    const double q = 1.0 / (de * dO);
    const double re = q * dO, ro = q * de;
    pXY[j] = ToSingle(re * ue);
    pXY[j + 1] = ToSingle(ro * uo);
    yRow[j] = ToSingle(re * ve);
    yRow[j + 1] = ToSingle(ro * vo);
    de += d2;
    dO += d2;
    ue += u2;
    uo += u2;
    ve += v2;
    vo += v2;
  }
  if (j < count) {
    const double r = 1.0 / de;
    pXY[j] = ToSingle(r * ue);
    yRow[j] = ToSingle(r * ve);
  }
}

void WarpPCSse2(float* pXY, int32_t count, double denom0, double denomStep, double xNumer0,
                double xNumerStep, double yNumer0, double yNumerStep) {
  if (count <= 0) return;
  __m128d d = PairLanes(denom0, denomStep);
  __m128d u = PairLanes(xNumer0, xNumerStep);
  __m128d v = PairLanes(yNumer0, yNumerStep);
  const __m128d d2 = _mm_set1_pd(denomStep + denomStep);
  const __m128d u2 = _mm_set1_pd(xNumerStep + xNumerStep);
  const __m128d v2 = _mm_set1_pd(yNumerStep + yNumerStep);
  float* const yRow = pXY + count;
  int32_t j = 0;
  for (; j + 1 < count; j += 2) {
    const __m128d swapped = Swap(d);
    // d_e d_o in both lanes (the product is commutative to the bit).
    const __m128d q = _mm_div_pd(_mm_set1_pd(1.0), _mm_mul_pd(d, swapped));
    const __m128d r = _mm_mul_pd(q, swapped);  // (q d_o, q d_e)
    StorePair(pXY + j, _mm_mul_pd(r, u));
    StorePair(yRow + j, _mm_mul_pd(r, v));
    d = _mm_add_pd(d, d2);
    u = _mm_add_pd(u, u2);
    v = _mm_add_pd(v, v2);
  }
  if (j < count) {
    const __m128d r = _mm_div_sd(_mm_set_sd(1.0), d);
    pXY[j] = _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_mul_sd(r, u)));
    yRow[j] = _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_mul_sd(r, v)));
  }
}
