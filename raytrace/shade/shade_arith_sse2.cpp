// Aligned four-wide kernels of the dot products, the distance attenuation and
// the masked arithmetic. Every plane 16-byte aligned, len a multiple of 4. A
// step whose four mask values are all negative writes the inactive results
// without computing (the multiply-accumulate writes nothing there).
#include <emmintrin.h>

#include <cassert>
#include <cstdint>

#include "raytrace/shade/shade.h"
#include "raytrace/shade/shade_simd.h"

using shade_simd::ActiveLanes;
using shade_simd::AllInactive;

namespace {

inline __m128i LoadMask(const int32_t* mask, ptrdiff_t i) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(mask + i));
}

inline __m128 Dot3At(const float* const* a, const float* const* b, ptrdiff_t i) {
  return shade_simd::Dot3XYZ(_mm_load_ps(a[0] + i), _mm_load_ps(a[1] + i), _mm_load_ps(a[2] + i),
                             _mm_load_ps(b[0] + i), _mm_load_ps(b[1] + i), _mm_load_ps(b[2] + i));
}

}  // namespace

void ownDot_32f_P3C1M(const float* const* a, const float* const* b, const int32_t* mask,
                      float* dst, int32_t len) {
  assert(len % 4 == 0);
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = LoadMask(mask, i);
    if (AllInactive(m)) {
      _mm_store_ps(dst + i, _mm_setzero_ps());
      continue;
    }
    _mm_store_ps(dst + i, _mm_and_ps(ActiveLanes(m), Dot3At(a, b, i)));
  }
}

// The sign bits of n and d are flipped where d > 0, which equals multiplying by -1.
void ownDotChangeNorm_32f_IM(const float* const* v, const int32_t* mask, float* const* n,
                             float* dot, int32_t len) {
  assert(len % 4 == 0);
  const __m128 zero = _mm_setzero_ps();
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = LoadMask(mask, i);
    if (AllInactive(m)) {
      _mm_store_ps(dot + i, zero);
      continue;
    }
    const __m128 active = ActiveLanes(m);
    const __m128 d = Dot3At(v, n, i);
    const __m128 flip = _mm_and_ps(active, _mm_cmpgt_ps(d, zero));
    for (int c = 0; c < 3; ++c)
      _mm_store_ps(n[c] + i, shade_simd::FlipSign(_mm_load_ps(n[c] + i), flip));
    _mm_store_ps(dot + i, _mm_and_ps(active, shade_simd::FlipSign(d, flip)));
  }
}

// sqrt(d2 > 1 ? d2 : 1) with d2 taken as 0 at inactive elements.
void ownDistAttenuationSO_32f_M(const float* p, const float* const* pts, const int32_t* mask,
                                float* out, int32_t len) {
  assert(len % 4 == 0);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 px = _mm_set1_ps(p[0]), py = _mm_set1_ps(p[1]), pz = _mm_set1_ps(p[2]);
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = LoadMask(mask, i);
    if (AllInactive(m)) {
      _mm_store_ps(out + i, one);
      continue;
    }
    const __m128 dx = _mm_sub_ps(_mm_load_ps(pts[0] + i), px);
    const __m128 dy = _mm_sub_ps(_mm_load_ps(pts[1] + i), py);
    const __m128 dz = _mm_sub_ps(_mm_load_ps(pts[2] + i), pz);
    const __m128 d2 = _mm_and_ps(ActiveLanes(m), shade_simd::Dot3XYZ(dx, dy, dz, dx, dy, dz));
    const __m128 clamped = shade_simd::Select(_mm_cmpgt_ps(d2, one), d2, one);
    _mm_store_ps(out + i, _mm_sqrt_ps(clamped));
  }
}

// +0.0 at inactive elements, srcDst * src elsewhere.
void ownMul_32f_C1P3IM(const float* src, const int32_t* mask, float* const* srcDst, int32_t len) {
  assert(len % 4 == 0);
  const __m128 zero = _mm_setzero_ps();
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = LoadMask(mask, i);
    if (AllInactive(m)) {
      for (int c = 0; c < 3; ++c) _mm_store_ps(srcDst[c] + i, zero);
      continue;
    }
    const __m128 active = ActiveLanes(m);
    const __m128 s = _mm_load_ps(src + i);
    for (int c = 0; c < 3; ++c)
      _mm_store_ps(srcDst[c] + i, _mm_and_ps(active, _mm_mul_ps(_mm_load_ps(srcDst[c] + i), s)));
  }
}

// ((src2*src1)*k) + srcDst at active elements; inactive ones keep their bits.
void ownAddMulMul_32f_AC1P3IM(const float* k, const float* src1, const float* const* src2,
                              const int32_t* mask, float* const* srcDst, int32_t len) {
  assert(len % 4 == 0);
  const __m128 kv[3] = {_mm_set1_ps(k[0]), _mm_set1_ps(k[1]), _mm_set1_ps(k[2])};
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = LoadMask(mask, i);
    if (AllInactive(m)) continue;
    const __m128 active = ActiveLanes(m);
    const __m128 s1 = _mm_load_ps(src1 + i);
    for (int c = 0; c < 3; ++c) {
      const __m128 d = _mm_load_ps(srcDst[c] + i);
      const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_load_ps(src2[c] + i), s1), kv[c]), d);
      _mm_store_ps(srcDst[c] + i, shade_simd::Select(active, v, d));
    }
  }
}
