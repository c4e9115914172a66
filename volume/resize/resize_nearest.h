// Nearest-neighbour plane kernels and the per-type record the nearest mode
// body takes its kernels from.
#pragma once

#include <cstdint>

#include "volume/resize/plane_copy.h"

// Fills height rows of width samples of a destination region: dst[y * dstStep
// + x] = src[yOff[y] + xIdx[x]]. src is row 0 of the source plane, steps and
// offsets in elements. Every yOff[y] + xIdx[x] must address the source plane.
// The 32f form moves 32-bit words, so every bit pattern survives.
void ownResize8plN(const uint8_t* src, uint8_t* dst, int32_t dstStep, int32_t width,
                   int32_t height, const int32_t* yOff, const int32_t* xIdx);
void ownResize16plN(const uint16_t* src, uint16_t* dst, int32_t dstStep, int32_t width,
                    int32_t height, const int32_t* yOff, const int32_t* xIdx);
void ownResize32plN(const uint32_t* src, uint32_t* dst, int32_t dstStep, int32_t width,
                    int32_t height, const int32_t* yOff, const int32_t* xIdx);

template <class W>
using NearestPlaneKernel = void (*)(const W*, W*, int32_t, int32_t, int32_t, const int32_t*,
                                    const int32_t*);
template <class T>
using PlaneCopyKernel = Status (*)(const T*, int, T*, int, ImageSize);

// Kernels of the nearest mode per stored sample type; Word is what the gather moves.
template <class T>
struct NearestTraits;
template <>
struct NearestTraits<uint8_t> {
  using Word = uint8_t;
  static constexpr NearestPlaneKernel<Word> nearestPlane = &ownResize8plN;
  static constexpr PlaneCopyKernel<uint8_t> planeCopy = &zyliCopy_8u_C1R;
};
template <>
struct NearestTraits<uint16_t> {
  using Word = uint16_t;
  static constexpr NearestPlaneKernel<Word> nearestPlane = &ownResize16plN;
  static constexpr PlaneCopyKernel<uint16_t> planeCopy = &zyliCopy_16u_C1R;
};
template <>
struct NearestTraits<float> {
  using Word = uint32_t;
  static constexpr NearestPlaneKernel<Word> nearestPlane = &ownResize32plN;
  static constexpr PlaneCopyKernel<float> planeCopy = &zyliCopy_32f_C1R;
};
