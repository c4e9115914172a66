/*
 * Wraps the C heap and keeps one process-wide thread count in a relaxed atomic.
 */
#include "core/zylcore.h"

#include <omp.h>

#include <atomic>
#include <cstdlib>

namespace {

// 0 means "not set": the OpenMP runtime's maximum is used.
std::atomic<int> g_numThreads{0};

}  // namespace

void* zylMalloc(int32_t len) {
  if (len <= 0) return nullptr;
  return std::malloc(static_cast<size_t>(len));
}

void zylFree(void* ptr) { std::free(ptr); }

int ownGetNumThreads() {
  // A single load keeps the test and the returned value consistent during a concurrent set.
  const int n = g_numThreads.load(std::memory_order_relaxed);
  return n > 0 ? n : omp_get_max_threads();
}

void zylSetNumThreads(int n) { g_numThreads.store(n > 0 ? n : 0, std::memory_order_relaxed); }
