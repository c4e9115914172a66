// Resize preparation: the prelude every resize driver runs first, the context it
// derives, and the per-axis coordinate helpers the table builders share.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "zylr.h"

// Filled by the prelude, read by the driver that called it; one call's lifetime.
// The centre of destination voxel d of an axis maps back to the source
// coordinate (d + 0.5) * inv + off of that axis.
struct ResizeContext {
  double invX, invY, invZ;  // 1 / factor
  double offX, offY, offZ;  // (0 - shift) / factor
  int32_t x0, y0, z0;       // first destination column, row, plane written
  int32_t x1, y1, z1;       // exclusive ends
  int32_t width, height, depth;  // x1 - x0, y1 - y0, z1 - z0
};
static_assert(offsetof(ResizeContext, offX) == 24, "ResizeContext layout");
static_assert(offsetof(ResizeContext, x0) == 48, "ResizeContext layout");
static_assert(offsetof(ResizeContext, width) == 72, "ResizeContext layout");
#if defined(__i386__)
static_assert(sizeof(ResizeContext) == 84, "ResizeContext is 84 bytes on x86");
#else
static_assert(sizeof(ResizeContext) == 88, "ResizeContext is 84 bytes plus tail padding");
#endif

// Validates what the six resize drivers have in common, in the documented
// order, and derives ctx. pSrc/pDst are only tested for null. Any status but
// StatusOk means nothing may be written. NaN or infinite factors or shifts give
// StatusEmptyResult; bounds are compared in double and never wrap.
Status ownrPreludeToResize(const void* pSrc, VolumeSize srcSize, Cuboid srcVoi, const void* pDst,
                           Cuboid dstVoi, double xFactor, double yFactor, double zFactor,
                           double xShift, double yShift, double zShift, int32_t interpolation,
                           const void* pBuffer, ResizeContext* ctx);

// Modes the volume resize accepts: 1, 2, 4, 5, 6, 7, no flag bits.
inline bool IsResizeInterpolation(int32_t interpolation) {
  return interpolation == InterNearest || interpolation == InterLinear ||
         (interpolation >= InterCubic && interpolation <= InterBCCubic);
}

// Table family a mode uses; selects the work-buffer layout.
enum class ResizeFamily : int32_t { Nearest = 0, Linear = 1, Cubic = 2 };

// Precondition: IsResizeInterpolation(interpolation).
inline ResizeFamily ResizeFamilyOf(int32_t interpolation) {
  if (interpolation == InterNearest) return ResizeFamily::Nearest;
  if (interpolation == InterLinear) return ResizeFamily::Linear;
  return ResizeFamily::Cubic;
}

// Source coordinate c(d) = (d + 0.5) * inv + off of destination position d,
// clamped into the source volume [0, size]. For well-conditioned input c lies
// there already; tiny factors (infinite inverses, NaN) land on an edge instead
// of giving indices outside the volume.
inline double ResizeSourceCoord(int32_t d, double inv, double off, int32_t size) {
  const double c = (d + 0.5) * inv + off;
  if (!(c >= 0.0)) return 0.0;  // also NaN
  if (c > size) return size;
  return c;
}

// Nearest source index trunc(c(d) - 1e-10), kept inside 0 .. size - 1 (the far
// edge of a volume of interest that reaches the volume's end would give size).
inline int32_t ResizeNearestIndex(int32_t d, double inv, double off, int32_t size) {
  const double t = ResizeSourceCoord(d, inv, off, size) - 1e-10;
  if (!(t >= 0.0)) return 0;
  if (t >= size - 1) return size - 1;
  return static_cast<int32_t>(t);
}

// Clamp for the linear and cubic tap coordinate c' = c - 0.5, measured from the
// first sample centre: kept in [-0.5, size - 0.5] (NaN to -0.5) before floor()
// and the conversion to int32, so the tap index stays in -1 .. size - 1.
inline double ClampResizeTapCoord(double cPrime, int32_t size) {
  if (!(cPrime >= -0.5)) return -0.5;
  if (cPrime > size - 0.5) return size - 0.5;
  return cPrime;
}

// Tap index i = floor(c') and fraction f = c' - i in [0, 1) of a clamped c'.
struct ResizeTap {
  int32_t i;
  double f;
};
inline ResizeTap ResizeTapOf(double clampedCPrime) {
  const double fl = std::floor(clampedCPrime);
  return ResizeTap{static_cast<int32_t>(fl), clampedCPrime - fl};
}
