// The core-library layer the rest of the library stands on: allocation and the
// configured thread count. libzylr links the real one; the tests link a double
// with the same four functions (tests/support/core_double.cpp).
#pragma once

#include <cstdint>

// Returns at least len bytes, or null when they cannot be had. No alignment
// promise beyond what the system allocator gives, memory not cleared.
void* zylMalloc(int32_t len);

// Releases a block from zylMalloc; a null pointer does nothing.
void zylFree(void* ptr);

// The thread count parallel bodies ask for.
int ownGetNumThreads();

// Sets the thread count; n < 1 restores the default (the OpenMP maximum).
void zylSetNumThreads(int n);
