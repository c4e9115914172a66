// Nearest-neighbour remap kernels. A written pixel is a bit copy of the source
// pixel at (trunc(x + 0.5), trunc(y + 0.5)), the sums formed in the map's
// precision; since the position lies in the box, so does that pixel. The
// kernels only move bits, so they are named by element width: E = uint8_t,
// uint16_t (16u and 16s alike), uint32_t (32f), uint64_t (64f, double maps).
// Contract and preconditions: planar/remap/remap_kernel.h.
#pragma once

#include <algorithm>
#include <cstdint>

#include "planar/image.h"
#include "planar/remap/remap_kernel.h"

template <class E, class L>
void RemapNearestScalar(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                        const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                        int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t xLast, int32_t yLast);

// Four positions per step: one four-lane test and paired conversions; the
// pixels are copied one by one, or stored at once when all four are inside (C1).
// Float maps only (E of 1, 2 or 4 bytes).
template <class E, class L>
void RemapNearestSse2(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                      const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                      int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t xLast, int32_t yLast);

constexpr RemapKernel ownpi_Remap_NN_8_C1 = &RemapNearestSse2<uint8_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_NN_8_C3 = &RemapNearestSse2<uint8_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_NN_8_AC4 = &RemapNearestSse2<uint8_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_NN_8_P3 = &RemapNearestSse2<uint8_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_NN_8_C4 = &RemapNearestSse2<uint8_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_NN_8_P4 = &RemapNearestSse2<uint8_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_NN_16_C1 = &RemapNearestSse2<uint16_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_NN_16_C3 = &RemapNearestSse2<uint16_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_NN_16_AC4 = &RemapNearestSse2<uint16_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_NN_16_P3 = &RemapNearestSse2<uint16_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_NN_16_C4 = &RemapNearestSse2<uint16_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_NN_16_P4 = &RemapNearestSse2<uint16_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_NN_32_C1 = &RemapNearestSse2<uint32_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_NN_32_C3 = &RemapNearestSse2<uint32_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_NN_32_AC4 = &RemapNearestSse2<uint32_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_NN_32_P3 = &RemapNearestSse2<uint32_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_NN_32_C4 = &RemapNearestSse2<uint32_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_NN_32_P4 = &RemapNearestSse2<uint32_t, planar::P4>;

constexpr RemapKernel ownpi_Remap_NN_64_C1 = &RemapNearestScalar<uint64_t, planar::C1>;
constexpr RemapKernel ownpi_Remap_NN_64_C3 = &RemapNearestScalar<uint64_t, planar::C3>;
constexpr RemapKernel ownpi_Remap_NN_64_AC4 = &RemapNearestScalar<uint64_t, planar::AC4>;
constexpr RemapKernel ownpi_Remap_NN_64_P3 = &RemapNearestScalar<uint64_t, planar::P3>;
constexpr RemapKernel ownpi_Remap_NN_64_C4 = &RemapNearestScalar<uint64_t, planar::C4>;
constexpr RemapKernel ownpi_Remap_NN_64_P4 = &RemapNearestScalar<uint64_t, planar::P4>;

namespace remap_detail {

// Copies the written elements of source pixel (ix, iy) to destination pixel i
// of the current rows, as bits (a signalling NaN or a 16s 0x8000 stays as is).
template <class E, class L>
inline void CopyNearestPixel(planar::SrcArg<E, L> src, int32_t srcStep, int32_t ix, int32_t iy,
                             E* const* dstRow, int32_t i) {
  if constexpr (L::kPlanar) {
    for (int p = 0; p < L::kPlanes; ++p) dstRow[p][i] = planar::RowAt(src[p], srcStep, iy)[ix];
  } else {
    const E* s = planar::RowAt(src, srcStep, iy) + ptrdiff_t(ix) * L::kStride;
    E* d = dstRow[0] + ptrdiff_t(i) * L::kStride;
    for (int c = 0; c < L::kWritten; ++c) d[c] = s[c];
  }
}

// One destination pixel: the position test (for double maps x before y is
// read) and, inside the box, the copy. From 2^23 on, a float sum x + 0.5f of
// an odd x rounds up to x + 1; the indices are held at the box's last column
// and row (x1, y1), so such a sum on the last column of the image reads that
// column, not the one past it. Below 2^23 the hold never acts.
template <class E, class L>
inline void NearestPixel(planar::SrcArg<E, L> src, int32_t srcStep, const RemapMapOf<E>* xRow,
                         const RemapMapOf<E>* yRow, const MapBox<RemapMapOf<E>>& box, int32_t x1,
                         int32_t y1, E* const* dstRow, int32_t i) {
  using M = RemapMapOf<E>;
  const M x = xRow[i];
  if (!box.InsideX(x)) return;
  const M y = yRow[i];
  if (!box.InsideY(y)) return;
  // Inside the box both sums are positive and below 2^31.
  const int32_t ix = std::min(static_cast<int32_t>(x + M(0.5)), x1);
  const int32_t iy = std::min(static_cast<int32_t>(y + M(0.5)), y1);
  CopyNearestPixel<E, L>(src, srcStep, ix, iy, dstRow, i);
}

}  // namespace remap_detail
