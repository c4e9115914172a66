// Records and layout traits shared by the planar remap and warp engines.
#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <type_traits>

struct ImageSize {
  int32_t width, height;
};

struct ImageRect {
  int32_t x, y, width, height;
};

// Inclusive pixel bounds: first column, first row, last column, last row.
struct ImageBox {
  int32_t x0, y0, x1, y1;
};

static_assert(sizeof(ImageSize) == 8 && offsetof(ImageSize, height) == 4);
static_assert(sizeof(ImageRect) == 16 && offsetof(ImageRect, width) == 8);
static_assert(sizeof(ImageBox) == 16 && offsetof(ImageBox, x1) == 8 && offsetof(ImageBox, y1) == 12);

namespace planar {

// What one pixel is. kStride: elements from one pixel to the next within a row
// (of one plane for the planar layouts); kWritten: elements a kernel writes
// (AC4 never writes alpha); kPlanes: planes behind a plane-pointer array, 1 for
// interleaved layouts; kWarpIndex: the layout's number in a warp type code.
template <int Stride, int Written, int Planes, int WarpIndex>
struct Layout {
  static constexpr int kStride = Stride;
  static constexpr int kWritten = Written;
  static constexpr int kPlanes = Planes;
  static constexpr bool kPlanar = Planes > 1;
  static constexpr int kWarpIndex = WarpIndex;
};

struct C1 : Layout<1, 1, 1, 0> {};
struct C3 : Layout<3, 3, 1, 1> {};
struct AC4 : Layout<4, 3, 1, 2> {};
struct P3 : Layout<1, 1, 3, 3> {};
struct C4 : Layout<4, 4, 1, 4> {};
struct P4 : Layout<1, 1, 4, 5> {};

// Elements of one pixel that a kernel computes: for planar layouts one per plane.
template <class L>
constexpr int kChannels = L::kPlanar ? L::kPlanes : L::kWritten;

// What a kernel takes as source and destination: a pointer to pixel (0, 0), or
// for the planar layouts an array of plane pointers (only read).
template <class T, class L>
using SrcArg = std::conditional_t<L::kPlanar, const T* const*, const T*>;
template <class T, class L>
using DstArg = std::conditional_t<L::kPlanar, T* const*, T*>;

// Box bounds as floats for single-precision position tests. Integers above 2^24
// may not be floats; they are rounded toward the inside of the box, so a float
// position that passes the test lies inside it (exact conversion below 2^24).
struct FloatBox {
  float x0, y0, x1, y1;
};

// The nearest float not below (not above) v; v within the float range.
inline float FloatAtLeast(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}
inline float FloatAtMost(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}
inline FloatBox InwardFloatBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {FloatAtLeast(x0), FloatAtLeast(y0), FloatAtMost(x1), FloatAtMost(y1)};
}

// Row r of a plane whose rows lie step bytes apart; the offset is formed in
// ptrdiff_t, so planes larger than 2 GiB are addressed correctly on x86-64.
template <class T>
inline T* RowAt(T* base, int32_t step, int64_t row) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) +
                              static_cast<ptrdiff_t>(step) * static_cast<ptrdiff_t>(row));
}

// Element c of source pixel (col, row): channel c of an interleaved pixel, or
// pixel (col, row) of plane c.
template <class T, class L>
inline T SampleAt(SrcArg<T, L> src, int32_t step, int32_t col, int32_t row, int c) {
  if constexpr (L::kPlanar) {
    return RowAt(src[c], step, row)[col];
  } else {
    return RowAt(src, step, row)[ptrdiff_t(col) * L::kStride + c];
  }
}

// Element c of pixel k of a destination row (a pointer, or the plane row
// pointers of a planar layout).
template <class T, class L>
inline T& DstElement(DstArg<T, L> dst, int32_t k, int c) {
  if constexpr (L::kPlanar) {
    return dst[c][k];
  } else {
    return dst[ptrdiff_t(k) * L::kStride + c];
  }
}

}  // namespace planar
