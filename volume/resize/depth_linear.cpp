// Scalar depth blends of the linear resize: two intermediate planes into the
// interior of one destination plane. Twins of the SSE2 kernels.
#include <cstddef>
#include <cstdint>

#include "volume/resize/linear_kernels.h"

namespace {

// The destination type picks the overload: 8u blends int16 intermediates with an integer weight,
// while 16u and 32f blend floats with a float fraction.
inline void DepPixel(uint8_t* d, int16_t a, int16_t b, uint16_t w) { *d = DepStep(a, b, w); }
inline void DepPixel(uint16_t* d, float a, float b, float f) { *d = DepStep16(a, b, f); }
inline void DepPixel(float* d, float a, float b, float f) { *d = BlendDepth(a, b, f); }

}  // namespace

template <class T>
void DepLinearScalar(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                     const LinearInter<T>* plane0, const LinearInter<T>* plane1,
                     int32_t interRowStep) {
  // One weight w applies to the whole plane, as all its pixels share the same z position. A zero
  // width or height writes nothing.
  for (int32_t r = 0; r < height; ++r) {
    // The row number is widened before multiplying so that large planes do not overflow int32;
    // steps are in elements of each pointer's type.
    T* d = dst + ptrdiff_t(r) * dstStep;
    const LinearInter<T>* a = plane0 + ptrdiff_t(r) * interRowStep;
    const LinearInter<T>* b = plane1 + ptrdiff_t(r) * interRowStep;
    for (int32_t k = 0; k < width; ++k) DepPixel(d + k, a[k], b[k], w);
  }
}

// The template body is visible only in this source file, so other units can link to just these
// three sample types.
template void DepLinearScalar<uint8_t>(uint8_t*, int32_t, int32_t, int32_t, uint16_t,
                                       const int16_t*, const int16_t*, int32_t);
template void DepLinearScalar<uint16_t>(uint16_t*, int32_t, int32_t, int32_t, float,
                                        const float*, const float*, int32_t);
template void DepLinearScalar<float>(float*, int32_t, int32_t, int32_t, float, const float*,
                                     const float*, int32_t);
