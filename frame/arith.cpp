#include "frame/arith.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "frame/signal.h"

namespace {

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
inline bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Scalar accesses through memcpy: the element-wise kernels also accept floats
// that are not 4-byte aligned.
inline float Ld(const float* p) {
  float x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
inline void St(float* p, float x) { std::memcpy(p, &x, sizeof x); }

template <bool kAligned>
inline __m128 Load4(const float* p) {
  if constexpr (kAligned) return _mm_load_ps(p);
  return _mm_loadu_ps(p);
}

// Prefetch addresses may lie past the array; they never fault, but they are
// formed as integers so no out-of-range pointer is created. The hint is an int
// (the _MM_HINT_* values); GCC's intrinsic wants its own enum type, clang's an int.
template <int kHint>
inline void PrefetchAhead(const float* p) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 64),
               static_cast<decltype(_MM_HINT_T0)>(kHint));
}

// ---- Element-wise family: one body, an operation record per helper ----

enum class Hint { PrefetchSource, StreamAlignedRuns, PrefetchDestination };

struct AddOp {
  static constexpr Hint kHint = Hint::PrefetchSource;
  static constexpr bool kReadsDst = true;
  static float Scalar(float s, float d, float) { return d + s; }
  static __m128 Vector(__m128 s, __m128 d, __m128) { return _mm_add_ps(d, s); }
};

// In place the destination is passed as the source too.
template <Hint H>
struct MulCOp {
  static constexpr Hint kHint = H;
  static constexpr bool kReadsDst = false;
  static float Scalar(float s, float, float v) { return s * v; }
  static __m128 Vector(__m128 s, __m128, __m128 v) { return _mm_mul_ps(s, v); }
};
using MulCOutOfPlaceOp = MulCOp<Hint::StreamAlignedRuns>;
using MulCInPlaceOp = MulCOp<Hint::PrefetchDestination>;

template <class Op>
void ScalarRun(const float* s, float* d, int64_t n, float val) {
  for (int64_t i = 0; i < n; ++i) St(d + i, Op::Scalar(Ld(s + i), Ld(d + i), val));
}

enum class Store { Aligned, Unaligned, Stream };

// steps x 8 elements; the destination is 16-byte aligned unless kStore is Unaligned.
template <class Op, bool kSrcAligned, Store kStore, bool kPrefetchSrc, bool kPrefetchDstNta>
void VectorRun(const float* s, float* d, int64_t steps, float val) {
  const __m128 v = _mm_set1_ps(val);
  for (int64_t k = 0; k < steps; ++k, s += 8, d += 8) {
    if constexpr (kPrefetchSrc) PrefetchAhead<_MM_HINT_T0>(s);
    if constexpr (kPrefetchDstNta) PrefetchAhead<_MM_HINT_NTA>(d);
    const __m128 s0 = Load4<kSrcAligned>(s), s1 = Load4<kSrcAligned>(s + 4);
    __m128 d0 = _mm_setzero_ps(), d1 = _mm_setzero_ps();
    if constexpr (Op::kReadsDst) {
      d0 = Load4<kStore != Store::Unaligned>(d);
      d1 = Load4<kStore != Store::Unaligned>(d + 4);
    }
    const __m128 r0 = Op::Vector(s0, d0, v), r1 = Op::Vector(s1, d1, v);
    if constexpr (kStore == Store::Stream) {
      _mm_stream_ps(d, r0);
      _mm_stream_ps(d + 4, r1);
    } else if constexpr (kStore == Store::Aligned) {
      _mm_store_ps(d, r0);
      _mm_store_ps(d + 4, r1);
    } else {
      _mm_storeu_ps(d, r0);
      _mm_storeu_ps(d + 4, r1);
    }
  }
}

template <class Op, bool kSrcAligned>
void AlignedDestinationRun(const float* s, float* d, int64_t steps, float val) {
  constexpr bool kAdd = Op::kHint == Hint::PrefetchSource;
  if constexpr (Op::kHint == Hint::StreamAlignedRuns) {
    if (MulCStreams(s, steps)) {
      VectorRun<Op, kSrcAligned, Store::Stream, false, false>(s, d, steps, val);
      _mm_sfence();  // the streamed results are visible before the caller reads them
      return;
    }
  }
  if constexpr (Op::kHint == Hint::PrefetchDestination) {
    if (MulCInPlacePrefetches(steps)) {
      VectorRun<Op, kSrcAligned, Store::Aligned, false, true>(s, d, steps, val);
      return;
    }
  }
  VectorRun<Op, kSrcAligned, Store::Aligned, kAdd, false>(s, d, steps, val);
}

template <class Op>
void ElementWise(const float* s, float* d, int64_t len, float val) {
  constexpr bool kAdd = Op::kHint == Hint::PrefetchSource;
  if (len < kElementWiseScalarBelow) {
    ScalarRun<Op>(s, d, len, val);
    return;
  }
  if (!Aligned4(d)) {  // a destination that can never be aligned: unaligned vectors throughout
    const int64_t steps = len / 8;
    VectorRun<Op, false, Store::Unaligned, kAdd, false>(s, d, steps, val);
    ScalarRun<Op>(s + steps * 8, d + steps * 8, len - steps * 8, val);
    return;
  }
  const int64_t head = static_cast<int64_t>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15) / 4;
  ScalarRun<Op>(s, d, head, val);
  s += head;
  d += head;
  const int64_t rest = len - head;
  const int64_t steps = rest / 8;
  if (Aligned16(s))
    AlignedDestinationRun<Op, true>(s, d, steps, val);
  else
    AlignedDestinationRun<Op, false>(s, d, steps, val);
  ScalarRun<Op>(s + steps * 8, d + steps * 8, rest - steps * 8, val);
}

// ---- Dot products ----

// (a0, a0, a1, a1): two real samples against two complex ones.
inline __m128 Spread2(const float* a) {
  const float a0 = Ld(a), a1 = Ld(a + 1);
  return _mm_setr_ps(a0, a0, a1, a1);
}

// One complex product into lanes 0 and 1 of P (re*re, im*im) and Q (re*im, im*re).
inline void AddComplexLanes(const float* a, const float* b, float p[4], float q[4]) {
  const float ar = Ld(a), ai = Ld(a + 1), br = Ld(b), bi = Ld(b + 1);
  p[0] += ar * br;
  p[1] += ai * bi;
  q[0] += ar * bi;
  q[1] += ai * br;
}

// Accumulator lanes after the vector part; the scalar tail adds into them.
struct Lanes {
  float a[4][4];
};

inline Lanes Spill(const __m128 acc[4]) {
  Lanes l;
  for (int k = 0; k < 4; ++k) _mm_storeu_ps(l.a[k], acc[k]);
  return l;
}

// T = (A0 + A1) + (A2 + A3) lane by lane.
inline void ReduceLanes(const Lanes& l, float t[4]) {
  for (int k = 0; k < 4; ++k) t[k] = (l.a[0][k] + l.a[1][k]) + (l.a[2][k] + l.a[3][k]);
}

// kAccs accumulators, 4 x kAccs elements per step; u is 16-byte aligned.
template <int kAccs, bool kVAligned>
void DotSteps(const float* u, const float* v, int64_t steps, __m128 acc[4]) {
  for (int64_t k = 0; k < steps; ++k, u += 4 * kAccs, v += 4 * kAccs)
    for (int j = 0; j < kAccs; ++j)
      acc[j] = _mm_add_ps(acc[j], _mm_mul_ps(_mm_load_ps(u + 4 * j), Load4<kVAligned>(v + 4 * j)));
}

// 16-, 12- or 8-element steps by v's alignment, then pairs into lanes 0 and 1 of
// A0 and a last single product into lane 0. u is 16-byte aligned.
float DotAlignedU(const float* u, const float* v, int64_t n, float head0) {
  __m128 acc[4] = {_mm_set_ss(head0), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  const int perStep = DotStepElements(v);
  const int64_t done = n / perStep * perStep;
  if (perStep == 16)
    DotSteps<4, true>(u, v, done / 16, acc);
  else if (perStep == 8)
    DotSteps<2, false>(u, v, done / 8, acc);
  else
    DotSteps<3, false>(u, v, done / 12, acc);
  Lanes l = Spill(acc);
  int64_t i = done;
  for (; i + 1 < n; i += 2) {
    l.a[0][0] += Ld(u + i) * Ld(v + i);
    l.a[0][1] += Ld(u + i + 1) * Ld(v + i + 1);
  }
  if (i < n) l.a[0][0] += Ld(u + i) * Ld(v + i);
  float t[4];
  ReduceLanes(l, t);
  return (t[1] + t[3]) + (t[0] + t[2]);
}

// Real by complex, 2 x kAccs elements per step (two complex products per
// accumulator); returns the number of elements done.
template <int kAccs, bool kBAligned>
int64_t RealComplexSteps(const float* a, const float* b, int64_t n, __m128 acc[4]) {
  const int64_t steps = n / (2 * kAccs);
  for (int64_t k = 0; k < steps; ++k, a += 2 * kAccs, b += 4 * kAccs)
    for (int j = 0; j < kAccs; ++j)
      acc[j] = _mm_add_ps(acc[j], _mm_mul_ps(Spread2(a + 2 * j), Load4<kBAligned>(b + 4 * j)));
  return steps * 2 * kAccs;
}

}  // namespace

bool MulCStreams(const float* src, int64_t steps) { return Aligned16(src) && steps > 8192; }

bool MulCInPlacePrefetches(int64_t steps) { return steps * 8 > 131072; }

bool DotAlignsFirstSource(const float* pSrc1, const float* pSrc2) {
  return !Aligned4(pSrc2) && Aligned4(pSrc1);
}

int DotStepElements(const float* other) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(other);
  if ((a & 15) == 0) return 16;
  if ((a & 7) == 4) return 8;
  return 12;
}

void ownsAdd_32f_I(const float* pSrc, float* pSrcDst, int32_t len) {
  ElementWise<AddOp>(pSrc, pSrcDst, len, 0.0f);
}

void ownsMulC_32f(const float* pSrc, float val, float* pDst, int32_t len) {
  ElementWise<MulCOutOfPlaceOp>(pSrc, pDst, len, val);
}

void ownsMulC_32f_I(float val, float* pSrcDst, int32_t len) {
  ElementWise<MulCInPlaceOp>(pSrcDst, pSrcDst, len, val);
}

void DotProd_32f(const float* pSrc1, const float* pSrc2, int32_t len, float* pDp) {
  if (len <= 15) {  // even and odd products in two running sums
    float even = 0.0f, odd = 0.0f;
    int32_t i = 0;
    for (; i + 1 < len; i += 2) {
      even += Ld(pSrc1 + i) * Ld(pSrc2 + i);
      odd += Ld(pSrc1 + i + 1) * Ld(pSrc2 + i + 1);
    }
    if (i < len) odd += Ld(pSrc1 + i) * Ld(pSrc2 + i);
    *pDp = odd + even;
    return;
  }
  if (Aligned16(pSrc1) && Aligned16(pSrc2)) {
    *pDp = DotAlignedU(pSrc2, pSrc1, len, 0.0f);
    return;
  }
  // Align one source (U) by single products into lane 0 of A0.
  const bool uIsFirst = DotAlignsFirstSource(pSrc1, pSrc2);
  const float* u = uIsFirst ? pSrc1 : pSrc2;
  const float* v = uIsFirst ? pSrc2 : pSrc1;
  int64_t n = len;
  float head0 = 0.0f;
  while (n > 0 && !Aligned16(u)) {
    head0 += Ld(u++) * Ld(v++);
    --n;
  }
  *pDp = DotAlignedU(u, v, n, head0);
}

void DotProd_32f32fc(const float* pSrc1, const Complex32f* pSrc2, int32_t len, Complex32f* pDp) {
  const float* a = pSrc1;
  const float* b = reinterpret_cast<const float*>(pSrc2);
  int64_t n = len;
  const uintptr_t ba = reinterpret_cast<uintptr_t>(b);
  __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  int64_t done;
  if ((ba & 7) == 0) {
    if ((ba & 15) == 8) {  // one element first brings b to a 16-byte boundary
      acc[0] = _mm_setr_ps(0.0f + Ld(a) * Ld(b), 0.0f + Ld(a) * Ld(b + 1), 0.0f, 0.0f);
      ++a;
      b += 2;
      --n;
    }
    done = RealComplexSteps<4, true>(a, b, n, acc);
  } else {
    done = RealComplexSteps<2, false>(a, b, n, acc);
  }
  a += done;
  b += 2 * done;
  Lanes l = Spill(acc);
  for (int64_t i = 0; i < n - done; ++i) {
    l.a[0][0] += Ld(a + i) * Ld(b + 2 * i);
    l.a[0][1] += Ld(a + i) * Ld(b + 2 * i + 1);
  }
  float t[4];
  ReduceLanes(l, t);
  pDp->re = t[0] + t[2];
  pDp->im = t[1] + t[3];
}

void DotProd_32fc(const Complex32f* pSrc1, const Complex32f* pSrc2, int32_t len, Complex32f* pDp) {
  const float* a = reinterpret_cast<const float*>(pSrc1);
  const float* b = reinterpret_cast<const float*>(pSrc2);
  // The source read with aligned loads; the products are the same either way.
  const bool alignFirst = (reinterpret_cast<uintptr_t>(b) & 7) != 0 && (reinterpret_cast<uintptr_t>(a) & 7) == 0;
  const uintptr_t xa = reinterpret_cast<uintptr_t>(alignFirst ? a : b);
  int64_t n = len;
  float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float q[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if ((xa & 15) == 8) {
    AddComplexLanes(a, b, p, q);
    a += 2;
    b += 2;
    --n;
  }
  __m128 vp = _mm_loadu_ps(p), vq = _mm_loadu_ps(q);
  const int64_t steps = n / 2;
  for (int64_t k = 0; k < steps; ++k, a += 4, b += 4) {
    const __m128 va = _mm_loadu_ps(a), vb = _mm_loadu_ps(b);
    vp = _mm_add_ps(vp, _mm_mul_ps(va, vb));
    vq = _mm_add_ps(vq, _mm_mul_ps(va, _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1))));
  }
  _mm_storeu_ps(p, vp);
  _mm_storeu_ps(q, vq);
  if (n - steps * 2 > 0) {
    AddComplexLanes(a, b, p, q);
  }
  pDp->re = (p[0] + p[2]) - (p[1] + p[3]);
  pDp->im = (q[0] + q[2]) + (q[1] + q[3]);
}

Status zylsAdd_32f_I(const float* pSrc, float* pSrcDst, int32_t len) {
  if (pSrc == nullptr || pSrcDst == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  ownsAdd_32f_I(pSrc, pSrcDst, len);
  return StatusOk;
}

// Constants compare as floats: 1 copies, either zero clears (so the result is
// +0 even for infinite or NaN samples), a NaN constant multiplies.
Status zylsMulC_32f(const float* pSrc, float val, float* pDst, int32_t len) {
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  if (len < 1) return StatusBadSize;
  if (val == 1.0f) return zylsCopy_32f(pSrc, pDst, len);
  if (val == 0.0f) return zylsZero_32f(pDst, len);
  ownsMulC_32f(pSrc, val, pDst, len);
  return StatusOk;
}

Status zylsMulC_32f_I(float val, float* pSrcDst, int32_t len) {
  if (pSrcDst == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  if (val == 1.0f) return StatusOk;
  if (val == 0.0f) return zylsZero_32f(pSrcDst, len);
  ownsMulC_32f_I(val, pSrcDst, len);
  return StatusOk;
}

Status zylsDotProd_32f(const float* pSrc1, const float* pSrc2, int32_t len, float* pDp) {
  if (pSrc1 == nullptr || pSrc2 == nullptr || pDp == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  DotProd_32f(pSrc1, pSrc2, len, pDp);
  return StatusOk;
}
