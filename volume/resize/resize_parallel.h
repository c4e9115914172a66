// Division of the packed 32f resize among threads: whether a call forks, the
// run of destination planes of each thread and its slice of the work buffer.
#pragma once

#include <cstdint>

// A clipped region forks only when every extent is at least 16 and more than
// one thread is configured.
constexpr int32_t kResizeParallelMinExtent = 16;
inline bool ResizeRunsInParallel(int32_t width, int32_t height, int32_t depth, int threads) {
  return width >= kResizeParallelMinExtent && height >= kResizeParallelMinExtent &&
         depth >= kResizeParallelMinExtent && threads > 1;
}

// Contiguous runs in thread order: depth / n planes each, the remainder to the
// last thread (depth 17 over 4 threads: 4, 4, 4, 5). Threads beyond the planes
// get a count of 0.
struct ResizePlaneRun {
  int32_t start;  // first plane, relative to the region's first plane
  int32_t count;
};
inline ResizePlaneRun ResizeRunOf(int32_t depth, int32_t n, int32_t t) {
  const int32_t chunk = depth / n, rem = depth - chunk * n;
  return ResizePlaneRun{t * chunk, t == n - 1 ? chunk + rem : chunk};
}

// Byte offset of thread t's slice: t * bufSize / n, in 64-bit.
inline int64_t ResizeSliceOffset(int64_t bufSize, int32_t n, int32_t t) {
  return int64_t(t) * bufSize / n;
}
