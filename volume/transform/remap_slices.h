// Volume remap slice kernels and their table. A slice kernel walks the planes
// and rows it is given and calls one row kernel per destination row; the
// eighteen members are one loop over the row kernel of their type and mode.
// ownrRemapInter holds them by sample type and mode (0..7); the slots of
// modes 0 and 3 are null, which the driver never selects (it accepts only
// 1, 2, 4, 5, 6 and 7).
#pragma once

#include <array>
#include <cstdint>

#include "planar/image.h"
#include "volume/transform/remap_rows.h"
#include "volume/transform/volume_box.h"
#include "zylr.h"

// pDst and the three maps: entry 0 is the first plane this call fills, one
// map plane per destination plane. srcStep in elements, dstStep and mapStep in
// bytes. Zero or negative planes or height do nothing.
template <class T>
using VolumeRemapKernel = void (*)(const T* const* pSrc, T* const* pDst, int32_t srcStep,
                                   int32_t dstStep, const float* const* pxMap,
                                   const float* const* pyMap, const float* const* pzMap,
                                   int32_t mapStep, VolumeBox box, int32_t width, int32_t height,
                                   int32_t planes);

template <class T, RemapRowKernel<T> Row>
void RemapSlices(const T* const* pSrc, T* const* pDst, int32_t srcStep, int32_t dstStep,
                 const float* const* pxMap, const float* const* pyMap, const float* const* pzMap,
                 int32_t mapStep, VolumeBox box, int32_t width, int32_t height, int32_t planes) {
  for (int32_t k = 0; k < planes; ++k) {
    for (int32_t j = 0; j < height; ++j) {
      Row(pSrc, planar::RowAt(pDst[k], dstStep, j), srcStep, box.x0, box.x1, box.y0, box.y1, box.z0,
          box.z1, width, planar::RowAt(pxMap[k], mapStep, j), planar::RowAt(pyMap[k], mapStep, j),
          planar::RowAt(pzMap[k], mapStep, j));
    }
  }
}

constexpr VolumeRemapKernel<uint8_t> ownrRemap8N = &RemapSlices<uint8_t, ownpr_Remap8N>;
constexpr VolumeRemapKernel<uint8_t> ownrRemap8L = &RemapSlices<uint8_t, ownpr_Remap8L>;
constexpr VolumeRemapKernel<uint8_t> ownrRemap8C0 = &RemapSlices<uint8_t, ownpr_Remap8C0>;
constexpr VolumeRemapKernel<uint8_t> ownrRemap8C1 = &RemapSlices<uint8_t, ownpr_Remap8C1>;
constexpr VolumeRemapKernel<uint8_t> ownrRemap8C2 = &RemapSlices<uint8_t, ownpr_Remap8C2>;
constexpr VolumeRemapKernel<uint8_t> ownrRemap8C3 = &RemapSlices<uint8_t, ownpr_Remap8C3>;

constexpr VolumeRemapKernel<uint16_t> ownrRemap16N = &RemapSlices<uint16_t, ownpr_Remap16N>;
constexpr VolumeRemapKernel<uint16_t> ownrRemap16L = &RemapSlices<uint16_t, ownpr_Remap16L>;
constexpr VolumeRemapKernel<uint16_t> ownrRemap16C0 = &RemapSlices<uint16_t, ownpr_Remap16C0>;
constexpr VolumeRemapKernel<uint16_t> ownrRemap16C1 = &RemapSlices<uint16_t, ownpr_Remap16C1>;
constexpr VolumeRemapKernel<uint16_t> ownrRemap16C2 = &RemapSlices<uint16_t, ownpr_Remap16C2>;
constexpr VolumeRemapKernel<uint16_t> ownrRemap16C3 = &RemapSlices<uint16_t, ownpr_Remap16C3>;

constexpr VolumeRemapKernel<float> ownrRemap32N = &RemapSlices<float, ownpr_Remap32N>;
constexpr VolumeRemapKernel<float> ownrRemap32L = &RemapSlices<float, ownpr_Remap32L>;
constexpr VolumeRemapKernel<float> ownrRemap32C0 = &RemapSlices<float, ownpr_Remap32C0>;
constexpr VolumeRemapKernel<float> ownrRemap32C1 = &RemapSlices<float, ownpr_Remap32C1>;
constexpr VolumeRemapKernel<float> ownrRemap32C2 = &RemapSlices<float, ownpr_Remap32C2>;
constexpr VolumeRemapKernel<float> ownrRemap32C3 = &RemapSlices<float, ownpr_Remap32C3>;

// One row of the table per sample type, indexed by the adapted mode.
constexpr int kVolumeModeSlots = 8;
template <class T>
using RemapInterRow = std::array<VolumeRemapKernel<T>, kVolumeModeSlots>;

struct RemapInterTable {
  RemapInterRow<uint8_t> u8;
  RemapInterRow<uint16_t> u16;
  RemapInterRow<float> f32;
};

inline constexpr RemapInterTable ownrRemapInter{
    {nullptr, ownrRemap8N, ownrRemap8L, nullptr, ownrRemap8C0, ownrRemap8C1, ownrRemap8C2,
     ownrRemap8C3},
    {nullptr, ownrRemap16N, ownrRemap16L, nullptr, ownrRemap16C0, ownrRemap16C1, ownrRemap16C2,
     ownrRemap16C3},
    {nullptr, ownrRemap32N, ownrRemap32L, nullptr, ownrRemap32C0, ownrRemap32C1, ownrRemap32C2,
     ownrRemap32C3}};

template <class T>
constexpr const RemapInterRow<T>& RemapInterRowOf() {
  if constexpr (VolumeTypeIndex<T> == 0)
    return ownrRemapInter.u8;
  else if constexpr (VolumeTypeIndex<T> == 1)
    return ownrRemapInter.u16;
  else
    return ownrRemapInter.f32;
}
