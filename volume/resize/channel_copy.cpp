// Alpha-keeping copies of four-sample pixels (8u, 16s) and the 8u copies
// between one channel and channel 0 of a four-channel row.
#include <emmintrin.h>

#include <cstring>

#include "volume/resize/channel_kernels.h"
#include "volume/resize/channel_tables.h"
#include "volume/resize/row_sse2.h"

namespace {

using namespace rowsse2;

// Per sample type: the dst alignment below which every pixel goes singly, the
// colour and alpha masks of 32 bytes of pixels, and whether a source off its
// 16-byte boundary still takes whole steps (through 8-byte loads).
template <class T>
struct AlphaKeepLayout;

template <>
struct AlphaKeepLayout<uint8_t> {
  static constexpr uintptr_t kDstAlign = 4;
  static constexpr bool kStepsFromUnalignedSource = true;
  static const uint8_t* Colour() { return kChannelConsts.mask3A8u; }
  static const uint8_t* Alpha() { return kChannelConsts.maskA8u; }
};

template <>
struct AlphaKeepLayout<int16_t> {
  static constexpr uintptr_t kDstAlign = 8;
  static constexpr bool kStepsFromUnalignedSource = false;
  static const uint8_t* Colour() { return reinterpret_cast<const uint8_t*>(kChannelConsts.mask3A16s); }
  static const uint8_t* Alpha() { return reinterpret_cast<const uint8_t*>(kChannelConsts.maskA16s); }
};

// 16 bytes from an address on an 8-byte boundary at best, as two 8-byte loads.
inline __m128i LoadHalves(const uint8_t* p) { return _mm_unpacklo_epi64(Load8(p), Load8(p + 8)); }

// One 32-byte step: dst = (src AND colour) OR (dst AND alpha), dst aligned.
template <bool AlignedSource>
inline void AlphaKeepStep(const uint8_t* s, uint8_t* d, __m128i colour, __m128i alpha) {
  for (int h = 0; h < 32; h += 16) {
    const __m128i v = AlignedSource ? LoadAligned16(s + h) : LoadHalves(s + h);
    StoreAligned16(d + h, _mm_or_si128(_mm_and_si128(v, colour), _mm_and_si128(LoadAligned16(d + h), alpha)));
  }
}

}  // namespace

template <class T>
void AlphaKeepCopyRow(const T* src, T* dst, int32_t n) {
  using A = AlphaKeepLayout<T>;
  constexpr int kPixelBytes = 4 * sizeof(T);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  int32_t pixels = n / 4;
  const auto single = [&] {
    std::memcpy(d, s, 3 * sizeof(T));
    s += kPixelBytes;
    d += kPixelBytes;
    --pixels;
  };
  if (IsAlignedTo(d, A::kDstAlign)) {
    // Head: single pixels up to dst's 16-byte boundary.
    while (pixels > 0 && !IsAlignedTo(d, 16)) single();
    const __m128i colour = LoadAligned16(A::Colour());
    const __m128i alpha = LoadAligned16(A::Alpha());
    constexpr int kStepPixels = 32 / kPixelBytes;
    if (IsAlignedTo(s, 16)) {
      for (; pixels >= kStepPixels; pixels -= kStepPixels, s += 32, d += 32)
        AlphaKeepStep<true>(s, d, colour, alpha);
    } else if (A::kStepsFromUnalignedSource) {
      for (; pixels >= kStepPixels; pixels -= kStepPixels, s += 32, d += 32)
        AlphaKeepStep<false>(s, d, colour, alpha);
    }
  }
  while (pixels > 0) single();
}

template <int SrcStride, int DstStride>
void ChannelCopyRow8u(const uint8_t* src, uint8_t* dst, int32_t n) {
  static_assert((SrcStride == 1 && DstStride == 4) || (SrcStride == 4 && DstStride == 1),
                "one side packed, the other channel 0 of four");
  constexpr bool kPackedSource = SrcStride == 1;
  const auto single = [&] {
    *dst = *src;
    src += SrcStride;
    dst += DstStride;
    --n;
  };
  // Head: single pixels until the packed side is on a 4-byte boundary.
  while (n > 0 && !IsAlignedTo(kPackedSource ? src : dst, 4)) single();
  // Body: 8 pixels as two 4-byte words of the packed side and 8 strided bytes.
  for (; n >= 8; n -= 8, src += 8 * SrcStride, dst += 8 * DstStride) {
    uint32_t word[2];
    if (kPackedSource) {
      std::memcpy(word, src, 8);
      for (int i = 0; i < 8; ++i) dst[4 * i] = static_cast<uint8_t>(word[i / 4] >> (8 * (i % 4)));
    } else {
      word[0] = word[1] = 0;
      for (int i = 0; i < 8; ++i) word[i / 4] |= static_cast<uint32_t>(src[4 * i]) << (8 * (i % 4));
      std::memcpy(dst, word, 8);
    }
  }
  while (n > 0) single();
}

template void AlphaKeepCopyRow<uint8_t>(const uint8_t*, uint8_t*, int32_t);
template void AlphaKeepCopyRow<int16_t>(const int16_t*, int16_t*, int32_t);
template void ChannelCopyRow8u<1, 4>(const uint8_t*, uint8_t*, int32_t);
template void ChannelCopyRow8u<4, 1>(const uint8_t*, uint8_t*, int32_t);
