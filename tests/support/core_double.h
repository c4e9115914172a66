// Test double of the core library: logs every call, counts live blocks and can
// fail a chosen allocation, so tests can check exactly what the library asks for.
#pragma once

#include <cstdint>
#include <vector>

namespace core_double {

struct Log {
  int mallocCalls = 0;
  int freeCalls = 0;
  int freeNullCalls = 0;
  std::vector<int32_t> sizes;  // byte count of every zylMalloc call, in order
};

void Reset();                    // clears the log and stops failing
void FailAllocation(int k);      // the k-th zylMalloc from now (1-based) returns null; 0: never
void FailAllocationsFrom(int k); // the k-th and every later call return null
Log GetLog();
int LiveBlocks();                // allocated and not yet freed

}  // namespace core_double
