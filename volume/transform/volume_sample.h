// Sample conversions and voxel addressing shared by the volume remap and warp
// kernels (scalar forms; the SSE2 kernels reach the same bits with vector
// instructions). Voxel (x, y, z) of a plane-pointer volume is element
// x + y * step of planes[z], step in elements; offsets are formed in ptrdiff_t.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

template <class T>
inline const T* VoxelRow(const T* const* planes, int32_t step, int32_t y, int32_t z) {
  return planes[z] + static_cast<ptrdiff_t>(y) * step;
}

// Nearest integer, ties to even: the processor's default rounding, which the
// library never changes. The value must lie inside the int32 range.
inline int32_t RoundHalfEven(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }

// Exact copy of a voxel: the 32 bits of a float, a NaN's payload included.
template <class T>
inline T CopySample(const T* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

template <class T>
constexpr bool kIntegerSample = std::is_integral_v<T>;

template <class T>
inline T SaturateSample(int32_t v) {
  constexpr int32_t hi = std::numeric_limits<T>::max();
  return T(v < 0 ? 0 : (v > hi ? hi : v));
}

// A convex combination of samples: integers round to the nearest, ties to
// even, and need no saturation; floats are stored as computed.
template <class T>
inline T LinearSampleOf(float v) {
  if constexpr (kIntegerSample<T>)
    return T(RoundHalfEven(v));
  else
    return v;
}
