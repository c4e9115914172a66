// The volume affine warp driver shared by zylrWarpAffine_{8u,16u,32f}_C1PV:
// argument checks in their order, the forward matrix test, the inverse, the
// hand-off of single-plane sources to the planar warp, the boxes, the mode
// adaptation, the slice kernel from ownrWarpAffineInter and the split of the
// destination planes over threads.
#pragma once

#include <cstdint>

#include "planar/image.h"
#include "planar/warp/warp.h"
#include "volume/transform/plane_split.h"
#include "volume/transform/warp_slices.h"
#include "zylr.h"

// A one-channel planar affine warp of the driver's sample type (the planar
// engine's zyliWarpAffine_<T>_C1R).
template <class T>
using PlaneWarp = Status (*)(const T* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                             T* dst, int32_t dstStep, ImageRect dstRoi,
                             const AffineMatrix2x3* matrix, int32_t interpolation);

// StatusBadCoefficients unless rows 1 and 2 of the 3 x 3 part differ in at
// least one pair of 2 x 2 products; a NaN falls on the accepting side.
Status WarpRowsIndependent(const AffineMatrix3x4& a);

// The inverse of the forward map; StatusBadCoefficients, back untouched, when
// the determinant lies in (-1e-10, 1e-10) (absolute; a NaN passes).
Status ownrGetInverseMatrix(const AffineMatrix3x4* forward, BackMatrix3x4* back);

// The destination box of dstVoi, not cut: x1 = x + width - 1, and alike; a
// last index past INT32_MAX (no row can hold it) is held at INT32_MAX.
VolumeBox WarpDestinationBox(Cuboid dstVoi);

// A thread's part of the destination box: the planes of its share, the x and
// y bounds unchanged; z1 < z0 for an empty share.
VolumeBox WarpShareBox(VolumeBox dst, const PlaneShare& s);

// Steps are in bytes. A one-plane source goes to planeWarp with plane 0 and
// rows 0 and 1 of the matrix, column 3 as the translation, when dstVoi.z is
// 0 (StatusNoOverlap otherwise, nothing written); its status is returned.
template <class T>
Status ownrWarpAffineVolume(PlaneWarp<T> planeWarp, const T* const* pSrc, VolumeSize srcSize,
                            int32_t srcStep, Cuboid srcVoi, T* const* pDst, int32_t dstStep,
                            Cuboid dstVoi, const AffineMatrix3x4* coeffs, int32_t interpolation);
