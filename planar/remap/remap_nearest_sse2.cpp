// Nearest-neighbour remap kernels, SSE2 form: four positions per step, tested
// in one four-lane comparison and rounded in one paired conversion; a row's
// last width % 4 pixels take the scalar step. The same bits as the scalar form.
#include <emmintrin.h>

#include <cstring>

#include "planar/remap/remap_kernel.h"
#include "planar/remap/remap_nearest.h"

using namespace remap_detail;

namespace {

struct BoxLanes {
  __m128 x0, y0, x1, y1;
};

// Bit k set when position k of the four lies in the box (NaN compares false).
inline int InsideMask4(__m128 x, __m128 y, const BoxLanes& b) {
  const __m128 inX = _mm_and_ps(_mm_cmpge_ps(x, b.x0), _mm_cmple_ps(x, b.x1));
  const __m128 inY = _mm_and_ps(_mm_cmpge_ps(y, b.y0), _mm_cmple_ps(y, b.y1));
  return _mm_movemask_ps(_mm_and_ps(inX, inY));
}

// trunc(v + 0.5f) of four lanes held at most at last (the box's last column
// or row: from 2^23 on the sum can round past it); only the lanes inside the
// box are used.
inline __m128i RoundHalfUp4(__m128 v, __m128i last) {
  const __m128i i = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
  const __m128i past = _mm_cmpgt_epi32(i, last);
  return _mm_or_si128(_mm_andnot_si128(past, i), _mm_and_si128(past, last));
}

}  // namespace

template <class E, class L>
void RemapNearestSse2(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                      const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                      int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t, int32_t) {
  static_assert(sizeof(E) <= 4, "double maps take the scalar kernel");
  if (height < 1 || width < 1) return;
  const auto s = SrcOf<E, L>(src);
  const MapBox<float> box = MapBoxOf<float>(x0, y0, x1, y1);
  const BoxLanes lanes{_mm_set1_ps(box.x0), _mm_set1_ps(box.y0), _mm_set1_ps(box.x1),
                       _mm_set1_ps(box.y1)};
  const __m128i lastColumn = _mm_set1_epi32(x1), lastRow = _mm_set1_epi32(y1);
  KernelRows<E, L, float> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  for (int32_t j = 0; j < height; ++j, rows.Next()) {
    int32_t i = 0;
    for (; i + 4 <= width; i += 4) {
      const __m128 x = _mm_loadu_ps(rows.x + i);
      const __m128 y = _mm_loadu_ps(rows.y + i);
      const int inside = InsideMask4(x, y, lanes);
      if (inside == 0) continue;
      alignas(16) int32_t ix[4], iy[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(ix), RoundHalfUp4(x, lastColumn));
      _mm_store_si128(reinterpret_cast<__m128i*>(iy), RoundHalfUp4(y, lastRow));
      if constexpr (std::is_same_v<L, planar::C1>) {
        if (inside == 0xF) {
          E v[4];
          for (int k = 0; k < 4; ++k) v[k] = planar::RowAt(s, srcStep, iy[k])[ix[k]];
          std::memcpy(rows.dst[0] + i, v, sizeof v);
          continue;
        }
      }
      for (int k = 0; k < 4; ++k)
        if (inside & (1 << k)) CopyNearestPixel<E, L>(s, srcStep, ix[k], iy[k], rows.dst, i + k);
    }
    for (; i < width; ++i) NearestPixel<E, L>(s, srcStep, rows.x, rows.y, box, x1, y1, rows.dst, i);
  }
}

template RemapKernelFn RemapNearestSse2<uint8_t, planar::C1>;
template RemapKernelFn RemapNearestSse2<uint8_t, planar::C3>;
template RemapKernelFn RemapNearestSse2<uint8_t, planar::AC4>;
template RemapKernelFn RemapNearestSse2<uint8_t, planar::P3>;
template RemapKernelFn RemapNearestSse2<uint8_t, planar::C4>;
template RemapKernelFn RemapNearestSse2<uint8_t, planar::P4>;
template RemapKernelFn RemapNearestSse2<uint16_t, planar::C1>;
template RemapKernelFn RemapNearestSse2<uint16_t, planar::C3>;
template RemapKernelFn RemapNearestSse2<uint16_t, planar::AC4>;
template RemapKernelFn RemapNearestSse2<uint16_t, planar::P3>;
template RemapKernelFn RemapNearestSse2<uint16_t, planar::C4>;
template RemapKernelFn RemapNearestSse2<uint16_t, planar::P4>;
template RemapKernelFn RemapNearestSse2<uint32_t, planar::C1>;
template RemapKernelFn RemapNearestSse2<uint32_t, planar::C3>;
template RemapKernelFn RemapNearestSse2<uint32_t, planar::AC4>;
template RemapKernelFn RemapNearestSse2<uint32_t, planar::P3>;
template RemapKernelFn RemapNearestSse2<uint32_t, planar::C4>;
template RemapKernelFn RemapNearestSse2<uint32_t, planar::P4>;
