// Ascending in-place quicksort without recursion or allocation.
#pragma once

#include <cstdint>

// What one sort did, for tests of the partitioning and the pending stack.
struct SortTrace {
  int32_t partitions = 0;
  int32_t maxPending = 0;  // most ranges waiting on the stack at once
};

// Ranges of at most this many elements are finished by selection.
constexpr int64_t kSortSelectionMax = 9;
// Pending ranges; entry 0 marks the bottom, so 31 can wait. The larger part of
// a partition is the one put aside, which keeps the count below log2(len).
constexpr int kSortStackEntries = 32;

// len >= 2. NaNs are first moved behind the other values (which then sort in
// ascending order); the order among the NaNs is unspecified.
void SortAscend(float* a, int64_t len, SortTrace* trace);
