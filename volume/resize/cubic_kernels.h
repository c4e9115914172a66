// Kernels of the cubic volume resize (modes 4 to 7, all sample types): the
// weight generators, row (x) and column (y) resampling, the plane pass that
// chains them with a four-row cache, and the depth (z) blends. All arithmetic
// is float; 8u and 16u are rounded (+ 0.5000001f, truncated, saturated) only
// when a destination sample is stored.
//
// Each vector kernel has a scalar twin with the same signature and the same
// results to the bit; the named members are the ones the driver calls.
//
// Common preconditions (the driver guarantees them, nothing is checked here):
// - counts are not negative; a count of 0 writes nothing;
// - every tap of an interior column or row lies inside the source plane
//   (1 <= index <= size - 3), so taps index - 1 .. index + 2 are readable;
// - CubicWeights tables, row buffers and intermediate rows start on 16-byte
//   boundaries; final destinations may have any alignment.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "volume/resize/linear_traits.h"
#include "volume/resize/resize_buffer.h"

// ---- Weight generators -------------------------------------------------------
// out[k] = the weights of taps i - 1 .. i + 2 for the fraction frac[k]; n <= 0
// writes nothing. out must be 16-byte aligned (CubicWeights is).
using CubicWeightKernel = void (*)(const float* frac, int32_t n, CubicWeights* out);

// The polynomial pair of one mode, evaluated in double at a = |distance|.
struct CubicPolynomials {
  double (*inner)(double a);  // a < 1
  double (*outer)(double a);  // 1 <= a < 2
};
template <const CubicPolynomials& P>
void CubicWeightsOf(const float* frac, int32_t n, CubicWeights* out);

extern const CubicPolynomials kLagrangeCubic;    // InterCubic
extern const CubicPolynomials kBSplineCubic;     // InterBSpline: B = 1, C = 0
extern const CubicPolynomials kCatmullRomCubic;  // InterCatmullRom: B = 0, C = 1/2
extern const CubicPolynomials kBCCubic;          // InterBCCubic: B = 1/2, C = 3/10

constexpr CubicWeightKernel ownpi_Cubic0Kernel = &CubicWeightsOf<kLagrangeCubic>;
constexpr CubicWeightKernel ownpi_Cubic1Kernel = &CubicWeightsOf<kBSplineCubic>;
constexpr CubicWeightKernel ownpi_Cubic2Kernel = &CubicWeightsOf<kCatmullRomCubic>;
constexpr CubicWeightKernel ownpi_Cubic3Kernel = &CubicWeightsOf<kBCCubic>;

// Indexed by interpolation - InterCubic.
constexpr std::array<CubicWeightKernel, 4> kCubicWeightKernels = {
    ownpi_Cubic0Kernel, ownpi_Cubic1Kernel, ownpi_Cubic2Kernel, ownpi_Cubic3Kernel};
static_assert(kCubicWeightKernels.size() == InterBCCubic - InterCubic + 1,
              "one weight kernel per cubic mode");

// ---- Row kernels: one source row resampled in x ------------------------------
// out[k] from srcRow[xIdx[k] - 1 .. xIdx[k] + 2] with w[k]. Columns in groups of
// four are summed (p0 + p1) + (p2 + p3), the last n mod 4 as (p0 + p2) + (p1 + p3).
template <class T>
using RowCubicKernel = void (*)(const T* srcRow, int32_t n, const int32_t* xIdx,
                                const CubicWeights* w, float* out);
template <class T>
void RowCubicScalar(const T* srcRow, int32_t n, const int32_t* xIdx, const CubicWeights* w,
                    float* out);
template <class T>
void RowCubicSse2(const T* srcRow, int32_t n, const int32_t* xIdx, const CubicWeights* w,
                  float* out);

constexpr RowCubicKernel<uint8_t> ownpi_RowCubic8pl = &RowCubicSse2<uint8_t>;
constexpr RowCubicKernel<uint16_t> ownpi_RowCubic16pl = &RowCubicSse2<uint16_t>;
constexpr RowCubicKernel<float> ownpi_RowCubic32pl = &RowCubicSse2<float>;

// ---- Column kernel: four resampled rows blended in y -------------------------
// dst[k] = (r0[k] w0 + r1[k] w1) + (r2[k] w2 + r3[k] w3). Rows and dst aligned.
using ColCubicKernel = void (*)(float* dst, int32_t n, const CubicWeights* w, const float* r0,
                                const float* r1, const float* r2, const float* r3);
void ColCubicScalar(float* dst, int32_t n, const CubicWeights* w, const float* r0,
                    const float* r1, const float* r2, const float* r3);
void ColCubicSse2(float* dst, int32_t n, const CubicWeights* w, const float* r0, const float* r1,
                  const float* r2, const float* r3);

constexpr ColCubicKernel ownpi_ColCubic32pl = &ColCubicSse2;

// ---- Plane pass ----------------------------------------------------------------
// Interior of one source plane into a float intermediate plane: src is row 0 of
// the source plane, yOff/xIdx and the weights already advanced to the first
// interior row and column; width and height are the interior counts, both at
// least 1. Each source row is resampled once per pass.
template <class T>
void ownrResizeCubicPlane(const T* src, float* inter, int32_t srcStep, int32_t interRowStep,
                          int32_t width, int32_t height, const int32_t* yOff, const int32_t* xIdx,
                          const CubicWeights* yW, const CubicWeights* xW, float* rowBuf0,
                          float* rowBuf1, float* rowBuf2, float* rowBuf3);

// The same pass for planes whose row offsets overflow int32: yIdx holds source
// row indices, and rows are addressed as src + index * srcStep in ptrdiff_t.
template <class T>
void ownrResizeCubicPlaneByRows(const T* src, float* inter, int32_t srcStep, int32_t interRowStep,
                                int32_t width, int32_t height, const int32_t* yIdx,
                                const int32_t* xIdx, const CubicWeights* yW,
                                const CubicWeights* xW, float* rowBuf0, float* rowBuf1,
                                float* rowBuf2, float* rowBuf3);

template <class T>
using PlaneCubicPass = decltype(&ownrResizeCubicPlane<T>);

constexpr PlaneCubicPass<uint8_t> ownrResize8plC = &ownrResizeCubicPlane<uint8_t>;
constexpr PlaneCubicPass<uint16_t> ownrResize16plC = &ownrResizeCubicPlane<uint16_t>;
constexpr PlaneCubicPass<float> ownrResize32plC = &ownrResizeCubicPlane<float>;

// ---- Depth blends --------------------------------------------------------------
// Interior pixels of one destination plane from the intermediate planes of
// source planes i - 1 .. i + 2: v = (a w0 + b w1) + (c w2 + d w3), then 8u and
// 16u + 0.5000001f, truncated and saturated. dst is the first interior pixel,
// dstStep in elements; plane rows 16-byte aligned; planes may repeat.
template <class T>
using DepCubicKernel = void (*)(T* dst, int32_t dstStep, int32_t width, int32_t height,
                                const CubicWeights* w, const float* plane0, const float* plane1,
                                const float* plane2, const float* plane3, int32_t interRowStep);
template <class T>
void DepCubicScalar(T* dst, int32_t dstStep, int32_t width, int32_t height,
                    const CubicWeights* w, const float* plane0, const float* plane1,
                    const float* plane2, const float* plane3, int32_t interRowStep);
template <class T>
void DepCubicSse2(T* dst, int32_t dstStep, int32_t width, int32_t height, const CubicWeights* w,
                  const float* plane0, const float* plane1, const float* plane2,
                  const float* plane3, int32_t interRowStep);

constexpr DepCubicKernel<uint8_t> ownpr_DepCubic8pl = &DepCubicSse2<uint8_t>;
constexpr DepCubicKernel<uint16_t> ownpr_DepCubic16pl = &DepCubicSse2<uint16_t>;
constexpr DepCubicKernel<float> ownpr_DepCubic32pl = &DepCubicSse2<float>;

// The four-slot window of taps i - 1 .. i + 2 (rows of a plane pass, source
// planes of the driver) after an advance of m >= 1: slot j takes slot j + m, so
// the 4 - m kept entries move into their new roles without copying and slots
// 4 - m .. 3 are free to be refilled.
template <class Slot>
inline void RotateCubicWindow(Slot* slots, int m) {
  std::rotate(slots, slots + (m & 3), slots + 4);
}

// ---- Scalar steps shared by the kernels and their vector twins -----------------

// One cubic tap sum in the group order and in the tail order of the row kernel.
inline float CubicSumGrouped(float p0, float p1, float p2, float p3) {
  return (p0 + p1) + (p2 + p3);
}
inline float CubicSumTail(float p0, float p1, float p2, float p3) { return (p0 + p2) + (p1 + p3); }

// Rounding of a blended value into a destination sample: the interior adds
// the float 0.5000001f, the border strips the double 0.5000001; both truncate
// toward zero and saturate. 32f stores the value as it is.
template <class T>
struct CubicRounding;
template <>
struct CubicRounding<uint8_t> {
  static uint8_t Interior(float v) {
    const int32_t t = TruncToInt(v + kRoundF);
    return uint8_t(t < 0 ? 0 : (t > 255 ? 255 : t));
  }
  static uint8_t Border(float v) {
    const double d = double(v) + kRoundD;
    if (!(d > 0.0)) return 0;
    if (d >= 255.0) return 255;
    return uint8_t(int32_t(d));
  }
};
template <>
struct CubicRounding<uint16_t> {
  static uint16_t Interior(float v) { return RoundInterior16(v); }
  static uint16_t Border(float v) { return RoundBorder16(v); }
};
template <>
struct CubicRounding<float> {
  static float Interior(float v) { return v; }
  static float Border(float v) { return v; }
};
