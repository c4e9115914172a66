// SSE2 single-precision Lagrange point interpolators: the weights of each axis
// as one four-lane polynomial; one-element pixels and planes sum the window
// with its rows side by side, pixels of three or four channels with the
// channels side by side. Other pixel shapes run the scalar twin.
#include <emmintrin.h>

#include "planar/interp/cubic_sse2.h"
#include "planar/interp/lagrange_point.h"

namespace planar {

using namespace cubic_sse2;

void LagrangePixel32fSse2(const float* pTap, int32_t srcStep, int32_t pixelStride, float* pDst,
                          int32_t nChannels, float fx, float fy) {
  const bool single = pixelStride == 1 && nChannels == 1;
  const bool three = pixelStride == 3 && nChannels == 3;
  const bool four = pixelStride == 4 && (nChannels == 3 || nChannels == 4);
  if (!single && !three && !four)
    return LagrangePixel32fScalar(pTap, srcStep, pixelStride, pDst, nChannels, fx, fy);
  const __m128 wx = Weights4(fx), wy = Weights4(fy);
  if (single) {
    *pDst = CubicElement(pTap, srcStep, wx, wy);
    return;
  }
  const __m128 bx[4] = {Splat<0>(wx), Splat<1>(wx), Splat<2>(wx), Splat<3>(wx)};
  const __m128 by[4] = {Splat<0>(wy), Splat<1>(wy), Splat<2>(wy), Splat<3>(wy)};
  if (three)
    StoreChannels<3>(pDst, CubicChannels<3>(pTap, srcStep, bx, by));
  else if (nChannels == 4)
    StoreChannels<4>(pDst, CubicChannels<4>(pTap, srcStep, bx, by));
  else
    StoreChannels<3>(pDst, CubicChannels<4>(pTap, srcStep, bx, by));
}

void LagrangePlane32fSse2(const float* const* pSrcPlane, int32_t srcStep, int32_t tapOffset,
                          float* const* pDstRow, int32_t dstX, int32_t nPlanes, float fx,
                          float fy) {
  const __m128 wx = Weights4(fx), wy = Weights4(fy);
  for (int32_t p = 0; p < nPlanes; ++p)
    pDstRow[p][dstX] = CubicElement(ByteOffset(pSrcPlane[p], tapOffset), srcStep, wx, wy);
}

}  // namespace planar
