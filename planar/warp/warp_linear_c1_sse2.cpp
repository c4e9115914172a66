// SSE2 one-channel bilinear warp: positions are stepped one pixel at a time
// (the accumulation order is fixed), the taps of four pixels are gathered and
// their arithmetic runs in four float lanes, lane k computing exactly what the
// scalar form computes for pixel k.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "planar/image.h"
#include "planar/interp/bilinear_row_point.h"
#include "planar/warp/warp_linear_pixel.h"
#include "planar/warp/warp_linear_sse2.h"
#include "planar/warp/warp_walk.h"

namespace {

using warp_sse2::Fractions4;
using warp_sse2::PairBounds;
using warp_sse2::PairTaps;

// The four taps of four pixels as float lanes.
struct Taps4 {
  __m128 a, b, c, d;
};

// Pixel k's taps a, b (row j) and c, d (row j + 1) start at rows[k] and
// rows[k] + srcStep bytes.
template <class T>
inline Taps4 LoadTaps(const T* const* at, int32_t srcStep) {
  if constexpr (std::is_same_v<T, float>) {
    __m128i top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
      top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[k]));
      bottom[k] =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(planar::RowAt(at[k], srcStep, 1)));
    }
    const __m128 t01 = _mm_castsi128_ps(_mm_unpacklo_epi64(top[0], top[1]));  // a0 b0 a1 b1
    const __m128 t23 = _mm_castsi128_ps(_mm_unpacklo_epi64(top[2], top[3]));
    const __m128 b01 = _mm_castsi128_ps(_mm_unpacklo_epi64(bottom[0], bottom[1]));
    const __m128 b23 = _mm_castsi128_ps(_mm_unpacklo_epi64(bottom[2], bottom[3]));
    return {_mm_shuffle_ps(t01, t23, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm_shuffle_ps(t01, t23, _MM_SHUFFLE(3, 1, 3, 1)),
            _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1))};
  } else {
    // Each 32-bit lane holds one pixel's pair: the left tap low, the right high.
    __m128i top, bottom;
    if constexpr (std::is_same_v<T, uint8_t>) {
      // Each pixel's byte pair of the top row in word k, of the bottom row in
      // word 4 + k, inserted straight from memory.
      __m128i bytes = _mm_cvtsi32_si128(warp_sse2::LoadUnaligned<uint16_t>(at[0]));
      bytes = _mm_insert_epi16(bytes, warp_sse2::LoadUnaligned<uint16_t>(at[1]), 1);
      bytes = _mm_insert_epi16(bytes, warp_sse2::LoadUnaligned<uint16_t>(at[2]), 2);
      bytes = _mm_insert_epi16(bytes, warp_sse2::LoadUnaligned<uint16_t>(at[3]), 3);
      bytes = _mm_insert_epi16(
          bytes, warp_sse2::LoadUnaligned<uint16_t>(planar::RowAt(at[0], srcStep, 1)), 4);
      bytes = _mm_insert_epi16(
          bytes, warp_sse2::LoadUnaligned<uint16_t>(planar::RowAt(at[1], srcStep, 1)), 5);
      bytes = _mm_insert_epi16(
          bytes, warp_sse2::LoadUnaligned<uint16_t>(planar::RowAt(at[2], srcStep, 1)), 6);
      bytes = _mm_insert_epi16(
          bytes, warp_sse2::LoadUnaligned<uint16_t>(planar::RowAt(at[3], srcStep, 1)), 7);
      // Widen each byte to 16 bits.
      top = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
      bottom = _mm_unpackhi_epi8(bytes, _mm_setzero_si128());
    } else {
      int32_t t[4], u[4];
      for (int k = 0; k < 4; ++k) {
        t[k] = warp_sse2::LoadUnaligned<int32_t>(at[k]);
        u[k] = warp_sse2::LoadUnaligned<int32_t>(planar::RowAt(at[k], srcStep, 1));
      }
      top = _mm_setr_epi32(t[0], t[1], t[2], t[3]);
      bottom = _mm_setr_epi32(u[0], u[1], u[2], u[3]);
    }
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return {_mm_cvtepi32_ps(_mm_and_si128(top, low)), _mm_cvtepi32_ps(_mm_srli_epi32(top, 16)),
            _mm_cvtepi32_ps(_mm_and_si128(bottom, low)),
            _mm_cvtepi32_ps(_mm_srli_epi32(bottom, 16))};
  }
}

inline __m128 Lerp(__m128 from, __m128 to, __m128 f) {
  return _mm_add_ps(from, _mm_mul_ps(_mm_sub_ps(to, from), f));
}

// The member's arithmetic on four pixels, stored to out[0..3].
inline void Store4(uint8_t* out, const Taps4& t, const Fractions4& f) {
  const __m128 top = Lerp(t.a, t.b, f.x);
  const __m128 bottom = _mm_add_ps(t.c, _mm_mul_ps(f.x, _mm_sub_ps(t.d, t.c)));
  const __m128 v =
      _mm_add_ps(_mm_add_ps(_mm_set1_ps(0.5f), top), _mm_mul_ps(_mm_sub_ps(bottom, top), f.y));
  const __m128i i32 = _mm_cvttps_epi32(v);
  const __m128i i16 = _mm_packs_epi32(i32, i32);
  const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(i16, i16));
  std::memcpy(out, &packed, 4);
}

inline void Store4(uint16_t* out, const Taps4& t, const Fractions4& f) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 upY = _mm_sub_ps(one, f.y);
  const __m128 left = _mm_add_ps(_mm_mul_ps(t.a, upY), _mm_mul_ps(t.c, f.y));
  const __m128 right = _mm_add_ps(_mm_mul_ps(t.b, upY), _mm_mul_ps(t.d, f.y));
  const __m128 v = _mm_add_ps(_mm_mul_ps(left, _mm_sub_ps(one, f.x)), _mm_mul_ps(right, f.x));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), warp_sse2::PackSaturate16(_mm_cvtps_epi32(v)));
}

inline void Store4(float* out, const Taps4& t, const Fractions4& f) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 leftX = _mm_sub_ps(one, f.x);
  const __m128 top = _mm_add_ps(_mm_mul_ps(t.a, leftX), _mm_mul_ps(t.b, f.x));
  const __m128 bottom = _mm_add_ps(_mm_mul_ps(t.c, leftX), _mm_mul_ps(t.d, f.x));
  _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(top, _mm_sub_ps(one, f.y)), _mm_mul_ps(bottom, f.y)));
}

// ---- Four interior pixels at once ------------------------------------------
// On the stretch warp::InteriorFinder finds, both tap rules are plain
// truncation. The four positions are still stepped one after the other; their
// taps and fractions are then formed in four lanes, each lane with the
// operations of one pixel: rule E trunc(v + bias) and (float)v - (float)tap,
// rule T trunc(v) and v - tap in double (warp_sse2::InteriorTapsT).

struct Interior4 {
  __m128i i, j;  // first taps of pixels 0..3
  Fractions4 f;
};

// One axis of four positions, a = (v0, v1), b = (v2, v3).
template <bool RuleE>
inline void InteriorAxis4(__m128d a, __m128d b, __m128i* tap, __m128* frac) {
  if constexpr (RuleE) {
    const __m128d bias = _mm_set1_pd(warp::kBiasE);
    *tap = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(a, bias)),
                              _mm_cvttpd_epi32(_mm_add_pd(b, bias)));
    *frac = _mm_sub_ps(_mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b)), _mm_cvtepi32_ps(*tap));
  } else {
    const __m128i ta = _mm_cvttpd_epi32(a), tb = _mm_cvttpd_epi32(b);
    *tap = _mm_unpacklo_epi64(ta, tb);
    *frac = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(a, _mm_cvtepi32_pd(ta))),
                          _mm_cvtpd_ps(_mm_sub_pd(b, _mm_cvtepi32_pd(tb))));
  }
}

template <bool RuleE>
inline Interior4 InteriorTaps4(__m128d* v, __m128d step) {
  const __m128d p0 = *v, p1 = _mm_add_pd(p0, step);
  const __m128d p2 = _mm_add_pd(p1, step), p3 = _mm_add_pd(p2, step);
  *v = _mm_add_pd(p3, step);
  Interior4 r;
  InteriorAxis4<RuleE>(_mm_unpacklo_pd(p0, p1), _mm_unpacklo_pd(p2, p3), &r.i, &r.f.x);
  InteriorAxis4<RuleE>(_mm_unpackhi_pd(p0, p1), _mm_unpackhi_pd(p2, p3), &r.j, &r.f.y);
  return r;
}

// The top-left taps of four pixels: with short offsets (every tap index and
// the step below 2^15) i sizeof(T) + j step in one 16-bit multiply-add, else
// each row address in ptrdiff_t. Interior taps are never negative.
template <class T>
inline void TapAddresses4(const T* plane, int32_t step, bool shortOffsets, __m128i i, __m128i j,
                          const T** at) {
  if (shortOffsets) {
    alignas(16) int32_t off[4];
    const __m128i pairs = _mm_or_si128(i, _mm_slli_epi32(j, 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(off),
                    _mm_madd_epi16(pairs, _mm_set1_epi32(int32_t(sizeof(T)) | (step << 16))));
    for (int q = 0; q < 4; ++q)
      at[q] = reinterpret_cast<const T*>(reinterpret_cast<const char*>(plane) + uint32_t(off[q]));
  } else {
    alignas(16) int32_t cols[4], rows[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cols), i);
    _mm_store_si128(reinterpret_cast<__m128i*>(rows), j);
    for (int q = 0; q < 4; ++q) at[q] = planar::RowAt(plane, step, rows[q]) + cols[q];
  }
}

}  // namespace

template <class T>
void WarpLinearC1Sse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                      int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                      int32_t yMax) {
  using L = planar::C1;
  const auto s = warp::Planes<const T, L>::From(src);
  const auto d = warp::Planes<T, L>::From(dst);
  const PairBounds bounds(xMax, yMax);
  const __m128d step = _mm_set_pd(back->b10, back->b00);
  const warp::InteriorFinder interior(*back, xMax, yMax);
  const bool shortOffsets = bilinear_detail::ShortOffsets(xMax, yMax, srcStep);
  warp::WalkRows(
      yFirst, yLast, spans, *back, [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
        __m128d v = _mm_set_pd(y, x);
        T* out = d.at(0, dstStep, row, xStart);
        const warp::SpanRange inside = interior.Find(x, y, n);
        int64_t k = 0;
        for (; k + 4 <= n; k += 4) {
          const T* at[4];
          if (k >= inside.first && k + 3 <= inside.last) {
            const Interior4 t = InteriorTaps4<warp::kLinearRuleE<T, L>>(&v, step);
            TapAddresses4(s.plane[0], srcStep, shortOffsets, t.i, t.j, at);
            Store4(out + k, LoadTaps(at, srcStep), t.f);
            continue;
          }
          PairTaps taps[4];
          for (int q = 0; q < 4; ++q) {
            if constexpr (warp::kLinearRuleE<T, L>)
              taps[q] = warp_sse2::TapsE(v, bounds);
            else
              taps[q] = warp_sse2::TapsT(v, bounds);
            at[q] = s.at(0, srcStep, taps[q].j, taps[q].i);
            v = _mm_add_pd(v, step);
          }
          Store4(out + k, LoadTaps(at, srcStep), warp_sse2::Gather(taps));
        }
        for (; k < n; ++k) {
          warp::LinearPixel(s, srcStep, _mm_cvtsd_f64(v), _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)),
                            xMax, yMax, d, dstStep, row, xStart + k);
          v = _mm_add_pd(v, step);
        }
      });
}

template void WarpLinearC1Sse2<uint8_t>(const void*, void*, int32_t, int32_t, int32_t, int32_t,
                                        const RowSpan*, const BackMatrix2x3*, int32_t, int32_t);
template void WarpLinearC1Sse2<uint16_t>(const void*, void*, int32_t, int32_t, int32_t, int32_t,
                                         const RowSpan*, const BackMatrix2x3*, int32_t, int32_t);
template void WarpLinearC1Sse2<float>(const void*, void*, int32_t, int32_t, int32_t, int32_t,
                                      const RowSpan*, const BackMatrix2x3*, int32_t, int32_t);
