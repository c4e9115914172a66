// The planar remap driver: checks in their fixed order, the small-image
// fallback, the clip into the box, one kernel from the table, one call.
#include <algorithm>
#include <cassert>

#include "planar/remap/remap.h"
#include "planar/remap/remap_tables.h"

// Turns one remap request into one kernel call, with RemapPlane in charge. It validates the
// arguments, splits the smooth-edge flag from the mode, lets RemapFallbackMode lower the mode to
// what the image size allows, and has RemapClip produce an inclusive box. The flag picks the
// table, while sample type, layout and lowered mode pick the slot. This function only marks empty
// slots: the driver compares a slot with its address and returns an error instead of calling it.
void ownpi_RemapNotBuilt(const void*, int32_t, void*, int32_t, const void*, int32_t, const void*,
                         int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t) {
  assert(!"the driver never calls a slot that is not built");
}

// The tests run from the widest window down, so one mode can fall through several of them. On a 3
// x 8 image Lanczos-3 becomes cubic and then linear; on 5 x 8 it stops at cubic. The whole image
// counts, not the region of interest, because a window may read pixels outside the region.
int32_t RemapFallbackMode(int32_t mode, ImageSize srcSize) {
  const int32_t m = std::min(srcSize.width, srcSize.height);
  if (m < 6 && mode == InterLanczos3) mode = InterCubic;
  if (m < 4 && (mode == InterCubic || mode == InterCatmullRom)) mode = InterLinear;
  // Linear needs two pixels along each axis, so a single row or column leaves only nearest.
  if (m == 1) mode = InterNearest;
  return mode;
}

// Both corners are inclusive. In an image 10 wide, a region at x = 6 with width 8 is cut to 4
// columns, so x1 = 6 + 4 - 1 = 9.
ImageBox RemapClip(ImageSize srcSize, ImageRect srcRoi) {
  // The minimum comes before the sum, so nothing overflows.
  return {srcRoi.x, srcRoi.y,
          srcRoi.x + std::min(srcRoi.width, srcSize.width - srcRoi.x) - 1,
          srcRoi.y + std::min(srcRoi.height, srcSize.height - srcRoi.y) - 1};
}

namespace {

// RemapModeIndex relies on this filter: a mode of 3 would otherwise give 3 / 2 = 1 and run as
// linear.
bool RemapModeAccepted(int32_t mode) {
  return mode == InterNearest || mode == InterLinear || mode == InterCubic ||
         mode == InterCatmullRom || mode == InterLanczos3;
}

// Mode index within a block: 0 nearest, 1 linear, 2 cubic, 3 Catmull-Rom, 4 Lanczos-3.
int RemapModeIndex(int32_t mode) { return mode == InterLanczos3 ? 4 : mode / 2; }

template <class P>
bool AllSet(const P* planes, int n) {
  for (int p = 0; p < n; ++p)
    if (planes[p] == nullptr) return false;
  return true;
}

}  // namespace

// Every return before the kernel call leaves the destination untouched, and the order of the tests
// decides which status a call with several errors gets.
template <class T, class L>
Status RemapPlane(planar::SrcArg<T, L> src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                  const RemapMapOf<T>* xMap, int32_t xMapStep, const RemapMapOf<T>* yMap,
                  int32_t yMapStep, planar::DstArg<T, L> dst, int32_t dstStep, ImageSize dstSize,
                  int32_t interpolation) {
  if (src == nullptr || dst == nullptr || xMap == nullptr || yMap == nullptr)
    return StatusNullPointer;
  if (srcSize.width <= 0 || srcSize.height <= 0) return StatusBadSize;
  if (srcRoi.x < 0 || srcRoi.y < 0 || srcRoi.width <= 0 || srcRoi.height <= 0) return StatusBadSize;
  if (dstSize.width <= 0 || dstSize.height <= 0) return StatusBadSize;
  // The flag comes off first, so a mode is judged alike with or without it.
  const bool smooth = (interpolation & InterSmoothEdge) != 0;
  const int32_t mode = interpolation & ~InterSmoothEdge;
  if (!RemapModeAccepted(mode)) return StatusBadInterpolation;
  if (srcStep <= 0 || dstStep <= 0 || xMapStep <= 0 || yMapStep <= 0) return StatusBadStep;
  // From here on at least one column and one row of the region lie in the image, which RemapClip
  // needs to return a box that is not empty.
  if (srcRoi.x >= srcSize.width || srcRoi.y >= srcSize.height) return StatusRoiOutsideImage;
  const int32_t run = RemapFallbackMode(mode, srcSize);
  if constexpr (L::kPlanar) {
    // For planar layouts the first null test covered only the arrays themselves; their entries are
    // read here, after all the other argument checks.
    if (!AllSet(src, L::kPlanes)) return StatusNullPointer;
    if (!AllSet(dst, L::kPlanes)) return StatusNullPointer;
  }
  const ImageBox box = RemapClip(srcSize, srcRoi);
  const RemapTable& table = smooth ? ownpi_RemapSFunc : ownpi_RemapFunc;
  // The slot follows the lowered mode, not the requested one. Cubic on 8u C4 is block 8 and index
  // 2, so slot 5 * 8 + 2 = 42.
  const RemapKernel kernel = table[kRemapModes * RemapBlock<T, L>() + RemapModeIndex(run)];
  if (kernel == &ownpi_RemapNotBuilt) return StatusBadInterpolation;

  // The plane-pointer arrays go to the kernel as the caller gave them; kernels
  // only read them.
  void* dstArg;
  if constexpr (L::kPlanar) {
    // The array's entries are const to the driver, and a void pointer cannot carry that, so the
    // cast drops it.
    dstArg = const_cast<T**>(dst);
  } else {
    dstArg = dst;
  }
  // The source pointer is not moved to the region, because map positions count from the image's
  // pixel (0, 0); the box alone limits them.
  kernel(src, srcStep, dstArg, dstStep, xMap, xMapStep, yMap, yMapStep, dstSize.width,
         dstSize.height, box.x0, box.y0, box.x1, box.y1, srcSize.width - 1, srcSize.height - 1);
  return StatusOk;
}

// remap.h takes the address of each of these instances, but the body is only here, so a new type
// or layout needs its own line.
template RemapDriverFn<uint8_t, planar::C1> RemapPlane<uint8_t, planar::C1>;
template RemapDriverFn<uint8_t, planar::C3> RemapPlane<uint8_t, planar::C3>;
template RemapDriverFn<uint8_t, planar::AC4> RemapPlane<uint8_t, planar::AC4>;
template RemapDriverFn<uint8_t, planar::P3> RemapPlane<uint8_t, planar::P3>;
template RemapDriverFn<uint8_t, planar::C4> RemapPlane<uint8_t, planar::C4>;
template RemapDriverFn<uint8_t, planar::P4> RemapPlane<uint8_t, planar::P4>;
template RemapDriverFn<uint16_t, planar::C1> RemapPlane<uint16_t, planar::C1>;
template RemapDriverFn<uint16_t, planar::C3> RemapPlane<uint16_t, planar::C3>;
template RemapDriverFn<uint16_t, planar::AC4> RemapPlane<uint16_t, planar::AC4>;
template RemapDriverFn<uint16_t, planar::P3> RemapPlane<uint16_t, planar::P3>;
template RemapDriverFn<uint16_t, planar::C4> RemapPlane<uint16_t, planar::C4>;
template RemapDriverFn<uint16_t, planar::P4> RemapPlane<uint16_t, planar::P4>;
template RemapDriverFn<int16_t, planar::C1> RemapPlane<int16_t, planar::C1>;
template RemapDriverFn<int16_t, planar::C3> RemapPlane<int16_t, planar::C3>;
template RemapDriverFn<int16_t, planar::AC4> RemapPlane<int16_t, planar::AC4>;
template RemapDriverFn<int16_t, planar::P3> RemapPlane<int16_t, planar::P3>;
template RemapDriverFn<int16_t, planar::C4> RemapPlane<int16_t, planar::C4>;
template RemapDriverFn<int16_t, planar::P4> RemapPlane<int16_t, planar::P4>;
template RemapDriverFn<float, planar::C1> RemapPlane<float, planar::C1>;
template RemapDriverFn<float, planar::C3> RemapPlane<float, planar::C3>;
template RemapDriverFn<float, planar::AC4> RemapPlane<float, planar::AC4>;
template RemapDriverFn<float, planar::P3> RemapPlane<float, planar::P3>;
template RemapDriverFn<float, planar::C4> RemapPlane<float, planar::C4>;
template RemapDriverFn<float, planar::P4> RemapPlane<float, planar::P4>;
template RemapDriverFn<double, planar::C1> RemapPlane<double, planar::C1>;
template RemapDriverFn<double, planar::C3> RemapPlane<double, planar::C3>;
template RemapDriverFn<double, planar::AC4> RemapPlane<double, planar::AC4>;
template RemapDriverFn<double, planar::P3> RemapPlane<double, planar::P3>;
template RemapDriverFn<double, planar::C4> RemapPlane<double, planar::C4>;
template RemapDriverFn<double, planar::P4> RemapPlane<double, planar::P4>;
