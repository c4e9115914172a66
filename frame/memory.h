// Memory wrappers over the core library: the library's only way to allocate.
// A non-positive length, or a byte count above 2^31 - 1, gives null without
// calling the core library.
#pragma once

#include <cstdint>

uint8_t* zylsMalloc_8u(int32_t len);
int32_t* zylsMalloc_32s(int32_t len);
int64_t* zylsMalloc_64s(int32_t len);  // 8-byte elements (the KD-tree blob's nodes)
void zylsFree(void* ptr);              // null passes through to the core, which ignores it
