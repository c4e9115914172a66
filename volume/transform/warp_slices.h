// Volume warp slice kernels and their table. A slice kernel walks the planes
// and rows of its destination box and calls one row kernel per row with the
// source point of the row's first column; the eighteen members are one loop
// over the row kernel of their type and mode. ownrWarpAffineInter holds them
// by sample type and mode (0..7); the slots of modes 0 and 3 are null, which
// the driver never selects (it accepts only 1, 2, 4, 5, 6 and 7).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "planar/image.h"
#include "volume/transform/volume_box.h"
#include "volume/transform/warp_rows.h"

// Destination voxel (X, Y, Z) to source (b00 X + b01 Y + b02 Z + b03, ...):
// the inverse of the caller's forward matrix, one per warp call.
struct BackMatrix3x4 {
  double b00, b01, b02, b03, b10, b11, b12, b13, b20, b21, b22, b23;
};
static_assert(sizeof(BackMatrix3x4) == 96 && offsetof(BackMatrix3x4, b10) == 32 &&
              offsetof(BackMatrix3x4, b23) == 88);

// pDst is indexed by absolute destination z; each row pointer addresses
// column 0 and the row kernel fills columns dst.x0..dst.x1. srcStep in
// elements, dstStep in bytes. dst.z0 > dst.z1 does nothing.
template <class T>
using VolumeWarpAffineKernel = void (*)(const T* const* pSrc, T* const* pDst, int32_t srcStep,
                                        int32_t dstStep, VolumeBox src, VolumeBox dst,
                                        const BackMatrix3x4* back);

// The row start is carried by repeated addition along y and z (one addition
// per row and per plane, empty planes included); the column offset b * dx0 is
// one product per call. So the point of row y of plane z is b (dx0, y, z) up
// to rounding, and a run of planes started elsewhere may differ in the last
// bit from the same planes reached by a longer run.
template <class T, WarpRowKernel<T> Row>
void WarpSlices(const T* const* pSrc, T* const* pDst, int32_t srcStep, int32_t dstStep,
                VolumeBox src, VolumeBox dst, const BackMatrix3x4* back) {
  const BackMatrix3x4& b = *back;
  double X = (b.b01 * dst.y0 + b.b03) + b.b02 * dst.z0;
  double Y = (b.b11 * dst.y0 + b.b13) + b.b12 * dst.z0;
  double Z = (b.b21 * dst.y0 + b.b23) + b.b22 * dst.z0;
  const double ax = b.b00 * dst.x0, ay = b.b10 * dst.x0, az = b.b20 * dst.x0;
  for (int64_t z = dst.z0; z <= dst.z1; ++z) {
    double Xr = X, Yr = Y, Zr = Z;
    for (int64_t y = dst.y0; y <= dst.y1; ++y) {
      Row(pSrc, planar::RowAt(pDst[z], dstStep, y), srcStep, src.x0, src.x1, src.y0, src.y1, src.z0,
          src.z1, dst.x0, dst.x1, Xr + ax, Yr + ay, Zr + az, b.b00, b.b10, b.b20);
      Xr += b.b01, Yr += b.b11, Zr += b.b21;
    }
    X += b.b02, Y += b.b12, Z += b.b22;
  }
}

constexpr VolumeWarpAffineKernel<uint8_t> ownrWarpAffine8N =
    &WarpSlices<uint8_t, ownpr_WarpAffine8N>;
constexpr VolumeWarpAffineKernel<uint8_t> ownrWarpAffine8L =
    &WarpSlices<uint8_t, ownpr_WarpAffine8L>;
constexpr VolumeWarpAffineKernel<uint8_t> ownrWarpAffine8C0 =
    &WarpSlices<uint8_t, ownpr_WarpAffine8C0>;
constexpr VolumeWarpAffineKernel<uint8_t> ownrWarpAffine8C1 =
    &WarpSlices<uint8_t, ownpr_WarpAffine8C1>;
constexpr VolumeWarpAffineKernel<uint8_t> ownrWarpAffine8C2 =
    &WarpSlices<uint8_t, ownpr_WarpAffine8C2>;
constexpr VolumeWarpAffineKernel<uint8_t> ownrWarpAffine8C3 =
    &WarpSlices<uint8_t, ownpr_WarpAffine8C3>;

constexpr VolumeWarpAffineKernel<uint16_t> ownrWarpAffine16N =
    &WarpSlices<uint16_t, ownpr_WarpAffine16N>;
constexpr VolumeWarpAffineKernel<uint16_t> ownrWarpAffine16L =
    &WarpSlices<uint16_t, ownpr_WarpAffine16L>;
constexpr VolumeWarpAffineKernel<uint16_t> ownrWarpAffine16C0 =
    &WarpSlices<uint16_t, ownpr_WarpAffine16C0>;
constexpr VolumeWarpAffineKernel<uint16_t> ownrWarpAffine16C1 =
    &WarpSlices<uint16_t, ownpr_WarpAffine16C1>;
constexpr VolumeWarpAffineKernel<uint16_t> ownrWarpAffine16C2 =
    &WarpSlices<uint16_t, ownpr_WarpAffine16C2>;
constexpr VolumeWarpAffineKernel<uint16_t> ownrWarpAffine16C3 =
    &WarpSlices<uint16_t, ownpr_WarpAffine16C3>;

constexpr VolumeWarpAffineKernel<float> ownrWarpAffine32N = &WarpSlices<float, ownpr_WarpAffine32N>;
constexpr VolumeWarpAffineKernel<float> ownrWarpAffine32L = &WarpSlices<float, ownpr_WarpAffine32L>;
constexpr VolumeWarpAffineKernel<float> ownrWarpAffine32C0 =
    &WarpSlices<float, ownpr_WarpAffine32C0>;
constexpr VolumeWarpAffineKernel<float> ownrWarpAffine32C1 =
    &WarpSlices<float, ownpr_WarpAffine32C1>;
constexpr VolumeWarpAffineKernel<float> ownrWarpAffine32C2 =
    &WarpSlices<float, ownpr_WarpAffine32C2>;
constexpr VolumeWarpAffineKernel<float> ownrWarpAffine32C3 =
    &WarpSlices<float, ownpr_WarpAffine32C3>;

// One row of the table per sample type, indexed by the adapted mode.
template <class T>
using WarpAffineInterRow = std::array<VolumeWarpAffineKernel<T>, 8>;

struct WarpAffineInterTable {
  WarpAffineInterRow<uint8_t> u8;
  WarpAffineInterRow<uint16_t> u16;
  WarpAffineInterRow<float> f32;
};

inline constexpr WarpAffineInterTable ownrWarpAffineInter{
    {nullptr, ownrWarpAffine8N, ownrWarpAffine8L, nullptr, ownrWarpAffine8C0, ownrWarpAffine8C1,
     ownrWarpAffine8C2, ownrWarpAffine8C3},
    {nullptr, ownrWarpAffine16N, ownrWarpAffine16L, nullptr, ownrWarpAffine16C0, ownrWarpAffine16C1,
     ownrWarpAffine16C2, ownrWarpAffine16C3},
    {nullptr, ownrWarpAffine32N, ownrWarpAffine32L, nullptr, ownrWarpAffine32C0, ownrWarpAffine32C1,
     ownrWarpAffine32C2, ownrWarpAffine32C3}};
static_assert(sizeof(WarpAffineInterTable) == 24 * sizeof(void*));

template <class T>
constexpr const WarpAffineInterRow<T>& WarpAffineInterRowOf() {
  if constexpr (VolumeTypeIndex<T> == 0)
    return ownrWarpAffineInter.u8;
  else if constexpr (VolumeTypeIndex<T> == 1)
    return ownrWarpAffineInter.u16;
  else
    return ownrWarpAffineInter.f32;
}
