// Largest cache size, for the streaming decision of the block copy and fill.
// The decision functions take the cache size as an argument so that every
// threshold can be checked without a processor that has such a cache.
#pragma once

#include <cstdint>

struct CpuidRegs {
  uint32_t eax, ebx, ecx, edx;
};

// Leaf-2 descriptor table: 43 pairs {descriptor, size code} ordered by size,
// largest first, then one zero byte. A code stands for
// (code >> 4) << ((code & 15) + 18) bytes.
constexpr int kCacheTablePairs = 43;
extern const uint8_t TableCacheSize[2 * kCacheTablePairs + 1];

// Size in bytes that a table code stands for.
int64_t CacheCodeBytes(uint8_t code);

// Largest cache that the leaf-2 registers list, or 0 when they list none we know
// (the low byte of EAX is not 1, every register has bit 31 set, or no
// descriptor byte matches the table).
int64_t DescriptorCacheSize(const CpuidRegs& leaf2);

// Size of the data or unified cache that one sub-leaf of a deterministic cache
// leaf (Intel leaf 4, AMD leaf 0x8000001D; both share the layout) describes;
// 0 for the end of the list and for instruction caches.
int64_t DeterministicCacheBytes(const CpuidRegs& subleaf);

// The largest cache of this processor from its deterministic cache leaf, else
// from the leaf-2 descriptors; 0 when neither tells. Reads the processor each time.
int64_t ProbeCacheSize();
// ProbeCacheSize's result, taken once per process: under a hypervisor every
// CPUID traps (about a microsecond each here), which a probe at each large copy
// would pay several times over.
int64_t LargestCacheSize();
using CacheProbe = int64_t (*)();

// Copies above this many bytes look at the cache; smaller ones never stream.
constexpr int64_t kCopyProbeFloor = 131072;
// Fills above this many bytes look at the cache; smaller ones never stream.
constexpr int64_t kFillProbeFloor = 524288;

// A copy of n bytes (after the destination is aligned) streams once it is at
// least half the largest cache; a fill only once it is at least the whole cache.
// cacheBytes 0 means unknown: never stream.
bool CopyStreams(int64_t n, int64_t cacheBytes);
bool FillStreams(int64_t n, int64_t cacheBytes);
