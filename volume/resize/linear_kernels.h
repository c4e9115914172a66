// Kernels of the linear volume resize: row (x) and column (y) resampling, the
// plane passes that chain them with a two-row cache, the depth (z) blends, and
// the clamped border strips. 8u runs in fixed point (Q14 weights, Q6 values in
// between), 16u and 32f in float.
//
// Each vector kernel has a scalar twin with the same signature and the same
// results to the bit; the named members (ownpi_..., ownpr_..., ownr...) are the
// ones the resize driver calls.
//
// Common preconditions (the driver guarantees them, nothing is checked here):
// - counts are not negative; a count of 0 writes nothing;
// - every tap of an interior column or row lies inside the source plane
//   (0 <= index <= size - 2);
// - row buffers and intermediate rows start on 16-byte boundaries; final
//   destinations may have any alignment.
#pragma once

#include <cstdint>

#include "volume/resize/linear_traits.h"

// ---- Row kernels: one source row resampled in x -------------------------
// out[k] from srcRow[xIdx[k]] and srcRow[xIdx[k] + 1] with the k-th x weight.
// out must be 16-byte aligned.
template <class T>
using RowLinearKernel = void (*)(const T* srcRow, int32_t n, const int32_t* xIdx,
                                 const LinearXWeight<T>* w, LinearInter<T>* out);

template <class T>
void RowLinearScalar(const T* srcRow, int32_t n, const int32_t* xIdx,
                     const LinearXWeight<T>* w, LinearInter<T>* out);
template <class T>
void RowLinearSse2(const T* srcRow, int32_t n, const int32_t* xIdx,
                   const LinearXWeight<T>* w, LinearInter<T>* out);

constexpr RowLinearKernel<uint8_t> ownpi_RowLinear8pl = &RowLinearSse2<uint8_t>;
constexpr RowLinearKernel<uint16_t> ownpi_RowLinear16pl = &RowLinearSse2<uint16_t>;
constexpr RowLinearKernel<float> ownpi_RowLinear32pl = &RowLinearSse2<float>;

// ---- Column kernels: two resampled rows blended in y --------------------
// D is the output type: int16_t (8u Q6 to Q6), uint8_t (Q6 to levels),
// uint16_t (float to 16u levels), float. r0 and r1 must be 16-byte aligned.
template <class D>
using ColLinearKernel = void (*)(D* dst, int32_t n, ColWeight<D> w, const ColInput<D>* r0,
                                 const ColInput<D>* r1);

template <class D>
void ColLinearScalar(D* dst, int32_t n, ColWeight<D> w, const ColInput<D>* r0,
                     const ColInput<D>* r1);
template <class D>
void ColLinearSse2(D* dst, int32_t n, ColWeight<D> w, const ColInput<D>* r0,
                   const ColInput<D>* r1);

constexpr ColLinearKernel<int16_t> ownpi_ColLinearR16pl = &ColLinearSse2<int16_t>;
constexpr ColLinearKernel<uint8_t> ownpi_ColLinear8pl = &ColLinearSse2<uint8_t>;
constexpr ColLinearKernel<uint16_t> ownpi_ColLinear16pl = &ColLinearSse2<uint16_t>;
constexpr ColLinearKernel<float> ownpi_ColLinear32pl = &ColLinearSse2<float>;

// ---- Plane passes --------------------------------------------------------
// Interior of one plane: src is row 0 of the source plane, yOff/xIdx and the
// weights are already advanced to the first interior row and column; width
// and height are the interior counts, both at least 1. The three-axis pass
// writes an intermediate plane (interRowStep elements per row, rows 16-byte
// aligned); the two-axis pass writes final pixels (dstStep in elements).
template <class T>
void ownrResizeLinearPlane(const T* src, LinearInter<T>* inter, int32_t srcStep,
                           int32_t interRowStep, int32_t width, int32_t height,
                           const int32_t* yOff, const int32_t* xIdx, const LinearYWeight<T>* yW,
                           const LinearXWeight<T>* xW, LinearInter<T>* rowBuf0,
                           LinearInter<T>* rowBuf1);
template <class T>
void ownResizeLinearPlane2(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                           int32_t height, const int32_t* yOff, const int32_t* xIdx,
                           const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                           LinearInter<T>* rowBuf0, LinearInter<T>* rowBuf1);

// The same passes for planes whose row offsets overflow int32: yIdx holds
// source row indices, and rows are addressed as src + index * srcStep.
template <class T>
void ownrResizeLinearPlaneByRows(const T* src, LinearInter<T>* inter, int32_t srcStep,
                                 int32_t interRowStep, int32_t width, int32_t height,
                                 const int32_t* yIdx, const int32_t* xIdx,
                                 const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                                 LinearInter<T>* rowBuf0, LinearInter<T>* rowBuf1);
template <class T>
void ownResizeLinearPlane2ByRows(const T* src, T* dst, int32_t srcStep, int32_t dstStep,
                                 int32_t width, int32_t height, const int32_t* yIdx,
                                 const int32_t* xIdx, const LinearYWeight<T>* yW,
                                 const LinearXWeight<T>* xW, LinearInter<T>* rowBuf0,
                                 LinearInter<T>* rowBuf1);

template <class T>
using PlaneLinearPass = void (*)(const T*, LinearInter<T>*, int32_t, int32_t, int32_t, int32_t,
                                 const int32_t*, const int32_t*, const LinearYWeight<T>*,
                                 const LinearXWeight<T>*, LinearInter<T>*, LinearInter<T>*);
template <class T>
using PlaneLinearPass2 = void (*)(const T*, T*, int32_t, int32_t, int32_t, int32_t,
                                  const int32_t*, const int32_t*, const LinearYWeight<T>*,
                                  const LinearXWeight<T>*, LinearInter<T>*, LinearInter<T>*);

constexpr PlaneLinearPass<uint8_t> ownrResize8plL = &ownrResizeLinearPlane<uint8_t>;
constexpr PlaneLinearPass<uint16_t> ownrResize16plL = &ownrResizeLinearPlane<uint16_t>;
constexpr PlaneLinearPass<float> ownrResize32plL = &ownrResizeLinearPlane<float>;
constexpr PlaneLinearPass2<uint8_t> ownResize8plL2 = &ownResizeLinearPlane2<uint8_t>;
constexpr PlaneLinearPass2<uint16_t> ownResize16plL2 = &ownResizeLinearPlane2<uint16_t>;
constexpr PlaneLinearPass2<float> ownResize32plL2 = &ownResizeLinearPlane2<float>;

// ---- Depth blends --------------------------------------------------------
// Interior pixels of one destination plane from the intermediate planes of
// source planes i (plane0) and i + 1 (plane1); dst is the first interior
// pixel, dstStep in elements, plane rows 16-byte aligned.
template <class T>
using DepLinearKernel = void (*)(T* dst, int32_t dstStep, int32_t width, int32_t height,
                                 LinearYWeight<T> w, const LinearInter<T>* plane0,
                                 const LinearInter<T>* plane1, int32_t interRowStep);

template <class T>
void DepLinearScalar(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                     const LinearInter<T>* plane0, const LinearInter<T>* plane1,
                     int32_t interRowStep);
template <class T>
void DepLinearSse2(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                   const LinearInter<T>* plane0, const LinearInter<T>* plane1,
                   int32_t interRowStep);

constexpr DepLinearKernel<uint8_t> ownpr_DepLinear8pl = &DepLinearSse2<uint8_t>;
constexpr DepLinearKernel<uint16_t> ownpr_DepLinear16pl = &DepLinearSse2<uint16_t>;
constexpr DepLinearKernel<float> ownpr_DepLinear32pl = &DepLinearSse2<float>;
