// The smooth-edge kernel template and its inside paths, declared for the
// named members (remap_smooth.h) and the body (smooth_kernel.h). Files that
// name members see no body, so each member comes from its family's file.
#pragma once

#include <cstdint>

// One body over the family's inside path (smooth_kernel.h).
template <template <class, class> class Family, class T, class L>
void RemapSmooth(const void* src, int32_t srcStep, void* dst, int32_t dstStep, const void* xMap,
                 int32_t xMapStep, const void* yMap, int32_t yMapStep, int32_t width,
                 int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xLast,
                 int32_t yLast);

// The inside paths, one per family.
template <class T, class L>
class SmoothNearest;  // smooth_nearest_linear.h
template <class T, class L>
class SmoothLinear;  // smooth_nearest_linear.h
template <class T, class L>
class SmoothCubic;  // smooth_cubic.h
template <class T, class L>
class SmoothCatmullRom;  // smooth_window.h
template <class T, class L>
class SmoothLanczos3;  // smooth_window.h
