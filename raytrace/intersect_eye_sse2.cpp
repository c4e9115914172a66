// SSE2 driver of the eye-ray cast: 4 x 4 tiles, and per tile one 4-ray packet
// for each row and octant present, all rays starting at one eye point.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "raytrace/intersect.h"
#include "raytrace/intersect_nearest_packet.h"

namespace {

using packet::NearestResult;
using packet::PacketRow;

// The laneMask rays of one row, from the eye. Pointers are at the row's first
// ray and aligned.
void ownIntersectEyeBlock4x1(const float eye[3], const float* const dir[3],
                             const TriangleAccel* accel, const BoundBox* box, const KDNode* root,
                             const packet::HitRow& out, int octant, __m128 laneMask) {
  PacketRow rows[1];
  packet::SetOrigins(&rows[0], _mm_set1_ps(eye[0]), _mm_set1_ps(eye[1]), _mm_set1_ps(eye[2]));
  packet::SetDirections(&rows[0], _mm_load_ps(dir[0]), _mm_load_ps(dir[1]), _mm_load_ps(dir[2]));
  const __m128 dist[1] = {_mm_load_ps(out.dist)};
  const __m128 lanes[1] = {laneMask};
  NearestResult<1> res;
  if (packet::NearestPacket<1, false>(rows, *box, accel, root, octant, dist, lanes, &res))
    packet::StoreMerged(out, res, laneMask);
}

}  // namespace

Status ownIntersectEyeBlock4_j4(const float eye[3], const float* const dir[3], const BoundBox* box,
                                const TriangleAccel* accel, const KDNode* root, float* dist,
                                float* const hit[2], int32_t* trngl, int width, int height) {
  // The size comes first: an empty block writes nothing, trngl included.
  if (width < 1 || height < 1) return StatusOk;
  packet::PrefillTriangles(trngl, static_cast<ptrdiff_t>(width) * height);
  const ptrdiff_t w = width;
  packet::ForEachTile(width, height, [&](ptrdiff_t first) {
    if (!packet::TileHasRoom(dist, first, w)) return;
    const packet::TileOctants t = packet::OctantsOfTile(dir, first, w);
    for (int o = t.lo; o <= t.hi; ++o)
      for (int r = 0; r < 4; ++r) {
        const __m128 lanes = packet::RowLanes(t, r, o);
        if (!packet::Any(lanes)) continue;
        const ptrdiff_t i = first + r * w;
        const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
        ownIntersectEyeBlock4x1(eye, rowDir, accel, box, root, packet::HitRowAt(dist, hit, trngl, i),
                                o, lanes);
      }
  });
  return StatusOk;
}
