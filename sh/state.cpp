// Size query and initialisation of the spherical-harmonic state.
#include "sh/state.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "frame/signal.h"

namespace sh {

SHState ReadState(const SHState* pState) {
  SHState h;
  std::memcpy(&h, pState, sizeof h);
  return h;
}

void WriteState(SHState* pState, const SHState& header) {
  std::memcpy(pState, &header, sizeof header);
}

Status CheckStateType(uint32_t L, int32_t type) {
  if (type == SHDirect && L > SHMaxOrder) return StatusBadSize;
  if (type != SHDirect && type != SHRecurrent) return StatusOutOfRange;
  // A larger size would not fit the int32 the caller receives.
  if (type == SHRecurrent && L > kMaxRecurrentOrder) return StatusBadSize;
  return StatusOk;
}

int32_t StateBytes(uint32_t L, int32_t type) {
  if (type == SHDirect) return static_cast<int32_t>(sizeof(SHState));
  return static_cast<int32_t>(RecurrentBytes(L));
}

// ---- Per-m entries ----

// Numerators and denominators are exact integers; 64 bits keep them exact for
// every order the size allows (the q terms grow as l^3).
struct PerMTerms {
  int64_t sNum, sDen, qNum, qDen;
};

static PerMTerms Terms(uint32_t l, uint32_t m) {
  const int64_t L = l, M = m;
  return {4 * L * L - 1, L * L - M * M, (2 * L + 1) * ((L - 1) * (L - 1) - M * M),
          (2 * L - 3) * (L * L - M * M)};
}

void PerMEntryScalar(uint32_t l, uint32_t m, float* s, float* q) {
  const PerMTerms t = Terms(l, m);
  s[m] = std::sqrt(static_cast<float>(t.sNum) / static_cast<float>(t.sDen));
  const float r = static_cast<float>(t.qNum) / static_cast<float>(t.qDen);
  q[m] = static_cast<float>(0.0 - std::sqrt(static_cast<double>(r)));
}

// One Newton step on the reciprocal estimate: r0 (2 - d r0).
static inline __m128 Reciprocal(__m128 d) {
  const __m128 r0 = _mm_rcp_ps(d);
  return _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(_mm_mul_ps(d, r0), r0));
}

// sqrt(v) from the reciprocal-square-root estimate g and one Newton step:
// (v g) ((g v g) - 3) (-1/2). Below FLT_MIN the estimate is taken as 0.
static inline __m128 SquareRoot(__m128 v) {
  const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 tiny = _mm_cmplt_ps(_mm_and_ps(v, absMask), _mm_set1_ps(1.17549435e-38f));
  const __m128 g = _mm_andnot_ps(tiny, _mm_rsqrt_ps(v));
  const __m128 y = _mm_mul_ps(v, g);
  return _mm_mul_ps(_mm_mul_ps(y, _mm_sub_ps(_mm_mul_ps(g, y), _mm_set1_ps(3.0f))),
                    _mm_set1_ps(-0.5f));
}

// 0.0 - sqrt(v) in double, narrowed to float.
static inline __m128 NegSqrtDouble(__m128 v) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d lo = _mm_sub_pd(zero, _mm_sqrt_pd(_mm_cvtps_pd(v)));
  const __m128d hi = _mm_sub_pd(zero, _mm_sqrt_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v))));
  return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

void PerMEntriesSse2(uint32_t l, uint32_t m, float* s, float* q) {
  alignas(16) float sNum[4], sDen[4], qNum[4], qDen[4];
  for (uint32_t k = 0; k < 4; ++k) {
    const PerMTerms t = Terms(l, m + k);
    sNum[k] = static_cast<float>(t.sNum);
    sDen[k] = static_cast<float>(t.sDen);
    qNum[k] = static_cast<float>(t.qNum);
    qDen[k] = static_cast<float>(t.qDen);
  }
  const __m128 v = _mm_mul_ps(Reciprocal(_mm_load_ps(sDen)), _mm_load_ps(sNum));
  _mm_storeu_ps(s + m, SquareRoot(v));
  const __m128 r = _mm_mul_ps(_mm_load_ps(qNum), Reciprocal(_mm_load_ps(qDen)));
  _mm_storeu_ps(q + m, NegSqrtDouble(r));
}

PerMSplit SplitPerM(uint32_t l) {
  const uint64_t b = static_cast<uint64_t>(l) * (l + 1) / 2;
  const uint32_t h = static_cast<uint32_t>((4 - (b + 1) % 4) % 4);
  const uint32_t perM = l - 1;
  if (perM < h + 4) return {perM, 0};
  return {h, (perM - h) & ~3u};
}

void BuildBand(uint32_t l, float* s, float* q) {
  const double L = l;
  // Head entries in double precision.
  s[l] = static_cast<float>(-std::sqrt((2.0 * L + 1.0) / (2.0 * L)));
  s[l - 1] = static_cast<float>(std::sqrt(2.0 * L + 1.0));
  s[0] = static_cast<float>(std::sqrt(4.0 * L * L - 1.0) / L);
  const float r = static_cast<float>(2 * l + 1) / static_cast<float>(2 * l - 3);
  q[0] = static_cast<float>((1.0 / L - 1.0) * std::sqrt(static_cast<double>(r)));
  // Per-m entries.
  const PerMSplit split = SplitPerM(l);
  uint32_t m = 1;
  for (; m <= split.head; ++m) PerMEntryScalar(l, m, s, q);
  for (; m < split.head + 1 + split.wide; m += 4) PerMEntriesSse2(l, m, s, q);
  for (; m <= l - 1; ++m) PerMEntryScalar(l, m, s, q);
}

}  // namespace sh

extern "C" ZYLR_API Status zylrSHGetSize_32f(uint32_t L, int32_t type, int32_t* pSize) {
  if (pSize == nullptr) return StatusNullPointer;
  const Status st = sh::CheckStateType(L, type);
  if (st != StatusOk) return st;
  *pSize = sh::StateBytes(L, type);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrSHInit_32f(SHState* pState, uint32_t L, int32_t type) {
  if (pState == nullptr) return StatusNullPointer;
  const Status st = sh::CheckStateType(L, type);
  if (st != StatusOk) return st;

  const int32_t bytes = sh::StateBytes(L, type);
  zylsZero_16s(reinterpret_cast<int16_t*>(pState), bytes / 2);
  SHState header = {L, static_cast<uint32_t>(type), nullptr, nullptr};
  if (type == SHDirect) {
    sh::WriteState(pState, header);
    return StatusOk;
  }

  uint8_t* block = reinterpret_cast<uint8_t*>(pState);
  float* t1 = reinterpret_cast<float*>(block + sh::kTableOffset);
  float* t2 = t1 + sh::Table2Offset(L);
  header.table1 = t1;
  header.table2 = t2;
  sh::WriteState(pState, header);

  // Bands 0 and 1: 1/(2 sqrt(pi)) and +-sqrt(3/(4 pi)), the latter one unit in
  // the last place above the nearest float in magnitude.
  const uint32_t fixedBits[3] = {0x3e906ebbu, 0x3efa2a1du, 0xbefa2a1du};
  std::memcpy(t1, fixedBits, sizeof fixedBits);
  for (uint32_t l = 2; l <= L; ++l) {
    const ptrdiff_t b = static_cast<ptrdiff_t>(l) * (l + 1) / 2;
    sh::BuildBand(l, t1 + b, t2 + b);
  }
  return StatusOk;
}
