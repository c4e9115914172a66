// SSE2 one-channel bilinear warp: positions are stepped one pixel at a time
// (the accumulation order is fixed), the taps of four pixels are gathered and
// their arithmetic runs in four float lanes, lane k computing exactly what the
// scalar form computes for pixel k.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "planar/image.h"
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
      // Two pixels' byte pairs per 32-bit word, joined in general registers.
      uint32_t t[4], u[4];
      for (int k = 0; k < 4; ++k) {
        t[k] = warp_sse2::LoadUnaligned<uint16_t>(at[k]);
        u[k] = warp_sse2::LoadUnaligned<uint16_t>(planar::RowAt(at[k], srcStep, 1));
      }
      const __m128i bytes = _mm_setr_epi32(int32_t(t[0] | t[1] << 16), int32_t(t[2] | t[3] << 16),
                                           int32_t(u[0] | u[1] << 16), int32_t(u[2] | u[3] << 16));
      // bytes holds the pairs as 16-bit words; widen each byte to 16 bits.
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
  warp::WalkRows(
      yFirst, yLast, spans, *back, [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
        __m128d v = _mm_set_pd(y, x);
        T* out = d.at(0, dstStep, row, xStart);
        const warp::SpanRange inside = interior.Find(x, y, n);
        int64_t k = 0;
        for (; k + 4 <= n; k += 4) {
          PairTaps taps[4];
          const T* at[4];
          const bool plain = k >= inside.first && k + 3 <= inside.last;
          for (int q = 0; q < 4; ++q) {
            if constexpr (warp::kLinearRuleE<T, L>)
              taps[q] = plain ? warp_sse2::InteriorTapsE(v) : warp_sse2::TapsE(v, bounds);
            else
              taps[q] = plain ? warp_sse2::InteriorTapsT(v) : warp_sse2::TapsT(v, bounds);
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
