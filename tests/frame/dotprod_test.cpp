/*
 * Checks the float dot products bit for bit against scalar references that add the products in the
 * same order as the kernels. Float addition is not associative, so the references derive the order
 * from the real buffer addresses and have to be given the same buffers as the kernel. Sample and
 * Fill supply values whose sums change with the order, and the sweeps run over lengths and 16
 * offsets per source. Separate comparisons with double sums would catch a mistake shared by kernel
 * and reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/arith.h"
#include "frame/signal.h"
#include "tests/frame/float_bytes.h"
#include "tests/support/guarded.h"

namespace {

using testing_support::Guarded;

using float_bytes::Bits;
using float_bytes::Get;
using float_bytes::Put;
uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Magnitudes spread over many binades, so that any change of summation order
// shows in the last bits.
float Sample(uint32_t k) {
  uint32_t x = k * 2654435761u + 12345u;
  x ^= x >> 16;
  x *= 0x45D9F3Bu;
  x ^= x >> 16;
  // The low 20 bits give a mantissa in [1, 2), exact in a float. The exponent runs from -12 to 11
  // and bit 31 gives the sign, so magnitudes lie from 2^-12 to just under 2^12.
  const float mant = static_cast<float>(x & 0xFFFFF) / 1048576.0f + 1.0f;
  return ((x >> 31) ? -1.0f : 1.0f) * std::ldexp(mant, static_cast<int>((x >> 20) % 24) - 12);
}

void Fill(uint8_t* base, int64_t n, uint32_t seed) {
  for (int64_t i = 0; i < n; ++i) Put(base, i, Sample(seed + static_cast<uint32_t>(i)));
}

// The documented order, lane by lane: short arrays in an even and an odd sum;
// longer ones align one source by single products into lane 0 of the first
// accumulator, run 16, 12 or 8 elements per step over four accumulators of four
// lanes, put the rest pairwise into lanes 0 and 1, and reduce (T1 + T3) + (T0 + T2).
float ReferenceDot(const uint8_t* x, const uint8_t* y, int64_t len) {
  auto p = [&](int64_t i) { return Get(x, i) * Get(y, i); };
  if (len <= 15) {
    float even = 0.0f, odd = 0.0f;
    for (int64_t i = 0; i < len; ++i) {
      // The last product goes to the odd sum whatever its index: for len 3 the odd sum is p(1) +
      // p(2) and the even sum p(0).
      if (i % 2 == 1 || i == len - 1) odd += p(i);
      else even += p(i);
    }
    return odd + even;
  }
  float acc[4][4] = {};
  int64_t i = 0;
  int64_t perStep = 16;
  if (Addr(x) % 16 != 0 || Addr(y) % 16 != 0) {
    const bool xAligns = Addr(y) % 4 != 0 && Addr(x) % 4 == 0;
    const uintptr_t u = xAligns ? Addr(x) : Addr(y);
    const uintptr_t v = xAligns ? Addr(y) : Addr(x);
    // If u is not a multiple of 4 it never reaches a 16-byte boundary, and the loop then adds the
    // whole array into one lane.
    for (; i < len && (u + 4 * i) % 16 != 0; ++i) acc[0][0] += p(i);
    // With x at 4 and y at 8 modulo 16, y needs two single products; x then stands at 12, which is
    // 4 modulo 8, so the steps take 8 elements.
    const uintptr_t vi = v + 4 * i;
    perStep = vi % 16 == 0 ? 16 : vi % 8 == 4 ? 8 : 12;
  }
  // Steps of 12 or 8 leave the last one or two accumulators at zero, so the same reduction serves
  // all three widths.
  for (; len - i >= perStep; i += perStep)
    for (int64_t k = 0; k < perStep; ++k) acc[k / 4][k % 4] += p(i + k);
  for (; len - i >= 2; i += 2) {
    acc[0][0] += p(i);
    acc[0][1] += p(i + 1);
  }
  if (i < len) acc[0][0] += p(i);
  float t[4];
  for (int k = 0; k < 4; ++k) t[k] = (acc[0][k] + acc[1][k]) + (acc[2][k] + acc[3][k]);
  return (t[1] + t[3]) + (t[0] + t[2]);
}

float Dot(const float* a, const float* b, int32_t len) {
  float r = -1.0f;
  DotProd_32f(a, b, len, &r);
  return r;
}

TEST(DotProd, ShortAndAlignedCasesSpelledOut) {
  alignas(16) float a[16], b[16];
  for (int k = 0; k < 16; ++k) {
    a[k] = Sample(k);
    b[k] = Sample(100 + k);
  }
  float p[16];
  for (int k = 0; k < 16; ++k) p[k] = a[k] * b[k];
  EXPECT_EQ(Bits(p[0]), Bits(Dot(a, b, 1)));
  EXPECT_EQ(Bits((p[1] + p[2]) + p[0]), Bits(Dot(a, b, 3)));
  EXPECT_EQ(Bits((p[1] + p[3]) + (p[0] + p[2])), Bits(Dot(a, b, 4)));
  float t[4];
  for (int k = 0; k < 4; ++k) t[k] = (p[k] + p[k + 4]) + (p[k + 8] + p[k + 12]);
  EXPECT_EQ(Bits((t[1] + t[3]) + (t[0] + t[2])), Bits(Dot(a, b, 16)));
}

TEST(DotProd, DispatchRules) {
  alignas(16) uint8_t buf[64] = {};
  auto at = [&](int offset) { return reinterpret_cast<const float*>(buf + offset); };
  struct Steps {
    int offset, elements;
  };
  // In these rows the address modulo 16 decides: 16 elements at 0, 8 at 4 or 12, and 12 for the
  // rest. ReferenceDot repeats these rules, so a change to them has to be made in both.
  const Steps steps[] = {{0, 16}, {16, 16}, {4, 8}, {12, 8}, {8, 12}, {1, 12}, {2, 12}, {3, 12},
                         {5, 12}, {6, 12}, {7, 12}, {9, 12}, {13, 12}, {14, 12}, {15, 12}};
  for (const Steps& s : steps) EXPECT_EQ(s.elements, DotStepElements(at(s.offset))) << s.offset;
  struct First {
    int offset1, offset2;
    bool first;
  };
  // The first source is aligned just when it is on a 4-byte boundary and the second is not, as in
  // {4, 1}; {5, 5} has neither on one and stays with the second.
  const First firsts[] = {{0, 4, false}, {4, 8, false}, {4, 1, true}, {0, 2, true},
                          {1, 2, false}, {3, 0, false}, {8, 13, true}, {5, 5, false}};
  for (const First& f : firsts)
    EXPECT_EQ(f.first, DotAlignsFirstSource(at(f.offset1), at(f.offset2))) << f.offset1 << " " << f.offset2;
}

TEST(DotProd, NegativeZeroProductsSumFromPositiveZero) {
  // In the default rounding, a sum seeded with the first product instead of +0 would come out as
  // -0, bits 0x80000000.
  const float a[2] = {-0.0f, -0.0f}, b[2] = {1.0f, 1.0f};
  EXPECT_EQ(0u, Bits(Dot(a, b, 1)));  // 0 + (-0) is +0
  EXPECT_EQ(0u, Bits(Dot(a, b, 2)));
}

TEST(DotProd, OrderFollowsTheAlignmentAtEveryLengthAndOffset) {
  constexpr int64_t kMaxLen = 70;
  for (size_t o1 = 0; o1 < 16; ++o1)
    for (size_t o2 = 0; o2 < 16; ++o2) {
      Guarded<float> x(kMaxLen, o1), y(kMaxLen, o2);
      Fill(x.bytes(), kMaxLen, static_cast<uint32_t>(o1 * 1000 + o2));
      Fill(y.bytes(), kMaxLen, static_cast<uint32_t>(o2 * 1000 + o1 + 50000));
      for (int32_t len = 1; len <= kMaxLen; ++len) {
        const float want = ReferenceDot(x.bytes(), y.bytes(), len);
        float got = 0;
        DotProd_32f(x.data(), y.data(), len, &got);
        ASSERT_EQ(Bits(want), Bits(got)) << "len " << len << " offsets " << o1 << " " << o2;
      }
    }
}

TEST(DotProd, LongArraysInOrderAndNearTheDoubleSum) {
  const int32_t lengths[] = {1000, 4099, 100003};
  for (int32_t len : lengths)
    for (size_t o1 : {size_t(0), size_t(4), size_t(8), size_t(2)})
      for (size_t o2 : {size_t(0), size_t(12), size_t(1)}) {
        Guarded<float> x(len, o1), y(len, o2);
        Fill(x.bytes(), len, 1);
        Fill(y.bytes(), len, 2);
        float got = 0;
        ASSERT_EQ(StatusOk, zylsDotProd_32f(x.data(), y.data(), len, &got));
        ASSERT_EQ(Bits(ReferenceDot(x.bytes(), y.bytes(), len)), Bits(got)) << len << " " << o1 << " " << o2;
        // The tolerance scales with the sum of absolute products, since cancellation can leave the
        // exact sum near zero while the rounding errors keep the size of the terms.
        double exact = 0, magnitude = 0;
        for (int32_t i = 0; i < len; ++i) {
          const double pr = static_cast<double>(Get(x.bytes(), i)) * Get(y.bytes(), i);
          exact += pr;
          magnitude += std::fabs(pr);
        }
        // Each product is rounded once and takes part in at most about len/4 + 8 sums.
        EXPECT_NEAR(exact, got, magnitude * (len / 4.0 + 16) * 6e-8) << len;
      }
}

// ---- Complex kernels ----

Complex32f GetC(const uint8_t* base, int64_t i) { return {Get(base, 2 * i), Get(base, 2 * i + 1)}; }

// Real by complex: eight elements per step over four accumulators (two complex
// products each) when the complex source is 8-byte aligned (one element first
// at 8 mod 16), else four per step over two; the rest into the first; lanes
// reduce to (T0 + T2, T1 + T3).
Complex32f ReferenceDotRealComplex(const uint8_t* a, const uint8_t* b, int64_t len) {
  float acc[4][4] = {};
  auto add = [&](int accumulator, int slot, int64_t i) {
    const float x = Get(a, i);
    const Complex32f y = GetC(b, i);
    acc[accumulator][2 * slot] += x * y.re;
    acc[accumulator][2 * slot + 1] += x * y.im;
  };
  int64_t i = 0;
  int64_t perStep = 4;
  if (Addr(b) % 8 == 0) {
    perStep = 8;
    // One complex element is 8 bytes, so a single one moves b from 8 to 0 modulo 16. It is read
    // without looking at len, so len must be at least 1.
    if (Addr(b) % 16 == 8) add(0, 0, i++);
  }
  // Element 5 of a step lands in accumulator 2, slot 1, which is lanes 2 and 3; with four per step
  // only accumulators 0 and 1 are used.
  for (; len - i >= perStep; i += perStep)
    for (int64_t k = 0; k < perStep; ++k) add(static_cast<int>(k / 2), static_cast<int>(k % 2), i + k);
  for (; i < len; ++i) add(0, 0, i);
  float t[4];
  for (int k = 0; k < 4; ++k) t[k] = (acc[0][k] + acc[1][k]) + (acc[2][k] + acc[3][k]);
  return {t[0] + t[2], t[1] + t[3]};
}

// Complex by complex: P over re*re and im*im, Q over re*im and im*re, two
// elements per step, one element first when the aligned source sits at 8 mod 16.
Complex32f ReferenceDotComplex(const uint8_t* a, const uint8_t* b, int64_t len) {
  float p[4] = {}, q[4] = {};
  auto add = [&](int slot, int64_t i) {
    const Complex32f x = GetC(a, i), y = GetC(b, i);
    p[2 * slot] += x.re * y.re;
    p[2 * slot + 1] += x.im * y.im;
    q[2 * slot] += x.re * y.im;
    q[2 * slot + 1] += x.im * y.re;
  };
  // b is the source to align unless only a is 8-byte aligned. If neither is, b is at neither 0 nor
  // 8 modulo 16, so no single element comes first.
  const uintptr_t aligned = (Addr(b) % 8 != 0 && Addr(a) % 8 == 0) ? Addr(a) : Addr(b);
  int64_t i = 0;
  if (aligned % 16 == 8) add(0, i++);
  for (; len - i >= 2; i += 2) {
    add(0, i);
    add(1, i + 1);
  }
  if (i < len) add(0, i);
  // The im*im lanes are summed on their own and subtracted once at the end; subtracting per
  // element would round differently and change the last bits.
  return {(p[0] + p[2]) - (p[1] + p[3]), (q[0] + q[2]) + (q[1] + q[3])};
}

TEST(DotProdComplex, OrdersAtEveryLengthAndOffset) {
  constexpr int64_t kMaxLen = 40;
  for (size_t o1 = 0; o1 < 16; ++o1)
    for (size_t o2 = 0; o2 < 16; ++o2) {
      Guarded<float> ra(kMaxLen, o1), ca(2 * kMaxLen, o1), cb(2 * kMaxLen, o2);
      Fill(ra.bytes(), kMaxLen, static_cast<uint32_t>(o1 + 7));
      Fill(ca.bytes(), 2 * kMaxLen, static_cast<uint32_t>(o1 + 900));
      Fill(cb.bytes(), 2 * kMaxLen, static_cast<uint32_t>(o2 + 4000));
      const auto* a = reinterpret_cast<const Complex32f*>(ca.bytes());
      const auto* b = reinterpret_cast<const Complex32f*>(cb.bytes());
      for (int32_t len = 1; len <= kMaxLen; ++len) {
        Complex32f got{-1, -1};
        DotProd_32f32fc(ra.data(), b, len, &got);
        Complex32f want = ReferenceDotRealComplex(ra.bytes(), cb.bytes(), len);
        ASSERT_EQ(Bits(want.re), Bits(got.re)) << "32f32fc " << len << " " << o1 << " " << o2;
        ASSERT_EQ(Bits(want.im), Bits(got.im)) << "32f32fc " << len << " " << o1 << " " << o2;
        DotProd_32fc(a, b, len, &got);
        want = ReferenceDotComplex(ca.bytes(), cb.bytes(), len);
        ASSERT_EQ(Bits(want.re), Bits(got.re)) << "32fc " << len << " " << o1 << " " << o2;
        ASSERT_EQ(Bits(want.im), Bits(got.im)) << "32fc " << len << " " << o1 << " " << o2;
      }
    }
}

TEST(DotProdComplex, NearTheDoubleSumsWithoutConjugation) {
  const int32_t len = 1001;
  Guarded<float> ra(len, 4), ca(2 * len, 8), cb(2 * len, 0);
  Fill(ra.bytes(), len, 3);
  Fill(ca.bytes(), 2 * len, 4);
  Fill(cb.bytes(), 2 * len, 5);
  double rr = 0, ri = 0, cr = 0, ci = 0, mag = 0;
  for (int32_t i = 0; i < len; ++i) {
    const double x = Get(ra.bytes(), i);
    const Complex32f a = GetC(ca.bytes(), i), b = GetC(cb.bytes(), i);
    rr += x * b.re;
    ri += x * b.im;
    // A conjugated factor would flip signs here: (1+2i)(3+4i) is -5+10i, but 11-2i with the
    // conjugate of 1+2i.
    cr += static_cast<double>(a.re) * b.re - static_cast<double>(a.im) * b.im;
    ci += static_cast<double>(a.re) * b.im + static_cast<double>(a.im) * b.re;
    mag += (std::fabs(a.re) + std::fabs(a.im)) * (std::fabs(b.re) + std::fabs(b.im)) + std::fabs(x) * (std::fabs(b.re) + std::fabs(b.im));
  }
  // Both kernels share one tolerance, so mag adds up the term sizes of both, and len / 2 follows
  // the complex kernel, which takes just two elements per step.
  const double tol = mag * (len / 2.0 + 16) * 6e-8;
  Complex32f got{};
  DotProd_32f32fc(ra.data(), reinterpret_cast<const Complex32f*>(cb.bytes()), len, &got);
  EXPECT_NEAR(rr, got.re, tol);
  EXPECT_NEAR(ri, got.im, tol);
  DotProd_32fc(reinterpret_cast<const Complex32f*>(ca.bytes()), reinterpret_cast<const Complex32f*>(cb.bytes()), len, &got);
  EXPECT_NEAR(cr, got.re, tol);
  EXPECT_NEAR(ci, got.im, tol);
}

}  // namespace
