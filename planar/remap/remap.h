// The planar remap drivers zyliRemap_<T>_<L>R: destination pixel (i, j) gets
// the source sampled at the absolute position (xMap[j][i], yMap[j][i]) when it
// lies in the source region of interest clipped to the image, and keeps its
// value otherwise. Internal (not exported); the volume remap hands single-plane
// sources to the three C1 drivers of 8u, 16u and 32f.
//
// Status zyliRemap_<T>_<L>R(src, srcSize, srcStep, srcRoi, xMap, xMapStep,
//                           yMap, yMapStep, dst, dstStep, dstSize, interpolation)
// src, dst: pixel (0, 0), or for P3 / P4 arrays of plane pointers (only read;
// all planes share the step). Steps in bytes. Maps: float, double for 64f;
// dstSize.height rows of dstSize.width positions. interpolation: InterNearest,
// InterLinear, InterCubic, InterCatmullRom or InterLanczos3, optionally with
// InterSmoothEdge.
//
// Checks, in this order, each returning before anything is written:
//   StatusNullPointer       src, dst, xMap or yMap null
//   StatusBadSize           srcSize, srcRoi or dstSize width/height <= 0; srcRoi.x/y < 0
//   StatusBadInterpolation  mode (flag cleared) not 1, 2, 4, 6 or 16
//   StatusBadStep           any step <= 0
//   StatusRoiOutsideImage   srcRoi.x >= srcSize.width or srcRoi.y >= srcSize.height
//   StatusNullPointer       P3 / P4: a source, then a destination plane pointer null
// Then the mode falls back on small images (Lanczos-3 to cubic below 6 pixels,
// cubic and Catmull-Rom to linear below 4, everything to nearest on a source one
// pixel wide or high), the region is clipped into the image, and the kernel of
// the mode runs. A mode whose kernels are not built yet is answered with
// StatusBadInterpolation after all those steps.
#pragma once

#include <cstdint>
#include <type_traits>

#include "planar/image.h"
#include "planar/remap/remap_kernel.h"
#include "zylr.h"

template <class T, class L>
using RemapDriverFn = Status(planar::SrcArg<T, L> src, ImageSize srcSize, int32_t srcStep,
                             ImageRect srcRoi, const RemapMapOf<T>* xMap, int32_t xMapStep,
                             const RemapMapOf<T>* yMap, int32_t yMapStep,
                             planar::DstArg<T, L> dst, int32_t dstStep, ImageSize dstSize,
                             int32_t interpolation);
template <class T, class L>
using RemapDriver = RemapDriverFn<T, L>*;

// One procedure for all thirty; defined in remap_driver.cpp for the pairs below.
template <class T, class L>
Status RemapPlane(planar::SrcArg<T, L> src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                  const RemapMapOf<T>* xMap, int32_t xMapStep, const RemapMapOf<T>* yMap,
                  int32_t yMapStep, planar::DstArg<T, L> dst, int32_t dstStep, ImageSize dstSize,
                  int32_t interpolation);

constexpr RemapDriver<uint8_t, planar::C1> zyliRemap_8u_C1R = &RemapPlane<uint8_t, planar::C1>;
constexpr RemapDriver<uint8_t, planar::C3> zyliRemap_8u_C3R = &RemapPlane<uint8_t, planar::C3>;
constexpr RemapDriver<uint8_t, planar::AC4> zyliRemap_8u_AC4R = &RemapPlane<uint8_t, planar::AC4>;
constexpr RemapDriver<uint8_t, planar::P3> zyliRemap_8u_P3R = &RemapPlane<uint8_t, planar::P3>;
constexpr RemapDriver<uint8_t, planar::C4> zyliRemap_8u_C4R = &RemapPlane<uint8_t, planar::C4>;
constexpr RemapDriver<uint8_t, planar::P4> zyliRemap_8u_P4R = &RemapPlane<uint8_t, planar::P4>;

constexpr RemapDriver<uint16_t, planar::C1> zyliRemap_16u_C1R = &RemapPlane<uint16_t, planar::C1>;
constexpr RemapDriver<uint16_t, planar::C3> zyliRemap_16u_C3R = &RemapPlane<uint16_t, planar::C3>;
constexpr RemapDriver<uint16_t, planar::AC4> zyliRemap_16u_AC4R =
    &RemapPlane<uint16_t, planar::AC4>;
constexpr RemapDriver<uint16_t, planar::P3> zyliRemap_16u_P3R = &RemapPlane<uint16_t, planar::P3>;
constexpr RemapDriver<uint16_t, planar::C4> zyliRemap_16u_C4R = &RemapPlane<uint16_t, planar::C4>;
constexpr RemapDriver<uint16_t, planar::P4> zyliRemap_16u_P4R = &RemapPlane<uint16_t, planar::P4>;

constexpr RemapDriver<int16_t, planar::C1> zyliRemap_16s_C1R = &RemapPlane<int16_t, planar::C1>;
constexpr RemapDriver<int16_t, planar::C3> zyliRemap_16s_C3R = &RemapPlane<int16_t, planar::C3>;
constexpr RemapDriver<int16_t, planar::AC4> zyliRemap_16s_AC4R = &RemapPlane<int16_t, planar::AC4>;
constexpr RemapDriver<int16_t, planar::P3> zyliRemap_16s_P3R = &RemapPlane<int16_t, planar::P3>;
constexpr RemapDriver<int16_t, planar::C4> zyliRemap_16s_C4R = &RemapPlane<int16_t, planar::C4>;
constexpr RemapDriver<int16_t, planar::P4> zyliRemap_16s_P4R = &RemapPlane<int16_t, planar::P4>;

constexpr RemapDriver<float, planar::C1> zyliRemap_32f_C1R = &RemapPlane<float, planar::C1>;
constexpr RemapDriver<float, planar::C3> zyliRemap_32f_C3R = &RemapPlane<float, planar::C3>;
constexpr RemapDriver<float, planar::AC4> zyliRemap_32f_AC4R = &RemapPlane<float, planar::AC4>;
constexpr RemapDriver<float, planar::P3> zyliRemap_32f_P3R = &RemapPlane<float, planar::P3>;
constexpr RemapDriver<float, planar::C4> zyliRemap_32f_C4R = &RemapPlane<float, planar::C4>;
constexpr RemapDriver<float, planar::P4> zyliRemap_32f_P4R = &RemapPlane<float, planar::P4>;

constexpr RemapDriver<double, planar::C1> zyliRemap_64f_C1R = &RemapPlane<double, planar::C1>;
constexpr RemapDriver<double, planar::C3> zyliRemap_64f_C3R = &RemapPlane<double, planar::C3>;
constexpr RemapDriver<double, planar::AC4> zyliRemap_64f_AC4R = &RemapPlane<double, planar::AC4>;
constexpr RemapDriver<double, planar::P3> zyliRemap_64f_P3R = &RemapPlane<double, planar::P3>;
constexpr RemapDriver<double, planar::C4> zyliRemap_64f_C4R = &RemapPlane<double, planar::C4>;
constexpr RemapDriver<double, planar::P4> zyliRemap_64f_P4R = &RemapPlane<double, planar::P4>;

// Steps of the driver, named for their tests.
// Mode that reaches the kernel choice: the fallback on the whole image's size.
int32_t RemapFallbackMode(int32_t mode, ImageSize srcSize);
// The region of interest clipped to the image; srcRoi.x < width and
// srcRoi.y < height (checked before).
ImageBox RemapClip(ImageSize srcSize, ImageRect srcRoi);

// Block of a (sample type, layout) pair in both kernel tables: per type the
// layouts C1, C3, AC4, P3, C4, P4, with the 8u and 32f C4 / P4 blocks after
// their first four (0-3 8u, 4-7 32f, 8-9 8u, 10-11 32f, 12-17 16u, 18-23 64f,
// 24-29 16s).
template <class L>
constexpr int RemapLayoutIndex() {
  using namespace planar;
  static_assert(std::is_base_of_v<Layout<L::kStride, L::kWritten, L::kPlanes, L::kWarpIndex>, L>);
  return std::is_same_v<L, C1>    ? 0
         : std::is_same_v<L, C3>  ? 1
         : std::is_same_v<L, AC4> ? 2
         : std::is_same_v<L, P3>  ? 3
         : std::is_same_v<L, C4>  ? 4
                                  : 5;
}
template <class T, class L>
constexpr int RemapBlock() {
  constexpr int l = RemapLayoutIndex<L>();
  static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, float> ||
                std::is_same_v<T, uint16_t> || std::is_same_v<T, double> ||
                std::is_same_v<T, int16_t>);
  return std::is_same_v<T, uint8_t>    ? (l < 4 ? l : 4 + l)
         : std::is_same_v<T, float>    ? (l < 4 ? 4 + l : 6 + l)
         : std::is_same_v<T, uint16_t> ? 12 + l
         : std::is_same_v<T, double>   ? 18 + l
                                       : 24 + l;
}
static_assert(RemapBlock<uint8_t, planar::C1>() == 0 && RemapBlock<uint8_t, planar::P3>() == 3 &&
              RemapBlock<float, planar::C1>() == 4 && RemapBlock<uint8_t, planar::C4>() == 8 &&
              RemapBlock<uint8_t, planar::P4>() == 9 && RemapBlock<float, planar::C4>() == 10 &&
              RemapBlock<float, planar::P4>() == 11 && RemapBlock<uint16_t, planar::C1>() == 12 &&
              RemapBlock<double, planar::AC4>() == 20 && RemapBlock<int16_t, planar::P4>() == 29);
