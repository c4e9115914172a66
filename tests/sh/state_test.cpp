/*
 * Checks the size query, the initialiser and the table builders of the spherical-harmonic state
 * against sizes, bit patterns and closed forms worked out here. A recurrent state is one block: a
 * header, then two triangular tables in which band l starts at entry l(l + 1) / 2. Tests of a
 * working state let StateBlock ask for the size, allocate that much between guard bytes and
 * initialise it, then read the header through a copy. The SHTables tests call the builders in sh
 * directly, without a state block. A refused call must leave the caller's memory as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sh/state.h"
#include "tests/sh/support.h"

namespace {

using shtest::Bits;
using shtest::StateBlock;
using shtest::UlpDistance;

// Signed 32-bit like the size the query reports, so the two compare without a sign conversion.
constexpr int32_t kHeader = static_cast<int32_t>(sizeof(SHState));

// ---- Size query ----

TEST(SHGetSize, DirectIsTheHeaderUpToOrder15) {
  for (uint32_t L = 0; L <= 15; ++L) {
    // Starts at -1 so that a call returning StatusOk without storing a size fails the next check.
    int32_t size = -1;
    EXPECT_EQ(StatusOk, zylrSHGetSize_32f(L, SHDirect, &size));
    EXPECT_EQ(kHeader, size);
  }
#if defined(__i386__)
  EXPECT_EQ(16, kHeader);
#else
  EXPECT_EQ(24, kHeader);
#endif
}

TEST(SHGetSize, RecurrentSizes) {
  // ((8n + 30) AND NOT 31) + table offset, n = (L + 1)(L + 2) / 2.
  struct Case {
    uint32_t L;
    int32_t size;
  };
#if defined(__i386__)
  const Case cases[] = {{0, 48}, {1, 48}, {2, 80}, {15, 1104}, {16, 1264}, {1000, 4012048}};
#else
  // Order 2 has n = 6: 8 * 6 + 30 = 78 masks down to 64, and the 32 bytes before the tables make
  // 96. Orders 0 and 1 (n = 1 and 3) both mask to 32, hence the same 64.
  const Case cases[] = {{0, 64}, {1, 64}, {2, 96}, {15, 1120}, {16, 1280}, {1000, 4012064}};
#endif
  for (const Case& c : cases) {
    int32_t size = -1;
    EXPECT_EQ(StatusOk, zylrSHGetSize_32f(c.L, SHRecurrent, &size)) << c.L;
    EXPECT_EQ(c.size, size) << c.L;
  }
}

// Order 23168 needs 8 * 268412865 = 2147302920 bytes of entries, just under INT32_MAX. Order 23169
// needs 2147488280, which no longer fits an int32_t.
TEST(SHGetSize, LargestRecurrentOrderFitsAndTheNextIsRefused) {
  int32_t size = -1;
  EXPECT_EQ(StatusOk, zylrSHGetSize_32f(23168, SHRecurrent, &size));
  EXPECT_EQ(((8 * int64_t(23169) * 23170 / 2 + 30) & ~int64_t(31)) + sh::kTableOffset, size);
  // The last two orders wrap in 32-bit arithmetic: 65536 * 65537 leaves 65536, and 0xFFFFFFFF + 1
  // is 0. A limit check on such a product would see a small size and accept it.
  for (uint32_t L : {23169u, 32767u, 65535u, 0xFFFFFFFFu}) {
    size = -1;
    EXPECT_EQ(StatusBadSize, zylrSHGetSize_32f(L, SHRecurrent, &size)) << L;
    EXPECT_EQ(-1, size);
  }
}

TEST(SHGetSize, StatusesInOrder) {
  struct Case {
    uint32_t L;
    int32_t type;
    bool nullSize;
    Status expected;
  };
  // Cases with two faults fix the precedence: a null size pointer is reported before an unknown
  // type, and an unknown type before an order that is too high, so {16, 2} gives StatusOutOfRange
  // and not StatusBadSize.
  const Case cases[] = {
      {16, SHDirect, false, StatusBadSize},     {100, SHDirect, false, StatusBadSize},
      {0, 2, false, StatusOutOfRange},          {0, -1, false, StatusOutOfRange},
      {16, 2, false, StatusOutOfRange},         {0, 2, true, StatusNullPointer},
      {16, SHDirect, true, StatusNullPointer},  {3, SHRecurrent, true, StatusNullPointer},
  };
  for (const Case& c : cases) {
    int32_t size = 12345;
    EXPECT_EQ(c.expected, zylrSHGetSize_32f(c.L, c.type, c.nullSize ? nullptr : &size))
        << c.L << " " << c.type;
    EXPECT_EQ(12345, size);
  }
}

// ---- Initialisation ----

TEST(SHInit, StatusesInOrderAndNothingWritten) {
  struct Case {
    uint32_t L;
    int32_t type;
    Status expected;
  };
  const Case cases[] = {{16, SHDirect, StatusBadSize},
                        {2, 2, StatusOutOfRange},
                        {2, -7, StatusOutOfRange},
                        {23169, SHRecurrent, StatusBadSize},
                        {0xFFFFFFFFu, SHRecurrent, StatusBadSize}};
  // A null block is reported first, even when the type or the order is wrong too.
  EXPECT_EQ(StatusNullPointer, zylrSHInit_32f(nullptr, 2, 2));
  EXPECT_EQ(StatusNullPointer, zylrSHInit_32f(nullptr, 16, SHDirect));
  for (const Case& c : cases) {
    shtest::Guarded<uint8_t> block(256);
    // Comparing the whole block catches a header that was written before the arguments were
    // checked.
    const std::vector<uint8_t> before = block.Snapshot();
    EXPECT_EQ(c.expected, zylrSHInit_32f(reinterpret_cast<SHState*>(block.data()), c.L, c.type));
    EXPECT_TRUE(block.Unchanged(before));
    EXPECT_TRUE(block.GuardsIntact());
  }
}

// A direct state carries no tables, so both pointers must be null, and the guards show that
// initialising stays within a block of header size.
TEST(SHInit, DirectHoldsOnlyTheHeader) {
  StateBlock s(15, SHDirect);
  const SHState h = s.header();
  EXPECT_EQ(15u, h.maxOrder);
  EXPECT_EQ(uint32_t(SHDirect), h.type);
  EXPECT_EQ(nullptr, h.table1);
  EXPECT_EQ(nullptr, h.table2);
  EXPECT_TRUE(s.block.GuardsIntact());
}

// Order 15 has 136 entries per table, or 544 bytes. With the tables at 32, table2 starts at 32 +
// 544 = 576, and 576 + 544 = 1120 is the end of the block.
TEST(SHInit, RecurrentLayoutAtEveryAlignment) {
  for (size_t offset : {0, 4, 8, 12}) {
    StateBlock s(15, SHRecurrent, offset);
    const SHState h = s.header();
    const uint8_t* base = s.block.data();
    EXPECT_EQ(15u, h.maxOrder);
    EXPECT_EQ(uint32_t(SHRecurrent), h.type);
#if defined(__i386__)
    EXPECT_EQ(1104, s.size);
    EXPECT_EQ(16, reinterpret_cast<uint8_t*>(h.table1) - base);
    EXPECT_EQ(560, reinterpret_cast<uint8_t*>(h.table2) - base);
#else
    EXPECT_EQ(1120, s.size);
    EXPECT_EQ(32, reinterpret_cast<uint8_t*>(h.table1) - base);
    EXPECT_EQ(576, reinterpret_cast<uint8_t*>(h.table2) - base);
#endif
    EXPECT_TRUE(s.block.GuardsIntact()) << offset;  // nothing past the reported size
  }
}

// Entries computed four at a time may differ in the last places from those computed singly. Equal
// bytes at every offset therefore require that the choice between the two depends on the entry's
// index and not on its address.
TEST(SHInit, TablesDoNotDependOnTheBlockAddress) {
  StateBlock ref(40, SHRecurrent, 0);
  // The header is left out because its table pointers hold addresses, which differ from block to
  // block.
  const std::vector<uint8_t> tables(ref.block.data() + sh::kTableOffset,
                                    ref.block.data() + ref.size);
  for (size_t offset : {4, 8, 12, 20}) {
    StateBlock s(40, SHRecurrent, offset);
    EXPECT_EQ(0, std::memcmp(tables.data(), s.block.data() + sh::kTableOffset, tables.size()))
        << offset;
  }
}

TEST(SHInit, OrdersZeroAndOneHoldOnlyTheFixedEntries) {
  for (uint32_t L : {0u, 1u}) {
    StateBlock s(L, SHRecurrent);
    const SHState h = s.header();
    const float* t1 = h.table1;
    EXPECT_EQ(0x3e906ebbu, Bits(t1[0]));
    EXPECT_EQ(0x3efa2a1du, Bits(t1[1]));
    EXPECT_EQ(0xbefa2a1du, Bits(t1[2]));
    // Every other byte after the header is zero.
    const uint8_t* base = s.block.data();
    for (int32_t b = kHeader; b < s.size; ++b) {
      // The three floats, 12 bytes, are stored even for order 0, whose n is 1; the 32 bytes of
      // table space left by the rounding hold them.
      const bool fixed = b >= sh::kTableOffset && b < sh::kTableOffset + 12;
      if (!fixed) {
        EXPECT_EQ(0, base[b]) << L << " byte " << b;
      }
    }
  }
}

TEST(SHInit, OrderTwoTables) {
  StateBlock s(2, SHRecurrent);
  const SHState h = s.header();
  // Band 2 starts at entry 2 * 3 / 2 = 3. With l = 2 the closed forms give sqrt(15) / 2 for m = 0,
  // sqrt(15 / 3) for m = 1 and -sqrt(5 / 4) for m = 2.
  const float* sb = h.table1 + 3;
  const float* qb = h.table2 + 3;
  EXPECT_LE(UlpDistance(sb[0], float(std::sqrt(15.0) / 2)), 1);
  EXPECT_LE(UlpDistance(sb[1], float(std::sqrt(5.0))), 1);
  EXPECT_LE(UlpDistance(sb[2], float(-std::sqrt(1.25))), 1);
  EXPECT_LE(UlpDistance(qb[0], float(-std::sqrt(5.0) / 2)), 1);
  EXPECT_EQ(0u, Bits(qb[1]));  // +0.0
  EXPECT_EQ(0u, Bits(qb[2]));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(0u, Bits(h.table2[k]));
}

// Every entry against the closed forms, computed here in double. The entries
// computed one by one are correctly rounded quotients and roots (1 ulp); the
// four-wide ones rest on the processor's reciprocal and reciprocal-root
// estimates, which differ between processors: 3 ulp measured here, 8 allowed.
bool FourWide(uint32_t l, uint32_t m) {
  // The run covers m = head + 1 .. head + wide, so m = 0 is never part of it. For l = 9 the split
  // {2, 4} gives m = 3 .. 6.
  const sh::PerMSplit split = sh::SplitPerM(l);
  return m > split.head && m <= split.head + split.wide;
}

TEST(SHInit, TablesMatchTheClosedForms) {
  const uint32_t L = 60;
  StateBlock s(L, SHRecurrent, 4);
  const SHState h = s.header();
  EXPECT_EQ(0x3e906ebbu, Bits(h.table1[0]));
  EXPECT_EQ(0x3efa2a1du, Bits(h.table1[1]));
  EXPECT_EQ(0xbefa2a1du, Bits(h.table1[2]));
  int64_t worst = 0;
  // Bands 0 and 1 hold the fixed entries; from l = 2 on, the divisor 2l - 3 is positive.
  for (uint32_t l = 2; l <= L; ++l) {
    const float* sb = h.table1 + l * (l + 1) / 2;
    const float* qb = h.table2 + l * (l + 1) / 2;
    const double d = l;
    for (uint32_t m = 0; m <= l; ++m) {
      double se, qe;
      if (m == 0) {
        se = std::sqrt(4 * d * d - 1) / d;
        qe = -((d - 1) / d) * std::sqrt((2 * d + 1) / (2 * d - 3));
      } else if (m == l) {
        se = -std::sqrt((2 * d + 1) / (2 * d));
        qe = 0.0;
      } else {
        const double M = m;
        se = std::sqrt((4 * d * d - 1) / (d * d - M * M));
        qe = -std::sqrt((2 * d + 1) * ((d - 1) * (d - 1) - M * M) /
                        ((2 * d - 3) * (d * d - M * M)));
      }
      const int64_t tolerance = FourWide(l, m) ? 8 : 1;
      const int64_t ds = UlpDistance(sb[m], float(se));
      worst = std::max(worst, ds);
      EXPECT_LE(ds, tolerance) << "s l=" << l << " m=" << m;
      // At m = l - 1 the factor (l - 1)^2 - m^2 is zero and the formula yields -0.0. UlpDistance
      // counts both zeros as equal, so the sign needs this check of the bits.
      if (m + 1 >= l) {
        EXPECT_EQ(0u, Bits(qb[m])) << "q l=" << l << " m=" << m;  // +0.0 exactly
      } else {
        const int64_t dq = UlpDistance(qb[m], float(qe));
        worst = std::max(worst, dq);
        EXPECT_LE(dq, tolerance) << "q l=" << l << " m=" << m;
      }
    }
  }
  std::printf("largest table error: %lld ulp\n", static_cast<long long>(worst));
}

TEST(SHTables, FourWideSplitFollowsTheAlignedLayout) {
  // head, wide per band l = 2 .. 15.
  const sh::PerMSplit expected[] = {{1, 0}, {2, 0}, {3, 0}, {0, 4}, {5, 0}, {6, 0}, {3, 4},
                                    {2, 4}, {0, 8}, {1, 8}, {1, 8}, {0, 12}, {2, 8}, {3, 8}};
  for (uint32_t l = 2; l <= 15; ++l) {
    const sh::PerMSplit got = sh::SplitPerM(l);
    EXPECT_EQ(expected[l - 2].head, got.head) << l;
    EXPECT_EQ(expected[l - 2].wide, got.wide) << l;
  }
  // Above 15 the same rule: the four-wide run starts at an index of 4k - 1
  // from the block start, i.e. on a 16-byte boundary of an aligned table.
  for (uint32_t l = 16; l <= 300; ++l) {
    const sh::PerMSplit got = sh::SplitPerM(l);
    const uint64_t b = uint64_t(l) * (l + 1) / 2;
    EXPECT_EQ(0u, got.wide % 4) << l;
    // Only m = 1 .. l - 1 share one formula, so head and run together must end by l - 1.
    EXPECT_LE(got.head + got.wide, l - 1) << l;
    if (got.wide > 0) {
      // b + head + 1 is the table index of the first entry in the run: for l = 9, 45 + 2 + 1 = 48.
      EXPECT_EQ(0u, (b + got.head + 1) % 4) << l;
    }
    // Four or more entries left after a run would mean it could have been longer. The subtraction
    // is unsigned and relies on the bound checked above.
    EXPECT_LT(l - 1 - got.head - got.wide, got.wide > 0 ? 4u : l) << l;
  }
}

TEST(SHTables, FourWideEntriesAgreeWithOneByOne) {
  int64_t worst = 0;
  for (uint32_t l = 6; l <= 400; l += 7) {
    // The shared formula divides by l^2 - m^2, so the four entries must stop at l - 1. Steps of 3
    // let runs start at every remainder modulo 4.
    for (uint32_t m = 1; m + 3 <= l - 1; m += 3) {
      std::vector<float> s1(l + 1), q1(l + 1), s4(l + 1), q4(l + 1);
      for (uint32_t k = m; k < m + 4; ++k) sh::PerMEntryScalar(l, k, s1.data(), q1.data());
      sh::PerMEntriesSse2(l, m, s4.data(), q4.data());
      for (uint32_t k = m; k < m + 4; ++k) {
        worst = std::max({worst, UlpDistance(s1[k], s4[k]), UlpDistance(q1[k], q4[k])});
        EXPECT_LE(UlpDistance(s1[k], s4[k]), 8) << l << " " << k;
        EXPECT_LE(UlpDistance(q1[k], q4[k]), 8) << l << " " << k;
      }
    }
  }
  std::printf("four-wide against one-by-one: %lld ulp\n", static_cast<long long>(worst));
}

// The integer terms of the q entries grow as l^3: far beyond the 32-bit range
// for high bands, the entries still follow the closed forms.
TEST(SHTables, HighBandsStayExact) {
  // At l = 1500 and m = 1 the term (2l + 1)((l - 1)^2 - m^2) is already 6743247000, above 2^32.
  // Doubles still hold such terms exactly, even at l = 23168.
  for (uint32_t l : {1500u, 3000u, 23168u}) {
    std::vector<float> s(l + 1), q(l + 1, 0.0f);
    sh::BuildBand(l, s.data(), q.data());
    const double d = l;
    // l - 2 is the last m whose q entry is not zero.
    for (uint32_t m : {1u, 2u, l / 3, l / 2, l - 2}) {
      const double M = m;
      const double se = std::sqrt((4 * d * d - 1) / (d * d - M * M));
      const double qe = -std::sqrt((2 * d + 1) * ((d - 1) * (d - 1) - M * M) /
                                   ((2 * d - 3) * (d * d - M * M)));
      EXPECT_LE(UlpDistance(s[m], float(se)), 8) << l << " " << m;
      EXPECT_LE(UlpDistance(q[m], float(qe)), 8) << l << " " << m;
    }
  }
}

}  // namespace
