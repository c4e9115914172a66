#include "volume/transform/warp_driver.h"

#include <cmath>
#include <cstdint>

#include "volume/transform/volume_box.h"

namespace {

// Two products count as equal when a is above 1e-200 in magnitude and the
// relative difference is at most 1e-10, or when a is not and b is at most
// 1e-10. Written so that every NaN comparison lands on "unequal".
bool ProductsEqual(double a, double b) {
  if (!(std::fabs(a) <= 1e-200)) return std::fabs((a - b) / a) <= 1e-10;
  return std::fabs(b) <= 1e-10;
}

int32_t LastIndex(int32_t origin, int32_t extent) {
  const int64_t last = int64_t(origin) + extent - 1;
  return last > INT32_MAX ? INT32_MAX : int32_t(last);
}

}  // namespace

Status WarpRowsIndependent(const AffineMatrix3x4& a) {
  if (!ProductsEqual(a.c11 * a.c22, a.c12 * a.c21)) return StatusOk;
  if (!ProductsEqual(a.c10 * a.c22, a.c12 * a.c20)) return StatusOk;
  if (!ProductsEqual(a.c10 * a.c21, a.c11 * a.c20)) return StatusOk;
  return StatusBadCoefficients;
}

Status ownrGetInverseMatrix(const AffineMatrix3x4* forward, BackMatrix3x4* back) {
  const AffineMatrix3x4& a = *forward;
  const double m0 = a.c11 * a.c22 - a.c21 * a.c12;
  const double m1 = a.c22 * a.c10 - a.c12 * a.c20;
  const double m2 = a.c21 * a.c10 - a.c11 * a.c20;
  const double det = (a.c00 * m0 - a.c01 * m1) + a.c02 * m2;
  if (det > -1e-10 && det < 1e-10) return StatusBadCoefficients;
  const double r = 1.0 / det;
  BackMatrix3x4 b;
  b.b00 = m0 * r;
  b.b10 = -m1 * r;
  b.b20 = m2 * r;
  b.b01 = -(a.c01 * a.c22 - a.c21 * a.c02) * r;
  b.b11 = (a.c00 * a.c22 - a.c20 * a.c02) * r;
  b.b21 = -(a.c00 * a.c21 - a.c20 * a.c01) * r;
  b.b02 = (a.c01 * a.c12 - a.c11 * a.c02) * r;
  b.b12 = -(a.c00 * a.c12 - a.c10 * a.c02) * r;
  b.b22 = (a.c00 * a.c11 - a.c10 * a.c01) * r;
  // Translation: minus the 3 x 3 part applied to (c03, c13, c23), summed in
  // this fixed order, b03 = -((b00 c03 + b01 c13) + b02 c23) and alike.
  b.b03 = -((b.b00 * a.c03 + b.b01 * a.c13) + b.b02 * a.c23);
  b.b13 = -((b.b10 * a.c03 + b.b11 * a.c13) + b.b12 * a.c23);
  b.b23 = -((b.b20 * a.c03 + b.b21 * a.c13) + b.b22 * a.c23);
  *back = b;
  return StatusOk;
}

VolumeBox WarpDestinationBox(Cuboid v) {
  return VolumeBox{
      v.x, v.y, v.z, LastIndex(v.x, v.width), LastIndex(v.y, v.height), LastIndex(v.z, v.depth)};
}

VolumeBox WarpShareBox(VolumeBox dst, const PlaneShare& s) {
  VolumeBox share = dst;
  share.z0 = dst.z0 + s.start;
  share.z1 = share.z0 + s.count - 1;
  return share;
}

template <class T>
Status ownrWarpAffineVolume(PlaneWarp<T> planeWarp, const T* const* pSrc, VolumeSize srcSize,
                            int32_t srcStep, Cuboid srcVoi, T* const* pDst, int32_t dstStep,
                            Cuboid dstVoi, const AffineMatrix3x4* coeffs, int32_t interpolation) {
  if (!pSrc || !pDst || !coeffs) return StatusNullPointer;
  if (AnyExtentBelowOne(srcSize)) return StatusBadSize;
  if (RegionIsEmptyOrNegative(srcVoi)) return StatusBadSize;
  if (RegionIsEmptyOrNegative(dstVoi)) return StatusBadSize;
  if (WarpRowsIndependent(*coeffs) != StatusOk) return StatusBadCoefficients;
  if (!IsVolumeMode(interpolation)) return StatusBadInterpolation;

  // One plane: the plane z = 0 maps under rows 0 and 1 with c03 and c13 as
  // the translation; it lands in destination plane 0 only, which the region
  // must contain. The planar engine makes its own checks and adaptation.
  if (srcSize.depth == 1) {
    if (dstVoi.z != 0) return StatusNoOverlap;
    const AffineMatrix2x3 plane{coeffs->c00, coeffs->c01, coeffs->c03,
                                coeffs->c10, coeffs->c11, coeffs->c13};
    return planeWarp(pSrc[0], ImageSize{srcSize.width, srcSize.height}, srcStep,
                     ImageRect{srcVoi.x, srcVoi.y, srcVoi.width, srcVoi.height}, pDst[0], dstStep,
                     ImageRect{dstVoi.x, dstVoi.y, dstVoi.width, dstVoi.height}, &plane,
                     interpolation);
  }

  if (OriginOutside(srcSize, srcVoi)) return StatusVoiOutsideVolume;

  const VolumeBox srcBox = VolumeSourceBox(srcSize, srcVoi);
  const VolumeBox dstBox = WarpDestinationBox(dstVoi);
  const int32_t mode = AdaptVolumeMode(srcSize, interpolation);
  BackMatrix3x4 back;
  if (ownrGetInverseMatrix(coeffs, &back) != StatusOk) return StatusBadCoefficients;
  const VolumeWarpAffineKernel<T> kernel = WarpAffineInterRowOf<T>()[size_t(mode)];
  const int32_t srcStepElements = VolumeElementStep<T>(srcStep);
  RunPlaneShares(
      dstVoi.width, dstVoi.height, dstVoi.depth, PlaneSplitThreads(), [&](const PlaneShare& s) {
        kernel(pSrc, pDst, srcStepElements, dstStep, srcBox, WarpShareBox(dstBox, s), &back);
      });
  return StatusOk;
}

template Status ownrWarpAffineVolume<uint8_t>(PlaneWarp<uint8_t>, const uint8_t* const*, VolumeSize,
                                              int32_t, Cuboid, uint8_t* const*, int32_t, Cuboid,
                                              const AffineMatrix3x4*, int32_t);
template Status ownrWarpAffineVolume<uint16_t>(PlaneWarp<uint16_t>, const uint16_t* const*,
                                               VolumeSize, int32_t, Cuboid, uint16_t* const*,
                                               int32_t, Cuboid, const AffineMatrix3x4*, int32_t);
template Status ownrWarpAffineVolume<float>(PlaneWarp<float>, const float* const*, VolumeSize,
                                            int32_t, Cuboid, float* const*, int32_t, Cuboid,
                                            const AffineMatrix3x4*, int32_t);
