// Two-dimensional region copies over one byte-run kernel.
#include "volume/resize/plane_copy.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// Loads of 16 source bytes, as wide as the source alignment allows without an
// unaligned 16-byte load.
static inline __m128i Load2x8(const uint8_t* s) {
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 8));
  return _mm_unpacklo_epi64(lo, hi);
}
// A source at 4 or 12 mod 16 is 4-aligned but not 8-aligned, so one of two 8-byte loads would
// straddle a 16-byte boundary; four 4-byte words do not.
static inline __m128i Load4x4(const uint8_t* s) {
  int32_t w[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&w[i], s + 4 * i, 4);
  const __m128i a = _mm_unpacklo_epi32(_mm_cvtsi32_si128(w[0]), _mm_cvtsi32_si128(w[1]));
  const __m128i b = _mm_unpacklo_epi32(_mm_cvtsi32_si128(w[2]), _mm_cvtsi32_si128(w[3]));
  return _mm_unpacklo_epi64(a, b);
}
static inline __m128i LoadAligned(const uint8_t* s) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(s));
}

enum class SourceLoad { Aligned16, Words4, Halves8 };

// src mod 4 != 0 or src mod 16 == 8: 8-byte halves; 4 or 12: 4-byte words; 0: aligned.
SourceLoad SourceLoadOf(const uint8_t* src) {
  // Taken after the head move has aligned dst, so m describes the source from there on. Blocks
  // advance by 64 bytes, which leaves m unchanged, so one choice holds for the whole run. Example:
  // src at 5 and dst at 9 mod 16 move by 7, src lands on 12, and Words4 is chosen.
  const uintptr_t m = reinterpret_cast<uintptr_t>(src) & 15;
  if (m == 0) return SourceLoad::Aligned16;
  if (m == 4 || m == 12) return SourceLoad::Words4;
  return SourceLoad::Halves8;
}

template <SourceLoad kLoad>
static inline __m128i Load16(const uint8_t* s) {
  // _mm_load_si128 requires a 16-byte boundary, so Aligned16 may be instantiated only for runs
  // where s mod 16 is 0.
  if (kLoad == SourceLoad::Aligned16) return LoadAligned(s);
  if (kLoad == SourceLoad::Words4) return Load4x4(s);
  return Load2x8(s);
}

// n >= 64 bytes to a 16-aligned dst; returns the bytes left (< 64).
template <SourceLoad kLoad>
ptrdiff_t CopyBlocks(const uint8_t*& s, uint8_t*& d, ptrdiff_t n) {
  // s and d are references, so the caller's tail copy resumes exactly where the blocks stopped.
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = Load16<kLoad>(s), b = Load16<kLoad>(s + 16);
    const __m128i c = Load16<kLoad>(s + 32), e = Load16<kLoad>(s + 48);
    _mm_store_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), e);
  }
  return n;
}

// The source may have any alignment, since Load2x8 is used throughout, but _mm_stream_si128 needs
// d on a 16-byte boundary.
ptrdiff_t StreamBlocks(const uint8_t*& s, uint8_t*& d, ptrdiff_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = Load2x8(s), b = Load2x8(s + 16), c = Load2x8(s + 32), e = Load2x8(s + 48);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
  }
  // Non-temporal stores are weakly ordered; the fence orders them before any store that follows
  // the copy.
  _mm_sfence();
  return n;
}

// Fewer than 64 bytes: 8-byte moves, then one 4, 2 and 1-byte move as needed.
void SmallCopy(const uint8_t* s, uint8_t* d, ptrdiff_t n) {
  for (; n >= 8; n -= 8, s += 8, d += 8) std::memcpy(d, s, 8);
  // n is now 0..7 and its low bits select the remaining moves, so n itself needs no update. 63
  // bytes take seven 8-byte moves, then 4 + 2 + 1.
  if (n & 4) {
    std::memcpy(d, s, 4);
    s += 4;
    d += 4;
  }
  if (n & 2) {
    std::memcpy(d, s, 2);
    s += 2;
    d += 2;
  }
  if (n & 1) *d = *s;
}

template <class E>
Status CopyRegion(const E* pSrc, int srcStep, E* pDst, int dstStep, ImageSize roi) {
  if (pSrc == nullptr) return StatusNullPointer;
  if (pDst == nullptr) return StatusNullPointer;
  if (roi.width <= 0 || roi.height <= 0) return StatusBadSize;
  const int64_t rowBytes = static_cast<int64_t>(roi.width) * static_cast<int64_t>(sizeof(E));
  const int64_t total = rowBytes * roi.height;
  // The size of the whole region decides, not that of a row, so short rows of a large region get
  // the flag too. 1024 rows of 1024 bytes are exactly 0x100000 and use ordinary stores; one more
  // row switches to streaming.
  const int nonTemporal = total > kPlaneCopyStreamBytes ? 1 : 0;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(pSrc);
  uint8_t* d = reinterpret_cast<uint8_t*>(pDst);
  // Rows without gaps are merged, so head alignment and tail moves happen once instead of once per
  // row.
  if (PlaneCopyIsOneRun(rowBytes, srcStep, dstStep)) {
    owniCopy_8u_C1_J4(s, d, static_cast<ptrdiff_t>(total), nonTemporal);
    return StatusOk;
  }
  for (int32_t y = 0; y < roi.height; ++y) {
    // y is widened before the multiplication so that the offset of a distant row is formed in
    // pointer width. With a negative step, the pointer passed in is the row at the highest
    // address.
    owniCopy_8u_C1_J4(s + static_cast<ptrdiff_t>(y) * srcStep, d + static_cast<ptrdiff_t>(y) * dstStep,
                      static_cast<ptrdiff_t>(rowBytes), nonTemporal);
  }
  return StatusOk;
}

}  // namespace

void owniCopy_8u_C1_J4(const void* src, void* dst, ptrdiff_t nBytes, int nonTemporal) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  ptrdiff_t n = nBytes;
  if (n >= 64) {
    const uintptr_t mis = reinterpret_cast<uintptr_t>(d) & 15;
    if (mis != 0) {
      // One unaligned 16-byte move; the aligned loop rewrites its tail with the same bytes.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
      // With d at 5 mod 16, a is 11: the 16-byte move covers bytes 0..15 and the next store starts
      // at byte 11. The n >= 64 test above keeps that move inside the run.
      const ptrdiff_t a = 16 - static_cast<ptrdiff_t>(mis);
      s += a;
      d += a;
      n -= a;
    }
    // The head can take up to 15 bytes, so the block size is tested again: 70 bytes with a = 11
    // leave 59, which go straight to SmallCopy.
    if (n >= 64) {
      if (nonTemporal != 0) {
        n = StreamBlocks(s, d, n);
      } else {
        switch (SourceLoadOf(s)) {
          case SourceLoad::Aligned16:
            n = CopyBlocks<SourceLoad::Aligned16>(s, d, n);
            break;
          case SourceLoad::Words4:
            n = CopyBlocks<SourceLoad::Words4>(s, d, n);
            break;
          case SourceLoad::Halves8:
            n = CopyBlocks<SourceLoad::Halves8>(s, d, n);
            break;
        }
      }
    }
  }
  if (n > 0) SmallCopy(s, d, n);
}

Status zyliCopy_8u_C1R(const uint8_t* pSrc, int srcStep, uint8_t* pDst, int dstStep,
                       ImageSize roi) {
  return CopyRegion(pSrc, srcStep, pDst, dstStep, roi);
}
Status zyliCopy_16s_C1R(const int16_t* pSrc, int srcStep, int16_t* pDst, int dstStep,
                        ImageSize roi) {
  return CopyRegion(pSrc, srcStep, pDst, dstStep, roi);
}
Status zyliCopy_16u_C1R(const uint16_t* pSrc, int srcStep, uint16_t* pDst, int dstStep,
                        ImageSize roi) {
  // The copy moves raw bytes, so signedness is irrelevant and the 16s entry serves with the same
  // steps.
  return zyliCopy_16s_C1R(reinterpret_cast<const int16_t*>(pSrc), srcStep,
                          reinterpret_cast<int16_t*>(pDst), dstStep, roi);
}
Status zyliCopy_32f_C1R(const float* pSrc, int srcStep, float* pDst, int dstStep, ImageSize roi) {
  return CopyRegion(pSrc, srcStep, pDst, dstStep, roi);
}
