// SSE2 twins of the point interpolators (point_interp.h), with the same
// signatures and the same results to the bit: every lane runs the scalar
// code's operations in the scalar code's order. Two layouts of the lanes:
// - one channel (C1 pixels, every plane): two rows of the window share one
//   register, lane 0 the even row and lane 1 the odd one; the vertical pass is
//   a scalar chain in the form's row order;
// - three or four interleaved channels: two channels share one register, and
//   the whole window sum, vertical pass included, runs in the lanes.
// The x weights sit in lane 0 and the y weights in lane 1 of one register per
// tap, so both axes are weighed by the same instructions.
//
// A weight policy K provides, beside its scalar Weights, WeightsSse2(fx, fy, w)
// writing N registers w[k] = (wx_k, wy_k) equal to the scalar weights bit for
// bit; PackWeights builds them from the scalar rule for a policy that has no
// vector form.
//
// Rows whose taps lie next to each other (C1 pixels, every plane) are loaded as
// one run of N elements and widened in registers; other windows are gathered
// tap by tap. No load reaches past the N taps of a row.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "planar/interp/point_interp.h"

namespace planar {

template <class K, class F>
inline void PackWeights(F fx, F fy, __m128d* w) {
  double wx[K::kTaps], wy[K::kTaps];
  K::Weights(fx, wx);
  K::Weights(fy, wy);
  for (int k = 0; k < K::kTaps; ++k) w[k] = _mm_setr_pd(wx[k], wy[k]);
}

// ---- Row loads: out[k] = (a[k], b[k]) as doubles ----------------------------

// n (4 or 6) unsigned bytes or 16-bit samples, zero-extended or sign-extended to
// four int32 lanes: lo holds taps 0..3, hi taps 4..5.
template <class T, int N>
inline void LoadRunInt(const T* p, __m128i* lo, __m128i* hi) {
  const __m128i zero = _mm_setzero_si128();
  if constexpr (sizeof(T) == 1) {
    int32_t first;
    std::memcpy(&first, p, 4);
    int32_t rest = 0;
    if constexpr (N == 6) {
      uint16_t two;
      std::memcpy(&two, p + 4, 2);
      rest = two;
    }
    const __m128i bytes = _mm_unpacklo_epi8(_mm_setr_epi32(first, rest, 0, 0), zero);
    *lo = _mm_unpacklo_epi16(bytes, zero);
    *hi = _mm_unpackhi_epi16(bytes, zero);
  } else {
    __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    if constexpr (N == 6) {
      int32_t two;
      std::memcpy(&two, p + 4, 4);
      words = _mm_unpacklo_epi64(words, _mm_cvtsi32_si128(two));
    }
    if constexpr (std::is_signed_v<T>) {
      *lo = _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
      *hi = _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16);
    } else {
      *lo = _mm_unpacklo_epi16(words, zero);
      *hi = _mm_unpackhi_epi16(words, zero);
    }
  }
}

// Interleaves four int32 taps of row a and row b into pairs (a_k, b_k).
inline void WidenPairsInt(__m128i a, __m128i b, __m128d* out, int count) {
  const __m128i lo = _mm_unpacklo_epi32(a, b), hi = _mm_unpackhi_epi32(a, b);
  out[0] = _mm_cvtepi32_pd(lo);
  out[1] = _mm_cvtepi32_pd(_mm_srli_si128(lo, 8));
  if (count > 2) {
    out[2] = _mm_cvtepi32_pd(hi);
    out[3] = _mm_cvtepi32_pd(_mm_srli_si128(hi, 8));
  }
}

inline void WidenPairsFloat(__m128 a, __m128 b, __m128d* out, int count) {
  const __m128 lo = _mm_unpacklo_ps(a, b), hi = _mm_unpackhi_ps(a, b);
  out[0] = _mm_cvtps_pd(lo);
  out[1] = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
  if (count > 2) {
    out[2] = _mm_cvtps_pd(hi);
    out[3] = _mm_cvtps_pd(_mm_movehl_ps(hi, hi));
  }
}

// Two rows whose N taps are consecutive elements.
template <class T, int N>
inline void LoadRunPairs(const T* a, const T* b, __m128d* out) {
  if constexpr (std::is_same_v<T, double>) {
    for (int k = 0; k < N; ++k) out[k] = _mm_loadh_pd(_mm_load_sd(a + k), b + k);
  } else if constexpr (std::is_same_v<T, float>) {
    WidenPairsFloat(_mm_loadu_ps(a), _mm_loadu_ps(b), out, 4);
    if constexpr (N == 6) {
      const __m128 a2 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + 4)));
      const __m128 b2 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + 4)));
      WidenPairsFloat(a2, b2, out + 4, 2);
    }
  } else {
    __m128i aLo, aHi, bLo, bHi;
    LoadRunInt<T, N>(a, &aLo, &aHi);
    LoadRunInt<T, N>(b, &bLo, &bHi);
    WidenPairsInt(aLo, bLo, out, 4);
    if constexpr (N == 6) WidenPairsInt(aHi, bHi, out + 4, 2);
  }
}

// Two rows whose taps lie at the element offsets col[k].
template <class T, int N>
inline void GatherPairs(const T* a, const T* b, const ptrdiff_t* col, __m128d* out) {
  for (int k = 0; k < N; ++k) out[k] = _mm_setr_pd(double(a[col[k]]), double(b[col[k]]));
}

// Channels 0..n-1 (n = 3 or 4) of one pixel: out[0] = (c0, c1), out[1] = (c2,
// c3), c3 read only when n is 4 (the alpha of an AC4 pixel stays unread).
template <class T>
inline void LoadChannels(const T* p, int32_t n, __m128d* out) {
  if constexpr (std::is_same_v<T, double>) {
    out[0] = _mm_loadu_pd(p);
    out[1] = n == 4 ? _mm_loadu_pd(p + 2) : _mm_load_sd(p + 2);
  } else if constexpr (std::is_same_v<T, float>) {
    const __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const __m128 hi =
        n == 4 ? _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2)))
               : _mm_load_ss(p + 2);
    out[0] = _mm_cvtps_pd(lo);
    out[1] = _mm_cvtps_pd(hi);
  } else {
    const __m128i zero = _mm_setzero_si128();
    __m128i v;
    if constexpr (sizeof(T) == 1) {
      int32_t bytes;
      if (n == 4) {
        std::memcpy(&bytes, p, 4);
      } else {
        uint16_t two;
        std::memcpy(&two, p, 2);
        bytes = int32_t(two) | (int32_t(p[2]) << 16);
      }
      v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    } else {
      __m128i words;
      if (n == 4) {
        words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      } else {
        int32_t two;
        std::memcpy(&two, p, 4);
        uint16_t third;
        std::memcpy(&third, p + 2, 2);
        words = _mm_unpacklo_epi32(_mm_cvtsi32_si128(two), _mm_cvtsi32_si128(third));
      }
      v = std::is_signed_v<T> ? _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16)
                              : _mm_unpacklo_epi16(words, zero);
    }
    out[0] = _mm_cvtepi32_pd(v);
    out[1] = _mm_cvtepi32_pd(_mm_srli_si128(v, 8));
  }
}

// ---- One window ---------------------------------------------------------------

// All channels (3 or 4) of the window whose pixel tap (0, 0) is at tap0;
// v[c] receives channel c.
template <int N, RowOrder Order, class T>
inline void WindowChannelsSse2(const T* tap0, const TapWindow<N>& win, const __m128d* w,
                               int32_t nChannels, double* v) {
  __m128d r[N][2];
  for (int j = 0; j < N; ++j) {
    const T* row = ByteOffset(tap0, win.row[j]);
    __m128d s[2];
    LoadChannels(row + win.col[0], nChannels, s);
    const __m128d w0 = _mm_unpacklo_pd(w[0], w[0]);
    __m128d acc0 = _mm_mul_pd(s[0], w0), acc1 = _mm_mul_pd(s[1], w0);
    for (int k = 1; k < N; ++k) {
      LoadChannels(row + win.col[k], nChannels, s);
      const __m128d wk = _mm_unpacklo_pd(w[k], w[k]);
      acc0 = _mm_add_pd(acc0, _mm_mul_pd(s[0], wk));
      acc1 = _mm_add_pd(acc1, _mm_mul_pd(s[1], wk));
    }
    const __m128d wy = _mm_unpackhi_pd(w[j], w[j]);
    r[j][0] = _mm_mul_pd(acc0, wy);
    r[j][1] = _mm_mul_pd(acc1, wy);
  }
  __m128d v0, v1;
  if constexpr (Order == RowOrder::kLastFirst) {
    v0 = r[N - 1][0];
    v1 = r[N - 1][1];
    for (int j = 0; j < N - 1; ++j) {
      v0 = _mm_add_pd(v0, r[j][0]);
      v1 = _mm_add_pd(v1, r[j][1]);
    }
  } else {
    v0 = r[0][0];
    v1 = r[0][1];
    for (int j = 1; j < N; ++j) {
      v0 = _mm_add_pd(v0, r[j][0]);
      v1 = _mm_add_pd(v1, r[j][1]);
    }
  }
  _mm_storeu_pd(v, v0);
  _mm_storeu_pd(v + 2, v1);
}

template <int N, RowOrder Order, bool Run, class T>
inline double WindowValueSse2(const T* tap0, const TapWindow<N>& win, const __m128d* w) {
  __m128d r[N / 2];  // (r_2p wy_2p, r_2p+1 wy_2p+1)
  for (int p = 0; p < N / 2; ++p) {
    const T* a = ByteOffset(tap0, win.row[2 * p]);
    const T* b = ByteOffset(tap0, win.row[2 * p + 1]);
    __m128d s[N];
    if constexpr (Run)
      LoadRunPairs<T, N>(a, b, s);
    else
      GatherPairs<T, N>(a, b, win.col, s);
    __m128d acc = _mm_mul_pd(s[0], _mm_unpacklo_pd(w[0], w[0]));
    for (int k = 1; k < N; ++k) acc = _mm_add_pd(acc, _mm_mul_pd(s[k], _mm_unpacklo_pd(w[k], w[k])));
    r[p] = _mm_mul_pd(acc, _mm_unpackhi_pd(w[2 * p], w[2 * p + 1]));
  }
  double v;
  if constexpr (Order == RowOrder::kLastFirst) {
    v = _mm_cvtsd_f64(_mm_unpackhi_pd(r[N / 2 - 1], r[N / 2 - 1]));
    for (int p = 0; p < N / 2; ++p) {
      v = v + _mm_cvtsd_f64(r[p]);
      if (p < N / 2 - 1) v = v + _mm_cvtsd_f64(_mm_unpackhi_pd(r[p], r[p]));
    }
  } else {
    v = _mm_cvtsd_f64(r[0]);
    v = v + _mm_cvtsd_f64(_mm_unpackhi_pd(r[0], r[0]));
    for (int p = 1; p < N / 2; ++p) {
      v = v + _mm_cvtsd_f64(r[p]);
      v = v + _mm_cvtsd_f64(_mm_unpackhi_pd(r[p], r[p]));
    }
  }
  return v;
}

// ---- The four argument forms -------------------------------------------------

template <class K, class T>
inline void InterPointPixelSse2(const T* pTap, int32_t srcStep, int32_t pixelStride, T* pDst,
                                int32_t nChannels, PointFrac<T> fx, PointFrac<T> fy) {
  constexpr int N = K::kTaps;
  __m128d w[N];
  K::WeightsSse2(fx, fy, w);
  const TapWindow<N> win = DenseWindow<N>(srcStep, pixelStride);
  if (nChannels == 3 || nChannels == 4) {
    double v[4];
    WindowChannelsSse2<N, RowOrder::kLastFirst>(pTap, win, w, nChannels, v);
    for (int32_t c = 0; c < nChannels; ++c) pDst[c] = ConvertPoint<T>(v[c]);
  } else if (pixelStride == 1) {
    for (int32_t c = 0; c < nChannels; ++c)
      pDst[c] = ConvertPoint<T>(WindowValueSse2<N, RowOrder::kLastFirst, true>(pTap + c, win, w));
  } else {
    for (int32_t c = 0; c < nChannels; ++c)
      pDst[c] = ConvertPoint<T>(WindowValueSse2<N, RowOrder::kLastFirst, false>(pTap + c, win, w));
  }
}

template <class K, class T>
inline void InterPointPixelBSse2(const T* pTap, int32_t srcStep, int32_t pixelStride, T* pDst,
                                 int32_t nChannels, PointFrac<T> fx, PointFrac<T> fy,
                                 const int32_t* xList, const int32_t* yList) {
  constexpr int N = K::kTaps;
  __m128d w[N];
  K::WeightsSse2(fx, fy, w);
  if (nChannels <= 0) return;
  const TapWindow<N> win = ListWindow<N>(srcStep, pixelStride, xList, yList);
  if (nChannels == 3 || nChannels == 4) {
    double v[4];
    WindowChannelsSse2<N, RowOrder::kLastFirst>(pTap, win, w, nChannels, v);
    for (int32_t c = 0; c < nChannels; ++c) pDst[c] = ConvertPoint<T>(v[c]);
    return;
  }
  for (int32_t c = 0; c < nChannels; ++c)
    pDst[c] = ConvertPoint<T>(WindowValueSse2<N, RowOrder::kLastFirst, false>(pTap + c, win, w));
}

template <class K, class T>
inline void InterPointPlaneSse2(const T* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                                T* const* pDstRow, int32_t dstX, int32_t nPlanes,
                                PointFrac<T> fx, PointFrac<T> fy) {
  constexpr int N = K::kTaps;
  __m128d w[N];
  K::WeightsSse2(fx, fy, w);
  const TapWindow<N> win = DenseWindow<N>(srcStep, 1);
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] = ConvertPoint<T>(WindowValueSse2<N, RowOrder::kInOrder, true>(
        ByteOffset(pSrcPlane[p], tapOffset), win, w));
}

template <class K, class T>
inline void InterPointPlaneBSse2(const T* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                                 T* const* pDstRow, int32_t dstX, int32_t nPlanes,
                                 PointFrac<T> fx, PointFrac<T> fy, const int32_t* xList,
                                 const int32_t* yList) {
  constexpr int N = K::kTaps;
  __m128d w[N];
  K::WeightsSse2(fx, fy, w);
  if (nPlanes <= 0) return;
  const TapWindow<N> win = ListWindow<N>(srcStep, 1, xList, yList);
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] = ConvertPoint<T>(WindowValueSse2<N, RowOrder::kInOrder, false>(
        ByteOffset(pSrcPlane[p], tapOffset), win, w));
}

}  // namespace planar
