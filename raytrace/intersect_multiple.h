// Multiple-hit casting: up to `depth` successive surfaces along each eye ray.
//
// Results are stacked layers of the nearest-hit planes: element (x, y) of
// layer j sits at j * width * height + y * width + x in dist, hit[0], hit[1]
// and trngl. Layer 0 of dist is also the search limit of the first surface;
// later layers search without limit and report the distance from the eye.
#pragma once

#include <cstdint>

#include "zylr.h"

using IntersectMultipleBlockKernel = Status (*)(const float eye[3], const float* const dir[3],
                                                const BoundBox* box, const TriangleAccel* accel,
                                                const KDNode* root, float* dist,
                                                float* const hit[2], int32_t* trngl, int width,
                                                int height, int depth);

// One ray at a time, with a traversal tolerance; a ray never takes again any of
// its last eight hits. Any size and alignment; width, height or depth below 1
// writes nothing.
Status ownIntersectMultipleBlock(const float eye[3], const float* const dir[3],
                                 const BoundBox* box, const TriangleAccel* accel,
                                 const KDNode* root, float* dist, float* const hit[2],
                                 int32_t* trngl, int width, int height, int depth);
