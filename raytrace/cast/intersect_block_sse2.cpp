// SSE2 driver of the cast with one origin per ray: 4 x 4 tiles; a tile whose
// rays share one octant goes in two 8-ray packets, any other tile in one 4-ray
// packet per row and octant present.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_nearest_packet.h"

namespace {

using packet::NearestResult;
using packet::PacketRow;

// The laneMask rays of one row; the origins come as three 4-float vectors.
void ownIntersectEyeBlock4x1(const __m128 org[3], const float* const dir[3],
                             const TriangleAccel* accel, const BoundBox* box, const KDNode* root,
                             const packet::HitRow& out, int octant, __m128 laneMask) {
  packet::NearestRow4x1(org[0], org[1], org[2], dir, accel, box, root, out, octant, laneMask);
}

// Rays 0-3 of two consecutive rows, the lower one `stride` elements further,
// all in one octant; every pointer is at the upper row's first ray.
void ownIntersectEyeBlock4x2(const float* const org[3], const float* const dir[3],
                             const TriangleAccel* accel, const BoundBox* box, const KDNode* root,
                             const packet::HitRow& out, ptrdiff_t stride, int octant) {
  PacketRow rows[2];
  __m128 dist[2];
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  const __m128 lanes[2] = {all, all};
  for (int r = 0; r < 2; ++r) {
    const ptrdiff_t i = r * stride;
    packet::SetOrigins(&rows[r], _mm_load_ps(org[0] + i), _mm_load_ps(org[1] + i),
                       _mm_load_ps(org[2] + i));
    packet::SetDirections(&rows[r], _mm_load_ps(dir[0] + i), _mm_load_ps(dir[1] + i),
                          _mm_load_ps(dir[2] + i));
    dist[r] = _mm_load_ps(out.dist + i);
  }
  NearestResult<2> res;
  if (!packet::NearestPacket<2, true>(rows, *box, accel, root, octant, dist, lanes, &res)) return;
  for (int r = 0; r < 2; ++r) {
    const ptrdiff_t i = r * stride;
    packet::StoreRow(packet::HitRow{out.dist + i, out.hit0 + i, out.hit1 + i, out.trngl + i}, res,
                     r);
  }
}

}  // namespace

Status ownIntersectBlock4_j4(const float* const org[3], const float* const dir[3],
                             const BoundBox* box, const TriangleAccel* accel, const KDNode* root,
                             float* dist, float* const hit[2], int32_t* trngl, int width,
                             int height) {
  const ptrdiff_t w = width;
  packet::ForEachNearestTile(dir, dist, trngl, width, height, [&](ptrdiff_t first,
                                                                  const packet::TileOctants& t) {
    if (t.uniform) {
      for (int r = 0; r < 4; r += 2) {
        const ptrdiff_t i = first + r * w;
        const float* const rowOrg[3] = {org[0] + i, org[1] + i, org[2] + i};
        const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
        ownIntersectEyeBlock4x2(rowOrg, rowDir, accel, box, root,
                                packet::HitRowAt(dist, hit, trngl, i), w, t.lo);
      }
      return;
    }
    packet::ForEachOctantRow(t, [&](int r, int o, __m128 lanes) {
      const ptrdiff_t i = first + r * w;
      const __m128 rowOrg[3] = {_mm_load_ps(org[0] + i), _mm_load_ps(org[1] + i),
                                _mm_load_ps(org[2] + i)};
      const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
      ownIntersectEyeBlock4x1(rowOrg, rowDir, accel, box, root,
                              packet::HitRowAt(dist, hit, trngl, i), o, lanes);
    });
  });
  return StatusOk;
}
