// Polygon helpers shared by the clip to the caller's box and the patch cut.
#pragma once

#include <cstdint>

// Room for one clip or cut pass: each edge adds at most two crossings.
constexpr int32_t kPolygonCapacity = 32;
// Crossing vertices one triangle's clip can make: two per edge, three passes of
// at most nine edges.
constexpr int32_t kClipCrossings = 54;

// Positions of the smallest and the largest vertex on `axis` (c >= 3): among
// the first three ties go to the earlier vertex, later ones replace only when
// strictly beyond.
void SAHPolygonExtremeVertices(const float* const* v, int32_t c, int axis, int32_t* lo,
                               int32_t* hi);

// Geometry gives a patch at most nine corners; rounding can give more. Such a
// polygon keeps its extreme vertices (so its box is unchanged) and as many of
// the others, in order, as fit. Returns the new count.
int32_t SAHLimitPolygon(const float** v, int32_t c);
