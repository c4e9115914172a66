// The 3x3x3 and 5x5x5 paths of the 3D convolution: a row of float
// accumulators per destination row, one pass over a source row per kernel row,
// then one scaled, clamped and rounded store.
#include <cstdint>
#include <cstring>

#include "volume/transform/filter_kernel.h"

template <int N>
void FilterCubeRow(const int16_t* src, const int32_t* rowTaps, float* acc, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    uint32_t sum = 0;  // modulo 2^32, as the row sum is defined
    for (int i = 0; i < N; ++i) sum += uint32_t(int32_t(src[x + i])) * uint32_t(rowTaps[i]);
    acc[x] += float(FilterWrap32(sum));
  }
}

template void FilterCubeRow<3>(const int16_t*, const int32_t*, float*, int32_t);
template void FilterCubeRow<5>(const int16_t*, const int32_t*, float*, int32_t);

namespace {

// v clamped to [-32768, 32767], then rounded half to even by halves, so that
// the result does not depend on the processor's rounding setting: with
// a = |v|, q = floor((trunc(2a) + 1) / 2), less one when a = q - 0.5 and q odd.
int16_t ClampRoundHalfEven(float v) {
  if (v > 32767.0f) v = 32767.0f;
  if (v < -32768.0f) v = -32768.0f;
  const float a = v < 0.0f ? -v : v;
  int32_t q = (int32_t(a + a) + 1) / 2;
  if ((q & 1) != 0 && a == float(q) - 0.5f) --q;
  return int16_t(v < 0.0f ? -q : q);
}

}  // namespace

void FilterCubeStore(const float* acc, float scale, int16_t* dst, int32_t width) {
  for (int32_t x = 0; x < width; ++x) dst[x] = ClampRoundHalfEven(acc[x] * scale);
}

template <int N>
void FilterCubePlanes(const FilterJob& job, const FilterCubeKernels& kernels) {
  float* acc = FilterAccumulatorRow(job.buffer);
  // The divisor rounded to float, then its reciprocal in float: 1 for divisor 1.
  const float scale = 1.0f / float(job.divisor);
  const VolumePoint a = job.anchor;
  const ptrdiff_t x0 = ptrdiff_t(int64_t(a.x) - N + 1);
  const ptrdiff_t y0 = ptrdiff_t(int64_t(a.y) - N + 1);
  const ptrdiff_t z0 = ptrdiff_t(int64_t(a.z) - N + 1);
  // Taps of each kernel row (j, k) in window order: tap N^3 - 1 - ((k N + j) N + i).
  int32_t rowTaps[N * N][N];
  for (int r = 0; r < N * N; ++r)
    for (int i = 0; i < N; ++i) rowTaps[r][i] = job.taps.taps[N * N * N - 1 - (r * N + i)];

  for (int32_t z = 0; z < job.planes; ++z) {
    const int16_t* const* planes = job.src + (z0 + z);
    for (int32_t y = 0; y < job.height; ++y) {
      std::memset(acc, 0, sizeof(float) * size_t(job.width));  // +0.0f
      for (int k = 0; k < N; ++k)
        for (int j = 0; j < N; ++j)
          kernels.row(planes[k] + ((y0 + y + j) * job.srcStep + x0), rowTaps[k * N + j], acc,
                      job.width);
      kernels.store(acc, scale, job.dst[z] + y * job.dstStep, job.width);
    }
  }
}

template void FilterCubePlanes<3>(const FilterJob&, const FilterCubeKernels&);
template void FilterCubePlanes<5>(const FilterJob&, const FilterCubeKernels&);
