// Nearest-neighbour remap kernels, scalar form.
#include "planar/remap/remap_nearest.h"

#include "planar/remap/remap_kernel.h"

using namespace remap_detail;

// Walks the destination row by row and hands each pixel to NearestPixel, which tests the mapped
// position, rounds it and copies the source elements as bits. A pixel whose position falls outside
// the box keeps its old destination value. The last two parameters stay unnamed because the hold
// uses the box's edge, not the image's.
template <class E, class L>
void RemapNearestScalar(const void* src, int32_t srcStep, void* dst, int32_t dstStep,
                        const void* xMap, int32_t xMapStep, const void* yMap, int32_t yMapStep,
                        int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t, int32_t) {
  using M = RemapMapOf<E>;
  if (height < 1 || width < 1) return;
  const auto s = SrcOf<E, L>(src);
  // The box is in the map's type M for the position test, while x1 and y1 also travel on as
  // integers to cap the rounded index. With x1 = 9, x = 8.4 gives trunc(8.9) = 8 and x = 9 gives
  // trunc(9.5) = 9.
  const MapBox<M> box = MapBoxOf<M>(x0, y0, x1, y1);
  KernelRows<E, L, M> rows(dst, dstStep, xMap, xMapStep, yMap, yMapStep);
  // Next() belongs to the outer loop's step, so the map and destination rows stay paired even when
  // a whole row is skipped.
  for (int32_t j = 0; j < height; ++j, rows.Next())
    for (int32_t i = 0; i < width; ++i)
      NearestPixel<E, L>(s, srcStep, rows.x, rows.y, box, x1, y1, rows.dst, i);
}

// The body is defined only in this source file, so a combination used elsewhere must be
// instantiated here or it fails to link.
template RemapKernelFn RemapNearestScalar<uint8_t, planar::C1>;
template RemapKernelFn RemapNearestScalar<uint8_t, planar::C3>;
template RemapKernelFn RemapNearestScalar<uint8_t, planar::AC4>;
template RemapKernelFn RemapNearestScalar<uint8_t, planar::P3>;
template RemapKernelFn RemapNearestScalar<uint8_t, planar::C4>;
template RemapKernelFn RemapNearestScalar<uint8_t, planar::P4>;
template RemapKernelFn RemapNearestScalar<uint16_t, planar::C1>;
template RemapKernelFn RemapNearestScalar<uint16_t, planar::C3>;
template RemapKernelFn RemapNearestScalar<uint16_t, planar::AC4>;
template RemapKernelFn RemapNearestScalar<uint16_t, planar::P3>;
template RemapKernelFn RemapNearestScalar<uint16_t, planar::C4>;
template RemapKernelFn RemapNearestScalar<uint16_t, planar::P4>;
template RemapKernelFn RemapNearestScalar<uint32_t, planar::C1>;
template RemapKernelFn RemapNearestScalar<uint32_t, planar::C3>;
template RemapKernelFn RemapNearestScalar<uint32_t, planar::AC4>;
template RemapKernelFn RemapNearestScalar<uint32_t, planar::P3>;
template RemapKernelFn RemapNearestScalar<uint32_t, planar::C4>;
template RemapKernelFn RemapNearestScalar<uint32_t, planar::P4>;
// These are the instantiations the header's ownpi_Remap_NN_64 constants point to; its narrower
// constants take the SSE2 form.
template RemapKernelFn RemapNearestScalar<uint64_t, planar::C1>;
template RemapKernelFn RemapNearestScalar<uint64_t, planar::C3>;
template RemapKernelFn RemapNearestScalar<uint64_t, planar::AC4>;
template RemapKernelFn RemapNearestScalar<uint64_t, planar::P3>;
template RemapKernelFn RemapNearestScalar<uint64_t, planar::C4>;
template RemapKernelFn RemapNearestScalar<uint64_t, planar::P4>;
