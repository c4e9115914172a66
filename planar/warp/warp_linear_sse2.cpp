// SSE2 bilinear warp kernels for three and four channels or planes: one pixel
// at a time with its channels side by side, 8u in Q14 fixed point through
// 16-bit multiply-adds, 16u and 32f in four float lanes. One-channel members go
// to the four-pixel bodies of warp_linear_c1_sse2.cpp.
#include "planar/warp/warp_linear_sse2.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "planar/image.h"
#include "planar/warp/warp_linear.h"
#include "planar/warp/warp_walk.h"

namespace {

using warp_sse2::PairBounds;
using warp_sse2::PairTaps;

// ---- Loads: one source row's taps of every channel ---------------------------
// Interleaved: the pixel at p and its right neighbour, never a byte past the
// neighbour's last element. Planar: the element at offset in each plane.

// 8u: bytes a0 b0 a1 b1 a2 b2 a3 b3 (channel k's left and right tap), widened to 16 bits.
template <class L>
inline __m128i PairBytes8(const uint8_t* const* p) {
  __m128i pairs;
  if constexpr (L::kPlanar) {
    int16_t w[4] = {};
    for (int pl = 0; pl < L::kPlanes; ++pl) w[pl] = warp_sse2::LoadUnaligned<int16_t>(p[pl]);
    pairs = _mm_setr_epi16(w[0], w[1], w[2], w[3], 0, 0, 0, 0);
  } else {
    __m128i both;  // a0 a1 a2 (a3) b0 b1 b2 (b3)
    if constexpr (L::kStride == 3) {
      const int64_t lo = warp_sse2::LoadUnaligned<uint32_t>(p[0]);
      const int64_t hi = warp_sse2::LoadUnaligned<uint16_t>(p[0] + 4);
      both = _mm_cvtsi32_si128(static_cast<int32_t>(lo));
      both = _mm_insert_epi16(both, static_cast<int32_t>(hi), 2);
    } else {
      both = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[0]));
    }
    const __m128i right = L::kStride == 3 ? _mm_srli_si128(both, 3) : _mm_srli_si128(both, 4);
    pairs = _mm_unpacklo_epi8(both, right);
  }
  return _mm_unpacklo_epi8(pairs, _mm_setzero_si128());
}

// 16u and 32f: channel k's left tap in lane k of left, right tap in lane k of right.
struct PairLanes {
  __m128 left, right;
};

template <class T, class L>
inline PairLanes PairFloats(const T* const* p) {
  if constexpr (L::kPlanar) {
    float a[4] = {}, b[4] = {};
    for (int pl = 0; pl < L::kPlanes; ++pl) {
      a[pl] = static_cast<float>(p[pl][0]);
      b[pl] = static_cast<float>(p[pl][1]);
    }
    return {_mm_loadu_ps(a), _mm_loadu_ps(b)};
  } else if constexpr (std::is_same_v<T, float>) {
    const __m128 left = _mm_loadu_ps(p[0]);  // a0 a1 a2 a3 (C3: a0 a1 a2 b0)
    if constexpr (L::kStride == 3) {
      const __m128 shifted = _mm_loadu_ps(p[0] + 2);  // a2 b0 b1 b2
      return {left, _mm_shuffle_ps(shifted, shifted, _MM_SHUFFLE(3, 3, 2, 1))};
    } else {
      return {left, _mm_loadu_ps(p[0] + 4)};
    }
  } else {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (L::kStride == 3) {
      const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[0]));
      const __m128i shifted = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[0] + 2));
      const __m128i right = _mm_srli_si128(_mm_unpacklo_epi16(shifted, zero), 4);
      return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(left, zero)), _mm_cvtepi32_ps(right)};
    } else {
      const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[0]));
      return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(both, zero)),
              _mm_cvtepi32_ps(_mm_unpackhi_epi16(both, zero))};
    }
  }
}

// ---- Stores: the written elements of one destination pixel -------------------

// 8u: channel k is byte k of bytes.
template <class L>
inline void StorePixel(uint8_t* const* out, int32_t bytes) {
  uint8_t b[4];
  std::memcpy(b, &bytes, 4);
  if constexpr (L::kPlanar) {
    for (int pl = 0; pl < L::kPlanes; ++pl) *out[pl] = b[pl];
  } else if constexpr (L::kWritten == 4) {
    std::memcpy(out[0], b, 4);
  } else {
    std::memcpy(out[0], b, 3);
  }
}

template <class L>
inline void StorePixel(uint16_t* const* out, __m128i words) {
  uint16_t w[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), words);
  if constexpr (L::kPlanar) {
    for (int pl = 0; pl < L::kPlanes; ++pl) *out[pl] = w[pl];
  } else {
    std::memcpy(out[0], w, L::kWritten * sizeof(uint16_t));
  }
}

template <class L>
inline void StorePixel(float* const* out, __m128 v) {
  if constexpr (L::kWritten == 4 && !L::kPlanar) {
    _mm_storeu_ps(out[0], v);
  } else {
    float f[4];
    _mm_storeu_ps(f, v);
    if constexpr (L::kPlanar) {
      for (int pl = 0; pl < L::kPlanes; ++pl) *out[pl] = f[pl];
    } else {
      std::memcpy(out[0], f, 3 * sizeof(float));
    }
  }
}

// ---- One pixel ---------------------------------------------------------------

// Q14 weights (16384 - F, F) of x in every 32-bit lane of wx, of y in wy.
struct Weights16 {
  __m128i wx, wy;
};

inline Weights16 FixedWeights(__m128d frac) {
  const __m128i f = _mm_cvtpd_epi32(_mm_mul_pd(frac, _mm_set1_pd(16384.0)));  // Fx Fy
  const __m128i w = _mm_sub_epi32(_mm_set1_epi32(16384), f);
  const __m128i pairs = _mm_unpacklo_epi32(w, f);  // Wx Fx Wy Fy
  const __m128i words = _mm_packs_epi32(pairs, pairs);
  return {_mm_shuffle_epi32(words, _MM_SHUFFLE(0, 0, 0, 0)),
          _mm_shuffle_epi32(words, _MM_SHUFFLE(1, 1, 1, 1))};
}

template <class L>
inline int32_t PixelQ14(const uint8_t* const* top, const uint8_t* const* bottom,
                        const PairTaps& t) {
  const Weights16 w = FixedWeights(t.fracD);
  const __m128i rowTop = _mm_srai_epi32(_mm_madd_epi16(PairBytes8<L>(top), w.wx), 8);
  const __m128i rowBottom = _mm_srai_epi32(_mm_madd_epi16(PairBytes8<L>(bottom), w.wx), 8);
  const __m128i rows = _mm_packs_epi32(rowTop, rowBottom);  // t0..t3 u0..u3
  const __m128i pairs = _mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8));
  const __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, w.wy), _mm_set1_epi32(0x80000));
  const __m128i v = _mm_srai_epi32(sum, 20);
  const __m128i v16 = _mm_packs_epi32(v, v);
  return _mm_cvtsi128_si32(_mm_packus_epi16(v16, v16));
}

inline __m128 LerpLanes(const PairLanes& top, const PairLanes& bottom, __m128 fx, __m128 fy) {
  const __m128 t = _mm_add_ps(top.left, _mm_mul_ps(_mm_sub_ps(top.right, top.left), fx));
  const __m128 b = _mm_add_ps(bottom.left, _mm_mul_ps(_mm_sub_ps(bottom.right, bottom.left), fx));
  return _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(b, t), fy));
}

template <class T, class L>
void WarpLinearPixelsSse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                          int32_t yFirst, int32_t yLast, const RowSpan* spans,
                          const BackMatrix2x3* back, int32_t xMax, int32_t yMax) {
  const auto s = warp::Planes<const T, L>::From(src);
  const auto d = warp::Planes<T, L>::From(dst);
  const PairBounds bounds(xMax, yMax);
  const __m128d step = _mm_set_pd(back->b10, back->b00);
  const warp::InteriorFinder interior(*back, xMax, yMax);
  warp::WalkRows(
      yFirst, yLast, spans, *back, [&](int64_t row, int64_t n, int32_t xStart, double x, double y) {
        __m128d v = _mm_set_pd(y, x);
        const warp::SpanRange inside = interior.Find(x, y, n);
        for (int64_t k = 0; k < n; ++k) {
          const bool plain = k >= inside.first && k <= inside.last;
          const PairTaps t = plain ? warp_sse2::InteriorTapsT(v) : warp_sse2::TapsT(v, bounds);
          const T* top[L::kPlanes];
          const T* bottom[L::kPlanes];
          T* out[L::kPlanes];
          for (int pl = 0; pl < L::kPlanes; ++pl) {
            top[pl] = s.at(pl, srcStep, t.j, t.i);
            bottom[pl] = planar::RowAt(top[pl], srcStep, 1);
            out[pl] = d.at(pl, dstStep, row, xStart + k);
          }
          if constexpr (std::is_same_v<T, uint8_t>) {
            StorePixel<L>(out, PixelQ14<L>(top, bottom, t));
          } else {
            const __m128 fx = _mm_shuffle_ps(t.frac, t.frac, _MM_SHUFFLE(0, 0, 0, 0));
            const __m128 fy = _mm_shuffle_ps(t.frac, t.frac, _MM_SHUFFLE(1, 1, 1, 1));
            const __m128 r = LerpLanes(PairFloats<T, L>(top), PairFloats<T, L>(bottom), fx, fy);
            if constexpr (std::is_same_v<T, uint16_t>)
              StorePixel<L>(out, warp_sse2::PackSaturate16(_mm_cvtps_epi32(r)));
            else
              StorePixel<L>(out, r);
          }
          v = _mm_add_pd(v, step);
        }
      });
}

}  // namespace

template <class T, class L>
void WarpLinearSse2(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t yFirst,
                    int32_t yLast, const RowSpan* spans, const BackMatrix2x3* back, int32_t xMax,
                    int32_t yMax, float*) {
  if constexpr (std::is_same_v<L, planar::C1>)
    WarpLinearC1Sse2<T>(src, dst, srcStep, dstStep, yFirst, yLast, spans, back, xMax, yMax);
  else
    WarpLinearPixelsSse2<T, L>(src, dst, srcStep, dstStep, yFirst, yLast, spans, back, xMax, yMax);
}

template warp::KernelBody WarpLinearSse2<uint8_t, planar::C1>;
template warp::KernelBody WarpLinearSse2<uint8_t, planar::C3>;
template warp::KernelBody WarpLinearSse2<uint8_t, planar::AC4>;
template warp::KernelBody WarpLinearSse2<uint8_t, planar::P3>;
template warp::KernelBody WarpLinearSse2<uint8_t, planar::C4>;
template warp::KernelBody WarpLinearSse2<uint8_t, planar::P4>;
template warp::KernelBody WarpLinearSse2<uint16_t, planar::C1>;
template warp::KernelBody WarpLinearSse2<uint16_t, planar::C3>;
template warp::KernelBody WarpLinearSse2<uint16_t, planar::AC4>;
template warp::KernelBody WarpLinearSse2<uint16_t, planar::P3>;
template warp::KernelBody WarpLinearSse2<uint16_t, planar::C4>;
template warp::KernelBody WarpLinearSse2<uint16_t, planar::P4>;
template warp::KernelBody WarpLinearSse2<float, planar::C1>;
template warp::KernelBody WarpLinearSse2<float, planar::C3>;
template warp::KernelBody WarpLinearSse2<float, planar::AC4>;
template warp::KernelBody WarpLinearSse2<float, planar::P3>;
template warp::KernelBody WarpLinearSse2<float, planar::C4>;
template warp::KernelBody WarpLinearSse2<float, planar::P4>;
