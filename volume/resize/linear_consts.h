// Rounding addends and byte masks of the 8u linear fixed-point kernels, one
// 16-byte vector each. Q14 weights times 8-bit samples are rounded to Q6 with
// CONST_05b, Q14 times Q6 back to Q6 with CONST_05w, and Q14 times Q6 down to
// 8-bit levels with CONST_05b1.
#pragma once

#include <cstdint>

struct alignas(16) ConstVector {
  uint32_t lane[4];
};
static_assert(sizeof(ConstVector) == 16, "one SSE2 register");

enum ConstIndex : int {
  kConst6 = 0,    // bytes FF FF FF 00 FF FF FF 00: colour bytes of two 4-byte pixels
  kConst9 = 1,    // bytes 00 00 00 FF 00 00 00 FF: alpha bytes of two 4-byte pixels
  kConst05b = 2,  // 128 per int32 lane: one half in Q8
  kConst05b1 = 3, // 0x80000 per int32 lane: one half in Q20
  kConst05w = 4,  // 0x2000 per int32 lane: one half in Q14
  kConstCount = 5
};

alignas(16) inline constexpr ConstVector CONST_TABLE[kConstCount] = {
    {{0x00FFFFFFu, 0x00FFFFFFu, 0u, 0u}},
    {{0xFF000000u, 0xFF000000u, 0u, 0u}},
    {{128u, 128u, 128u, 128u}},
    {{0x80000u, 0x80000u, 0x80000u, 0x80000u}},
    {{0x2000u, 0x2000u, 0x2000u, 0x2000u}},
};
static_assert(sizeof(CONST_TABLE) / sizeof(CONST_TABLE[0]) == kConstCount, "five vectors");

inline constexpr const ConstVector& CONST_6 = CONST_TABLE[kConst6];
inline constexpr const ConstVector& CONST_9 = CONST_TABLE[kConst9];
inline constexpr const ConstVector& CONST_05b = CONST_TABLE[kConst05b];
inline constexpr const ConstVector& CONST_05b1 = CONST_TABLE[kConst05b1];
inline constexpr const ConstVector& CONST_05w = CONST_TABLE[kConst05w];
