// Scalar row cubic interpolators: one point at a time through the steps of
// row_cubic_step.h. They are the twins the SSE2 kernels are checked against,
// and the path of pixel shapes the vector code does not cover.
#include "planar/interp/row_cubic.h"

#include "planar/interp/row_cubic_step.h"

namespace {

// Every kernel below ends up here, with its pixel shape turned into run-time numbers: src and dst
// are arrays of plane pointers, and an interleaved image is an array of one. The box is built once
// per row by the caller, so the loop only tests and samples.
template <class T>
void ScalarRow(const T* const* src, int32_t step, T* const* dst, const float* xs,
               const float* ys, int32_t count, const row_cubic::BoxF& box, int32_t xLast,
               int32_t yLast, int stride, int channels, int planes) {
  for (int32_t i = 0; i < count; ++i) {
    const float x = xs[i], y = ys[i];
    // A point outside the box leaves destination pixel i as it was. The index still advances, so
    // point i + 1 lands in pixel i + 1 and the output is never compacted.
    if (!row_cubic::Inside(box, x, y)) continue;
    row_cubic::CubicPoint(src, step, dst, i, x, y, xLast, yLast, stride, channels, planes);
  }
}

// Interleaved layouts pass their single plane as a one-entry array.
template <class T, class L>
const T* const* Planes(planar::SrcArg<T, L> const& src) {
  // The argument is taken by reference because the interleaved branch returns its address; a
  // by-value copy would be gone on return. The result is valid only while the caller's own
  // variable lives.
  if constexpr (L::kPlanar)
    return src;
  else
    return &src;
}
template <class T, class L>
T* const* Planes(planar::DstArg<T, L> const& dst) {
  if constexpr (L::kPlanar)
    return dst;
  else
    return &dst;
}

}  // namespace

// Stride and written channels travel separately because a pixel may be wider than what is written,
// as with AC4.
template <class T, class L>
void RowCubicScalar(planar::SrcArg<T, L> src, int32_t srcStep,
                    planar::DstArg<T, L> dst, const float* xs, const float* ys,
                    int32_t count, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax,
                    int32_t xLast, int32_t yLast) {
  ScalarRow<T>(Planes<T, L>(src), srcStep, Planes<T, L>(dst), xs, ys, count,
               row_cubic::MakeBox(xMin, yMin, xMax, yMax), xLast, yLast, L::kStride,
               L::kWritten, L::kPlanes);
}

template <class T>
void RowCubicPixelScalar(const T* src, int32_t srcStep, T* dst, const float* xs,
                         const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                         int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                         int32_t stride, int32_t channels) {
  // The addresses of the by-value parameters serve as one-entry plane arrays, which live until
  // this call returns.
  ScalarRow<T>(&src, srcStep, &dst, xs, ys, count, row_cubic::MakeBox(xMin, yMin, xMax, yMax),
               xLast, yLast, stride, channels, 1);
}

template <class T>
void RowCubicPlaneScalar(const T* const* src, int32_t srcStep, T* const* dst, const float* xs,
                         const float* ys, int32_t count, int32_t xMin, int32_t yMin,
                         int32_t xMax, int32_t yMax, int32_t xLast, int32_t yLast,
                         int32_t planes) {
  // Each plane is a single-channel image with stride 1, so only the number of planes varies.
  ScalarRow<T>(src, srcStep, dst, xs, ys, count, row_cubic::MakeBox(xMin, yMin, xMax, yMax),
               xLast, yLast, 1, 1, planes);
}

// Explicitly instantiating these records instantiates the kernels.
template <class T>
struct ScalarLayoutKernels {
  static constexpr RowCubicKernel<T, planar::C1> kC1 = &RowCubicScalar<T, planar::C1>;
  static constexpr RowCubicKernel<T, planar::C3> kC3 = &RowCubicScalar<T, planar::C3>;
  static constexpr RowCubicKernel<T, planar::C4> kC4 = &RowCubicScalar<T, planar::C4>;
  static constexpr RowCubicKernel<T, planar::AC4> kAC4 = &RowCubicScalar<T, planar::AC4>;
  static constexpr RowCubicKernel<T, planar::P3> kP3 = &RowCubicScalar<T, planar::P3>;
  static constexpr RowCubicKernel<T, planar::P4> kP4 = &RowCubicScalar<T, planar::P4>;
};
// The template bodies exist only in this source file, so another sample type needs its own line
// here or its callers will not link.
template struct ScalarLayoutKernels<uint8_t>;
template struct ScalarLayoutKernels<uint16_t>;
template struct ScalarLayoutKernels<float>;

template <class T>
struct ScalarShapeKernels {
  static constexpr RowCubicPixelKernel<T> kPixel = &RowCubicPixelScalar<T>;
  static constexpr RowCubicPlaneKernel<T> kPlane = &RowCubicPlaneScalar<T>;
};
// The run-time shapes are instantiated for fewer sample types than the layouts: uint8_t has none
// here.
template struct ScalarShapeKernels<uint16_t>;
template struct ScalarShapeKernels<float>;
