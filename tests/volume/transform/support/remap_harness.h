// Remap calls over the test volumes, and the whole-destination reference: what
// every destination voxel must hold after a remap (its reference sample where
// the position lies in the box, its previous value elsewhere).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/volume/transform/support/remap_reference.h"
#include "tests/volume/transform/support/volume_fixture.h"
#include "volume/transform/remap_driver.h"
#include "zylr.h"

namespace volume_test {

// Stand-in for the planar engine on one-plane sources: records its arguments
// and answers a chosen status without writing.
template <class T>
struct PlaneRemapSpy {
  static inline int calls = 0;
  static inline Status answer = StatusOk;
  static inline const T* src = nullptr;
  static inline ImageSize srcSize{};
  static inline int32_t srcStep = 0, xMapStep = 0, yMapStep = 0, dstStep = 0, mode = 0;
  static inline ImageRect roi{};
  static inline const float *xMap = nullptr, *yMap = nullptr;
  static inline T* dst = nullptr;
  static inline ImageSize dstSize{};

  static void Reset(Status s = StatusOk) {
    calls = 0;
    answer = s;
  }
  static Status Remap(const T* s, ImageSize ss, int32_t st, ImageRect r, const float* x, int32_t xs,
                      const float* y, int32_t ys, T* d, int32_t ds, ImageSize dsz, int32_t m) {
    ++calls;
    src = s, srcSize = ss, srcStep = st, roi = r, xMap = x, xMapStep = xs, yMap = y, yMapStep = ys,
    dst = d, dstStep = ds, dstSize = dsz, mode = m;
    return answer;
  }
};

// The driver on a whole test volume.
template <class T>
Status Remap(const SourceVolume<T>& src, Cuboid voi, RemapMaps& maps, DestVolume<T>& dst,
             int32_t mode) {
  return ownrRemapVolume<T>(&PlaneRemapSpy<T>::Remap, src.planes(), src.size(), src.stepBytes(),
                            voi, maps.x.planes(), maps.y.planes(), maps.z.planes(),
                            maps.stepBytes(), dst.planes(), dst.stepBytes(), dst.size(), mode);
}

// The export of a sample type.
template <class T>
using RemapExport = Status (*)(const T* const*, VolumeSize, int32_t, Cuboid, const float* const*,
                               const float* const*, const float* const*, int32_t, T* const*,
                               int32_t, VolumeSize, int32_t);
template <class T>
constexpr RemapExport<T> RemapExportOf() {
  if constexpr (std::is_same_v<T, uint8_t>)
    return &zylrRemap_8u_C1PV;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return &zylrRemap_16u_C1PV;
  else
    return &zylrRemap_32f_C1PV;
}

// The export on whole test volumes.
template <class T>
Status RemapThroughExport(const SourceVolume<T>& src, Cuboid voi, RemapMaps& maps,
                          DestVolume<T>& dst, int32_t mode) {
  return RemapExportOf<T>()(src.planes(), src.size(), src.stepBytes(), voi, maps.x.planes(),
                            maps.y.planes(), maps.z.planes(), maps.stepBytes(), dst.planes(),
                            dst.stepBytes(), dst.size(), mode);
}

inline Cuboid WholeVolume(VolumeSize s) { return Cuboid{0, 0, 0, s.width, s.height, s.depth}; }

// The source box the driver builds from a region whose origin is inside.
inline Box BoxOf(VolumeSize s, Cuboid v) {
  return Box{v.x,
             v.y,
             v.z,
             std::min(v.x + v.width, s.width) - 1,
             std::min(v.y + v.height, s.height) - 1,
             std::min(v.z + v.depth, s.depth) - 1};
}

// Every destination voxel against the reference of the mode the driver runs;
// the destination was filled with sentinel before the call. Returns the first
// disagreement, empty when there is none.
template <class T>
std::string CompareWithReference(const SourceVolume<T>& src, const Box& b, int32_t mode,
                                 const RemapMaps& maps, T sentinel, const DestVolume<T>& after) {
  for (int32_t k = 0; k < after.depth(); ++k)
    for (int32_t j = 0; j < after.height(); ++j)
      for (int32_t i = 0; i < after.width(); ++i) {
        const float x = maps.x.at(i, j, k), y = maps.y.at(i, j, k), z = maps.z.at(i, j, k);
        const T got = after.at(i, j, k);
        std::string where = "voxel (" + std::to_string(i) + ", " + std::to_string(j) + ", " +
                            std::to_string(k) + ") at (" + std::to_string(x) + ", " +
                            std::to_string(y) + ", " + std::to_string(z) + ")";
        if (!Inside(b, x, y, z)) {
          if (std::memcmp(&got, &sentinel, sizeof(T)) != 0)
            return where + ": outside voxel written";
          continue;
        }
        const RefValue ref = ReferenceSample(src, b, mode, x, y, z);
        if (!AgreesWithReference(got, ref, mode))
          return where + ": got " + std::to_string(double(got)) + ", want " +
                 std::to_string(ref.value);
      }
  return std::string();
}

}  // namespace volume_test
