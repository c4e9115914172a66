// Running the 3D convolution in tests: through the export with a guarded work
// buffer sized by the query, or a kernel's plane loop on the same fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/transform/support/filter_volumes.h"
#include "volume/transform/filter_kernel.h"
#include "zylr.h"

namespace filter_test {

// The export over a fresh destination, with a buffer of the size the query
// reports under the configured thread count, starting bufferOffset bytes past
// a 64-byte boundary. Expects StatusOk, only the block written and the
// buffer's guards intact; returns the block.
inline std::vector<int16_t> FilterThroughExport(const FilterSource& src, const FilterShape& s,
                                                const std::vector<int32_t>& taps,
                                                int32_t divisor, size_t bufferOffset = 0) {
  int32_t size = 0;
  EXPECT_EQ(StatusOk, zylrFilterGetBufSize(s.dst, s.kernel, 1, &size));
  testing_support::Guarded<uint8_t> buffer(size_t(size), bufferOffset);
  FilterDest dst(s.dst);
  EXPECT_EQ(StatusOk, zylrFilter_16s_C1PV(src.planes(), src.stepBytes(), dst.planes(),
                                          dst.stepBytes(), s.dst, taps.data(), s.kernel,
                                          s.anchor, divisor, buffer.data()));
  EXPECT_TRUE(dst.OnlyBlockWritten());
  EXPECT_TRUE(buffer.GuardsIntact()) << "work buffer overrun";
  return dst.Block();
}

// A job over the whole destination block, element steps.
inline FilterJob JobOf(const FilterSource& src, FilterDest& dst, const FilterShape& s,
                       const std::vector<int32_t>& taps, int32_t divisor, uint8_t* buffer) {
  return FilterJob{src.planes(),
                   ptrdiff_t(src.stepElements()),
                   dst.planes(),
                   ptrdiff_t(dst.stepElements()),
                   s.dst.width,
                   s.dst.height,
                   s.dst.depth,
                   FilterTaps{taps.data(), s.kernel.width, s.kernel.height, s.kernel.depth},
                   s.anchor,
                   divisor,
                   buffer};
}

// The general path's plane loop with one row kernel.
inline std::vector<int16_t> GeneralWith(FilterGeneralRowKernel row, const FilterSource& src,
                                        const FilterShape& s, const std::vector<int32_t>& taps,
                                        int32_t divisor) {
  FilterDest dst(s.dst);
  FilterGeneralPlanes(JobOf(src, dst, s, taps, divisor, nullptr), row);
  EXPECT_TRUE(dst.OnlyBlockWritten());
  return dst.Block();
}

// A cube path's plane loop with one pair of row kernels and a guarded slice of
// exactly FilterSliceBytes(width) bytes.
template <int N>
std::vector<int16_t> CubeWith(const FilterCubeKernels& kernels, const FilterSource& src,
                              const FilterShape& s, const std::vector<int32_t>& taps,
                              int32_t divisor, size_t bufferOffset = 0) {
  FilterDest dst(s.dst);
  testing_support::Guarded<uint8_t> slice(size_t(FilterSliceBytes(s.dst.width)), bufferOffset);
  FilterCubePlanes<N>(JobOf(src, dst, s, taps, divisor, slice.data()), kernels);
  EXPECT_TRUE(dst.OnlyBlockWritten());
  EXPECT_TRUE(slice.GuardsIntact()) << "accumulator row overrun";
  return dst.Block();
}

template <int N>
constexpr FilterCubeKernels kCubeScalar{&FilterCubeRow<N>, &FilterCubeStore};
template <int N>
constexpr FilterCubeKernels kCubeSse2Wide{&FilterCubeRowSse2Wide<N>, &FilterCubeStoreSse2};
template <int N>
constexpr FilterCubeKernels kCubeSse2Narrow{&FilterCubeRowSse2Narrow<N>, &FilterCubeStoreSse2};

}  // namespace filter_test
