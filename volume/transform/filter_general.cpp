// The general path of the 3D convolution: the divisor rule, the exact 64-bit
// sum per voxel and its plane loop.
#include <cstdint>

#include "volume/transform/filter_kernel.h"

FilterDivisor FilterDivisorOf(int32_t divisor) {
  if (divisor == 1) return FilterDivisor{FilterRuleKind::None, 0, 1.0};
  if (divisor > 0 && (divisor & (divisor - 1)) == 0) {
    int32_t s = 0;
    while ((int32_t(1) << s) != divisor) ++s;
    return FilterDivisor{FilterRuleKind::Shift, s, 0.0};
  }
  // Rounded to float first: above 2^24 in magnitude low bits are lost, so
  // 16777217 divides by 16777216.
  return FilterDivisor{FilterRuleKind::Divide, 0, double(float(divisor))};
}

namespace {

int16_t Saturate16(int64_t v) {
  return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// The int64 of the same bits, without an out-of-range conversion.
int64_t ToSigned64(uint64_t u) {
  return u < (uint64_t(1) << 63) ? int64_t(u) : int64_t(u - (uint64_t(1) << 63)) - INT64_MAX - 1;
}

// floor(v / 2^s) without shifting a negative value and without a branch on
// its sign: for v < 0 it is ~(~v >> s), ~v being non-negative.
int64_t FloorShift(int64_t v, int32_t s) {
  const uint64_t flip = 0 - (uint64_t(v) >> 63);
  return ToSigned64(((uint64_t(v) ^ flip) >> s) ^ flip);
}

// S / 2^s rounded half to even: the floor q, plus one when the s low bits
// exceed half, or equal it with q odd; both are low + (q & 1) > half.
int64_t ShiftHalfEven(int64_t sum, int32_t s) {
  const int64_t low = int64_t(uint64_t(sum) & ((uint64_t(1) << s) - 1));
  const int64_t q = FloorShift(sum, s);
  return q + int64_t(low + int64_t(uint64_t(q) & 1) > (int64_t(1) << (s - 1)));
}

// Q = S / divisor in double, saturated, then rounded half to even by halves
// so that the result does not depend on the processor's rounding setting:
// with a = |Q|, v = trunc(a + 0.5), less one when v - a is exactly 0.5 and v
// is odd. For a <= 0.5 that is 0: a = 0.5 is a tie, and a + 0.5 cannot round
// up to 1 below it, since a quotient of an int64 by an int32 is either 0.5 or
// at least 2^-32 away from it. The SSE2 kernel does the same in pairs.
int16_t DivideHalfEven(int64_t sum, double divisor) {
  double q = double(sum) / divisor;
  q = q > 32767.0 ? 32767.0 : q;
  q = q < -32768.0 ? -32768.0 : q;
  const double a = q < 0.0 ? -q : q;
  int32_t v = int32_t(a + 0.5);
  v -= int32_t(double(v) - a == 0.5) & v & 1;
  return int16_t(q < 0.0 ? -v : v);
}

}  // namespace

int16_t FilterScaleSum(int64_t sum, const FilterDivisor& rule) {
  switch (rule.kind) {
    case FilterRuleKind::None:
      return Saturate16(sum);
    case FilterRuleKind::Shift:
      return Saturate16(ShiftHalfEven(sum, rule.shift));
    case FilterRuleKind::Divide:
      return DivideHalfEven(sum, rule.divisor);
  }
  return 0;  // not reached: every kind is listed
}

void FilterScaleSums(const int64_t* sums, int32_t count, const FilterDivisor& rule,
                     int16_t* dst) {
  switch (rule.kind) {
    case FilterRuleKind::None:
      for (int32_t n = 0; n < count; ++n) dst[n] = Saturate16(sums[n]);
      return;
    case FilterRuleKind::Shift:
      for (int32_t n = 0; n < count; ++n) dst[n] = Saturate16(ShiftHalfEven(sums[n], rule.shift));
      return;
    case FilterRuleKind::Divide:
      for (int32_t n = 0; n < count; ++n) dst[n] = DivideHalfEven(sums[n], rule.divisor);
      return;
  }
}

bool FilterTapsNarrow(const int32_t* taps, int64_t count) {
  for (int64_t n = 0; n < count; ++n)
    if (taps[n] < -32767 || taps[n] > 32767) return false;
  return true;
}

void FilterGeneralRow(const FilterRowWindow& window, const FilterTaps& taps,
                      const FilterDivisor& rule, int16_t* dst, int32_t width) {
  const int32_t kw = taps.width, kh = taps.height, kd = taps.depth;
  const int64_t last = int64_t(kw) * kh * kd - 1;
  for (int32_t x = 0; x < width; ++x) {
    int64_t sum = 0;
    int64_t tap = last;  // taps are consumed from the last one backwards
    for (int32_t k = 0; k < kd; ++k) {
      for (int32_t j = 0; j < kh; ++j) {
        const int16_t* row = window.planes[k] + (window.offset + j * window.step + x);
        for (int32_t i = 0; i < kw; ++i) sum += FilterProduct(row[i], taps.taps[tap--]);
      }
    }
    dst[x] = FilterScaleSum(sum, rule);
  }
}

void FilterGeneralPlanes(const FilterJob& job, FilterGeneralRowKernel row) {
  const FilterDivisor rule = FilterDivisorOf(job.divisor);
  const VolumePoint a = job.anchor;
  const FilterTaps& t = job.taps;
  // Window corner of destination voxel (0, y, z): column ax - kw + 1, row
  // y + ay - kh + 1, plane entry z + az - kd + 1, all in 64-bit.
  const ptrdiff_t x0 = ptrdiff_t(int64_t(a.x) - t.width + 1);
  const ptrdiff_t y0 = ptrdiff_t(int64_t(a.y) - t.height + 1);
  const ptrdiff_t z0 = ptrdiff_t(int64_t(a.z) - t.depth + 1);
  for (int32_t z = 0; z < job.planes; ++z) {
    const FilterRowWindow base{job.src + (z0 + z), 0, job.srcStep};
    for (int32_t y = 0; y < job.height; ++y) {
      FilterRowWindow w = base;
      w.offset = (y0 + y) * job.srcStep + x0;
      row(w, t, rule, job.dst[z] + y * job.dstStep, job.width);
    }
  }
}
