// Direct kernel calls for the warp tests: a span table starting at row
// yFirst, the destination pointed at that row as the driver does; coords is
// the cubic kernels' coordinate buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "planar/image.h"
#include "planar/warp/warp.h"
#include "tests/planar/warp/warp_harness.h"

namespace warp_test {

template <class T, class L>
void RunKernel(WarpAffineKernel kernel, TestImage<T, L>& src, TestImage<T, L>& dst, int32_t yFirst,
               const std::vector<RowSpan>& spans, const BackMatrix2x3& back,
               float* coords = nullptr) {
  void* rows[4] = {};
  void* target = nullptr;
  if constexpr (L::kPlanar) {
    void* const* planes = static_cast<void* const*>(warp_test::DstOf(dst));
    for (int p = 0; p < L::kPlanes; ++p)
      rows[p] = planar::RowAt(static_cast<uint8_t*>(planes[p]), dst.step(), yFirst);
    target = rows;
  } else {
    target = planar::RowAt(static_cast<uint8_t*>(warp_test::DstOf(dst)), dst.step(), yFirst);
  }
  kernel(warp_test::SrcOf(src), target, src.step(), dst.step(), yFirst,
         yFirst + static_cast<int32_t>(spans.size()) - 1, spans.data(), &back, src.width() - 1,
         src.height() - 1, coords);
}

// Spans of 0 to 9 pixels starting at columns 0, 1 or 2, and one empty row
// with xEnd < xStart in the middle: 11 rows, no column past 10.
inline std::vector<RowSpan> SweepSpans() {
  std::vector<RowSpan> spans;
  for (int32_t len = 0; len <= 9; ++len) {
    const int32_t start = len % 3;
    spans.push_back({start, start + len - 1});
    if (len == 4) spans.push_back({6, 2});
  }
  return spans;
}

}  // namespace warp_test
