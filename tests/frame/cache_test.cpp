/*
 * Checks how a cache size is worked out from CPUID register values and how that size decides
 * between plain and streaming block operations. The table tests use fixed register values, so
 * their results do not depend on the machine, while the probe tests compare the running machine's
 * answers with each other and with /sys. The streaming tests pass sizes, some of them taken from
 * DescriptorCacheSize, to CopyStreams and FillStreams and pin both sides of each threshold.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "frame/cache.h"

namespace {

constexpr int64_t KB = 1024;
constexpr int64_t MB = 1024 * 1024;

// The descriptor meanings, written out by size.
struct DescriptorSize {
  uint8_t descriptor;
  int64_t bytes;
};
// Row k must describe pair k of TableCacheSize, because the first test compares them by index. The
// rows run from the largest size down, so a new descriptor has to go into the same place in both
// tables.
const DescriptorSize kKnown[] = {
    {0xEC, 24 * MB}, {0xEB, 18 * MB}, {0x4D, 16 * MB}, {0xEA, 12 * MB}, {0x4C, 12 * MB},
    {0xE4, 8 * MB},  {0xDE, 8 * MB},  {0x4B, 8 * MB},  {0x47, 8 * MB},  {0x4E, 6 * MB},
    {0x4A, 6 * MB},  {0xE3, 4 * MB},  {0xDD, 4 * MB},  {0xD8, 4 * MB},  {0x49, 4 * MB},
    {0x29, 4 * MB},  {0x46, 4 * MB},  {0x48, 3 * MB},  {0xE2, 2 * MB},  {0xDC, 2 * MB},
    {0xD7, 2 * MB},  {0xD2, 2 * MB},  {0x25, 2 * MB},  {0x7D, 2 * MB},  {0x85, 2 * MB},
    {0x45, 2 * MB},  {0xD6, 1 * MB},  {0xD1, 1 * MB},  {0x23, 1 * MB},  {0x87, 1 * MB},
    {0x7C, 1 * MB},  {0x78, 1 * MB},  {0x84, 1 * MB},  {0x44, 1 * MB},  {0xD0, 512 * KB},
    {0x22, 512 * KB}, {0x7B, 512 * KB}, {0x80, 512 * KB}, {0x86, 512 * KB}, {0x3E, 512 * KB},
    {0x7F, 512 * KB}, {0x83, 512 * KB}, {0x43, 512 * KB},
};
static_assert(sizeof(kKnown) / sizeof(kKnown[0]) == kCacheTablePairs, "one row per pair");

// Leaf-2 registers with count byte 1 and the given descriptor in EBX's low byte.
CpuidRegs OneDescriptor(uint8_t d) { return {0x00000001u, d, 0u, 0u}; }

TEST(CacheTable, PairsInOrderWithTheirSizesAndAClosingZero) {
  for (int k = 0; k < kCacheTablePairs; ++k) {
    EXPECT_EQ(kKnown[k].descriptor, TableCacheSize[2 * k]) << k;
    EXPECT_EQ(kKnown[k].bytes, CacheCodeBytes(TableCacheSize[2 * k + 1])) << k;
  }
  EXPECT_EQ(0, TableCacheSize[2 * kCacheTablePairs]);
}

TEST(CacheTable, EveryDescriptorInEveryBytePositionGivesItsSize) {
  for (const DescriptorSize& k : kKnown) {
    for (int reg = 0; reg < 4; ++reg) {
      // Byte 0 of EAX holds the count and not a descriptor, so register 0 starts at byte 1. That
      // leaves 15 positions per descriptor.
      for (int byte = (reg == 0 ? 1 : 0); byte < 4; ++byte) {
        uint32_t r[4] = {1u, 0u, 0u, 0u};
        r[reg] |= static_cast<uint32_t>(k.descriptor) << (8 * byte);
        // In the top byte a descriptor from 0x80 on sets bit 31 and hides its register.
        const bool hidden = byte == 3 && k.descriptor >= 0x80;
        EXPECT_EQ(hidden ? 0 : k.bytes, DescriptorCacheSize({r[0], r[1], r[2], r[3]}))
            << std::hex << int(k.descriptor) << " reg " << reg << " byte " << byte;
      }
    }
  }
}

TEST(CacheTable, LargestListedCacheWins) {
  // 512 KB, 2 MB and 8 MB descriptors in increasing order of appearance.
  EXPECT_EQ(8 * MB, DescriptorCacheSize({0x00220001u, 0x00000085u, 0x00004700u, 0x00000000u}));
  // Here the largest size comes first and a 512 KB descriptor follows, so keeping the last match
  // would fail. 0x7B in the top byte leaves bit 31 clear, which keeps EBX readable.
  EXPECT_EQ(24 * MB, DescriptorCacheSize({0x00EC0001u, 0x7B000000u, 0u, 0u}));
}

TEST(CacheTable, RegistersThatTellNothing) {
  struct Case {
    const char* what;
    CpuidRegs regs;
  };
  // Apart from the last two rows, each case carries a listed descriptor, 0xEC or 0x22, that would
  // give a size if the count byte or bit 31 were ignored.
  const Case cases[] = {
      {"count byte 2", {0x00EC0002u, 0u, 0u, 0u}},
      {"count byte 0", {0x0000EC00u, 0u, 0u, 0u}},
      {"count byte 0xFF", {0x00EC00FFu, 0u, 0u, 0u}},
      {"bit 31 of EAX hides its descriptors", {0x80EC0001u, 0u, 0u, 0u}},
      {"bit 31 of EBX", {0x00000001u, 0x800000ECu, 0u, 0u}},
      {"bit 31 of ECX", {0x00000001u, 0u, 0x8000EC00u, 0u}},
      {"bit 31 of EDX", {0x00000001u, 0u, 0u, 0x80EC0000u}},
      {"all registers hidden", {0x80000001u, 0x80000022u, 0x80000022u, 0x80000022u}},
      {"only unknown descriptors", {0x302C0001u, 0x000000F0u, 0x0000FF00u, 0x01020304u}},
      {"nothing", {0x00000001u, 0u, 0u, 0u}},
  };
  for (const Case& c : cases) EXPECT_EQ(0, DescriptorCacheSize(c.regs)) << c.what;
  // A hidden register does not hide the others.
  EXPECT_EQ(1 * MB, DescriptorCacheSize({0x00000001u, 0x800000ECu, 0x00000023u, 0u}));
}

// The fields hold their value minus one. In the first case EBX 0x03C0003F has 15 in its top ten
// bits and 63 in its low twelve, so 16 ways of 64-byte lines, and ECX 0x7FFF means 32768 sets: 16
// * 1 * 64 * 32768 = 33554432 bytes.
TEST(CacheDeterministicLeaf, SizeIsWaysTimesPartitionsTimesLineTimesSets) {
  // 16-way, 64-byte lines, 32768 sets: a 32 MB unified level 3 (as this build machine reports).
  EXPECT_EQ(32 * MB, DeterministicCacheBytes({0x00038163u, 0x03C0003Fu, 0x00007FFFu, 1u}));
  // 12-way, 64-byte lines, 16384 sets, level 3 unified: 12 MB.
  EXPECT_EQ(12 * MB, DeterministicCacheBytes({0x00000163u, 0x02C0003Fu, 0x00003FFFu, 0u}));
  // 8-way, 2 partitions, 64-byte lines, 512 sets, data cache: 512 KB.
  EXPECT_EQ(512 * KB, DeterministicCacheBytes({0x00000121u, 0x01C0103Fu, 0x000001FFu, 0u}));
  // Instruction caches and the end of the list count for nothing.
  EXPECT_EQ(0, DeterministicCacheBytes({0x00000122u, 0x01C0003Fu, 0x0000003Fu, 0u}));
  // The type field has to decide here: with the plus-one rule, all-zero registers would otherwise
  // multiply out to 1 byte instead of 0.
  EXPECT_EQ(0, DeterministicCacheBytes({0u, 0u, 0u, 0u}));
}

// The largest data or unified cache the operating system describes for cpu0, 0 if unknown.
int64_t SysfsLargestCache() {
  int64_t largest = 0;
  for (int i = 0; i < 16; ++i) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/";
    std::ifstream type(dir + "type"), size(dir + "size");
    std::string t, s;
    if (!(type >> t) || !(size >> s)) break;
    if (t == "Instruction" || s.empty()) continue;
    // For text such as 32768K, stoll reads the leading digits and the last character gives the
    // unit, here 32768 * 1024 = 32 MB.
    int64_t bytes = std::stoll(s);
    if (s.back() == 'K') bytes *= KB;
    if (s.back() == 'M') bytes *= MB;
    if (bytes > largest) largest = bytes;
  }
  return largest;
}

TEST(CacheProbe, OnceAndAnewGiveTheSameSize) { EXPECT_EQ(ProbeCacheSize(), LargestCacheSize()); }

TEST(CacheProbe, AgreesWithTheOperatingSystem) {
  const int64_t sysfs = SysfsLargestCache();
  if (sysfs == 0) GTEST_SKIP() << "no cache description in /sys";
  EXPECT_EQ(sysfs, ProbeCacheSize());
}

TEST(StreamingDecision, CopyFromHalfTheCacheAboveTheFloor) {
  struct Case {
    int64_t n, cache;
    bool streams;
  };
  // A copy streams when n exceeds 131072 and is at least half the cache: 262146 / 2 = 131073 lets
  // that length stream, 262148 / 2 = 131074 does not. A cache of 0 means unknown and keeps even
  // 2^40 bytes plain.
  const Case cases[] = {
      {131072, 4 * KB, false},        {131073, 4 * KB, true},
      {131073, 262146, true},         {131073, 262148, false},
      {262143, 512 * KB, false},      {262144, 512 * KB, true},
      {12582911, 24 * MB, false},     {12582912, 24 * MB, true},
      {INT64_C(1) << 40, 0, false},   {131072, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.streams, CopyStreams(c.n, c.cache)) << c.n << " " << c.cache;
  // Through the descriptor walk: a 512 KB cache streams copies from 256 KB on.
  const int64_t c512 = DescriptorCacheSize(OneDescriptor(0x22));
  EXPECT_FALSE(CopyStreams(262143, c512));
  EXPECT_TRUE(CopyStreams(262144, c512));
  const int64_t c24 = DescriptorCacheSize(OneDescriptor(0xEC));
  EXPECT_FALSE(CopyStreams(12582911, c24));
  EXPECT_TRUE(CopyStreams(12582912, c24));
}

TEST(StreamingDecision, FillFromTheWholeCacheAboveTheFloor) {
  struct Case {
    int64_t n, cache;
    bool streams;
  };
  // A fill needs n above 524288 and at least the whole cache. With 512 KB the cache equals that
  // floor, so 524288 stays plain and 524289 is the first to stream.
  const Case cases[] = {
      {524288, 4 * KB, false},     {524288, 512 * KB, false}, {524289, 512 * KB, true},
      {524289, 524289, true},      {524289, 524290, false},   {524289, 1 * MB, false},
      {1 * MB - 1, 1 * MB, false}, {1 * MB, 1 * MB, true},    {24 * MB - 1, 24 * MB, false},
      {24 * MB, 24 * MB, true},    {12582912, 24 * MB, false}, {INT64_C(1) << 40, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.streams, FillStreams(c.n, c.cache)) << c.n << " " << c.cache;
  const int64_t c512 = DescriptorCacheSize(OneDescriptor(0x22));
  EXPECT_FALSE(FillStreams(524288, c512));
  EXPECT_TRUE(FillStreams(524289, c512));
}

}  // namespace
