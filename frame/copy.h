// Byte kernels behind the block copy and fill helpers. 16-byte stores to an
// aligned destination; blocks large against the largest cache go out with
// non-temporal stores, always closed by a store fence.
#pragma once

#include <cstdint>

#include "frame/cache.h"

// Which store path a kernel took (tests observe the streaming decision).
enum class BlockPath { Plain, Streamed };

// n >= 1; source and destination must not overlap. probe is asked for the cache
// size only when n reaches the streaming decision.
BlockPath CopyBytes(const void* src, void* dst, int64_t n, CacheProbe probe);
// n >= 1.
BlockPath ZeroBytes(void* dst, int64_t n, CacheProbe probe);

// The kernels as the helpers call them: the processor's own cache size
// (LargestCacheSize).
void ownsCopy_8u(const void* pSrc, void* pDst, int64_t len);
void ownsZero_8u(void* pDst, int64_t len);
