#include "frame/copy.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "frame/signal.h"

namespace {

// Bytes per streamed block: its source is touched once before it is copied.
constexpr int64_t kStreamBlock = 262144;

inline int64_t Misalign16(const void* p) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p) & 15);
}

inline void Copy4(const uint8_t* s, uint8_t* d) {
  uint32_t w;
  std::memcpy(&w, s, 4);
  std::memcpy(d, &w, 4);
}

inline __m128i LoadU(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadA(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreA(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreNT(uint8_t* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }

// n < 64: 4-byte words, aligned in the destination, from the end downward; the
// first and last words may overlap their neighbours.
void SmallCopy(const uint8_t* s, uint8_t* d, int64_t n) {
  if (n < 4) {
    for (int64_t k = n - 1; k >= 0; --k) d[k] = s[k];
    return;
  }
  Copy4(s + n - 4, d + n - 4);
  const int64_t r = static_cast<int64_t>((reinterpret_cast<uintptr_t>(d) + static_cast<uintptr_t>(n)) & 3);
  int64_t o = n - r - 4;
  for (; o >= 0; o -= 4) Copy4(s + o, d + o);
  if (o + 4 > 0) Copy4(s, d);  // 1 to 3 bytes at the start are still open
}

// 64 bytes per step into an aligned destination; advances past what it copied.
template <__m128i (*Load)(const uint8_t*)>
void Copy64Steps(const uint8_t*& s, uint8_t*& d, int64_t& n) {
  for (; n >= 64; s += 64, d += 64, n -= 64) {
    const __m128i a = Load(s), b = Load(s + 16), c = Load(s + 32), e = Load(s + 48);
    StoreA(d, a);
    StoreA(d + 16, b);
    StoreA(d + 32, c);
    StoreA(d + 48, e);
  }
}

// Destination and source 16-byte aligned.
void CopyBothAligned(const uint8_t* s, uint8_t* d, int64_t n) {
  Copy64Steps<LoadA>(s, d, n);
  for (; n >= 16; s += 16, d += 16, n -= 16) StoreA(d, LoadA(s));
  if (n > 0) SmallCopy(s, d, n);
}

// Destination 16-byte aligned, source not: whole 16-byte unaligned loads, which
// run as fast as aligned ones on current cores and clearly faster than
// assembling each unit from 4- or 8-byte pieces.
void CopyUnalignedSource(const uint8_t* s, uint8_t* d, int64_t n) {
  Copy64Steps<LoadU>(s, d, n);
  if (n > 0) SmallCopy(s, d, n);
}

// Reads that only bring the source into the cache ahead of the streamed stores.
void TouchAscending(const uint8_t* s, int64_t n) {
  const volatile uint8_t* v = s;
  for (int64_t o = 0; o < n; o += 32) (void)v[o];
}

void TouchDescending(const uint8_t* s, int64_t n) {
  const volatile uint8_t* v = s;
  for (int64_t o = n - 32; o >= 0; o -= 32) (void)v[o];
}

// Destination aligned: 256 KB blocks touched then streamed, then the rest.
void StreamCopy(const uint8_t* s, uint8_t* d, int64_t n) {
  for (; n >= kStreamBlock; s += kStreamBlock, d += kStreamBlock, n -= kStreamBlock) {
    TouchAscending(s, kStreamBlock);
    for (int64_t o = 0; o < kStreamBlock; o += 64) {
      const __m128i a = LoadU(s + o), b = LoadU(s + o + 16), c = LoadU(s + o + 32), e = LoadU(s + o + 48);
      StoreNT(d + o, a);
      StoreNT(d + o + 16, b);
      StoreNT(d + o + 32, c);
      StoreNT(d + o + 48, e);
    }
  }
  if (n == 0) {
    _mm_sfence();
    return;
  }
  TouchDescending(s, n);
  for (; n >= 16; s += 16, d += 16, n -= 16) StoreNT(d, LoadU(s));
  _mm_sfence();  // the streamed stores are visible before any plain store after them
  if (n > 0) SmallCopy(s, d, n);
}

inline void Zero2(uint8_t* d) { std::memset(d, 0, 2); }
inline void Zero4(uint8_t* d) { std::memset(d, 0, 4); }
inline void Zero8(uint8_t* d) { std::memset(d, 0, 8); }

// n < 16: two overlapping 8- or 4-byte stores, or single bytes.
void SmallZero(uint8_t* d, int64_t n) {
  if (n >= 8) {
    if (n > 8) Zero8(d);
    Zero8(d + n - 8);
  } else if (n >= 4) {
    if (n > 4) Zero4(d);
    Zero4(d + n - 4);
  } else {
    for (int64_t k = 0; k < n; ++k) d[k] = 0;
  }
}

// Destination aligned, n < 64: up to three 16-byte units, then the rest.
void ZeroTail(uint8_t* d, int64_t n) {
  const __m128i z = _mm_setzero_si128();
  for (; n >= 16; d += 16, n -= 16) StoreA(d, z);
  if (n > 0) SmallZero(d, n);
}

}  // namespace

BlockPath CopyBytes(const void* src, void* dst, int64_t n, CacheProbe probe) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  if (n < 64) {
    SmallCopy(s, d, n);
    return BlockPath::Plain;
  }
  // An unaligned first unit, then continue from the next aligned destination
  // address; the overlap rewrites the same bytes.
  bool unalignedLoads = false;
  if (const int64_t mis = Misalign16(d)) {
    StoreU(d, LoadU(s));
    s += 16 - mis;
    d += 16 - mis;
    n -= 16 - mis;
    if (n < 64) {
      SmallCopy(s, d, n);
      return BlockPath::Plain;
    }
    unalignedLoads = true;
  }
  if (n > kCopyProbeFloor) {
    if (CopyStreams(n, probe())) {
      StreamCopy(s, d, n);
      return BlockPath::Streamed;
    }
    unalignedLoads = false;  // large blocks choose by the source alignment alone
  }
  if (!unalignedLoads && Misalign16(s) == 0)
    CopyBothAligned(s, d, n);
  else
    CopyUnalignedSource(s, d, n);
  return BlockPath::Plain;
}

BlockPath ZeroBytes(void* dst, int64_t n, CacheProbe probe) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  if (n < 16) {
    SmallZero(d, n);
    return BlockPath::Plain;
  }
  // Align the destination with 1-, 2-, 4- and 8-byte stores; n stays >= 1.
  if (const int64_t mis = Misalign16(d)) {
    const int64_t k = 16 - mis;
    if (k & 1) *d++ = 0;
    if (k & 2) Zero2(d), d += 2;
    if (k & 4) Zero4(d), d += 4;
    if (k & 8) Zero8(d), d += 8;
    n -= k;
  }
  if (n < 64) {
    ZeroTail(d, n);
    return BlockPath::Plain;
  }
  const __m128i z = _mm_setzero_si128();
  if (n > kFillProbeFloor && FillStreams(n, probe())) {
    for (; n >= 16; d += 16, n -= 16) StoreNT(d, z);
    _mm_sfence();
    if (n > 0) SmallZero(d, n);
    return BlockPath::Streamed;
  }
  for (; n >= 64; d += 64, n -= 64) {
    StoreA(d, z);
    StoreA(d + 16, z);
    StoreA(d + 32, z);
    StoreA(d + 48, z);
  }
  ZeroTail(d, n);
  return BlockPath::Plain;
}

void ownsCopy_8u(const void* pSrc, void* pDst, int64_t len) { CopyBytes(pSrc, pDst, len, &LargestCacheSize); }
void ownsZero_8u(void* pDst, int64_t len) { ZeroBytes(pDst, len, &LargestCacheSize); }

// Byte counts in 64 bits: 4 x len overflows int32 for len above 2^29.
Status zylsCopy_32f(const float* pSrc, float* pDst, int32_t len) {
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  ownsCopy_8u(pSrc, pDst, 4 * static_cast<int64_t>(len));
  return StatusOk;
}

Status zylsCopy_32s(const int32_t* pSrc, int32_t* pDst, int32_t len) {
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  ownsCopy_8u(pSrc, pDst, 4 * static_cast<int64_t>(len));
  return StatusOk;
}

Status zylsZero_16s(int16_t* pDst, int32_t len) {
  if (pDst == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  ownsZero_8u(pDst, 2 * static_cast<int64_t>(len));
  return StatusOk;
}

Status zylsZero_32f(float* pDst, int32_t len) {
  if (pDst == nullptr) return StatusNullPointer;
  if (len <= 0) return StatusBadSize;
  ownsZero_8u(pDst, 4 * static_cast<int64_t>(len));
  return StatusOk;
}
