// SSE2 driver of the eye-ray cast: 4 x 4 tiles, and per tile one 4-ray packet
// for each row and octant present, all rays starting at one eye point.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_nearest_packet.h"

namespace {

// The laneMask rays of one row, from the eye. Pointers are at the row's first
// ray and aligned.
void ownIntersectEyeBlock4x1(const float eye[3], const float* const dir[3],
                             const TriangleAccel* accel, const BoundBox* box, const KDNode* root,
                             const packet::HitRow& out, int octant, __m128 laneMask) {
  packet::NearestRow4x1(_mm_set1_ps(eye[0]), _mm_set1_ps(eye[1]), _mm_set1_ps(eye[2]), dir, accel,
                        box, root, out, octant, laneMask);
}

}  // namespace

Status ownIntersectEyeBlock4_j4(const float eye[3], const float* const dir[3], const BoundBox* box,
                                const TriangleAccel* accel, const KDNode* root, float* dist,
                                float* const hit[2], int32_t* trngl, int width, int height) {
  const ptrdiff_t w = width;
  packet::ForEachNearestTile(dir, dist, trngl, width, height, [&](ptrdiff_t first,
                                                                  const packet::TileOctants& t) {
    packet::ForEachOctantRow(t, [&](int r, int o, __m128 lanes) {
      const ptrdiff_t i = first + r * w;
      const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
      ownIntersectEyeBlock4x1(eye, rowDir, accel, box, root, packet::HitRowAt(dist, hit, trngl, i),
                              o, lanes);
    });
  });
  return StatusOk;
}
