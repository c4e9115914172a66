// The frame every smooth-edge remap kernel shares: the box and the one-pixel
// band around it in the working precision W (float, double for 64f maps), the
// place of a coordinate along one axis, the band weights and the blend of the
// box's edge pixel into the destination with its per-type store.
#pragma once

#include <cstdint>
#include <type_traits>

#include "planar/image.h"
#include "planar/interp/convert.h"

namespace remap_smooth {

// Where a coordinate lies along one axis: in a band (before or after the box)
// with the box's edge index and the distance to it, or inside with its
// truncation and distance 0.
template <class W>
struct AxisPlace {
  int32_t edge;
  W dist;
  bool band;
};

// One axis of the box (first .. last, inclusive) and its band, in W.
template <class W>
struct SmoothAxis {
  W outerLo, lo, hi, outerHi;
  int32_t first, last;

  // Within the band's outer edges, both included; false for a NaN.
  bool Reaches(W v) const { return v >= outerLo && v <= outerHi; }

  // v has passed Reaches().
  AxisPlace<W> Place(W v) const {
    if (v < lo) return {first, lo - v, true};
    if (v > hi) return {last, v - hi, true};
    // lo <= v <= hi < 2^31: the truncation is in range.
    return {static_cast<int32_t>(v), W(0), false};
  }
};

// Integer bounds converted once per call. Doubles hold them exactly. As floats
// the inside bounds are rounded inward (integers above 2^24 are not all
// floats), so no point counted inside lies past the box, and the outer bounds
// sit at most one pixel beyond the inside ones, so every band distance is in
// (0, 1]; below 2^24 both are the plain conversions of first, last, first - 1
// and last + 1.
template <class W>
inline SmoothAxis<W> SmoothAxisOf(int32_t first, int32_t last) {
  if constexpr (std::is_same_v<W, double>) {
    return {double(first - 1), double(first), double(last), double(last + 1), first, last};
  } else {
    const float lo = planar::FloatAtLeast(first), hi = planar::FloatAtMost(last);
    return {planar::FloatAtLeast(double(lo) - 1.0), lo, hi,
            planar::FloatAtMost(double(hi) + 1.0), first, last};
  }
}

// Element c of destination pixel i from a kernel's row pointers: the row of
// an interleaved layout, one row per plane of a planar one.
template <class T, class L>
inline T& DstAt(T* const* rows, int32_t i, int c) {
  if constexpr (L::kPlanar) {
    return planar::DstElement<T, L>(rows, i, c);
  } else {
    return planar::DstElement<T, L>(rows[0], i, c);
  }
}

template <class W>
struct BandWeights {
  W src, dst;
};

// At least one axis in a band. The forms are fixed, each rounding included:
// x band 1 - dx and dx; y band dy and 1 - dy; a corner (1 - dx)(1 - dy) and
// one minus that.
template <class W>
inline BandWeights<W> BandWeightsOf(const AxisPlace<W>& px, const AxisPlace<W>& py) {
  const W one(1);
  if (!py.band) return {one - px.dist, px.dist};
  if (!px.band) {
    const W wDst = py.dist;
    return {one - wDst, wDst};
  }
  const W wSrc = (one - px.dist) * (one - py.dist);
  return {wSrc, one - wSrc};
}

// s weighted by w.src plus d by w.dst, two products and one sum in W, stored
// by the type's rule: floats as they are; 8u and 16u plus 0.5 in double,
// truncated; 16s half away from zero. The weights are not negative and sum to
// about 1, so the value stays in the type's range.
template <class T, class W>
inline T BlendStore(T s, T d, const BandWeights<W>& w) {
  const W v = W(s) * w.src + W(d) * w.dst;
  if constexpr (std::is_floating_point_v<T>) {
    return v;
  } else if constexpr (std::is_unsigned_v<T>) {
    return static_cast<T>(planar::TruncToInt(double(v) + 0.5));
  } else {
    return static_cast<T>(v > W(0) ? planar::TruncToInt(double(v) + 0.5)
                                   : planar::TruncToInt(double(v) - 0.5));
  }
}

}  // namespace remap_smooth
