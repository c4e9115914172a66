// Fill of one run with a repeated pixel (8u C1/C3/C4, 16s C1/C3/C4, 32f C3/C4);
// n counts bytes. The body stores aligned 16-byte vectors in blocks whose
// length is a whole number of pixels: 48 bytes for three-sample pixels, so the
// pattern's phase repeats in every block, 64 bytes (one vector four times)
// otherwise. The tail ends with whole pixels laid back from the end of the run,
// so no byte loop is needed; those that reach back before the current position
// rewrite bytes with the values they already hold.
#include <emmintrin.h>

#include <cstring>

#include "volume/resize/channel_kernels.h"
#include "volume/resize/row_sse2.h"

namespace {

using namespace rowsse2;

template <class T, PixelLayout L>
struct FillLayout {
  static constexpr int kPixelBytes = static_cast<int>(sizeof(T)) * static_cast<int>(L);
  static constexpr bool kThreeSample = L == PixelLayout::C3;
  static constexpr int kBlockBytes = kThreeSample ? 48 : 64;
  static constexpr int kBlockVectors = kThreeSample ? 3 : 1;
  static constexpr int kTailVectors = kThreeSample ? 2 : 3;
  // A one-byte pixel has every phase at once: no reload after aligning dst.
  static constexpr bool kReloadAfterAlign = kPixelBytes != 1;
};

struct Block {
  __m128i v[3];
};

template <class F>
inline Block LoadBlock(const uint8_t* p) {
  Block b;
  for (int i = 0; i < 3; ++i) b.v[i] = Load16(p + 16 * (i % F::kBlockVectors));
  return b;
}

template <class F, bool Stream>
inline void StoreBlock(uint8_t* d, const Block& b) {
  for (int i = 0; i < F::kBlockBytes / 16; ++i) {
    if (Stream)
      StreamAligned16(d + 16 * i, b.v[i % 3]);
    else
      StoreAligned16(d + 16 * i, b.v[i % 3]);
  }
}

template <class F, bool Stream>
inline void StoreBlocks(uint8_t*& d, int32_t& n, const Block& b) {
  for (; n >= F::kBlockBytes; n -= F::kBlockBytes, d += F::kBlockBytes) StoreBlock<F, Stream>(d, b);
}

}  // namespace

template <class T, PixelLayout L>
void SetRow(const T* pattern, T* dst, int32_t n, int32_t nonTemporal) {
  using F = FillLayout<T, L>;
  constexpr int P = F::kPixelBytes;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pattern);
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  Block b = LoadBlock<F>(p);
  // Align dst with one unaligned vector, then restart the block at the new phase.
  if (n >= F::kBlockBytes && !IsAlignedTo(d, 16)) {
    Store16(d, Load16(p));
    const int a = 16 - static_cast<int>(reinterpret_cast<uintptr_t>(d) & 15);
    d += a;
    n -= a;
    if (F::kReloadAfterAlign) b = LoadBlock<F>(p + a);
  }
  if (n >= F::kBlockBytes) {
    if (nonTemporal != 0) {
      StoreBlocks<F, true>(d, n, b);
      _mm_sfence();
    } else {
      StoreBlocks<F, false>(d, n, b);
    }
  }
  // Tail, n below one block.
  for (int i = 0; i < F::kTailVectors && n >= 16; ++i, d += 16, n -= 16) Store16(d, b.v[i]);
  if (P == 1) {
    if (n > 0) std::memset(d, p[0], static_cast<size_t>(n));
  } else {
    for (int32_t end = n; end > 0; end -= P) std::memcpy(d + end - P, p, P);
  }
}

template void SetRow<uint8_t, PixelLayout::C1>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void SetRow<uint8_t, PixelLayout::C3>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void SetRow<uint8_t, PixelLayout::C4>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void SetRow<int16_t, PixelLayout::C1>(const int16_t*, int16_t*, int32_t, int32_t);
template void SetRow<int16_t, PixelLayout::C3>(const int16_t*, int16_t*, int32_t, int32_t);
template void SetRow<int16_t, PixelLayout::C4>(const int16_t*, int16_t*, int32_t, int32_t);
template void SetRow<float, PixelLayout::C3>(const float*, float*, int32_t, int32_t);
template void SetRow<float, PixelLayout::C4>(const float*, float*, int32_t, int32_t);
