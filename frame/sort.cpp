#include "frame/sort.h"

#include <cassert>
#include <cstdint>
#include <utility>

#include "frame/signal.h"

namespace {

inline bool IsNaN(float x) { return x != x; }

// Every comparison with a NaN is false, which can leave a range partitioned into
// itself; keeping NaNs out of the sorted part makes every partition shrink.
// Returns the number of values before the NaNs.
int64_t MoveNaNsToEnd(float* a, int64_t len) {
  int64_t end = len;  // a[end..len) are NaN
  while (end > 0 && IsNaN(a[end - 1])) --end;
  for (int64_t i = 0; i < end; ++i) {
    if (!IsNaN(a[i])) continue;
    std::swap(a[i], a[end - 1]);
    --end;
    while (end > i && IsNaN(a[end - 1])) --end;
  }
  return end;
}

// n - 1 times: the first largest element of [lo, hi] goes to hi.
void SelectionSort(float* a, int64_t lo, int64_t hi) {
  for (; hi > lo; --hi) {
    int64_t best = lo;
    for (int64_t k = lo + 1; k <= hi; ++k)
      if (a[k] > a[best]) best = k;
    std::swap(a[best], a[hi]);
  }
}

struct Range {
  int64_t lo, hi;
};

// Partitions [lo, hi] around a median-of-three pivot; elements equal to the
// pivot between the two parts are already in place. Parts: [lo, left], [right, hi].
void Partition(float* a, int64_t lo, int64_t hi, int64_t* left, int64_t* right) {
  const int64_t m = lo + (hi - lo + 1) / 2;
  if (a[lo] > a[hi]) std::swap(a[lo], a[hi]);
  if (a[m] > a[hi]) std::swap(a[m], a[hi]);
  if (a[lo] > a[m]) std::swap(a[lo], a[m]);
  const float p = a[m];
  int64_t i = lo + 1, j = hi;
  for (;;) {
    while (i < j && a[i] <= p) ++i;
    while (j > i && a[j] > p) --j;
    if (i >= j) break;
    std::swap(a[i], a[j]);
    ++i;
    --j;
  }
  // Runs equal to the pivot stay out of both parts.
  int64_t l = i;
  while (l > lo && a[l] >= p) --l;
  int64_t r = j;
  while (r < hi && a[r] <= p) ++r;
  *left = l;
  *right = r;
}

}  // namespace

void SortAscend(float* a, int64_t len, SortTrace* trace) {
  const int64_t n = MoveNaNsToEnd(a, len);
  if (n < 2) return;
  Range stack[kSortStackEntries];
  int top = 0;
  auto push = [&](int64_t first, int64_t last) {
    assert(top + 1 < kSortStackEntries);
    stack[++top] = {first, last};
  };
  int64_t lo = 0, hi = n - 1;
  for (;;) {
    if (hi - lo + 1 > kSortSelectionMax) {
      int64_t l, r;
      Partition(a, lo, hi, &l, &r);
      if (trace) ++trace->partitions;
      // Go on with the smaller part and put the larger aside; a single-element
      // part is done and is not put aside.
      if (l - lo >= hi - r) {
        if (r == hi) {
          hi = l;
        } else {
          push(lo, l);
          lo = r;
        }
      } else {
        if (l == lo) {
          lo = r;
        } else {
          push(r, hi);
          hi = l;
        }
      }
      if (trace && top > trace->maxPending) trace->maxPending = top;
      continue;
    }
    SelectionSort(a, lo, hi);
    if (top == 0) return;
    lo = stack[top].lo;
    hi = stack[top].hi;
    --top;
  }
}

Status zylsSortAscend_32f_I(float* pSrcDst, int32_t len) {
  if (pSrcDst == nullptr) return StatusNullPointer;
  if (len < 1) return StatusBadSize;
  if (len == 1) return StatusOk;
  SortAscend(pSrcDst, len, nullptr);
  return StatusOk;
}
