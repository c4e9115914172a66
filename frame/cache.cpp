#include "frame/cache.h"

#include <cpuid.h>

#include <cstdint>

// Leaf-2 descriptor bytes as the processor vendor whose encoding this is
// (Intel) assigns them, grouped by size, largest first.
const uint8_t TableCacheSize[2 * kCacheTablePairs + 1] = {
    0xEC, 0xC3,                                                  // 24 MB
    0xEB, 0x93,                                                  // 18 MB
    0x4D, 0x16,                                                  // 16 MB
    0xEA, 0x34, 0x4C, 0x34,                                      // 12 MB
    0xE4, 0x15, 0xDE, 0x15, 0x4B, 0x15, 0x47, 0x15,              // 8 MB
    0x4E, 0x33, 0x4A, 0x33,                                      // 6 MB
    0xE3, 0x14, 0xDD, 0x14, 0xD8, 0x14, 0x49, 0x14, 0x29, 0x14,  // 4 MB
    0x46, 0x14,                                                  //
    0x48, 0x32,                                                  // 3 MB
    0xE2, 0x13, 0xDC, 0x13, 0xD7, 0x13, 0xD2, 0x13, 0x25, 0x13,  // 2 MB
    0x7D, 0x13, 0x85, 0x13, 0x45, 0x13,                          //
    0xD6, 0x12, 0xD1, 0x12, 0x23, 0x12, 0x87, 0x12, 0x7C, 0x12,  // 1 MB
    0x78, 0x12, 0x84, 0x12, 0x44, 0x12,                          //
    0xD0, 0x11, 0x22, 0x11, 0x7B, 0x11, 0x80, 0x11, 0x86, 0x11,  // 512 KB
    0x3E, 0x11, 0x7F, 0x11, 0x83, 0x11, 0x43, 0x11,              //
    0x00};

int64_t CacheCodeBytes(uint8_t code) {
  return static_cast<int64_t>(code >> 4) << ((code & 15) + 18);
}

int64_t DescriptorCacheSize(const CpuidRegs& leaf2) {
  // A count other than 1 means the leaf must run several times to list
  // everything; such processors are not read.
  if ((leaf2.eax & 0xFF) != 1) return 0;
  const uint32_t regs[4] = {leaf2.eax & ~0xFFu, leaf2.ebx, leaf2.ecx, leaf2.edx};
  uint8_t bytes[16];
  int count = 0;
  for (uint32_t r : regs) {
    if (r & 0x80000000u) continue;  // bit 31: the register holds no descriptors
    for (int b = 0; b < 4; ++b) bytes[count++] = static_cast<uint8_t>(r >> (8 * b));
  }
  // The table is ordered by size, so the first match is the largest cache.
  for (const uint8_t* pair = TableCacheSize; pair[0] != 0; pair += 2)
    for (int k = 0; k < count; ++k)
      if (bytes[k] == pair[0]) return CacheCodeBytes(pair[1]);
  return 0;
}

int64_t DeterministicCacheBytes(const CpuidRegs& subleaf) {
  const uint32_t type = subleaf.eax & 0x1F;  // 0 ends the list, 2 is an instruction cache
  if (type == 0 || type == 2) return 0;
  const int64_t ways = (subleaf.ebx >> 22) + 1;
  const int64_t partitions = ((subleaf.ebx >> 12) & 0x3FF) + 1;
  const int64_t lineBytes = (subleaf.ebx & 0xFFF) + 1;
  const int64_t sets = static_cast<int64_t>(subleaf.ecx) + 1;
  return ways * partitions * lineBytes * sets;
}

namespace {

CpuidRegs Cpuid(uint32_t leaf, uint32_t subleaf) {
  CpuidRegs r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// Largest data or unified cache of a deterministic cache leaf; 0 if it lists none.
int64_t WalkDeterministicLeaf(uint32_t leaf) {
  constexpr uint32_t kMaxSubleaves = 16;  // real processors list at most five
  int64_t largest = 0;
  for (uint32_t i = 0; i < kMaxSubleaves; ++i) {
    const CpuidRegs r = Cpuid(leaf, i);
    if ((r.eax & 0x1F) == 0) break;
    const int64_t bytes = DeterministicCacheBytes(r);
    if (bytes > largest) largest = bytes;
  }
  return largest;
}

}  // namespace

int64_t ProbeCacheSize() {
  const uint32_t maxBasic = Cpuid(0, 0).eax;
  if (maxBasic >= 4) {
    const int64_t bytes = WalkDeterministicLeaf(4);
    if (bytes > 0) return bytes;
  }
  constexpr uint32_t kAmdCacheLeaf = 0x8000001D;
  if (Cpuid(0x80000000u, 0).eax >= kAmdCacheLeaf) {
    const int64_t bytes = WalkDeterministicLeaf(kAmdCacheLeaf);
    if (bytes > 0) return bytes;
  }
  if (maxBasic >= 2) return DescriptorCacheSize(Cpuid(2, 0));
  return 0;
}

int64_t LargestCacheSize() {
  static const int64_t bytes = ProbeCacheSize();  // thread-safe one-time initialisation
  return bytes;
}

bool CopyStreams(int64_t n, int64_t cacheBytes) {
  return n > kCopyProbeFloor && cacheBytes > 0 && n >= (cacheBytes >> 1);
}

bool FillStreams(int64_t n, int64_t cacheBytes) {
  return n > kFillProbeFloor && cacheBytes > 0 && n >= cacheBytes;
}
