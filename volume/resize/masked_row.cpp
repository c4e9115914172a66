// Masked copy and masked fill of one run of C1 or C3 pixels (8u, 16s, 32f).
// One body for all twelve members: single pixels until the pointer the layout
// aligns reaches its boundary, then steps of 4, 8 or 16 pixels whose mask bytes
// become one selection pattern (an empty step writes nothing, a full step is
// stored whole, a partial one blended or stored byte-masked), then single
// pixels. The data of a step comes from a source: the src run of a copy, or a
// block of the pattern of a fill.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "volume/resize/channel_kernels.h"
#include "volume/resize/channel_tables.h"
#include "volume/resize/row_sse2.h"

namespace {

using namespace rowsse2;

// Selection bits of a step: the saturating add of 0x7F sets the top bit of a
// mask byte exactly when it is not 0. Returns the per-byte top bits in `top`.
template <int Pixels>
inline unsigned SelectionBits(const uint8_t* mask, __m128i* top) {
  const __m128i c127 = LoadAligned16(kChannelConsts.c127);
  const __m128i bytes = Pixels == 16 ? Load16(mask) : Pixels == 8 ? Load8(mask) : Load4(mask);
  *top = _mm_adds_epu8(bytes, c127);
  return static_cast<unsigned>(_mm_movemask_epi8(*top)) & ((1u << Pixels) - 1u);
}

// Select bytes of one 8-byte chunk of a 24-byte group of three-sample pixels:
// the entry of the chunk for the bits of the pixels it covers.
template <int PixelBytes>
inline __m128i ChunkSelect(const uint8_t (*table)[8], unsigned bits, int chunk) {
  const int first = SelectFirstPixel(PixelBytes, chunk);
  const unsigned entries = static_cast<unsigned>(SelectChunkEntries(PixelBytes, chunk));
  return Load8(table[SelectChunkBase(PixelBytes, chunk) + ((bits >> first) & (entries - 1))]);
}

// The top bits of the mask bytes widened to FF / 00 bytes.
inline __m128i TopBitsToBytes(__m128i top) { return _mm_cmpgt_epi8(_mm_setzero_si128(), top); }

// Source of a copy: the src run, advancing with dst.
struct CopySource {
  static constexpr bool kAdvances = true;
  const uint8_t* p;
  __m128i Chunk8(int offset) const { return Load8(p + offset); }
  __m128i Vector16(int offset) const { return Load16(p + offset); }
  void Pixel(uint8_t* dst, int bytes) const { std::memcpy(dst, p, static_cast<size_t>(bytes)); }
  void Advance(int bytes) { p += bytes; }
  void Prefetch() const {
    // Ahead by four steps; prefetch never faults, so the address may pass the run.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 192), _MM_HINT_NTA);
  }
};

// Source of a fill: 48 bytes of the pattern repeated with the layout's body
// period, so that every step starts at pixel phase 0.
struct FillSource {
  static constexpr bool kAdvances = false;
  const uint8_t* pattern;
  __m128i block[3];
  FillSource(const uint8_t* p, int bodyBytes) : pattern(p) {
    if (bodyBytes == 24) {
      block[0] = Load16(p);
      block[1] = _mm_unpacklo_epi64(Load8(p + 16), Load8(p));
      block[2] = Load16(p + 8);
    } else {
      const __m128i v = bodyBytes == 16  ? Load16(p)
                        : bodyBytes == 8 ? _mm_unpacklo_epi64(Load8(p), Load8(p))
                                         : _mm_shuffle_epi32(Load4(p), 0);
      block[0] = block[1] = block[2] = v;
    }
  }
  __m128i Chunk8(int offset) const {
    const __m128i v = block[offset / 16];
    return (offset % 16) ? _mm_srli_si128(v, 8) : v;
  }
  __m128i Vector16(int offset) const { return block[offset / 16]; }
  void Pixel(uint8_t* dst, int bytes) const { std::memcpy(dst, pattern, static_cast<size_t>(bytes)); }
  void Advance(int) {}
  void Prefetch() const {}
};

// Layout records: pixel size, step, the boundary the head reaches, whether the
// copy aligns src instead of dst, whether stores stream (then a fence ends the
// kernel), and the full and partial step.
template <class T, PixelLayout L>
struct MaskedLayout;

template <>
struct MaskedLayout<uint8_t, PixelLayout::C1> {
  static constexpr int kPixelBytes = 1, kStep = 16, kAlign = 16, kBodyPatternBytes = 16;
  static constexpr bool kCopyAlignsSource = false, kStreams = false;
  template <class S>
  static void Full(const S& s, uint8_t* d) { StoreAligned16(d, s.Vector16(0)); }
  template <class S>
  static void Partial(const S& s, uint8_t* d, unsigned, __m128i top) {
    StoreAligned16(d, Blend(s.Vector16(0), LoadAligned16(d), TopBitsToBytes(top)));
  }
};

template <>
struct MaskedLayout<uint8_t, PixelLayout::C3> {
  static constexpr int kPixelBytes = 3, kStep = 8, kAlign = 8, kBodyPatternBytes = 24;
  static constexpr bool kCopyAlignsSource = false, kStreams = false;
  template <class S>
  static void Full(const S& s, uint8_t* d) {
    for (int c = 0; c < 3; ++c) Store8(d + 8 * c, s.Chunk8(8 * c));
  }
  template <class S>
  static void Partial(const S& s, uint8_t* d, unsigned m, __m128i) {
    for (int c = 0; c < 3; ++c)
      Store8(d + 8 * c, Blend(s.Chunk8(8 * c), Load8(d + 8 * c), ChunkSelect<3>(kChannelConsts.mask_8u, m, c)));
  }
};

template <>
struct MaskedLayout<int16_t, PixelLayout::C1> {
  static constexpr int kPixelBytes = 2, kStep = 8, kAlign = 8, kBodyPatternBytes = 8;
  static constexpr bool kCopyAlignsSource = false, kStreams = true;
  template <class S>
  static void Full(const S& s, uint8_t* d) {
    Stream8(d, s.Chunk8(0));
    Stream8(d + 8, s.Chunk8(8));
  }
  template <class S>
  static void Partial(const S& s, uint8_t* d, unsigned, __m128i top) {
    const __m128i sel = TopBitsToBytes(top);
    Store16(d, Blend(s.Vector16(0), Load16(d), _mm_unpacklo_epi8(sel, sel)));
  }
};

template <>
struct MaskedLayout<int16_t, PixelLayout::C3> {
  static constexpr int kPixelBytes = 6, kStep = 8, kAlign = 8, kBodyPatternBytes = 24;
  static constexpr bool kCopyAlignsSource = true, kStreams = true;
  template <class S>
  static void Full(const S& s, uint8_t* d) {
    s.Prefetch();
    for (int c = 0; c < 6; ++c) Stream8(d + 8 * c, s.Chunk8(8 * c));
  }
  // Two halves of four pixels, three chunks each; the six chunk selects pair up
  // into three 16-byte masked stores that cover exactly the step's 48 bytes.
  template <class S>
  static void Partial(const S& s, uint8_t* d, unsigned m, __m128i) {
    __m128i sel[6];
    for (int h = 0; h < 2; ++h)
      for (int c = 0; c < 3; ++c) sel[3 * h + c] = ChunkSelect<6>(kChannelConsts.mask16s, m >> (4 * h), c);
    for (int v = 0; v < 3; ++v)
      StreamMasked16(d + 16 * v, s.Vector16(16 * v), _mm_unpacklo_epi64(sel[2 * v], sel[2 * v + 1]));
  }
};

template <>
struct MaskedLayout<float, PixelLayout::C1> {
  static constexpr int kPixelBytes = 4, kStep = 8, kAlign = 16, kBodyPatternBytes = 4;
  static constexpr bool kCopyAlignsSource = false, kStreams = true;
  template <class S>
  static void Full(const S& s, uint8_t* d) {
    StreamAligned16(d, s.Vector16(0));
    StreamAligned16(d + 16, s.Vector16(16));
  }
  template <class S>
  static void Partial(const S& s, uint8_t* d, unsigned m, __m128i) {
    const auto lanes = [](unsigned bits) {
      return LoadAligned16(reinterpret_cast<const uint8_t*>(kChannelConsts.msk32fP[bits]));
    };
    StoreAligned16(d, Blend(s.Vector16(0), LoadAligned16(d), lanes(m & 15)));
    StoreAligned16(d + 16, Blend(s.Vector16(16), LoadAligned16(d + 16), lanes(m >> 4)));
  }
};

template <>
struct MaskedLayout<float, PixelLayout::C3> {
  static constexpr int kPixelBytes = 12, kStep = 4, kAlign = 8, kBodyPatternBytes = 24;
  static constexpr bool kCopyAlignsSource = false, kStreams = true;
  template <class S>
  static void Full(const S& s, uint8_t* d) {
    for (int c = 0; c < 6; ++c) Stream8(d + 8 * c, s.Chunk8(8 * c));
  }
  // Two halves of two pixels, three chunks each.
  template <class S>
  static void Partial(const S& s, uint8_t* d, unsigned m, __m128i) {
    for (int h = 0; h < 2; ++h)
      for (int c = 0; c < 3; ++c) {
        const int o = 24 * h + 8 * c;
        Store8(d + o, Blend(s.Chunk8(o), Load8(d + o), ChunkSelect<12>(kChannelConsts.mask32f, m >> (2 * h), c)));
      }
  }
};

// The pointer the head brings to the layout's boundary.
template <class L, class S>
inline const void* LeadPointer(const S& s, const uint8_t* d) {
  if constexpr (L::kCopyAlignsSource && S::kAdvances)
    return s.p;
  else
    return d;
}

template <class L, class S>
void MaskedRun(S s, uint8_t* d, int32_t n, const uint8_t* mask) {
  constexpr int P = L::kPixelBytes;
  // Head: single pixels up to the boundary of the aligned pointer.
  while (n > 0) {
    if (IsAlignedTo(LeadPointer<L>(s, d), L::kAlign)) break;
    if (*mask != 0) s.Pixel(d, P);
    s.Advance(P);
    d += P;
    ++mask;
    --n;
  }
  // Body: whole steps.
  constexpr unsigned kAll = (1u << L::kStep) - 1u;
  for (; n >= L::kStep; n -= L::kStep) {
    __m128i top;
    const unsigned m = SelectionBits<L::kStep>(mask, &top);
    if (m == kAll)
      L::Full(s, d);
    else if (m != 0)
      L::Partial(s, d, m, top);
    s.Advance(L::kStep * P);
    d += L::kStep * P;
    mask += L::kStep;
  }
  // Tail: single pixels.
  for (; n > 0; --n) {
    if (*mask != 0) s.Pixel(d, P);
    s.Advance(P);
    d += P;
    ++mask;
  }
  if (L::kStreams) _mm_sfence();
}

template <class T>
uint8_t* Bytes(T* p) { return reinterpret_cast<uint8_t*>(p); }
template <class T>
const uint8_t* Bytes(const T* p) { return reinterpret_cast<const uint8_t*>(p); }

}  // namespace

template <class T, PixelLayout L>
void MaskedCopyRow(const T* src, T* dst, int32_t n, const uint8_t* mask) {
  MaskedRun<MaskedLayout<T, L>>(CopySource{Bytes(src)}, Bytes(dst), n, mask);
}

template <class T, PixelLayout L>
void MaskedSetRow(const T* pattern, T* dst, int32_t n, const uint8_t* mask) {
  using Layout = MaskedLayout<T, L>;
  MaskedRun<Layout>(FillSource(Bytes(pattern), Layout::kBodyPatternBytes), Bytes(dst), n, mask);
}

template void MaskedCopyRow<uint8_t, PixelLayout::C1>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void MaskedCopyRow<uint8_t, PixelLayout::C3>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void MaskedCopyRow<int16_t, PixelLayout::C1>(const int16_t*, int16_t*, int32_t, const uint8_t*);
template void MaskedCopyRow<int16_t, PixelLayout::C3>(const int16_t*, int16_t*, int32_t, const uint8_t*);
template void MaskedCopyRow<float, PixelLayout::C1>(const float*, float*, int32_t, const uint8_t*);
template void MaskedCopyRow<float, PixelLayout::C3>(const float*, float*, int32_t, const uint8_t*);
template void MaskedSetRow<uint8_t, PixelLayout::C1>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void MaskedSetRow<uint8_t, PixelLayout::C3>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void MaskedSetRow<int16_t, PixelLayout::C1>(const int16_t*, int16_t*, int32_t, const uint8_t*);
template void MaskedSetRow<int16_t, PixelLayout::C3>(const int16_t*, int16_t*, int32_t, const uint8_t*);
template void MaskedSetRow<float, PixelLayout::C1>(const float*, float*, int32_t, const uint8_t*);
template void MaskedSetRow<float, PixelLayout::C3>(const float*, float*, int32_t, const uint8_t*);
