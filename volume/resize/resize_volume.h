// The two volume layouts of the resize drivers: one base pointer with row and
// plane steps (PackedVolume, the C1V forms) or an array of plane pointers with
// one row step (PlaneArrayVolume, the C1PV forms). Steps are in elements here
// (bytes for 8u); every address is formed in ptrdiff_t.
#pragma once

#include <cstddef>
#include <cstdint>

#include "volume/resize/resize_buffer.h"
#include "volume/resize/resize_context.h"

template <class T>
struct PackedVolume {
  T* base;            // voxel (0, 0, 0)
  int32_t step;       // row step, elements
  int32_t planeStep;  // plane step, elements
};

template <class T>
struct PlaneArrayVolume {
  T* const* planes;  // planes[z] is plane z
  int32_t step;      // row step, elements
};

// Layout tags the driver template is written over.
struct LayoutV {
  template <class T>
  using Volume = PackedVolume<T>;
};
struct LayoutPV {
  template <class T>
  using Volume = PlaneArrayVolume<T>;
};

// ResizeZOffset entry of source plane index i (see resize_buffer.h).
template <class T>
inline ResizeZOffset ResizeZEntry(const PackedVolume<T>& v, int32_t i) {
  return v.planeStep == 0 ? 0 : i;
}
template <class T>
inline ResizeZOffset ResizeZEntry(const PlaneArrayVolume<T>&, int32_t i) {
  return i;
}

// Row 0 of the plane a ResizeZOffset entry (or plane index) names.
template <class T>
inline T* PlaneOf(const PackedVolume<T>& v, int32_t entry) {
  return v.base + static_cast<ptrdiff_t>(entry) * v.planeStep;
}
template <class T>
inline T* PlaneOf(const PlaneArrayVolume<T>& v, int32_t entry) {
  return v.planes[entry];
}

// Voxel (x0, y0) of destination plane z0 + k of the run in ctx.
template <class V>
inline auto RegionPlane(const V& v, const ResizeContext& ctx, int32_t k) {
  return PlaneOf(v, ctx.z0 + k) + ctx.x0 + static_cast<ptrdiff_t>(ctx.y0) * v.step;
}

// Whether source row offsets (row index times row step, in elements) fit the
// int32 entries of ResizeYOffset for every row of a plane. When they do not (a
// plane whose rows span more than 2^31 - 1 elements), the drivers keep row
// indices and address each row in ptrdiff_t.
inline bool ResizeRowOffsetsFit(int32_t srcHeight, int32_t stepE) {
  const int64_t span = static_cast<int64_t>(srcHeight - 1) * stepE;
  return span <= INT32_MAX && -span <= INT32_MAX;
}

// Window rule of the linear and cubic modes over ResizeZOffset entries, which
// always ascend: an entry is new when it lies past the last one used, and has
// advanced by at least n planes when e >= last + n. Before the first interior
// plane, last = first entry - 1.
inline bool ResizeWindowIsNew(ResizeZOffset e, ResizeZOffset last) { return e > last; }
inline bool ResizeWindowAdvanced(ResizeZOffset e, ResizeZOffset last, int32_t n) {
  return static_cast<int64_t>(e) >= static_cast<int64_t>(last) + n;
}
