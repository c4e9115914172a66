/*
 * Checks the element-wise add and multiply kernels bit for bit, NaNs aside, against a plain scalar
 * loop, then the argument checks and special constants of the helper entry points. Each kernel
 * case fills guarded buffers at a chosen byte offset, takes snapshots, runs one operation and
 * compares every element with what the snapshots predict. Short lengths are crossed with all 16
 * offsets within a vector register; a few long ones reach the streaming and prefetching paths. One
 * helper test compares the helpers with the kernels directly, so it is only as good as the scalar
 * comparison before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/arith.h"
#include "frame/signal.h"
#include "tests/frame/float_bytes.h"
#include "tests/support/guarded.h"

namespace {

using testing_support::Guarded;

using float_bytes::Bits;
using float_bytes::Get;
using float_bytes::Put;

// Values of many magnitudes and both signs, with a few specials sprinkled in.
float Sample(uint32_t k) {
  // A multiply and xor-shift hash of k, so the same index yields the same value on every run.
  uint32_t x = k * 2654435761u + 0x9E3779B9u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  if (x % 97 == 0) return std::numeric_limits<float>::infinity();
  if (x % 89 == 0) return -0.0f;
  if (x % 83 == 0) return std::numeric_limits<float>::quiet_NaN();
  if (x % 79 == 0) return 1e-40f;  // subnormal
  const float mant = static_cast<float>(x & 0xFFFFFF) / 16777216.0f + 0.5f;
  // The exponent runs from -20 to 19 and mant from 0.5 to 1.5, so ordinary samples stay below 2^20
  // in magnitude, and neither adding two nor scaling by the constants used here can overflow.
  const int expo = static_cast<int>((x >> 24) % 40) - 20;
  return ((x >> 31) ? -1.0f : 1.0f) * std::ldexp(mant, expo);
}

void FillSamples(uint8_t* base, int64_t n, uint32_t seed) {
  for (int64_t i = 0; i < n; ++i) Put(base, i, Sample(seed + static_cast<uint32_t>(i)));
}

enum class Op { Add, MulC, MulCInPlace };

// The scalar loop every path must match bit for bit.
float Expected(Op op, float src, float dst, float val) {
  switch (op) {
    case Op::Add:
      return dst + src;
    case Op::MulC:
      return src * val;
    case Op::MulCInPlace:
      return dst * val;
  }
  return 0;
}

void RunKernel(Op op, const float* src, float* dst, int32_t len, float val) {
  switch (op) {
    case Op::Add:
      ownsAdd_32f_I(src, dst, len);
      break;
    case Op::MulC:
      ownsMulC_32f(src, val, dst, len);
      break;
    case Op::MulCInPlace:
      ownsMulC_32f_I(val, dst, len);
      break;
  }
}

// One call at the given length and byte offsets; every element against the scalar loop.
void CheckElementWise(Op op, int32_t len, size_t srcOffset, size_t dstOffset, float val) {
  Guarded<float> src(len, srcOffset), dst(len, dstOffset);
  // Seeds depend on length and offset, so the data varies from case to case. At the lengths used
  // the two seed ranges stay apart: length 40 starts src near 40,000 and dst at 500,280 or above.
  FillSamples(src.bytes(), len, 1000u * len + static_cast<uint32_t>(srcOffset));
  FillSamples(dst.bytes(), len, 7u * len + static_cast<uint32_t>(dstOffset) + 500000u);
  // Taken before the call, since the operation overwrites dst and the expected value needs what
  // was there.
  const std::vector<uint8_t> srcBefore = src.Snapshot(), dstBefore = dst.Snapshot();
  RunKernel(op, src.data(), dst.data(), len, val);
  for (int32_t i = 0; i < len; ++i) {
    const float want = Expected(op, Get(srcBefore.data(), i), Get(dstBefore.data(), i), val);
    const float got = Get(dst.bytes(), i);
    // A NaN need only stay a NaN: which payload survives can depend on operand order. Other values
    // are compared as bits, which tells -0 from +0.
    if (std::isnan(want)) {
      ASSERT_TRUE(std::isnan(got)) << len << " " << srcOffset << " " << dstOffset << " @" << i;
    } else {
      ASSERT_EQ(Bits(want), Bits(got)) << len << " " << srcOffset << " " << dstOffset << " @" << i;
    }
  }
  ASSERT_TRUE(dst.GuardsIntact());
  if (op != Op::MulCInPlace) {
    ASSERT_TRUE(src.Unchanged(srcBefore));
  }
}

TEST(ElementWise, MatchTheScalarLoopAtEveryLengthAndAlignment) {
  for (Op op : {Op::Add, Op::MulC, Op::MulCInPlace})
    for (int32_t len = 1; len <= 40; ++len)
      for (size_t so = 0; so < 16; ++so)
        for (size_t dof = 0; dof < 16; ++dof) {
          if (op == Op::MulCInPlace && so != 0) continue;  // no separate source
          CheckElementWise(op, len, so, dof, -1.75f);
        }
}

TEST(ElementWise, LongRunsWithStreamingAndPrefetching) {
  // MulC streams above 8,192 steps with an aligned source; MulC_I prefetches
  // above 131,072 elements.
  const int32_t lengths[] = {65543, 65544, 65560, 131080, 131081, 140003};
  // At eight elements a step, 65543 holds 8,192 whole steps and 65544 holds 8,193, one on each
  // side of the streaming limit; 131080 holds 16,385, the first count past the prefetch limit.
  // Destination offset 3 is not even float-aligned.
  for (Op op : {Op::Add, Op::MulC, Op::MulCInPlace})
    for (int32_t len : lengths)
      for (size_t so : {size_t(0), size_t(4), size_t(8)})
        for (size_t dof : {size_t(0), size_t(4), size_t(3)}) CheckElementWise(op, len, so, dof, 3.0e-3f);
}

TEST(ElementWise, InPlaceAddWithTheSameArray) {
  for (int32_t len = 1; len <= 40; ++len) {
    Guarded<float> a(len, 4);
    FillSamples(a.bytes(), len, 77u + len);
    const std::vector<uint8_t> before = a.Snapshot();
    // Source and destination are the same array, so each element must be read before its sum is
    // stored; every value is doubled.
    ownsAdd_32f_I(a.data(), a.data(), len);
    for (int32_t i = 0; i < len; ++i) {
      const float x = Get(before.data(), i);
      const float got = Get(a.bytes(), i);
      if (std::isnan(x)) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        EXPECT_EQ(Bits(x + x), Bits(got));
      }
    }
  }
}

TEST(ElementWise, CacheHintRules) {
  // Eight floats are enough although the cases claim thousands of steps, because the rule must go
  // by address and count alone. buf + 1 lies 4 bytes off a 16-byte boundary and buf + 4 lies on
  // one.
  alignas(16) float buf[8] = {};
  struct Case {
    const float* src;
    int64_t steps;
    bool streams;
  };
  const Case cases[] = {
      {buf, 8192, false}, {buf, 8193, true}, {buf + 1, 8193, false}, {buf + 2, 1 << 20, false},
      {buf + 4, 8193, true}, {buf, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.streams, MulCStreams(c.src, c.steps)) << c.steps;
  EXPECT_FALSE(MulCInPlacePrefetches(16384));  // 131,072 elements
  EXPECT_TRUE(MulCInPlacePrefetches(16385));
  EXPECT_FALSE(MulCInPlacePrefetches(0));
}

// ---- Helper entry points ----

TEST(ArithHelpers, ArgumentChecksInOrderTouchNothing) {
  Guarded<float> src(8), dst(8);
  float dp = 123.0f;
  const std::vector<uint8_t> before = dst.Snapshot();
  struct Case {
    const char* what;
    Status got, expected;
  };
  // All calls run while this array is built, before any expectation. Null pointers win over a bad
  // length, and the constants 0 and 1 do not bypass the length check.
  const Case cases[] = {
      {"Add null src", zylsAdd_32f_I(nullptr, dst.data(), 8), StatusNullPointer},
      {"Add null dst, len 0", zylsAdd_32f_I(src.data(), nullptr, 0), StatusNullPointer},
      {"Add len 0", zylsAdd_32f_I(src.data(), dst.data(), 0), StatusBadSize},
      {"MulC null src, len 0", zylsMulC_32f(nullptr, 2.0f, dst.data(), 0), StatusNullPointer},
      {"MulC null dst", zylsMulC_32f(src.data(), 2.0f, nullptr, 8), StatusNullPointer},
      {"MulC len 0", zylsMulC_32f(src.data(), 2.0f, dst.data(), 0), StatusBadSize},
      {"MulC len 0 val 1", zylsMulC_32f(src.data(), 1.0f, dst.data(), 0), StatusBadSize},
      {"MulC len -3 val 0", zylsMulC_32f(src.data(), 0.0f, dst.data(), -3), StatusBadSize},
      {"MulC_I null, len 0", zylsMulC_32f_I(2.0f, nullptr, 0), StatusNullPointer},
      {"MulC_I null, val 1", zylsMulC_32f_I(1.0f, nullptr, 4), StatusNullPointer},
      {"MulC_I len 0", zylsMulC_32f_I(2.0f, dst.data(), 0), StatusBadSize},
      {"MulC_I len 0 val 1", zylsMulC_32f_I(1.0f, dst.data(), 0), StatusBadSize},
      {"Dot null src1", zylsDotProd_32f(nullptr, src.data(), 8, &dp), StatusNullPointer},
      {"Dot null src2", zylsDotProd_32f(src.data(), nullptr, 8, &dp), StatusNullPointer},
      {"Dot null result, len 0", zylsDotProd_32f(src.data(), src.data(), 0, nullptr), StatusNullPointer},
      {"Dot len 0", zylsDotProd_32f(src.data(), src.data(), 0, &dp), StatusBadSize},
      {"Dot len -1", zylsDotProd_32f(src.data(), src.data(), -1, &dp), StatusBadSize},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.got) << c.what;
  EXPECT_TRUE(dst.Unchanged(before));
  EXPECT_EQ(123.0f, dp);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ArithHelpers, MulCSpecialConstants) {
  const float src[] = {-1.0f, kInf, kNaN, -kInf, -0.0f, 2.5f, 1e-40f};
  constexpr int32_t n = sizeof(src) / sizeof(src[0]);
  struct Case {
    float val;
    const char* what;
  };
  const Case cases[] = {{0.0f, "0"}, {-0.0f, "-0"}, {1.0f, "1"}, {kNaN, "NaN"}, {-1.0f, "-1"}};
  for (const Case& c : cases) {
    for (bool inPlace : {false, true}) {
      Guarded<float> dst(n);
      if (inPlace) std::memcpy(dst.data(), src, sizeof src);
      const Status st = inPlace ? zylsMulC_32f_I(c.val, dst.data(), n) : zylsMulC_32f(src, c.val, dst.data(), n);
      EXPECT_EQ(StatusOk, st) << c.what;
      for (int32_t i = 0; i < n; ++i) {
        const float got = dst[i];
        // -0 compares equal to 0, so both zero constants land here. Plain multiplication would
        // give NaN for infinity and -0 for -1 times 0.
        if (c.val == 0.0f) {
          EXPECT_EQ(0u, Bits(got)) << c.what << " @" << i;  // +0 even from inf and NaN
        } else if (c.val == 1.0f) {
          EXPECT_EQ(Bits(src[i]), Bits(got)) << c.what << " @" << i;  // a copy, NaN payload included
        } else if (std::isnan(c.val)) {
          EXPECT_TRUE(std::isnan(got)) << c.what << " @" << i;
        } else {
          // Of the constants above only -1 gets here; it turns -0 into +0.
          const float want = src[i] * c.val;
          if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
          } else {
            EXPECT_EQ(Bits(want), Bits(got)) << c.what << " @" << i;
          }
        }
      }
      EXPECT_TRUE(dst.GuardsIntact());
    }
  }
}

TEST(ArithHelpers, MulCInPlaceByOneWritesNothing) {
  Guarded<float> a(3);
  a[0] = kNaN;
  a[1] = -0.0f;
  a[2] = 7.0f;
  // Compared as bytes, because NaN is unequal to itself and -0 equals +0.
  const std::vector<uint8_t> before = a.Snapshot();
  EXPECT_EQ(StatusOk, zylsMulC_32f_I(1.0f, a.data(), 3));
  EXPECT_TRUE(a.Unchanged(before));
}

TEST(ArithHelpers, HelpersMatchTheirKernels) {
  const int32_t len = 37;
  // a and b share offset 8 and the same starting bytes, so even NaN payloads must agree in memcmp.
  // Length 37 is no multiple of four or eight, which leaves a tail after steps of either size.
  Guarded<float> src(len, 4), a(len, 8), b(len, 8);
  FillSamples(src.bytes(), len, 5);
  FillSamples(a.bytes(), len, 6);
  std::memcpy(b.data(), a.data(), a.sizeBytes());
  EXPECT_EQ(StatusOk, zylsAdd_32f_I(src.data(), a.data(), len));
  ownsAdd_32f_I(src.data(), b.data(), len);
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.sizeBytes()));
  // The constants here avoid 0, 1 and NaN, which have a test of their own above.
  EXPECT_EQ(StatusOk, zylsMulC_32f(src.data(), -3.5f, a.data(), len));
  ownsMulC_32f(src.data(), -3.5f, b.data(), len);
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.sizeBytes()));
  EXPECT_EQ(StatusOk, zylsMulC_32f_I(0.25f, a.data(), len));
  ownsMulC_32f_I(0.25f, b.data(), len);
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.sizeBytes()));
}

}  // namespace
