// Row bilinear interpolators, SSE2 form, for both region rules. Points go in
// groups of four: one four-lane region test (or none), paired conversions of
// the indices and fractions.
// C1 then blends the four points side by side; the other layouts blend the
// channels (planes) of each inside point side by side. Every lane computes
// exactly the scalar operations, so the bits are the scalar members' bits.
#include <emmintrin.h>

#include <cstring>
#include <tuple>
#include <utility>

#include "planar/interp/bilinear_row.h"
#include "planar/interp/bilinear_row_last.h"
#include "planar/interp/bilinear_row_point.h"

using namespace bilinear_detail;

namespace {

// ---- Four points: region test, indices, fractions ------------------------------

struct BoxLanes {
  __m128 x0, y0, x1, y1;
  __m128i ix1, iy1;  // BoxRule: last column and row; LastRule: xLast - 1, yLast - 1
};

struct PointGroup {
  int inside;  // bit q set when point q lies in the box
  // Tap indices; lanes of outside points hold 0 and so address pixel (0, 0),
  // which a box at least two pixels wide and high always has.
  __m128i i, j;
  __m128 fx, fy;  // garbage in the lanes of outside points
  __m128i off;    // byte offsets of the top-left taps, when ShortOffsets holds
};

// v held in 0 .. hi lane by lane.
inline __m128i HeldLanes(__m128i v, __m128i hi) {
  v = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), v), v);
  const __m128i over = _mm_cmpgt_epi32(v, hi);
  return _mm_or_si128(_mm_and_si128(over, hi), _mm_andnot_si128(over, v));
}

// False when none of the four points lies in the box. LastRule takes every
// point, its indices held in 0 .. last - 1 (the last indices are at least 1).
template <class Rule>
inline bool LoadGroup(const float* xRow, const float* yRow, const BoxLanes& b, PointGroup* g) {
  const __m128 x = _mm_loadu_ps(xRow), y = _mm_loadu_ps(yRow);
  if constexpr (!Rule::kTest) {
    g->inside = 0xF;
    g->i = HeldLanes(_mm_cvttps_epi32(x), b.ix1);
    g->j = HeldLanes(_mm_cvttps_epi32(y), b.iy1);
    g->fx = _mm_sub_ps(x, _mm_cvtepi32_ps(g->i));
    g->fy = _mm_sub_ps(y, _mm_cvtepi32_ps(g->j));
    return true;
  }
  const __m128 inX = _mm_and_ps(_mm_cmpge_ps(x, b.x0), _mm_cmple_ps(x, b.x1));
  const __m128 inY = _mm_and_ps(_mm_cmpge_ps(y, b.y0), _mm_cmple_ps(y, b.y1));
  const __m128 in = _mm_and_ps(inX, inY);
  g->inside = _mm_movemask_ps(in);
  if (g->inside == 0) return false;
  __m128i i = _mm_cvttps_epi32(x), j = _mm_cvttps_epi32(y);
  i = _mm_add_epi32(i, _mm_cmpeq_epi32(i, b.ix1));  // the last column steps back
  j = _mm_add_epi32(j, _mm_cmpeq_epi32(j, b.iy1));
  g->fx = _mm_sub_ps(x, _mm_cvtepi32_ps(i));
  g->fy = _mm_sub_ps(y, _mm_cvtepi32_ps(j));
  g->i = _mm_and_si128(i, _mm_castps_si128(in));
  g->j = _mm_and_si128(j, _mm_castps_si128(in));
  return true;
}

// The group's lanes in memory, for the layouts blended point by point.
struct GroupLanes {
  alignas(16) int32_t i[4];
  alignas(16) int32_t j[4];
  alignas(16) float fx[4];
  alignas(16) float fy[4];

  explicit GroupLanes(const PointGroup& g) {
    _mm_store_si128(reinterpret_cast<__m128i*>(i), g.i);
    _mm_store_si128(reinterpret_cast<__m128i*>(j), g.j);
    _mm_store_ps(fx, g.fx);
    _mm_store_ps(fy, g.fy);
  }
};

template <int q>
inline int32_t Lane(__m128i v) {
  return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(q, q, q, q)));
}

// With ShortOffsets (bilinear_row_point.h) every {i, j} pair fits two int16
// and i * sizeof(T) + j * step an int32: one multiply-add gives the four byte
// offsets. Otherwise each lane forms its row address in ptrdiff_t.
template <class T>
inline void ShortTapOffsets(int32_t step, PointGroup* g) {
  const __m128i pairs = _mm_or_si128(g->i, _mm_slli_epi32(g->j, 16));
  g->off = _mm_madd_epi16(pairs, _mm_set1_epi32(int32_t(sizeof(T)) | (step << 16)));
}

// The top-left tap of point q.
template <int q, bool Short, class T>
inline const T* TapOf(const T* src, int32_t step, const PointGroup& g) {
  if constexpr (Short) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) +
                                      uint32_t(Lane<q>(g.off)));
  } else {
    return planar::RowAt(src, step, Lane<q>(g.j)) + Lane<q>(g.i);
  }
}

inline bool Inside(const PointGroup& g, int q) { return (g.inside >> q) & 1; }

// ---- Q14 arithmetic ------------------------------------------------------------

// Q14 weight pairs {16384 - w, w} as two int16 in each 32-bit lane.
inline __m128i WeightPairs(__m128i w) {
  return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(16384), w), _mm_slli_epi32(w, 16));
}
// The pair of one point, in all four lanes.
template <class Rule>
inline __m128i WeightPair1(float f) {
  const int32_t w = Rule::kTest ? Q14(f) : Q14Capped(f);
  return _mm_set1_epi32(int32_t(uint32_t(16384 - w) | (uint32_t(w) << 16)));
}
template <class Rule>
inline __m128i Q14Lanes(__m128 f) {
  __m128 v = _mm_mul_ps(f, _mm_set1_ps(16384.0f));
  if constexpr (!Rule::kTest)  // capped at 1, floored at 0 (NaN too), as Q14Capped
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(16384.0f));
  return _mm_cvtps_epi32(v);
}

// 16u results as int32 lanes: LastRule holds them in 0 .. 65535 first, as
// Store16uSaturated.
template <class Rule>
inline __m128i Round16uLanes(__m128 v) {
  if constexpr (!Rule::kTest)
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
  return _mm_cvtps_epi32(v);
}

// Four Q14 blends: ab and cd hold the {a, b} and {c, d} tap pairs of each lane
// as int16; results (0 .. 255) in four int32 lanes.
inline __m128i BlendQ14x4(__m128i ab, __m128i cd, __m128i wx, __m128i wy) {
  const __m128i top = _mm_srai_epi32(_mm_madd_epi16(ab, wx), 8);
  const __m128i bottom = _mm_srai_epi32(_mm_madd_epi16(cd, wx), 8);
  const __m128i rows = _mm_or_si128(top, _mm_slli_epi32(bottom, 16));
  return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rows, wy), _mm_set1_epi32(33)), 20);
}

// Eight bytes {a0 .. a3, b0 .. b3} (two four-byte pixels) as {a, b} int16 pairs.
inline __m128i PairPixels(__m128i ab) {
  return _mm_unpacklo_epi8(_mm_unpacklo_epi8(ab, _mm_srli_si128(ab, 4)), _mm_setzero_si128());
}

inline uint32_t Load32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t Load16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Two adjacent pixels of an interleaved 8u row as eight bytes {a0 .. a3, b0 .. b3};
// three-channel pixels are read in two overlapping words inside their six bytes.
template <class L>
inline __m128i TwoPixels8u(const uint8_t* p) {
  if constexpr (L::kStride == 4) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    const __m128i a = _mm_cvtsi32_si128(int(Load32(p)));
    const __m128i b = _mm_cvtsi32_si128(int(Load32(p + 2) >> 8));
    return _mm_unpacklo_epi32(a, b);
  }
}

// ---- Float arithmetic ----------------------------------------------------------

inline __m128 BlendWHorizontal4(__m128 a, __m128 b, __m128 c, __m128 d, __m128 fx, __m128 fy) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 wx = _mm_sub_ps(one, fx), wy = _mm_sub_ps(one, fy);
  const __m128 top = _mm_add_ps(_mm_mul_ps(a, wx), _mm_mul_ps(b, fx));
  const __m128 bottom = _mm_add_ps(_mm_mul_ps(c, wx), _mm_mul_ps(d, fx));
  return _mm_add_ps(_mm_mul_ps(top, wy), _mm_mul_ps(bottom, fy));
}

inline __m128 Lerp4(__m128 a, __m128 b, __m128 f) {
  return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
}

inline __m128 BlendLerp4(__m128 a, __m128 b, __m128 c, __m128 d, __m128 fx, __m128 fy) {
  return Lerp4(Lerp4(a, b, fx), Lerp4(c, d, fx), fy);
}

// Four elements of a 16u or 32f pixel (or of four planes) as floats.
inline __m128 Floats(const float* p) { return _mm_loadu_ps(p); }
inline __m128 Floats(const uint16_t* p) {
  return _mm_cvtepi32_ps(
      _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()));
}
// The three elements of pixel i + 1 when p points at pixel i of a C3 row, read
// without touching the element after it; lane 3 is garbage.
inline __m128 NextC3(const float* p) {
  const __m128 v = _mm_loadu_ps(p + 2);
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 2, 1));
}
inline __m128 NextC3(const uint16_t* p) {
  const __m128i v = _mm_srli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2)), 2);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}

// ---- Stores --------------------------------------------------------------------

// Channels 0 .. n - 1 of four int32 or float lanes to consecutive elements.
template <class T>
inline void StoreLanes(T* dst, const T (&v)[4], int n) {
  for (int c = 0; c < n; ++c) dst[c] = v[c];
}

}  // namespace

// ---- One layout per body ---------------------------------------------------------

namespace {

// Stores lane q of v to dst[q] for the inside points: all four at once when
// all are inside.
template <class T>
inline void StoreInside(T* dst, const T (&v)[4], const PointGroup& g) {
  if (g.inside == 0xF) {
    std::memcpy(dst, v, sizeof v);
    return;
  }
  for (int q = 0; q < 4; ++q)
    if (Inside(g, q)) dst[q] = v[q];
}

// The taps of the four points as words: {a, b} of point q in word 2q, {c, d}
// in word 2q + 1.
template <bool Short>
inline __m128i TapWords(const uint8_t* src, int32_t step, const PointGroup& g) {
  const uint8_t* p0 = TapOf<0, Short>(src, step, g);
  const uint8_t* p1 = TapOf<1, Short>(src, step, g);
  const uint8_t* p2 = TapOf<2, Short>(src, step, g);
  const uint8_t* p3 = TapOf<3, Short>(src, step, g);
  __m128i v = _mm_cvtsi32_si128(Load16(p0));
  v = _mm_insert_epi16(v, Load16(planar::RowAt(p0, step, 1)), 1);
  v = _mm_insert_epi16(v, Load16(p1), 2);
  v = _mm_insert_epi16(v, Load16(planar::RowAt(p1, step, 1)), 3);
  v = _mm_insert_epi16(v, Load16(p2), 4);
  v = _mm_insert_epi16(v, Load16(planar::RowAt(p2, step, 1)), 5);
  v = _mm_insert_epi16(v, Load16(p3), 6);
  return _mm_insert_epi16(v, Load16(planar::RowAt(p3, step, 1)), 7);
}

template <bool Short, class Rule>
void Group(const uint8_t* src, int32_t step, uint8_t* dst, const PointGroup& g, planar::C1) {
  const __m128i taps = TapWords<Short>(src, step, g);
  const __m128i zero = _mm_setzero_si128();
  // {top, bottom} of points 0, 1 and of points 2, 3, each with its x weights.
  const __m128i wx = WeightPairs(Q14Lanes<Rule>(g.fx));
  const __m128i rows01 = _mm_srai_epi32(
      _mm_madd_epi16(_mm_unpacklo_epi8(taps, zero), _mm_shuffle_epi32(wx, _MM_SHUFFLE(1, 1, 0, 0))),
      8);
  const __m128i rows23 = _mm_srai_epi32(
      _mm_madd_epi16(_mm_unpackhi_epi8(taps, zero), _mm_shuffle_epi32(wx, _MM_SHUFFLE(3, 3, 2, 2))),
      8);
  // The row values fit int16 (at most 16320): pack them back into pairs.
  const __m128i rows = _mm_packs_epi32(rows01, rows23);
  const __m128i v = _mm_srai_epi32(
      _mm_add_epi32(_mm_madd_epi16(rows, WeightPairs(Q14Lanes<Rule>(g.fy))), _mm_set1_epi32(33)),
      20);
  const uint32_t packed =
      uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), zero)));
  if (g.inside == 0xF) {
    std::memcpy(dst, &packed, 4);
    return;
  }
  for (int q = 0; q < 4; ++q)
    if (Inside(g, q)) dst[q] = uint8_t(packed >> (8 * q));
}

// The four taps of point q as floats {a, b, c, d}.
template <int q, bool Short>
inline __m128 TapQuad(const float* src, int32_t step, const PointGroup& g) {
  const float* p = TapOf<q, Short>(src, step, g);
  const __m128 ab = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
  return _mm_loadh_pi(ab, reinterpret_cast<const __m64*>(planar::RowAt(p, step, 1)));
}

template <bool Short, class Rule>
void Group(const float* src, int32_t step, float* dst, const PointGroup& g, planar::C1) {
  __m128 a = TapQuad<0, Short>(src, step, g), b = TapQuad<1, Short>(src, step, g);
  __m128 c = TapQuad<2, Short>(src, step, g), d = TapQuad<3, Short>(src, step, g);
  _MM_TRANSPOSE4_PS(a, b, c, d);  // now a, b, c, d of the four points
  float out[4];
  _mm_storeu_ps(out, BlendWHorizontal4(a, b, c, d, g.fx, g.fy));
  StoreInside(dst, out, g);
}

// The two taps of one row of point q as {a | b << 16}.
template <int q, bool Short>
inline int TapPair(const uint16_t* src, int32_t step, const PointGroup& g, int row) {
  return int(Load32(planar::RowAt(TapOf<q, Short>(src, step, g), step, row)));
}

template <bool Short, class Rule>
void Group(const uint16_t* src, int32_t step, uint16_t* dst, const PointGroup& g, planar::C1) {
  const __m128i lo = _mm_set1_epi32(0xFFFF);
  const __m128i top =
      _mm_setr_epi32(TapPair<0, Short>(src, step, g, 0), TapPair<1, Short>(src, step, g, 0),
                     TapPair<2, Short>(src, step, g, 0), TapPair<3, Short>(src, step, g, 0));
  const __m128i bottom =
      _mm_setr_epi32(TapPair<0, Short>(src, step, g, 1), TapPair<1, Short>(src, step, g, 1),
                     TapPair<2, Short>(src, step, g, 1), TapPair<3, Short>(src, step, g, 1));
  const __m128 v = BlendWHorizontal4(
      _mm_cvtepi32_ps(_mm_and_si128(top, lo)), _mm_cvtepi32_ps(_mm_srli_epi32(top, 16)),
      _mm_cvtepi32_ps(_mm_and_si128(bottom, lo)), _mm_cvtepi32_ps(_mm_srli_epi32(bottom, 16)),
      g.fx, g.fy);
  // Inside results lie in 0 .. 65535: offset them into int16 for the signed pack.
  const __m128i shifted = _mm_sub_epi32(Round16uLanes<Rule>(v), _mm_set1_epi32(32768));
  const __m128i words = _mm_xor_si128(_mm_packs_epi32(shifted, shifted), _mm_set1_epi16(-32768));
  uint16_t out[4];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), words);
  StoreInside(dst, out, g);
}

// Layouts other than C1: the channels (planes) of one point side by side.
// Point k of the row, lane q of its group.
template <class T, class L, class Rule>
void PointChannels(planar::SrcArg<T, L> src, int32_t step, planar::DstArg<T, L> dst,
                   const GroupLanes& g, int q, int32_t k) {
  constexpr int n = planar::kChannels<L>;
  const int32_t i = g.i[q], j = g.j[q];
  if constexpr (std::is_same_v<T, uint8_t>) {
    __m128i ab, cd;  // {a, b} and {c, d} pairs of each channel as int16
    if constexpr (L::kPlanar) {
      uint16_t top[4] = {}, bottom[4] = {};
      for (int p = 0; p < n; ++p) {
        const uint8_t* t = planar::RowAt(src[p], step, j) + i;
        top[p] = Load16(t);
        bottom[p] = Load16(planar::RowAt(t, step, 1));
      }
      const __m128i taps = _mm_setr_epi16(short(top[0]), short(top[1]), short(top[2]),
                                          short(top[3]), short(bottom[0]), short(bottom[1]),
                                          short(bottom[2]), short(bottom[3]));
      ab = _mm_unpacklo_epi8(taps, _mm_setzero_si128());
      cd = _mm_unpackhi_epi8(taps, _mm_setzero_si128());
    } else {
      const uint8_t* t = planar::RowAt(src, step, j) + ptrdiff_t(i) * L::kStride;
      ab = PairPixels(TwoPixels8u<L>(t));
      cd = PairPixels(TwoPixels8u<L>(planar::RowAt(t, step, 1)));
    }
    const __m128i wx = WeightPair1<Rule>(g.fx[q]), wy = WeightPair1<Rule>(g.fy[q]);
    const __m128i v = BlendQ14x4(ab, cd, wx, wy);
    if constexpr (L::kPlanar) {
      alignas(16) int32_t out[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), v);
      for (int p = 0; p < n; ++p) dst[p][k] = uint8_t(out[p]);
    } else {
      const uint32_t packed =
          uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128())));
      uint8_t* o = dst + ptrdiff_t(k) * L::kStride;
      if constexpr (L::kWritten == 4) {
        std::memcpy(o, &packed, 4);
      } else {
        std::memcpy(o, &packed, 3);
      }
    }
  } else {
    __m128 a, b, c, d;
    if constexpr (L::kPlanar) {
      alignas(16) float t[4][4] = {};
      for (int p = 0; p < n; ++p) {
        const T* r0 = planar::RowAt(src[p], step, j) + i;
        const T* r1 = planar::RowAt(r0, step, 1);
        t[0][p] = float(r0[0]);
        t[1][p] = float(r0[1]);
        t[2][p] = float(r1[0]);
        t[3][p] = float(r1[1]);
      }
      a = _mm_load_ps(t[0]);
      b = _mm_load_ps(t[1]);
      c = _mm_load_ps(t[2]);
      d = _mm_load_ps(t[3]);
    } else {
      const T* r0 = planar::RowAt(src, step, j) + ptrdiff_t(i) * L::kStride;
      const T* r1 = planar::RowAt(r0, step, 1);
      a = Floats(r0);
      c = Floats(r1);
      if constexpr (L::kStride == 4) {
        b = Floats(r0 + 4);
        d = Floats(r1 + 4);
      } else {
        b = NextC3(r0);
        d = NextC3(r1);
      }
    }
    const __m128 v = BlendLerp4(a, b, c, d, _mm_set1_ps(g.fx[q]), _mm_set1_ps(g.fy[q]));
    T out[4];
    if constexpr (std::is_same_v<T, float>) {
      _mm_storeu_ps(out, v);
    } else {
      alignas(16) int32_t w[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(w), Round16uLanes<Rule>(v));
      for (int e = 0; e < 4; ++e) out[e] = uint16_t(w[e]);
    }
    if constexpr (L::kPlanar) {
      for (int p = 0; p < n; ++p) dst[p][k] = out[p];
    } else {
      StoreLanes(dst + ptrdiff_t(k) * L::kStride, out, L::kWritten);
    }
  }
}

}  // namespace

namespace {

// The groups of four points of a row, up to the last full group; returns the
// number of points done.
template <class T, class L, bool Short, class Rule>
int32_t Groups(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
               const float* xRow, const float* yRow, int32_t count, const planar::FloatBox& box,
               int32_t x1, int32_t y1) {
  const BoxLanes lanes{_mm_set1_ps(box.x0), _mm_set1_ps(box.y0), _mm_set1_ps(box.x1),
                       _mm_set1_ps(box.y1), _mm_set1_epi32(Rule::kTest ? x1 : x1 - 1),
                       _mm_set1_epi32(Rule::kTest ? y1 : y1 - 1)};
  PointGroup g;
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    if (!LoadGroup<Rule>(xRow + k, yRow + k, lanes, &g)) continue;
    if constexpr (std::is_same_v<L, planar::C1>) {
      if constexpr (Short) ShortTapOffsets<T>(srcStep, &g);
      Group<Short, Rule>(src, srcStep, dst + k, g, L{});
    } else {
      const GroupLanes lanesOf(g);
      for (int q = 0; q < 4; ++q)
        if (Inside(g, q)) PointChannels<T, L, Rule>(src, srcStep, dst, lanesOf, q, k + q);
    }
  }
  return k;
}

}  // namespace

template <class T, class L>
void InterVectorClipLSse2(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                          const float* xRow, const float* yRow, int32_t count, int32_t x0,
                          int32_t y0, int32_t x1, int32_t y1) {
  const planar::FloatBox box = planar::InwardFloatBox(x0, y0, x1, y1);
  int32_t k = 0;
  // Boxes one column wide or one row high move their weight-0 taps: scalar.
  if (x0 < x1 && y0 < y1) {
    k = std::is_same_v<L, planar::C1> && ShortOffsets(x1, y1, srcStep)
            ? Groups<T, L, true, BoxRule>(src, srcStep, dst, xRow, yRow, count, box, x1, y1)
            : Groups<T, L, false, BoxRule>(src, srcStep, dst, xRow, yRow, count, box, x1, y1);
  }
  for (; k < count; ++k) BilinearPoint<T, L>(src, srcStep, dst, k, xRow[k], yRow[k], box, x1, y1);
}

template RowBilinearFn<uint8_t, planar::C1> InterVectorClipLSse2<uint8_t, planar::C1>;
template RowBilinearFn<uint8_t, planar::C3> InterVectorClipLSse2<uint8_t, planar::C3>;
template RowBilinearFn<uint8_t, planar::C4> InterVectorClipLSse2<uint8_t, planar::C4>;
template RowBilinearFn<uint8_t, planar::AC4> InterVectorClipLSse2<uint8_t, planar::AC4>;
template RowBilinearFn<uint8_t, planar::P3> InterVectorClipLSse2<uint8_t, planar::P3>;
template RowBilinearFn<uint8_t, planar::P4> InterVectorClipLSse2<uint8_t, planar::P4>;
template RowBilinearFn<float, planar::C1> InterVectorClipLSse2<float, planar::C1>;
template RowBilinearFn<float, planar::C3> InterVectorClipLSse2<float, planar::C3>;
template RowBilinearFn<float, planar::C4> InterVectorClipLSse2<float, planar::C4>;
template RowBilinearFn<float, planar::AC4> InterVectorClipLSse2<float, planar::AC4>;
template RowBilinearFn<float, planar::P3> InterVectorClipLSse2<float, planar::P3>;
template RowBilinearFn<float, planar::P4> InterVectorClipLSse2<float, planar::P4>;
template RowBilinearFn<uint16_t, planar::C1> InterVectorClipLSse2<uint16_t, planar::C1>;
template RowBilinearFn<uint16_t, planar::C3> InterVectorClipLSse2<uint16_t, planar::C3>;
template RowBilinearFn<uint16_t, planar::C4> InterVectorClipLSse2<uint16_t, planar::C4>;
template RowBilinearFn<uint16_t, planar::AC4> InterVectorClipLSse2<uint16_t, planar::AC4>;
template RowBilinearFn<uint16_t, planar::P3> InterVectorClipLSse2<uint16_t, planar::P3>;
template RowBilinearFn<uint16_t, planar::P4> InterVectorClipLSse2<uint16_t, planar::P4>;

template <class T, class L>
void InterVectorLSse2(planar::SrcArg<T, L> src, int32_t srcStep, planar::DstArg<T, L> dst,
                      const float* xRow, const float* yRow, int32_t count, int32_t xLast,
                      int32_t yLast) {
  const planar::FloatBox none{};
  // The C1 float members blend the row's last point columns first: scalar.
  constexpr bool kLastApart = kForm<T, L> == Form::WHorizontal;
  int32_t k = 0;
  // Last indices of 0 move the weight-0 taps to column (row) 0: scalar.
  if (xLast > 0 && yLast > 0 && count > 0) {
    const int32_t grouped = kLastApart ? count - 1 : count;
    k = std::is_same_v<L, planar::C1> && ShortOffsets(xLast, yLast, srcStep)
            ? Groups<T, L, true, LastRule>(src, srcStep, dst, xRow, yRow, grouped, none, xLast,
                                           yLast)
            : Groups<T, L, false, LastRule>(src, srcStep, dst, xRow, yRow, grouped, none, xLast,
                                            yLast);
  }
  for (; k < count; ++k)
    BilinearPoint<T, L, LastRule>(src, srcStep, dst, k, xRow[k], yRow[k], none, xLast, yLast,
                                  k == count - 1);
}

template RowBilinearLastFn<uint8_t, planar::C1> InterVectorLSse2<uint8_t, planar::C1>;
template RowBilinearLastFn<uint8_t, planar::C3> InterVectorLSse2<uint8_t, planar::C3>;
template RowBilinearLastFn<uint8_t, planar::C4> InterVectorLSse2<uint8_t, planar::C4>;
template RowBilinearLastFn<uint8_t, planar::AC4> InterVectorLSse2<uint8_t, planar::AC4>;
template RowBilinearLastFn<uint8_t, planar::P3> InterVectorLSse2<uint8_t, planar::P3>;
template RowBilinearLastFn<uint8_t, planar::P4> InterVectorLSse2<uint8_t, planar::P4>;
template RowBilinearLastFn<float, planar::C1> InterVectorLSse2<float, planar::C1>;
template RowBilinearLastFn<float, planar::C3> InterVectorLSse2<float, planar::C3>;
template RowBilinearLastFn<float, planar::C4> InterVectorLSse2<float, planar::C4>;
template RowBilinearLastFn<float, planar::AC4> InterVectorLSse2<float, planar::AC4>;
template RowBilinearLastFn<float, planar::P3> InterVectorLSse2<float, planar::P3>;
template RowBilinearLastFn<float, planar::P4> InterVectorLSse2<float, planar::P4>;
template RowBilinearLastFn<uint16_t, planar::C1> InterVectorLSse2<uint16_t, planar::C1>;
template RowBilinearLastFn<uint16_t, planar::C3> InterVectorLSse2<uint16_t, planar::C3>;
template RowBilinearLastFn<uint16_t, planar::C4> InterVectorLSse2<uint16_t, planar::C4>;
template RowBilinearLastFn<uint16_t, planar::AC4> InterVectorLSse2<uint16_t, planar::AC4>;
template RowBilinearLastFn<uint16_t, planar::P3> InterVectorLSse2<uint16_t, planar::P3>;
template RowBilinearLastFn<uint16_t, planar::P4> InterVectorLSse2<uint16_t, planar::P4>;
