#include "frame/memory.h"

#include <cstdint>

#include "core/zylcore.h"

namespace {

// The core takes a 32-bit byte count; larger requests fail like a failed allocation.
void* AllocElements(int32_t len, int64_t elemSize) {
  if (len <= 0) return nullptr;
  const int64_t bytes = static_cast<int64_t>(len) * elemSize;
  if (bytes > INT32_MAX) return nullptr;
  return zylMalloc(static_cast<int32_t>(bytes));
}

}  // namespace

uint8_t* zylsMalloc_8u(int32_t len) { return static_cast<uint8_t*>(AllocElements(len, 1)); }
int32_t* zylsMalloc_32s(int32_t len) { return static_cast<int32_t*>(AllocElements(len, 4)); }
int64_t* zylsMalloc_64s(int32_t len) { return static_cast<int64_t*>(AllocElements(len, 8)); }
void zylsFree(void* ptr) { zylFree(ptr); }
