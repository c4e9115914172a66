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

// floor(S / 2^s) and the s low bits, rounded half to even; defined for
// negative sums (no right shift of a negative value).
int64_t ShiftHalfEven(int64_t sum, int32_t s) {
  const uint64_t mask = (uint64_t(1) << s) - 1;
  const int64_t low = int64_t(uint64_t(sum) & mask);
  const int64_t q = (sum - low) / (int64_t(1) << s);  // exact: sum - low is a multiple
  const int64_t half = int64_t(1) << (s - 1);
  return (low > half || (low == half && (q & 1) != 0)) ? q + 1 : q;
}

// Q rounded half to even, written out so that the result does not depend on
// the processor's rounding setting; saturated before any conversion.
int16_t DivideHalfEven(int64_t sum, double divisor) {
  const double q = double(sum) / divisor;
  if (q >= 32767.0) return 32767;
  if (q <= -32768.0) return -32768;
  if (q > 0.5) {
    int32_t v = int32_t(q + 0.5);
    if (double(v) - q == 0.5 && (v & 1) != 0) --v;
    return int16_t(v);
  }
  if (q < -0.5) {
    int32_t v = int32_t(q - 0.5);
    if (double(v) - q == -0.5 && (v & 1) != 0) ++v;
    return int16_t(v);
  }
  return 0;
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
