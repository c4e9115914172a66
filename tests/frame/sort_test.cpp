/*
 * Checks the in-place ascending float sort, both through the entry that returns a status and
 * through the function that fills a trace. Most tests go through SortAndCheck, which sorts its own
 * copy, requires the input's bit patterns back in ascending order, and returns the trace. From the
 * trace the tests read how many partitions ran and how many ranges were pending at most. Random
 * inputs come from a small generator with fixed seeds, so each run sorts the same arrays.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "frame/signal.h"
#include "frame/sort.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, 4);
  return b;
}

std::vector<uint32_t> SortedBits(const std::vector<float>& v) {
  std::vector<uint32_t> b(v.size());
  for (size_t i = 0; i < v.size(); ++i) b[i] = Bits(v[i]);
  std::sort(b.begin(), b.end());
  return b;
}

// The output is a permutation of the input (bit for bit) and its non-NaN values
// ascend. Returns the trace of the sort.
SortTrace SortAndCheck(std::vector<float> v, const char* what) {
  const std::vector<float> input = v;
  SortTrace trace;
  // Arrays of fewer than two elements skip the call and return the trace as it was constructed.
  if (v.size() >= 2) SortAscend(v.data(), static_cast<int64_t>(v.size()), &trace);
  EXPECT_EQ(SortedBits(input), SortedBits(v)) << what << ": not a permutation";
  float last = -std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < v.size(); ++i) {
    // A NaN compares false with everything, so it is stepped over and last stays the latest
    // ordinary value: 1, NaN, 0 still fails at the 0.
    if (std::isnan(v[i])) continue;
    EXPECT_FALSE(v[i] < last) << what << ": out of order at " << i;
    // EXPECT_FALSE does not stop the loop; leaving here gives one order failure per array instead
    // of a long list.
    if (v[i] < last) break;
    last = v[i];
  }
  return trace;
}

// A linear congruential step modulo 2^32. The low bits of such a generator repeat after short
// periods, so the low 8 are dropped and 24 remain.
uint32_t Next(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

TEST(SortAscend, ArgumentChecks) {
  float a[2] = {2, 1};
  // With a null pointer and a length of 0 both arguments are bad; the null status has to win.
  EXPECT_EQ(StatusNullPointer, zylsSortAscend_32f_I(nullptr, 0));
  EXPECT_EQ(StatusNullPointer, zylsSortAscend_32f_I(nullptr, 5));
  EXPECT_EQ(StatusBadSize, zylsSortAscend_32f_I(a, 0));
  EXPECT_EQ(StatusBadSize, zylsSortAscend_32f_I(a, -1));
  // The rejected calls must leave the array as it was.
  EXPECT_EQ(2.0f, a[0]);
  EXPECT_EQ(StatusOk, zylsSortAscend_32f_I(a, 2));
  EXPECT_EQ(1.0f, a[0]);
  EXPECT_EQ(2.0f, a[1]);
}

TEST(SortAscend, LengthOneDoesNotReadTheArray) {
  const long page = sysconf(_SC_PAGESIZE);
  void* p = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, p);
  EXPECT_EQ(StatusOk, zylsSortAscend_32f_I(static_cast<float*>(p), 1));  // any access would fault
  munmap(p, page);
}

TEST(SortAscend, TwoToNineElementsBySelectionAlone) {
  for (int n = 2; n <= 9; ++n) {
    // Every permutation of 0..n-1 up to 7 elements, random arrays with repeats beyond.
    std::vector<float> v(n);
    if (n <= 7) {
      std::iota(v.begin(), v.end(), 0.0f);
      // next_permutation returns false after the descending order, so starting from the ascending
      // one visits all n! orders, 5040 for n = 7. SortAndCheck takes v by value, which keeps the
      // sequence undisturbed.
      do {
        const SortTrace t = SortAndCheck(v, "permutation");
        EXPECT_EQ(0, t.partitions);
      } while (std::next_permutation(v.begin(), v.end()));
    } else {
      uint32_t s = n;
      for (int rep = 0; rep < 2000; ++rep) {
        // Only the five values -2 to 2 occur, so 8 or 9 elements must contain repeats.
        for (float& x : v) x = static_cast<float>(Next(s) % 5) - 2.0f;
        EXPECT_EQ(0, SortAndCheck(v, "small random").partitions);
      }
    }
  }
}

TEST(SortAscend, TenElementsTakeOnePartition) {
  uint32_t s = 10;
  for (int rep = 0; rep < 500; ++rep) {
    std::vector<float> v(10);
    for (float& x : v) x = static_cast<float>(Next(s) % 1000);
    // Ten is the shortest length that partitions; moving the limit for selection breaks this test
    // or the one before.
    EXPECT_EQ(1, SortAndCheck(v, "ten").partitions);
  }
}

TEST(SortAscend, EqualValuesTakeOnePartition) {
  const SortTrace t = SortAndCheck(std::vector<float>(1000, 3.5f), "equal");
  EXPECT_EQ(1, t.partitions);
  // With all values equal, a single partition must leave no range to come back to.
  EXPECT_EQ(0, t.maxPending);
}

TEST(SortAscend, RandomArraysMatchAnOrderedReference) {
  const int sizes[] = {11, 17, 100, 1000, 4097, 30000};
  uint32_t s = 1;
  for (int n : sizes)
    for (int modulus : {3, 100, 1 << 24}) {
      std::vector<float> v(n);
      // Modulus 3 gives only -0.25, 0 and 0.25, hence many repeats. Modulus 2^24 gives whole
      // numbers from -8388608 to 8388607 before scaling, all exact in float, so no rounding blurs
      // the comparison.
      for (float& x : v) x = static_cast<float>(static_cast<int>(Next(s) % modulus) - modulus / 2) * 0.25f;
      std::vector<float> ref = v;
      std::sort(ref.begin(), ref.end());
      SortAscend(v.data(), n, nullptr);
      EXPECT_EQ(ref, v) << n << " " << modulus;
    }
}

TEST(SortAscend, MillionElementPatternsKeepTheStackShallow) {
  const int n = 1000000;
  struct Pattern {
    const char* name;
    float (*value)(int i, int n);
  };
  const Pattern patterns[] = {
      {"sorted", [](int i, int) { return static_cast<float>(i); }},
      {"reverse", [](int i, int n) { return static_cast<float>(n - i); }},
      {"organ pipe", [](int i, int n) { return static_cast<float>(i < n / 2 ? i : n - i); }},
      {"sawtooth", [](int i, int) { return static_cast<float>(i % 1000); }},
      {"random", [](int i, int) {
         uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
         return static_cast<float>((x ^ (x >> 13)) % 100000u);
       }},
  };
  for (const Pattern& p : patterns) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = p.value(i, n);
    const SortTrace t = SortAndCheck(v, p.name);
    // 2^20 = 1048576 is just above n, so 20 pending ranges is about log2(n). A stack that grew in
    // proportion to n on one of these patterns would fail here.
    EXPECT_LE(t.maxPending, 20) << p.name;
    EXPECT_GT(t.partitions, 0) << p.name;
  }
}

TEST(SortAscend, FinishesOnNaNs) {
  // 1,000 values, a NaN every 37th and one last.
  std::vector<float> v(1000);
  uint32_t s = 5;
  for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 37 == 5) ? kNaN : static_cast<float>(Next(s) % 300);
  v.back() = kNaN;
  SortAndCheck(v, "1000 with NaNs");
  // SortAndCheck sorted a copy, so v is still in its original order and the public entry gets the
  // same NaN input.
  EXPECT_EQ(StatusOk, zylsSortAscend_32f_I(v.data(), static_cast<int32_t>(v.size())));

  // The range that the plain steps would partition into itself: a NaN last
  // behind values all equal to or below the pivot.
  std::vector<float> equalThenNaN(20, 1.0f);
  equalThenNaN.back() = kNaN;
  SortAndCheck(equalThenNaN, "equal then NaN");

  std::vector<float> belowThenNaN(50);
  for (size_t i = 0; i < belowThenNaN.size(); ++i) belowThenNaN[i] = static_cast<float>(i % 3);
  belowThenNaN.back() = kNaN;
  SortAndCheck(belowThenNaN, "below then NaN");

  SortAndCheck(std::vector<float>(100, kNaN), "all NaN");
  SortAndCheck({kNaN, 2.0f}, "NaN first");
  SortAndCheck({2.0f, kNaN, 1.0f}, "NaN in the middle");
  std::vector<float> negNaN(40);
  // Odd places hold NaNs with the sign flipped, even places fall from 40 to 2, so the ordinary
  // values have to be reversed around the NaNs.
  for (size_t i = 0; i < negNaN.size(); ++i) negNaN[i] = (i % 2) ? -kNaN : 40.0f - i;
  SortAndCheck(negNaN, "NaNs of both signs");
}

TEST(SortAscend, SignedZerosCompareEqual) {
  std::vector<float> v;
  // Of 60 values, 20 are -0.0 and 20 are 0.0. The remaining indices 2, 5, 8, .. alternate between
  // even and odd, giving ten 1s and ten -1s.
  for (int i = 0; i < 60; ++i) v.push_back((i % 3 == 0) ? -0.0f : (i % 3 == 1) ? 0.0f : (i % 2 ? -1.0f : 1.0f));
  const std::vector<float> input = v;
  SortAscend(v.data(), static_cast<int64_t>(v.size()), nullptr);
  // The order among the zeros is left open, but the bit patterns show that none has changed its
  // sign.
  EXPECT_EQ(SortedBits(input), SortedBits(v));
  for (size_t i = 1; i < v.size(); ++i) EXPECT_FALSE(v[i] < v[i - 1]) << i;
  // Ten -1s, forty zeros of both signs together, ten 1s.
  EXPECT_EQ(-1.0f, v[9]);
  for (size_t i = 10; i < 50; ++i) EXPECT_EQ(0.0f, v[i]) << i;
  EXPECT_EQ(1.0f, v[50]);
}

}  // namespace
