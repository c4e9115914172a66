/*
 * Runs CopyBytes and ZeroBytes over lengths, misalignments and reported cache sizes, and checks
 * the bytes, the guards around the buffers and the BlockPath returned. The cache size comes in
 * through a probe function passed as the last argument, so a fake probe can choose the path
 * whatever machine runs the tests. SetProbe sets the two globals that CountingProbe reads and
 * counts in, and must run before the CheckedCopy or CheckedZero calls that depend on them. The
 * last tests call the typed helpers, which take element counts and return a Status.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/copy.h"
#include "frame/signal.h"
#include "tests/support/guarded.h"

namespace {

using testing_support::Guarded;

// Fake cache probes: they count their calls and report a chosen size.
int g_probeCalls = 0;
int64_t g_probeBytes = 0;
int64_t CountingProbe() {
  ++g_probeCalls;
  return g_probeBytes;
}
// Clearing the count here lets a test expect an exact number of probes per case; without it the
// calls of earlier cases would add up.
void SetProbe(int64_t bytes) {
  g_probeCalls = 0;
  g_probeBytes = bytes;
}
int64_t ForbiddenProbe() {
  ADD_FAILURE() << "the cache was probed";
  return 0;
}

// The top byte of x is used because the low bits of such a generator repeat after short periods.
// With seed 0, x starts at 1, becomes 1103527590 and yields 65 as the first byte.
void FillPattern(uint8_t* p, int64_t n, uint32_t seed) {
  uint32_t x = seed * 2654435761u + 1;
  for (int64_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    p[i] = static_cast<uint8_t>(x >> 24);
  }
}

bool AllZero(const uint8_t* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST(CopyBytes, EveryLengthTo200AtEveryMisalignment) {
  for (int64_t n = 1; n <= 200; ++n) {
    for (size_t so = 0; so < 16; ++so) {
      Guarded<uint8_t> src(static_cast<size_t>(n), so);
      FillPattern(src.data(), n, static_cast<uint32_t>(n * 16 + so));
      const std::vector<uint8_t> before = src.Snapshot();
      for (size_t dof = 0; dof < 16; ++dof) {
        Guarded<uint8_t> dst(static_cast<size_t>(n), dof);
        EXPECT_EQ(BlockPath::Plain, CopyBytes(src.data(), dst.data(), n, &ForbiddenProbe));
        ASSERT_EQ(0, std::memcmp(src.data(), dst.data(), n)) << n << " " << so << " " << dof;
        ASSERT_TRUE(dst.GuardsIntact()) << n << " " << so << " " << dof;
      }
      ASSERT_TRUE(src.Unchanged(before));
      ASSERT_TRUE(src.GuardsIntact());
    }
  }
}

TEST(ZeroBytes, EveryLengthTo200AtEveryMisalignment) {
  for (int64_t n = 1; n <= 200; ++n) {
    for (size_t dof = 0; dof < 16; ++dof) {
      Guarded<uint8_t> dst(static_cast<size_t>(n), dof, 0x5C);
      EXPECT_EQ(BlockPath::Plain, ZeroBytes(dst.data(), n, &ForbiddenProbe));
      ASSERT_TRUE(AllZero(dst.data(), n)) << n << " " << dof;
      ASSERT_TRUE(dst.GuardsIntact()) << n << " " << dof;
    }
  }
}

// One large copy: exact bytes, guards intact, and the path taken.
BlockPath CheckedCopy(int64_t n, size_t srcOffset, size_t dstOffset) {
  Guarded<uint8_t> src(static_cast<size_t>(n), srcOffset);
  Guarded<uint8_t> dst(static_cast<size_t>(n), dstOffset);
  FillPattern(src.data(), n, static_cast<uint32_t>(n + srcOffset * 7 + dstOffset));
  const BlockPath path = CopyBytes(src.data(), dst.data(), n, &CountingProbe);
  // EXPECT rather than ASSERT, because the fatal googletest assertions return without a value and
  // so do not compile in a function that returns one.
  EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), n)) << n << " " << srcOffset << " " << dstOffset;
  EXPECT_TRUE(dst.GuardsIntact()) << n << " " << srcOffset << " " << dstOffset;
  return path;
}

// The floor is compared with what is left once the destination reaches a 16-byte boundary. At
// offset 12 that takes 4 bytes, so 131072 + 5 leaves 131073 and probes once. The probe reports 0,
// so the path stays plain either way.
TEST(CopyBytes, ProbesOnlyAboveTheFloorAfterAligningTheDestination) {
  struct Case {
    int64_t n;
    size_t dstOffset;
    int probes;
  };
  const Case cases[] = {
      {131072, 0, 0},
      {131073, 0, 1},
      {131072 + 15, 1, 0},  // 15 bytes go to the alignment, 131,072 are left
      {131072 + 16, 1, 1},
      {131072 + 4, 12, 0},
      {131072 + 5, 12, 1},
  };
  for (const Case& c : cases) {
    SetProbe(0);
    EXPECT_EQ(BlockPath::Plain, CheckedCopy(c.n, 0, c.dstOffset));
    EXPECT_EQ(c.probes, g_probeCalls) << c.n << " " << c.dstOffset;
  }
}

TEST(CopyBytes, StreamsFromHalfTheReportedCache) {
  struct Case {
    int64_t cache, n;
    size_t srcOffset, dstOffset;
    BlockPath path;
  };
  // At destination offset 7 aligning takes 9 bytes, so 262144 + 8 leaves 262143, one byte short of
  // half of 512 KB. A source offset of 3 does not change the choice.
  const Case cases[] = {
      {512 * 1024, 262143, 0, 0, BlockPath::Plain},
      {512 * 1024, 262144, 0, 0, BlockPath::Streamed},
      {512 * 1024, 262144, 3, 0, BlockPath::Streamed},
      {512 * 1024, 262144 + 9, 0, 7, BlockPath::Streamed},  // 262,144 left after aligning
      {512 * 1024, 262144 + 8, 0, 7, BlockPath::Plain},
      {24 * 1024 * 1024, 12582911, 0, 0, BlockPath::Plain},
      {24 * 1024 * 1024, 12582912, 0, 0, BlockPath::Streamed},
      {0, 12582912, 0, 0, BlockPath::Plain},  // no cache size known
  };
  for (const Case& c : cases) {
    SetProbe(c.cache);
    EXPECT_EQ(c.path, CheckedCopy(c.n, c.srcOffset, c.dstOffset)) << c.cache << " " << c.n;
    EXPECT_EQ(1, g_probeCalls);
  }
}

TEST(CopyBytes, StreamedBlocksAndTailsAtEveryKindOfSource) {
  // Whole 256 KB blocks, a remainder with 16-byte units, and a last 1-15 bytes.
  SetProbe(4096);
  // With an aligned destination, 262144 * 2 + 37 is two blocks, two 16-byte units and 5 bytes; at
  // offset 5 it is two blocks, one unit and 10 bytes.
  const int64_t lengths[] = {262144 * 2, 262144 * 2 + 16, 262144 * 2 + 37, 262144 + 31, 200000, 131089};
  const size_t offsets[] = {0, 1, 4, 8, 12, 15};
  for (int64_t n : lengths)
    for (size_t so : offsets)
      for (size_t dof : {size_t(0), size_t(5)})
        EXPECT_EQ(BlockPath::Streamed, CheckedCopy(n, so, dof)) << n << " " << so << " " << dof;
}

TEST(CopyBytes, LargePlainCopiesAtEverySourceAlignment) {
  // A reported size of 0 keeps the first copy plain although it is above the floor; the one of
  // about 4000 bytes stays below it. Adding so to the length also varies the tail: 4000 is a
  // multiple of 16, so at destination offset 0 the tail is so bytes long.
  SetProbe(0);
  for (size_t so = 0; so < 16; ++so)
    for (size_t dof : {size_t(0), size_t(9)}) {
      EXPECT_EQ(BlockPath::Plain, CheckedCopy(131072 + 1000 + so, so, dof));
      EXPECT_EQ(BlockPath::Plain, CheckedCopy(4000 + so, so, dof));
    }
}

BlockPath CheckedZero(int64_t n, size_t dstOffset) {
  Guarded<uint8_t> dst(static_cast<size_t>(n), dstOffset, 0x77);
  const BlockPath path = ZeroBytes(dst.data(), n, &CountingProbe);
  EXPECT_TRUE(AllZero(dst.data(), n)) << n << " " << dstOffset;
  EXPECT_TRUE(dst.GuardsIntact()) << n << " " << dstOffset;
  return path;
}

TEST(ZeroBytes, StreamsOnlyFromTheWholeCacheAboveTheFloor) {
  struct Case {
    int64_t cache, n;
    size_t dstOffset;
    int probes;
    BlockPath path;
  };
  // At offset 3, 524288 + 14 leaves 524289 bytes after aligning, the first length above the floor,
  // and the 4096-byte cache lets it stream. Against a cache of 524290 the same length is one byte
  // short and stays plain.
  const Case cases[] = {
      {4096, 524288, 0, 0, BlockPath::Plain},
      {512 * 1024, 524289, 0, 1, BlockPath::Streamed},
      {1024 * 1024, 524289, 0, 1, BlockPath::Plain},
      {524289, 524289, 0, 1, BlockPath::Streamed},
      {524290, 524289, 0, 1, BlockPath::Plain},
      {4096, 524288 + 3, 3, 0, BlockPath::Plain},  // 13 bytes align it; 524,278 remain
      {4096, 524288 + 14, 3, 1, BlockPath::Streamed},
      {4096, 1000000 + 7, 15, 1, BlockPath::Streamed},
      {0, 3000000, 0, 1, BlockPath::Plain},
  };
  for (const Case& c : cases) {
    SetProbe(c.cache);
    EXPECT_EQ(c.path, CheckedZero(c.n, c.dstOffset)) << c.cache << " " << c.n;
    EXPECT_EQ(c.probes, g_probeCalls) << c.cache << " " << c.n;
  }
}

void CopyAndZeroWithTheProcessorsCache(size_t n, size_t srcOffset) {
  Guarded<uint8_t> src(n, srcOffset), dst(n, 0);
  FillPattern(src.data(), static_cast<int64_t>(n), 99);
  // This call takes no probe and the test reads no path from it, so only the bytes and guards are
  // checked. Zeroing the buffer just copied makes sure the fill starts from non-zero contents.
  ownsCopy_8u(src.data(), dst.data(), static_cast<int64_t>(n));
  EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), n));
  EXPECT_TRUE(dst.GuardsIntact());
  ownsZero_8u(dst.data(), static_cast<int64_t>(n));
  EXPECT_TRUE(AllZero(dst.data(), static_cast<int64_t>(n)));
  EXPECT_TRUE(dst.GuardsIntact());
}

TEST(BlockKernels, MegabyteCopiesAndFillsWithTheProcessorsCache) {
  CopyAndZeroWithTheProcessorsCache(3 * 1024 * 1024 + 5, 4);
  CopyAndZeroWithTheProcessorsCache(6 * 1024 * 1024, 0);
}

TEST(BlockKernels, MegabyteBlocksStreamWithASmallReportedCache) {
  // Half of 256 KB equals the copy floor and the whole is below the fill floor, so 3 MB is well
  // beyond both limits.
  SetProbe(256 * 1024);
  EXPECT_EQ(BlockPath::Streamed, CheckedCopy(3 * 1024 * 1024 + 21, 4, 0));
  EXPECT_EQ(BlockPath::Streamed, CheckedCopy(3 * 1024 * 1024, 0, 0));
  EXPECT_EQ(BlockPath::Streamed, CheckedZero(3 * 1024 * 1024 + 21, 1));
}

TEST(BlockKernels, BlocksAsLargeAsTheProcessorsCacheStream) {
  const int64_t cache = LargestCacheSize();
  // The upper limit bounds the memory: at 64 MB, src and dst take about 32 MB each, and big takes
  // another 64 MB while both are still alive.
  if (cache <= 0 || cache > (int64_t(64) << 20)) GTEST_SKIP() << "cache size " << cache;
  const size_t copyBytes = static_cast<size_t>(cache / 2 + 100), fillBytes = static_cast<size_t>(cache + 100);
  Guarded<uint8_t> src(copyBytes, 0), dst(copyBytes, 0);
  FillPattern(src.data(), static_cast<int64_t>(copyBytes), 3);
  EXPECT_EQ(BlockPath::Streamed, CopyBytes(src.data(), dst.data(), static_cast<int64_t>(copyBytes), &LargestCacheSize));
  EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), copyBytes));
  EXPECT_TRUE(dst.GuardsIntact());
  Guarded<uint8_t> big(fillBytes, 0, 0x42);
  EXPECT_EQ(BlockPath::Streamed, ZeroBytes(big.data(), static_cast<int64_t>(fillBytes), &LargestCacheSize));
  EXPECT_TRUE(AllZero(big.data(), static_cast<int64_t>(fillBytes)));
  EXPECT_TRUE(big.GuardsIntact());
}

// ---- The typed helpers ----

TEST(CopyHelpers, ArgumentChecksInOrderTouchNothing) {
  Guarded<float> src(8), dst(8);
  Guarded<int32_t> isrc(8), idst(8);
  Guarded<int16_t> hdst(8);
  // Building the case table below already makes the calls, in row order, so the snapshots have to
  // be taken before it.
  const std::vector<uint8_t> before = dst.Snapshot(), ibefore = idst.Snapshot(), hbefore = hdst.Snapshot();
  struct Case {
    const char* what;
    Status got, expected;
  };
  // A null pointer is reported before a bad length, so rows that break both rules expect
  // StatusNullPointer.
  const Case cases[] = {
      {"Copy_32f null src", zylsCopy_32f(nullptr, dst.data(), 8), StatusNullPointer},
      {"Copy_32f null dst, len 0", zylsCopy_32f(src.data(), nullptr, 0), StatusNullPointer},
      {"Copy_32f len 0", zylsCopy_32f(src.data(), dst.data(), 0), StatusBadSize},
      {"Copy_32f len -1", zylsCopy_32f(src.data(), dst.data(), -1), StatusBadSize},
      {"Copy_32s null src, len 0", zylsCopy_32s(nullptr, idst.data(), 0), StatusNullPointer},
      {"Copy_32s null dst", zylsCopy_32s(isrc.data(), nullptr, 3), StatusNullPointer},
      {"Copy_32s len INT32_MIN", zylsCopy_32s(isrc.data(), idst.data(), INT32_MIN), StatusBadSize},
      {"Zero_16s null, len 0", zylsZero_16s(nullptr, 0), StatusNullPointer},
      {"Zero_16s len 0", zylsZero_16s(hdst.data(), 0), StatusBadSize},
      {"Zero_32f null", zylsZero_32f(nullptr, 4), StatusNullPointer},
      {"Zero_32f len -7", zylsZero_32f(dst.data(), -7), StatusBadSize},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.got) << c.what;
  EXPECT_TRUE(dst.Unchanged(before));
  EXPECT_TRUE(idst.Unchanged(ibefore));
  EXPECT_TRUE(hdst.Unchanged(hbefore));
}

TEST(CopyHelpers, ElementCountsBecomeByteCounts) {
  for (int32_t len = 1; len <= 40; ++len) {
    // A byte count that is too small fails the comparison and one that is too large hits the
    // guards: 3 floats must move 12 bytes, 3 int16 values must clear 6. The offsets are multiples
    // of the element size, as for ordinary arrays.
    Guarded<float> src(len, 4), dst(len, 8);
    FillPattern(src.bytes(), src.sizeBytes(), len);
    ASSERT_EQ(StatusOk, zylsCopy_32f(src.data(), dst.data(), len));
    EXPECT_EQ(0, std::memcmp(src.data(), dst.data(), src.sizeBytes()));
    EXPECT_TRUE(dst.GuardsIntact());

    Guarded<int32_t> isrc(len, 0), idst(len, 12);
    FillPattern(isrc.bytes(), isrc.sizeBytes(), len + 1);
    ASSERT_EQ(StatusOk, zylsCopy_32s(isrc.data(), idst.data(), len));
    EXPECT_EQ(0, std::memcmp(isrc.data(), idst.data(), isrc.sizeBytes()));
    EXPECT_TRUE(idst.GuardsIntact());

    Guarded<int16_t> h(len, 2, 0x11);
    ASSERT_EQ(StatusOk, zylsZero_16s(h.data(), len));
    EXPECT_TRUE(AllZero(h.bytes(), h.sizeBytes()));
    EXPECT_TRUE(h.GuardsIntact());

    Guarded<float> z(len, 4, 0x11);
    ASSERT_EQ(StatusOk, zylsZero_32f(z.data(), len));
    EXPECT_TRUE(AllZero(z.bytes(), z.sizeBytes()));
    EXPECT_TRUE(z.GuardsIntact());
  }
}

}  // namespace
