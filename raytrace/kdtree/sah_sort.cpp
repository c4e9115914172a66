// Sorting of the split search: the radix sort of long extent lists, and the
// faster sorts the search uses in place of it and of the quicksort. Both
// documented sorts leave one order only: the radix sort orders bit patterns
// totally (-0.0 before +0.0, NaNs by their bits), and the quicksort's order
// differs from the numeric one only among values that compare equal with
// different bits (-0.0 beside +0.0, or NaNs). So a key sort gives the radix
// sort's result for every list and the quicksort's for every list without
// those values; lists with them still go to the quicksort.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/signal.h"
#include "raytrace/kdtree/sah_build.h"

namespace {

constexpr uint32_t kSignBit = 0x80000000u;
constexpr int32_t kInsertionMax = 24;    // shorter lists: insertion sort
constexpr int32_t kComparisonMax = 1024; // shorter lists: comparison sort, longer ones radix

// Unsigned keys in the order of the values; -0.0 before +0.0.
inline uint32_t ToKey(uint32_t bits) { return bits ^ ((bits & kSignBit) ? 0xFFFFFFFFu : kSignBit); }
inline uint32_t FromKey(uint32_t key) { return key ^ ((key & kSignBit) ? kSignBit : 0xFFFFFFFFu); }

inline uint32_t BitsOf(const float* v, int32_t i) {
  uint32_t b;
  std::memcpy(&b, v + i, 4);
  return b;
}

void InsertionSort(uint32_t* k, int32_t n) {
  for (int32_t i = 1; i < n; ++i) {
    const uint32_t x = k[i];
    int32_t j = i;
    for (; j > 0 && k[j - 1] > x; --j) k[j] = k[j - 1];
    k[j] = x;
  }
}

// Least significant digit first, digits of 11, 11 and 10 bits; a digit that
// every key shares moves nothing and is passed over. Ends with the keys in
// `key`, `other` as the temporary.
void RadixSortKeys(uint32_t* key, uint32_t* other, int32_t n) {
  uint32_t hist[3][2048];
  std::memset(hist, 0, sizeof hist);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t k = key[i];
    ++hist[0][k & 0x7FF];
    ++hist[1][(k >> 11) & 0x7FF];
    ++hist[2][k >> 22];
  }
  uint32_t* from = key;
  uint32_t* to = other;
  for (int d = 0; d < 3; ++d) {
    const int shift = 11 * d;
    const uint32_t mask = d == 2 ? 0x3FFu : 0x7FFu;
    uint32_t* h = hist[d];
    if (h[(from[0] >> shift) & mask] == static_cast<uint32_t>(n)) continue;
    uint32_t sum = 0;
    for (int32_t c = 0; c <= static_cast<int32_t>(mask); ++c) {
      const uint32_t here = h[c];
      h[c] = sum;
      sum += here;
    }
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t k = from[i];
      to[h[(k >> shift) & mask]++] = k;
    }
    std::swap(from, to);
  }
  if (from != key) std::memcpy(key, from, sizeof(uint32_t) * static_cast<size_t>(n));
}

}  // namespace

void SAHSortByKey(float* values, float* tmp, int32_t n) {
  if (n < 2) return;
  uint32_t* key = reinterpret_cast<uint32_t*>(values);
  for (int32_t i = 0; i < n; ++i) key[i] = ToKey(BitsOf(values, i));
  if (n <= kInsertionMax) {
    InsertionSort(key, n);
  } else if (n <= kComparisonMax) {
    std::sort(key, key + n);
  } else {
    RadixSortKeys(key, reinterpret_cast<uint32_t*>(tmp), n);
  }
  for (int32_t i = 0; i < n; ++i) key[i] = FromKey(key[i]);
}

void SAHSortLikeQuicksort(float* values, float* tmp, int32_t n) {
  if (n < 2) return;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t b = BitsOf(values, i);
    if (b == kSignBit || (b & ~kSignBit) > 0x7F800000u) {  // -0.0 or NaN
      zylsSortAscend_32f_I(values, n);
      return;
    }
  }
  SAHSortByKey(values, tmp, n);
}

void ownRadixSortAccend_32f_j4(float* values, float* tmp, uint32_t n) {
  uint32_t* key = reinterpret_cast<uint32_t*>(values);
  uint32_t* other = reinterpret_cast<uint32_t*>(tmp);
  uint32_t hist[3][2048];
  std::memset(hist, 0, sizeof hist);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t k = ToKey(key[i]);
    key[i] = k;
    ++hist[0][k & 0x7FF];
    ++hist[1][(k >> 11) & 0x7FF];
    ++hist[2][k >> 22];
  }
  for (auto& h : hist) {
    uint32_t sum = 0;
    for (uint32_t& c : h) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
  }
  for (uint32_t i = 0; i < n; ++i) other[hist[0][key[i] & 0x7FF]++] = key[i];
  for (uint32_t i = 0; i < n; ++i) key[hist[1][(other[i] >> 11) & 0x7FF]++] = other[i];
  for (uint32_t i = 0; i < n; ++i) other[hist[2][key[i] >> 22]++] = key[i];
  for (uint32_t i = 0; i < n; ++i) key[i] = FromKey(other[i]);
}
