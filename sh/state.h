// Spherical-harmonic state: size, layout and the recurrence tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zylr.h"

namespace sh {

// Tables sit at fixed offsets from the start of the block, so a block that is
// not 16-byte aligned still holds the whole layout inside the reported size.
// table1 follows the header on the next 16-byte step; table2 follows table1
// rounded up to whole 16-byte units.
constexpr ptrdiff_t kTableOffset = (static_cast<ptrdiff_t>(sizeof(SHState)) + 15) & ~ptrdiff_t(15);

#if defined(__i386__)
static_assert(sizeof(SHState) == 16, "SHState is 16 bytes on 32-bit x86");
static_assert(offsetof(SHState, type) == 4 && offsetof(SHState, table1) == 8 &&
                  offsetof(SHState, table2) == 12,
              "SHState field offsets on 32-bit x86");
static_assert(kTableOffset == 16, "tables start 16 bytes into the block");
#elif defined(__x86_64__)
static_assert(sizeof(SHState) == 24, "SHState is 24 bytes on x86-64");
static_assert(offsetof(SHState, type) == 4 && offsetof(SHState, table1) == 8 &&
                  offsetof(SHState, table2) == 16,
              "SHState field offsets on x86-64");
static_assert(kTableOffset == 32, "tables start 32 bytes into the block");
#endif

// Entries per table for order L: (L + 1)(L + 2) / 2.
constexpr int64_t TableEntries(uint32_t L) {
  return (static_cast<int64_t>(L) + 1) * (static_cast<int64_t>(L) + 2) / 2;
}

// Bytes of an SHRecurrent state: both tables in 32-byte steps plus the header.
constexpr int64_t RecurrentBytes(uint32_t L) {
  return ((8 * TableEntries(L) + 30) & ~int64_t(31)) + kTableOffset;
}

// Highest SHRecurrent order whose size fits a positive int32.
constexpr uint32_t kMaxRecurrentOrder = 23168;
static_assert(RecurrentBytes(kMaxRecurrentOrder) <= INT32_MAX, "largest order fits");
static_assert(RecurrentBytes(kMaxRecurrentOrder + 1) > INT32_MAX, "next order does not");

// Offset of table2 from table1, in floats: table1 rounded up to 16 bytes.
constexpr int64_t Table2Offset(uint32_t L) { return (TableEntries(L) + 3) & ~int64_t(3); }

// The header of a state at any 4-byte aligned address (the block may sit
// anywhere the caller put it, so it is read and written bytewise).
SHState ReadState(const SHState* pState);
void WriteState(SHState* pState, const SHState& header);

// Size checks shared by the size query and the initialisation, in order.
Status CheckStateType(uint32_t L, int32_t type);
int32_t StateBytes(uint32_t L, int32_t type);  // after CheckStateType passed

// ---- Recurrence tables ----

// How the per-m entries 1 .. l - 1 of band l split: 1 .. head one by one,
// head + 1 .. head + wide four at a time, the rest one by one. The four-wide
// runs start where q[m] would sit on a 16-byte boundary in a 16-byte aligned
// table, whatever the actual address, so the table bits never depend on where
// the state lives.
struct PerMSplit {
  uint32_t head;
  uint32_t wide;
};
PerMSplit SplitPerM(uint32_t l);

// One per-m entry, s[m] and q[m] of band l (1 <= m <= l - 1).
void PerMEntryScalar(uint32_t l, uint32_t m, float* s, float* q);
// Four per-m entries m .. m + 3 (m + 3 <= l - 1), estimate-and-refine; the
// pointers need no alignment. May differ from the scalar one in the last bits.
void PerMEntriesSse2(uint32_t l, uint32_t m, float* s, float* q);

// All entries of band l >= 2 into its blocks s and q (q[l] is left as it is).
void BuildBand(uint32_t l, float* s, float* q);

}  // namespace sh
