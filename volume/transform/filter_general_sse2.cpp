// SSE2 twins of the general-path row kernel: 8 destination columns per step,
// their exact sums in four registers of two int64 lanes; the remaining
// columns go to the scalar kernel. The sums are exact in any order, so the
// results equal the scalar kernel's.
#include <emmintrin.h>

#include <cstdint>

#include "volume/transform/filter_kernel.h"

namespace {

// Eight exact sums: columns 0-1, 2-3, 4-5, 6-7 of the step.
struct Sums8 {
  __m128i s01, s23, s45, s67;
};

// Adds four int32 values, sign-extended, to two pairs of int64 sums.
static inline void AddWidened(__m128i v, __m128i& lo, __m128i& hi) {
  const __m128i sign = _mm_srai_epi32(v, 31);
  lo = _mm_add_epi64(lo, _mm_unpacklo_epi32(v, sign));
  hi = _mm_add_epi64(hi, _mm_unpackhi_epi32(v, sign));
}

// Adds the wrapped products a[c] * t of 8 columns: t = th * 2^16 + tl with tl
// a signed 16-bit value, so a * t modulo 2^32 has the low half of a * tl and
// the high half of a * tl plus the low half of a * th (sums modulo 2^16).
static inline void AddWrappedProducts(__m128i a, int32_t t, Sums8& s) {
  const int16_t tl = int16_t(uint16_t(uint32_t(t) & 0xFFFFu));
  const uint32_t th = (uint32_t(t) - uint32_t(int32_t(tl))) >> 16;
  const __m128i vtl = _mm_set1_epi16(tl);
  const __m128i vth = _mm_set1_epi16(int16_t(uint16_t(th)));
  const __m128i lo = _mm_mullo_epi16(a, vtl);
  const __m128i hi = _mm_add_epi16(_mm_mulhi_epi16(a, vtl), _mm_mullo_epi16(a, vth));
  AddWidened(_mm_unpacklo_epi16(lo, hi), s.s01, s.s23);
  AddWidened(_mm_unpackhi_epi16(lo, hi), s.s45, s.s67);
}

// Adds a[c] * t0 + b[c] * t1 of 8 columns, t0 and t1 in [-32767, 32767]: the
// pair sum stays inside int32, so pmaddwd gives it exactly.
static inline void AddProductPairs(__m128i a, __m128i b, int32_t t0, int32_t t1, Sums8& s) {
  const __m128i t = _mm_set1_epi32(int32_t(uint32_t(uint16_t(t0)) | (uint32_t(uint16_t(t1)) << 16)));
  AddWidened(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), t), s.s01, s.s23);
  AddWidened(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), t), s.s45, s.s67);
}

// The divide rule of two sums, as the scalar kernel applies it, in packed
// doubles without branches (the signs and ties of sums are unpredictable):
// results in the two low int32 lanes.
static inline __m128i LowLanes(__m128d mask) {
  return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 1, 2, 0));
}
static inline __m128i DivideHalfEven2(int64_t s0, int64_t s1, __m128d divisor) {
  __m128d q = _mm_div_pd(_mm_set_pd(double(s1), double(s0)), divisor);
  q = _mm_max_pd(_mm_min_pd(q, _mm_set1_pd(32767.0)), _mm_set1_pd(-32768.0));
  const __m128d a = _mm_andnot_pd(_mm_set1_pd(-0.0), q);
  const __m128d half = _mm_set1_pd(0.5);
  __m128i v = _mm_cvttpd_epi32(_mm_add_pd(a, half));
  const __m128d tie = _mm_cmpeq_pd(_mm_sub_pd(_mm_cvtepi32_pd(v), a), half);
  v = _mm_sub_epi32(v, _mm_and_si128(_mm_and_si128(LowLanes(tie), v), _mm_set1_epi32(1)));
  const __m128i negative = LowLanes(_mm_cmplt_pd(q, _mm_setzero_pd()));
  return _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
}

static inline void DivideHalfEven8(const int64_t* sums, double divisor, int16_t* dst) {
  const __m128d d = _mm_set1_pd(divisor);
  const __m128i v03 = _mm_unpacklo_epi64(DivideHalfEven2(sums[0], sums[1], d),
                                         DivideHalfEven2(sums[2], sums[3], d));
  const __m128i v47 = _mm_unpacklo_epi64(DivideHalfEven2(sums[4], sums[5], d),
                                         DivideHalfEven2(sums[6], sums[7], d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(v03, v47));
}

static inline __m128i Load8(const int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The 8 exact sums of the columns starting at x.
template <bool kNarrow>
Sums8 SumWindow8(const FilterRowWindow& window, const FilterTaps& taps, int32_t x) {
  const int32_t kw = taps.width, kh = taps.height, kd = taps.depth;
  Sums8 s{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  int64_t tap = int64_t(kw) * kh * kd - 1;  // consumed from the last one backwards
  for (int32_t k = 0; k < kd; ++k) {
    for (int32_t j = 0; j < kh; ++j) {
      const int16_t* row = window.planes[k] + (window.offset + j * window.step + x);
      int32_t i = 0;
      if (kNarrow) {
        for (; i + 1 < kw; i += 2, tap -= 2)
          AddProductPairs(Load8(row + i), Load8(row + i + 1), taps.taps[tap], taps.taps[tap - 1],
                          s);
        // An odd last tap pairs with zero samples: nothing past the window is read.
        if (i < kw) AddProductPairs(Load8(row + i), _mm_setzero_si128(), taps.taps[tap--], 0, s);
      } else {
        for (; i < kw; ++i) AddWrappedProducts(Load8(row + i), taps.taps[tap--], s);
      }
    }
  }
  return s;
}

template <bool kNarrow>
void GeneralRowSse2(const FilterRowWindow& window, const FilterTaps& taps,
                    const FilterDivisor& rule, int16_t* dst, int32_t width) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const Sums8 s = SumWindow8<kNarrow>(window, taps, x);
    alignas(16) int64_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums + 0), s.s01);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums + 2), s.s23);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums + 4), s.s45);
    _mm_store_si128(reinterpret_cast<__m128i*>(sums + 6), s.s67);
    if (rule.kind == FilterRuleKind::Divide) {
      DivideHalfEven8(sums, rule.divisor, dst + x);
    } else {
      FilterScaleSums(sums, 8, rule, dst + x);
    }
  }
  FilterRowWindow rest = window;
  rest.offset += x;
  FilterGeneralRow(rest, taps, rule, dst + x, width - x);
}

}  // namespace

void FilterGeneralRowSse2Wide(const FilterRowWindow& window, const FilterTaps& taps,
                              const FilterDivisor& rule, int16_t* dst, int32_t width) {
  GeneralRowSse2<false>(window, taps, rule, dst, width);
}

void FilterGeneralRowSse2Narrow(const FilterRowWindow& window, const FilterTaps& taps,
                                const FilterDivisor& rule, int16_t* dst, int32_t width) {
  GeneralRowSse2<true>(window, taps, rule, dst, width);
}
