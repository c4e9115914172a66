// 3D convolution of 16s volumes: the kernel over one run of destination planes,
// its divisor rule, its two kinds of path (the exact 64-bit general path and
// the single-precision 3x3x3 and 5x5x5 paths) and the row kernels they run,
// each scalar kernel beside its SSE2 twin with the same signature.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zylr.h"

// ---- Work buffer ------------------------------------------------------------

// Bytes of one thread's slice: a row of width floats and up to 63 bytes to
// reach a 64-byte boundary.
constexpr int64_t FilterSliceBytes(int32_t width) { return 4 * int64_t(width) + 64; }

// The whole buffer for `threads` slices, in 64-bit: the int32 form wraps for
// width * threads above about 5 * 10^8. Precondition: width >= 1, threads >= 1.
constexpr int64_t FilterBufferBytes(int32_t width, int32_t threads) {
  return FilterSliceBytes(width) * threads;
}

// The accumulator row of a slice: the first 64-byte boundary at or after it.
inline float* FilterAccumulatorRow(uint8_t* slice) {
  return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(slice) + 63) & ~uintptr_t(63));
}

// ---- Paths and the divisor rule -----------------------------------------------

// Exactly 3x3x3 and 5x5x5 take the single-precision paths; every other shape,
// mixed sizes and other cubes included, the general path.
enum class FilterPath : int32_t { General = 0, Cube3 = 1, Cube5 = 2 };
constexpr FilterPath FilterPathOf(VolumeSize k) {
  return k.width == 3 && k.height == 3 && k.depth == 3   ? FilterPath::Cube3
         : k.width == 5 && k.height == 5 && k.depth == 5 ? FilterPath::Cube5
                                                         : FilterPath::General;
}
constexpr bool FilterUsesBuffer(VolumeSize k) { return FilterPathOf(k) != FilterPath::General; }

// How the general path scales its exact sum S.
enum class FilterRuleKind : int32_t {
  None = 0,    // divisor 1: S unchanged
  Shift = 1,   // divisor 2^s, s = 1 .. 30: S / 2^s rounded half to even
  Divide = 2,  // every other divisor: double division by the divisor as a float
};
struct FilterDivisor {
  FilterRuleKind kind;
  int32_t shift;    // s for Shift
  double divisor;   // for Divide: the divisor rounded to float, widened
};

// The rule of a divisor other than 0. Negative values, the most negative int32
// included, always divide.
FilterDivisor FilterDivisorOf(int32_t divisor);

// S scaled by the rule, rounded to nearest (ties to even) and saturated to int16.
int16_t FilterScaleSum(int64_t sum, const FilterDivisor& rule);
// The same for count sums, the rule chosen once.
void FilterScaleSums(const int64_t* sums, int32_t count, const FilterDivisor& rule,
                     int16_t* dst);

// ---- Row kernels ---------------------------------------------------------------

// Products of a sample and a tap, and the cube paths' row sums, are taken
// modulo 2^32 as signed 32-bit values: defined C++ through uint32 arithmetic.
constexpr int32_t FilterWrap32(uint32_t u) {
  return u < 0x80000000u ? int32_t(u) : int32_t(u - 0x80000000u) - 0x7FFFFFFF - 1;
}
constexpr int32_t FilterProduct(int16_t sample, int32_t tap) {
  return FilterWrap32(uint32_t(int32_t(sample)) * uint32_t(tap));
}

// Narrow taps, every one in [-32767, 32767], let the SSE2 kernels multiply
// sample pairs with pmaddwd: each pair sum then fits an int32 exactly. Other
// taps take the SSE2 kernels' wide form, which forms every product modulo 2^32.
bool FilterTapsNarrow(const int32_t* taps, int64_t count);

// The taps of a kernel, applied reversed: window voxel (i, j, k) is multiplied
// by taps[width * height * depth - 1 - ((k * height + j) * width + i)].
struct FilterTaps {
  const int32_t* taps;
  int32_t width, height, depth;
};

// The source window of one destination row: window voxel (i, j, k) of
// destination column x is planes[k][offset + j * step + x + i]. planes[k] is
// window plane k (source planes ascending); offset addresses the window's first
// row and column for column 0.
struct FilterRowWindow {
  const int16_t* const* planes;
  ptrdiff_t offset;
  ptrdiff_t step;  // source row step in elements
};

// General path, one destination row of `width` voxels (width >= 0): each voxel
// the exact 64-bit sum of its wrapped products, scaled by the rule. The SSE2
// kernels take 8 columns per step and leave the rest to the scalar kernel;
// the narrow one needs FilterTapsNarrow.
using FilterGeneralRowKernel = void (*)(const FilterRowWindow& window, const FilterTaps& taps,
                                        const FilterDivisor& rule, int16_t* dst, int32_t width);
void FilterGeneralRow(const FilterRowWindow& window, const FilterTaps& taps,
                      const FilterDivisor& rule, int16_t* dst, int32_t width);
void FilterGeneralRowSse2Wide(const FilterRowWindow& window, const FilterTaps& taps,
                              const FilterDivisor& rule, int16_t* dst, int32_t width);
void FilterGeneralRowSse2Narrow(const FilterRowWindow& window, const FilterTaps& taps,
                                const FilterDivisor& rule, int16_t* dst, int32_t width);

// Cube paths, one kernel row of N taps over a destination row: for x in
// [0, width), acc[x] += float(sum over i of src[x + i] * rowTaps[i], modulo
// 2^32). src is the window's first column for destination column 0; rowTaps
// are in window order. The SSE2 kernels need acc 16-byte aligned, take 8
// columns per step and leave the rest to the scalar kernel; the narrow ones
// need FilterTapsNarrow.
using FilterCubeRowKernel = void (*)(const int16_t* src, const int32_t* rowTaps, float* acc,
                                     int32_t width);
template <int N>
void FilterCubeRow(const int16_t* src, const int32_t* rowTaps, float* acc, int32_t width);
template <int N>
void FilterCubeRowSse2Wide(const int16_t* src, const int32_t* rowTaps, float* acc, int32_t width);
template <int N>
void FilterCubeRowSse2Narrow(const int16_t* src, const int32_t* rowTaps, float* acc,
                             int32_t width);

// Cube paths, the end of a destination row: dst[x] = acc[x] * scale in single
// precision, clamped to [-32768, 32767] and rounded half to even. The SSE2
// kernel needs acc 16-byte aligned and leaves columns past the last multiple
// of 4 to the scalar kernel.
using FilterCubeStoreKernel = void (*)(const float* acc, float scale, int16_t* dst,
                                       int32_t width);
void FilterCubeStore(const float* acc, float scale, int16_t* dst, int32_t width);
void FilterCubeStoreSse2(const float* acc, float scale, int16_t* dst, int32_t width);

// ---- Plane loops ---------------------------------------------------------------

// One run of destination planes, with element steps. src and dst start at the
// run's first plane; src is indexed below 0 and past planes - 1 as the window
// reaches.
struct FilterJob {
  const int16_t* const* src;
  ptrdiff_t srcStep;
  int16_t* const* dst;
  ptrdiff_t dstStep;
  int32_t width, height, planes;
  FilterTaps taps;
  VolumePoint anchor;
  int32_t divisor;
  uint8_t* buffer;  // the run's slice; read and written by the cube paths only
};

// The general path over every row of the run with one row kernel.
void FilterGeneralPlanes(const FilterJob& job, FilterGeneralRowKernel row);

// A cube path (N = 3 or 5) over the run: its accumulator row lives at
// FilterAccumulatorRow(job.buffer) and spans 4 * width bytes.
struct FilterCubeKernels {
  FilterCubeRowKernel row;
  FilterCubeStoreKernel store;
};
template <int N>
void FilterCubePlanes(const FilterJob& job, const FilterCubeKernels& kernels);

// The kernel of one run (element steps): derives the rule, takes the path of
// the kernel's shape with the SSE2 row kernels, and writes every voxel of the
// planes. nPlanes <= 0 does nothing. Preconditions: width, height, the kernel
// extents >= 1, divisor != 0; for a cube kernel a buffer slice of
// FilterSliceBytes(width) bytes.
void ownrFilter_16s_C1PV(const int16_t* const* pSrc, int32_t srcStep, int16_t* const* pDst,
                         int32_t dstStep, int32_t width, int32_t height, int32_t nPlanes,
                         const int32_t* pKernel, VolumeSize kernelSize, VolumePoint anchor,
                         int32_t divisor, uint8_t* pBuffer);
