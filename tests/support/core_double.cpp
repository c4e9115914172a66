/*
 * Replaces the core library's allocator and thread-count functions so that tests can watch and
 * fail its allocations. zylMalloc and zylFree log their calls and keep the set of live blocks. One
 * mutex guards the log, the set and the failure settings; the thread count is atomic and needs no
 * lock.
 */
#include "tests/support/core_double.h"

#include <omp.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/zylcore.h"

namespace {

std::mutex g_mutex;
core_double::Log g_log;
std::set<void*> g_live;
int g_failAt = 0;
bool g_failFrom = false;
std::atomic<int> g_threads{0};

}  // namespace

namespace core_double {

void Reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The live set is kept, since blocks handed out earlier still have to be freed.
  g_log = Log();
  g_failAt = 0;
  g_failFrom = false;
}

void FailAllocation(int k) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Stored as an absolute call number: after 5 calls, k = 2 makes call 7 fail.
  g_failAt = k > 0 ? g_log.mallocCalls + k : 0;
  g_failFrom = false;
}

void FailAllocationsFrom(int k) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_failAt = k > 0 ? g_log.mallocCalls + k : 0;
  g_failFrom = k > 0;
}

Log GetLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_log;
}

int LiveBlocks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<int>(g_live.size());
}

}  // namespace core_double

void* zylMalloc(int32_t len) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_log.mallocCalls;
  // Requests that fail or are not positive are logged too.
  g_log.sizes.push_back(len);
  const bool fail = g_failAt > 0 && (g_failFrom ? g_log.mallocCalls >= g_failAt
                                                : g_log.mallocCalls == g_failAt);
  if (fail || len <= 0) return nullptr;
  void* p = std::malloc(static_cast<size_t>(len));
  if (p) g_live.insert(p);
  return p;
}

void zylFree(void* ptr) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_log.freeCalls;
  if (!ptr) {
    ++g_log.freeNullCalls;
    return;
  }
  g_live.erase(ptr);
  std::free(ptr);
}

int ownGetNumThreads() {
  // 0 means no override, so OpenMP's maximum applies.
  const int n = g_threads.load();
  return n > 0 ? n : omp_get_max_threads();
}

void zylSetNumThreads(int n) { g_threads.store(n > 0 ? n : 0); }
