// Scalar Lagrange point interpolators: the single-precision pair (twins of the
// SSE2 members) and the fixed-point pair, both through the steps of the row
// cubic interpolators.
#include "planar/interp/lagrange_point.h"

#include <emmintrin.h>

#include "planar/interp/row_cubic_step.h"

namespace planar {

// Computes one destination pixel from a 4 x 4 window, for interleaved channels or separate planes,
// in single precision or in fixed point. Each interpolator first derives one set of weights per
// axis, then reuses it for every channel or plane. The fixed-point pair passes its fractions
// through FixedPointPosition first, which makes them valid table positions.
int32_t FixedPointPosition(double f) {
  double u = f * CubTabDelta[0];
  // Written as a negated test because NaN fails every ordered comparison; u < 0.0 would let it
  // through to the conversion.
  if (!(u >= 0.0)) u = 0.0;  // NaN too
  // Clamping comes before the conversion, which cannot represent huge values. The limit also keeps
  // the mirrored index 1536 - u from going negative.
  if (u > double(kCubTabLast)) u = double(kCubTabLast);
  // Follows the current SSE rounding mode, by default nearest even: 0.5 becomes 0 and 1.5 becomes
  // 2.
  return _mm_cvtsd_si32(_mm_set_sd(u));
}

void LagrangePixel32fScalar(const float* pTap, int32_t srcStep, int32_t pixelStride,
                            float* pDst, int32_t nChannels, float fx, float fy) {
  const row_cubic::FloatWeights wx = row_cubic::PolynomialWeights(fx);
  const row_cubic::FloatWeights wy = row_cubic::PolynomialWeights(fy);
  // Channels from nChannels up are left untouched in pDst, such as a fourth one when the count is
  // 3.
  for (int32_t c = 0; c < nChannels; ++c)
    pDst[c] = row_cubic::Interpolate(pTap + c, srcStep, pixelStride, wx, wy);
}

void LagrangePlane32fScalar(const float* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                            float* const* pDstRow, int32_t dstX, int32_t nPlanes, float fx,
                            float fy) {
  const row_cubic::FloatWeights wx = row_cubic::PolynomialWeights(fx);
  const row_cubic::FloatWeights wy = row_cubic::PolynomialWeights(fy);
  // One srcStep and one tapOffset serve all planes, so the source planes must share a layout. dstX
  // counts samples, not bytes.
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] = row_cubic::Interpolate(ByteOffset(pSrcPlane[p], tapOffset), srcStep, 1, wx, wy);
}

}  // namespace planar

void ownpi_idInterPoint_C_Pixel_8u(const uint8_t* pTap, int32_t srcStep, int32_t pixelStride,
                                   uint8_t* pDst, int32_t nChannels, double fx, double fy) {
  // A distance of 1.5 gives position 768, midway between taps 1 and 2, where the table's Q14
  // weights are -1024, 9216, 9216, -1024, summing to 16384.
  const row_cubic::Q14Weights wx = row_cubic::TableWeights(planar::FixedPointPosition(fx));
  const row_cubic::Q14Weights wy = row_cubic::TableWeights(planar::FixedPointPosition(fy));
  for (int32_t c = 0; c < nChannels; ++c)
    pDst[c] = row_cubic::Interpolate(pTap + c, srcStep, pixelStride, wx, wy);
}

void ownpi_idInterPoint_C_Plane_8u(const uint8_t* const* pSrcPlane, int32_t srcStep,
                                   int32_t tapOffset, uint8_t* const* pDstRow, int32_t dstX,
                                   int32_t nPlanes, double fx, double fy) {
  const row_cubic::Q14Weights wx = row_cubic::TableWeights(planar::FixedPointPosition(fx));
  const row_cubic::Q14Weights wy = row_cubic::TableWeights(planar::FixedPointPosition(fy));
  // The tap stride is 1 because neighbouring samples of a plane are adjacent.
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] =
        row_cubic::Interpolate(planar::ByteOffset(pSrcPlane[p], tapOffset), srcStep, 1, wx, wy);
}
