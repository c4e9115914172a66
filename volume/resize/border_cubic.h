// Border strips of the cubic resize: the destination rows and columns whose
// taps leave the interior of the source plane (tap index i < 1 or i > size - 3),
// computed with taps clamped to its edge.
//
// Strips of the region (counts in CubicBorderStrips): top rows (the first T1 with
// i = -1, then i = 0), bottom rows (i = srcH - 2, then the last B1 with i >=
// srcH - 1), left and right columns likewise, on the interior rows only;
// corners belong to the top and bottom rows. yOff, xIdx and the weights are the
// full tables of the region; src is row 0 of a source plane, dst the region's
// first pixel; steps count elements and may be negative or zero.
//
// For sources of three or more samples along an axis the collapsed tap patterns
// of each strip are summed in their fixed orders. A source of one or two
// samples along an axis has no interior there, and every tap of that axis is
// clamped on its own, so nothing outside the plane is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "volume/resize/resize_buffer.h"

// Values a border buffer holds for one source plane: width (T + B) + (L + R)
// (height - T - B), in the order top rows, bottom rows, left columns, right
// columns (each column's interior rows consecutive).
inline int64_t CubicBorderCount(int32_t width, int32_t height, int32_t T, int32_t B, int32_t L,
                                int32_t R) {
  return int64_t(width) * (T + B) + int64_t(L + R) * (int64_t(height) - T - B);
}

// Whether the border values of a plane fit one border buffer of the cubic
// carve-up, 32 (width + height) floats. Otherwise (in-plane enlargements above
// about 11) the driver computes the border pixels straight from the source.
inline bool CubicBorderFitsBuffer(int32_t width, int32_t height, int32_t T, int32_t B, int32_t L,
                                  int32_t R) {
  return CubicBorderCount(width, height, T, B, L, R) <= 32 * (int64_t(width) + height);
}

// Border values of one source plane into buf (CubicBorderCount values).
template <class V>
void CalcBorderCubic(const V* src, float* buf, int32_t srcStep, int32_t srcW, int32_t srcH,
                     int32_t width, int32_t height, const int32_t* yOff, const int32_t* xIdx,
                     const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1,
                     int32_t L1, int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R);

// Border pixels of one destination plane from the border buffers of source
// planes i - 1 .. i + 2 (repeats allowed): ((w0 b0 + w1 b1) + w2 b2) + w3 b3,
// 8u and 16u rounded in double. The first-group counts do not change the result.
template <class V>
void DepBorderCubic(V* dst, int32_t dstStep, int32_t width, int32_t height,
                    const CubicWeights* w, const float* buf0, const float* buf1,
                    const float* buf2, const float* buf3, int32_t T1, int32_t B1, int32_t L1,
                    int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R);

// The same pixels computed straight from the four source planes (rows 0 of the
// planes of taps i - 1 .. i + 2) with the same arithmetic as a border pass
// followed by the blend: serves regions whose border values exceed the
// capacity of a border buffer.
template <class V>
void DepBorderCubicDirect(V* dst, int32_t dstStep, int32_t width, int32_t height,
                          const CubicWeights* w, const V* const planes[4], int32_t srcStep,
                          int32_t srcW, int32_t srcH, const int32_t* yOff, const int32_t* xIdx,
                          const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1,
                          int32_t L1, int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R);

// The border pass and the direct blend for planes whose row offsets overflow
// int32: yIdx holds source row indices, rows are addressed in ptrdiff_t.
template <class V>
void CalcBorderCubicByRows(const V* src, float* buf, int32_t srcStep, int32_t srcW, int32_t srcH,
                           int32_t width, int32_t height, const int32_t* yIdx, const int32_t* xIdx,
                           const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1,
                           int32_t L1, int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R);
template <class V>
void DepBorderCubicDirectByRows(V* dst, int32_t dstStep, int32_t width, int32_t height,
                                const CubicWeights* w, const V* const planes[4], int32_t srcStep,
                                int32_t srcW, int32_t srcH, const int32_t* yIdx,
                                const int32_t* xIdx, const CubicWeights* yW,
                                const CubicWeights* xW, int32_t T1, int32_t B1, int32_t L1,
                                int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R);

template <class V>
using CalcBorderCubicKernel = decltype(&CalcBorderCubic<V>);
template <class V>
using DepBorderCubicKernel = decltype(&DepBorderCubic<V>);
template <class V>
using DepBorderCubicDirectKernel = decltype(&DepBorderCubicDirect<V>);

constexpr CalcBorderCubicKernel<uint8_t> ownpr_CalcBorder8plC = &CalcBorderCubic<uint8_t>;
constexpr CalcBorderCubicKernel<uint16_t> ownpr_CalcBorder16plC = &CalcBorderCubic<uint16_t>;
constexpr CalcBorderCubicKernel<float> ownpr_CalcBorder32plC = &CalcBorderCubic<float>;
constexpr DepBorderCubicKernel<uint8_t> ownpr_DepBorder8plC = &DepBorderCubic<uint8_t>;
constexpr DepBorderCubicKernel<uint16_t> ownpr_DepBorder16plC = &DepBorderCubic<uint16_t>;
constexpr DepBorderCubicKernel<float> ownpr_DepBorder32plC = &DepBorderCubic<float>;
