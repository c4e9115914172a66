// Volume warp calls over the test volumes: the exports by sample type, the
// driver with a stand-in for the planar warp, and a few forward matrices.
#pragma once

#include <cstdint>

#include "tests/volume/transform/support/remap_harness.h"
#include "tests/volume/transform/support/volume_fixture.h"
#include "tests/volume/transform/support/warp_reference.h"
#include "volume/transform/warp_driver.h"
#include "zylr.h"

namespace volume_test {

// Stand-in for the planar warp on one-plane sources: records its arguments
// and answers a chosen status without writing.
template <class T>
struct PlaneWarpSpy {
  static inline int calls = 0;
  static inline Status answer = StatusOk;
  static inline const T* src = nullptr;
  static inline ImageSize srcSize{};
  static inline int32_t srcStep = 0, dstStep = 0, mode = 0;
  static inline ImageRect srcRoi{}, dstRoi{};
  static inline T* dst = nullptr;
  static inline AffineMatrix2x3 matrix{};

  static void Reset(Status s = StatusOk) {
    calls = 0;
    answer = s;
  }
  static Status Warp(const T* s, ImageSize ss, int32_t st, ImageRect sr, T* d, int32_t ds,
                     ImageRect dr, const AffineMatrix2x3* m, int32_t md) {
    ++calls;
    src = s, srcSize = ss, srcStep = st, srcRoi = sr, dst = d, dstStep = ds, dstRoi = dr;
    matrix = *m, mode = md;
    return answer;
  }
};

// The export of the sample type.
template <class T>
Status WarpExport(const T* const* src, VolumeSize srcSize, int32_t srcStep, Cuboid srcVoi,
                  T* const* dst, int32_t dstStep, Cuboid dstVoi, const AffineMatrix3x4* m,
                  int32_t mode, uint8_t* buffer = nullptr) {
  if constexpr (sizeof(T) == 1)
    return zylrWarpAffine_8u_C1PV(src, srcSize, srcStep, srcVoi, dst, dstStep, dstVoi, m, mode,
                                  buffer);
  else if constexpr (sizeof(T) == 2)
    return zylrWarpAffine_16u_C1PV(src, srcSize, srcStep, srcVoi, dst, dstStep, dstVoi, m, mode,
                                   buffer);
  else
    return zylrWarpAffine_32f_C1PV(src, srcSize, srcStep, srcVoi, dst, dstStep, dstVoi, m, mode,
                                   buffer);
}

template <class T>
Status Warp(const SourceVolume<T>& src, Cuboid srcVoi, DestVolume<T>& dst, Cuboid dstVoi,
            const AffineMatrix3x4& m, int32_t mode) {
  return WarpExport<T>(src.planes(), src.size(), src.stepBytes(), srcVoi, dst.planes(),
                       dst.stepBytes(), dstVoi, &m, mode);
}

// The driver with the spy in place of the planar warp.
template <class T>
Status WarpWithSpy(const T* const* src, VolumeSize srcSize, int32_t srcStep, Cuboid srcVoi,
                   T* const* dst, int32_t dstStep, Cuboid dstVoi, const AffineMatrix3x4* m,
                   int32_t mode) {
  return ownrWarpAffineVolume<T>(&PlaneWarpSpy<T>::Warp, src, srcSize, srcStep, srcVoi, dst,
                                 dstStep, dstVoi, m, mode);
}

inline AffineMatrix3x4 Identity() { return AffineMatrix3x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; }

inline Box DestBoxOf(Cuboid v) {
  return Box{v.x, v.y, v.z, v.x + v.width - 1, v.y + v.height - 1, v.z + v.depth - 1};
}

}  // namespace volume_test
