// Border strips of the linear resize: the destination rows and columns whose
// taps leave the source plane, computed with taps clamped to its edge.
//
// Strips: `top` rows with tap index -1, `bottom` rows with index >= srcH - 1,
// `left` and `right` columns likewise; corners belong to the top and bottom
// rows. width and height are the whole region's counts; yOff, xIdx and the
// weights are the full tables of the region. src is row 0 of a source plane,
// dst the region's first pixel; steps count elements and may be negative.
#pragma once

#include <cstddef>
#include <cstdint>

#include "volume/resize/linear_traits.h"

// Border buffer of one source plane. Every top row is source row 0 resampled
// in x, so one row stands for all of them; likewise the bottom rows, the left
// and the right columns. In this order, each present only when its count is
// positive: top row (width), bottom row (width), left column (interior rows),
// right column (interior rows). At most 2 (width + height) values, whatever
// the enlargement.
struct LinearBorderLayout {
  ptrdiff_t top, bottom, left, right;  // element offsets in the buffer
  ptrdiff_t count;                      // values used
};

inline LinearBorderLayout MakeLinearBorderLayout(int32_t width, int32_t height, int32_t top,
                                                 int32_t bottom, int32_t left, int32_t right) {
  const ptrdiff_t rows = ptrdiff_t(height) - top - bottom;
  LinearBorderLayout l;
  l.top = 0;
  l.bottom = l.top + (top > 0 ? width : 0);
  l.left = l.bottom + (bottom > 0 ? width : 0);
  l.right = l.left + (left > 0 ? rows : 0);
  l.count = l.right + (right > 0 ? rows : 0);
  return l;
}

// Resamples one source plane at the border positions into buf.
template <class T>
void CalcBorderLinear(const T* src, LinearBorder<T>* buf, int32_t srcStep, int32_t srcW,
                      int32_t srcH, int32_t width, int32_t height, const int32_t* yOff,
                      const int32_t* xIdx, const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                      int32_t top, int32_t bottom, int32_t left, int32_t right);

// Blends the border buffers of source planes i (buf0) and i + 1 (buf1) with
// the plane's z weight into the border pixels of one destination plane.
template <class T>
void DepBorderLinear(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                     const LinearBorder<T>* buf0, const LinearBorder<T>* buf1, int32_t top,
                     int32_t bottom, int32_t left, int32_t right);

// One border row blended along z, dst[k] from b0[k] and b1[k]: the long rows
// of the top and bottom strips. No alignment needed.
template <class T>
void BorderRowBlendScalar(T* dst, int32_t n, LinearYWeight<T> w, const LinearBorder<T>* b0,
                          const LinearBorder<T>* b1);
template <class T>
void BorderRowBlendSse2(T* dst, int32_t n, LinearYWeight<T> w, const LinearBorder<T>* b0,
                        const LinearBorder<T>* b1);

// Border pixels of a destination plane resized from one source plane alone.
template <class T>
void CalcBorderLinear2D(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcW,
                        int32_t srcH, int32_t width, int32_t height, const int32_t* yOff,
                        const int32_t* xIdx, const LinearYWeight<T>* yW,
                        const LinearXWeight<T>* xW, int32_t top, int32_t bottom, int32_t left,
                        int32_t right);

// The same passes for planes whose row offsets overflow int32: yIdx holds
// source row indices, and rows are addressed as src + index * srcStep.
template <class T>
void CalcBorderLinearByRows(const T* src, LinearBorder<T>* buf, int32_t srcStep, int32_t srcW,
                            int32_t srcH, int32_t width, int32_t height, const int32_t* yIdx,
                            const int32_t* xIdx, const LinearYWeight<T>* yW,
                            const LinearXWeight<T>* xW, int32_t top, int32_t bottom, int32_t left,
                            int32_t right);
template <class T>
void CalcBorderLinear2DByRows(const T* src, T* dst, int32_t srcStep, int32_t dstStep,
                              int32_t srcW, int32_t srcH, int32_t width, int32_t height,
                              const int32_t* yIdx, const int32_t* xIdx, const LinearYWeight<T>* yW,
                              const LinearXWeight<T>* xW, int32_t top, int32_t bottom,
                              int32_t left, int32_t right);

template <class T>
using CalcBorderLinearKernel = decltype(&CalcBorderLinear<T>);
template <class T>
using DepBorderLinearKernel = decltype(&DepBorderLinear<T>);
template <class T>
using CalcBorderLinear2DKernel = decltype(&CalcBorderLinear2D<T>);

constexpr CalcBorderLinearKernel<uint8_t> ownpr_CalcBorder8plL = &CalcBorderLinear<uint8_t>;
constexpr CalcBorderLinearKernel<uint16_t> ownpr_CalcBorder16plL = &CalcBorderLinear<uint16_t>;
constexpr CalcBorderLinearKernel<float> ownpr_CalcBorder32plL = &CalcBorderLinear<float>;
constexpr DepBorderLinearKernel<uint8_t> ownpr_DepBorder8plL = &DepBorderLinear<uint8_t>;
constexpr DepBorderLinearKernel<uint16_t> ownpr_DepBorder16plL = &DepBorderLinear<uint16_t>;
constexpr DepBorderLinearKernel<float> ownpr_DepBorder32plL = &DepBorderLinear<float>;
constexpr CalcBorderLinear2DKernel<uint8_t> ownpi_CalcBorder8plL = &CalcBorderLinear2D<uint8_t>;
constexpr CalcBorderLinear2DKernel<uint16_t> ownpi_CalcBorder16plL =
    &CalcBorderLinear2D<uint16_t>;
constexpr CalcBorderLinear2DKernel<float> ownpi_CalcBorder32plL = &CalcBorderLinear2D<float>;
