// Ray-block casting: the scalar kernels behind the intersection exports and the
// rule that picks the vector path.
//
// Planes are row-major width x height arrays without a row step; a 3-vector per
// ray is three planes x, y, z. The scalar kernels take any size and alignment
// and write nothing when width or height is below 1.
#pragma once

#include <cstdint>

#include "zylr.h"

using IntersectBlockKernel = Status (*)(const float* const org[3], const float* const dir[3],
                                        const BoundBox* box, const TriangleAccel* accel,
                                        const KDNode* root, float* dist, float* const hit[2],
                                        int32_t* trngl, int width, int height);
using IntersectEyeBlockKernel = Status (*)(const float eye[3], const float* const dir[3],
                                           const BoundBox* box, const TriangleAccel* accel,
                                           const KDNode* root, float* dist, float* const hit[2],
                                           int32_t* trngl, int width, int height);
using IntersectAnyBlockKernel = Status (*)(const float point[3], const float* const dir[3],
                                           const TriangleAccel* accel, const KDNode* root,
                                           int32_t* occluder, int32_t* mask, int width,
                                           int height);

// Nearest hit, one origin per ray.
Status ownIntersectBlock(const float* const org[3], const float* const dir[3], const BoundBox* box,
                         const TriangleAccel* accel, const KDNode* root, float* dist,
                         float* const hit[2], int32_t* trngl, int width, int height);

// Nearest hit, every ray from `eye`.
Status ownIntersectEyeBlock(const float eye[3], const float* const dir[3], const BoundBox* box,
                            const TriangleAccel* accel, const KDNode* root, float* dist,
                            float* const hit[2], int32_t* trngl, int width, int height);

// Any hit on the segments point .. point + dir; inactive rays have mask < 0.
Status ownIntersectAnyBlock(const float point[3], const float* const dir[3],
                            const TriangleAccel* accel, const KDNode* root, int32_t* occluder,
                            int32_t* mask, int width, int height);

// SSE2 drivers of the three casts, same arguments as the scalar kernels.
// Preconditions: width and height multiples of 4, every streamed plane 16-byte
// aligned (VectorPathFits*). Results may differ from the scalar kernels near
// triangle edges and split planes, and in the last bits of dist and weights.
Status ownIntersectBlock4_j4(const float* const org[3], const float* const dir[3],
                             const BoundBox* box, const TriangleAccel* accel, const KDNode* root,
                             float* dist, float* const hit[2], int32_t* trngl, int width,
                             int height);
Status ownIntersectEyeBlock4_j4(const float eye[3], const float* const dir[3], const BoundBox* box,
                                const TriangleAccel* accel, const KDNode* root, float* dist,
                                float* const hit[2], int32_t* trngl, int width, int height);
Status ownIntersectAnyBlock4_j4(const float point[3], const float* const dir[3],
                                const TriangleAccel* accel, const KDNode* root,
                                int32_t* occluder, int32_t* mask, int width, int height);

// The vector path takes a block whose width and height are multiples of 4 and
// whose streamed planes all lie on 16-byte boundaries.
bool VectorPathFits(int width, int height, const void* const* planes, int nPlanes);

bool VectorPathFitsMO(const float* const org[3], const float* const dir[3], const float* dist,
                      float* const hit[2], const int32_t* trngl, int width, int height);
bool VectorPathFitsEye(const float* const dir[3], const float* dist, float* const hit[2],
                       const int32_t* trngl, int width, int height);
bool VectorPathFitsAny(const float* const dir[3], const int32_t* occluder, const int32_t* mask,
                       int width, int height);
