// Small SSE2 load, store and blend helpers of the one-row channel kernels.
// Every helper touches exactly the bytes its name says, at any alignment unless
// the name says Aligned.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace rowsse2 {

static inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
static inline __m128i LoadAligned16(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
static inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
static inline __m128i Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
static inline void Store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
static inline void StoreAligned16(uint8_t* p, __m128i v) {
  _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}
static inline void Store8(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
static inline void Store4(uint8_t* p, __m128i v) {
  const int32_t x = _mm_cvtsi128_si32(v);
  std::memcpy(p, &x, 4);
}
static inline void Store2(uint8_t* p, __m128i v) {
  const uint16_t x = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
  std::memcpy(p, &x, 2);
}

// Non-temporal stores. movnti has no alignment rule; 32-bit x86 has no 64-bit
// form, so the low 8 bytes go out as two 4-byte stores there.
static inline void StreamAligned16(uint8_t* p, __m128i v) {
  _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
}
static inline void Stream8(uint8_t* p, __m128i v) {
#if defined(__x86_64__)
  _mm_stream_si64(reinterpret_cast<long long*>(p), _mm_cvtsi128_si64(v));
#else
  _mm_stream_si32(reinterpret_cast<int*>(p), _mm_cvtsi128_si32(v));
  _mm_stream_si32(reinterpret_cast<int*>(p + 4), _mm_cvtsi128_si32(_mm_srli_epi64(v, 32)));
#endif
}
// Non-temporal store of the bytes of v whose select byte is FF; the others are
// not written.
static inline void StreamMasked16(uint8_t* p, __m128i v, __m128i select) {
  _mm_maskmoveu_si128(v, select, reinterpret_cast<char*>(p));
}

// (new AND select) OR (old AND NOT select).
static inline __m128i Blend(__m128i next, __m128i old, __m128i select) {
  return _mm_or_si128(_mm_and_si128(select, next), _mm_andnot_si128(select, old));
}

}  // namespace rowsse2
