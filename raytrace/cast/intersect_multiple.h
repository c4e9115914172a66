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

// SSE2 twin: 4 x 4 tiles, packets of 8 or 4 rays sharing one direction octant,
// no traversal tolerance; a ray never takes again any of its last four hits.
// Preconditions: width and height multiples of 4; dir[0..2], dist, hit[0..1]
// and trngl 16-byte aligned (VectorPathFitsEye). Hits near triangle edges and
// split planes, and the last bits of distances and weights, may differ from
// the scalar kernel.
Status ownIntersectMultipleBlock4_j4(const float eye[3], const float* const dir[3],
                                     const BoundBox* box, const TriangleAccel* accel,
                                     const KDNode* root, float* dist, float* const hit[2],
                                     int32_t* trngl, int width, int height, int depth);
