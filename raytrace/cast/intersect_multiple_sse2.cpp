// SSE2 driver of the multiple-hit cast: 4 x 4 tiles; a tile whose rays share
// one octant goes in two 8-ray packets, any other tile in one 4-ray packet per
// row and octant present. A packet walks the tree once per layer for all its
// live lanes, then moves each lane's origin to its hit and goes on.
#include <emmintrin.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "raytrace/cast/intersect_multiple.h"
#include "raytrace/cast/intersect_nearest_packet.h"
#include "raytrace/cast/intersect_packet.h"
#include "zylr.h"

namespace {

using packet::Any;
using packet::AnyLane;
using packet::PacketRow;
using packet::PacketSpan;
using packet::Select;
using packet::SelectI;
using packet::Zero;

// The hit of layer j goes to ring entry j mod kRingHits of its lane.
constexpr int kRingHits = 4;

// The layered result planes, each at the packet's first ray in layer 0.
struct LayerOut {
  float* dist;
  float* hit0;
  float* hit1;
  int32_t* trngl;
  ptrdiff_t layer;   // elements from one layer to the next
  ptrdiff_t stride;  // elements from one packet row to the next
};

static inline void MergeStore(float* p, __m128 lanes, __m128 v) {
  _mm_store_ps(p, Select(lanes, v, _mm_load_ps(p)));
}

static inline void MergeStoreI(int32_t* p, __m128 lanes, __m128i v) {
  __m128i* q = reinterpret_cast<__m128i*>(p);
  _mm_store_si128(q, SelectI(lanes, v, _mm_load_si128(q)));
}

// Lanes whose triangle number is one of the four in the ring.
static inline __m128 InRing(const __m128i (&ring)[kRingHits], __m128i n) {
  __m128i in = _mm_cmpeq_epi32(ring[0], n);
  for (int k = 1; k < kRingHits; ++k) in = _mm_or_si128(in, _mm_cmpeq_epi32(ring[k], n));
  return _mm_castsi128_ps(in);
}

// Where each lane leaves the box from its current origin, plus the extension.
static inline __m128 ExitFromBox(const PacketRow& row, const BoundBox& box) {
  const float lo[3] = {box.minX, box.minY, box.minZ};
  const float hi[3] = {box.maxX, box.maxY, box.maxZ};
  __m128 exit = _mm_set1_ps(FLT_MAX);
  for (int a = 0; a < 3; ++a) {
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(lo[a]), row.o[a]), row.inv[a]);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(hi[a]), row.o[a]), row.inv[a]);
    exit = _mm_min_ps(exit, _mm_max_ps(t1, t2));
  }
  return _mm_add_ps(exit, _mm_set1_ps(packet::kExitExtension));
}

// One layer's walk: live lanes take the nearest tested triangle in front of
// their origin that is none of their last four hits. The packet's tested set
// spares a triangle listed in several leaves a second test in the same layer.
template <int R>
struct LayerVisit {
  const TriangleAccel* accel;
  const PacketRow* rows;
  const __m128* live;
  const __m128i (*ring)[kRingHits];
  __m128 best[R], w0[R], w1[R];
  __m128i tri[R];
  packet::TestedSet tested;

  void Reset(const __m128 (&limit)[R]) {
    for (int r = 0; r < R; ++r) {
      best[r] = limit[r];
      w0[r] = w1[r] = Zero();
      tri[r] = _mm_set1_epi32(-1);
    }
    tested = packet::TestedSet();
  }

  bool Leaf(const KDNode* leaf, PacketSpan<R>&) {
    packet::ForEachLeafTriangle(leaf, accel, [this](int32_t n) {
      if (tested.Seen(n)) return true;
      const __m128i number = _mm_set1_epi32(n);
      for (int r = 0; r < R; ++r) {
        if (!Any(live[r])) continue;
        const packet::PacketTriangleHit h = packet::TestTriangle(accel[n], rows[r]);
        const __m128 front = _mm_and_ps(_mm_cmpgt_ps(h.t, Zero()), _mm_cmplt_ps(h.t, best[r]));
        __m128 take = _mm_and_ps(_mm_and_ps(live[r], h.inside), front);
        if (!Any(take)) continue;
        take = _mm_andnot_ps(InRing(ring[r], number), take);  // rarely reached
        if (!Any(take)) continue;
        best[r] = Select(take, h.t, best[r]);
        w0[r] = Select(take, _mm_mul_ps(h.b1, h.rd), w0[r]);
        w1[r] = Select(take, _mm_mul_ps(h.b2, h.rd), w1[r]);
        tri[r] = SelectI(take, number, tri[r]);
      }
      return true;
    });
    return true;
  }

  // Live lanes whose remaining interval starts before their best hit go on.
  bool Resume(PacketSpan<R>& span) {
    for (int r = 0; r < R; ++r)
      span.active[r] = _mm_and_ps(live[r], _mm_cmplt_ps(span.tfar[r], best[r]));
    return AnyLane(span.active);
  }
};

// The lanes of laneMask in R rows of four, `out.stride` elements apart, all of
// one octant; dir points at the first row's first ray. Writes only its lanes.
template <int R>
void MultiplePacket(const float eye[3], const float* const dir[3], const TriangleAccel* accel,
                    const BoundBox* box, const KDNode* root, const LayerOut& out, int depth,
                    int octant, const __m128 (&laneMask)[R]) {
  PacketRow rows[R];
  PacketSpan<R> span;
  __m128 live[R], limit[R], total[R];
  for (int r = 0; r < R; ++r) {
    const ptrdiff_t i = r * out.stride;
    packet::SetOrigins(&rows[r], _mm_set1_ps(eye[0]), _mm_set1_ps(eye[1]), _mm_set1_ps(eye[2]));
    packet::SetDirections(&rows[r], _mm_load_ps(dir[0] + i), _mm_load_ps(dir[1] + i),
                          _mm_load_ps(dir[2] + i));
    limit[r] = _mm_load_ps(out.dist + i);
    span.tnear[r] = Zero();
    span.tfar[r] = _mm_and_ps(limit[r], laneMask[r]);
    packet::ClipToBox(rows[r], *box, &span.tnear[r], &span.tfar[r]);
    // Lanes outside the packet keep an empty interval.
    span.tfar[r] =
        _mm_and_ps(_mm_add_ps(span.tfar[r], _mm_set1_ps(packet::kExitExtension)), laneMask[r]);
    live[r] = _mm_cmplt_ps(span.tnear[r], span.tfar[r]);
    total[r] = Zero();
  }
  if (!AnyLane(live)) return;

  __m128i ring[R][kRingHits];
  for (int r = 0; r < R; ++r)
    for (int k = 0; k < kRingHits; ++k) ring[r][k] = _mm_set1_epi32(-1);
  LayerVisit<R> visit{accel, rows, live, ring, {}, {}, {}, {}, {}};

  for (int j = 0;; ++j) {
    visit.Reset(limit);
    for (int r = 0; r < R; ++r) span.active[r] = live[r];
    packet::WalkPacket<R>(root, rows, octant, span, visit);

    // Layer j: hits where found; beyond layer 0 the first empty layer of a
    // lane that was still live gets FLT_MAX.
    __m128 hitLanes[R];
    for (int r = 0; r < R; ++r) {
      hitLanes[r] = _mm_andnot_ps(
          _mm_castsi128_ps(_mm_cmpeq_epi32(visit.tri[r], _mm_set1_epi32(-1))), live[r]);
      const ptrdiff_t i = j * out.layer + r * out.stride;
      if (j == 0) {
        MergeStore(out.dist + i, hitLanes[r], visit.best[r]);
      } else {
        const __m128 fromEye = _mm_add_ps(visit.best[r], total[r]);
        MergeStore(out.dist + i, live[r],
                   Select(hitLanes[r], fromEye, _mm_set1_ps(FLT_MAX)));
      }
      MergeStore(out.hit0 + i, hitLanes[r], visit.w0[r]);
      MergeStore(out.hit1 + i, hitLanes[r], visit.w1[r]);
      MergeStoreI(out.trngl + i, hitLanes[r], visit.tri[r]);
    }
    if (!AnyLane(hitLanes)) return;
    if (j + 1 == depth) return;

    // Restart each lane that hit at its hit point, with the box exit ahead.
    for (int r = 0; r < R; ++r) {
      live[r] = hitLanes[r];
      total[r] = j == 0 ? visit.best[r] : _mm_add_ps(visit.best[r], total[r]);
      for (int a = 0; a < 3; ++a) {
        const __m128 moved = _mm_add_ps(rows[r].o[a], _mm_mul_ps(visit.best[r], rows[r].d[a]));
        rows[r].o[a] = Select(live[r], moved, rows[r].o[a]);
      }
      ring[r][j % kRingHits] = visit.tri[r];
      span.tnear[r] = Zero();
      span.tfar[r] = ExitFromBox(rows[r], *box);
      limit[r] = _mm_set1_ps(FLT_MAX);
    }
  }
}

// Rays 0-3 of two consecutive rows, all of one octant.
void ownIntersectMulBlock4x2(const float eye[3], const float* const dir[3],
                             const TriangleAccel* accel, const BoundBox* box, const KDNode* root,
                             const LayerOut& out, int depth, int octant) {
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  const __m128 lanes[2] = {all, all};
  MultiplePacket<2>(eye, dir, accel, box, root, out, depth, octant, lanes);
}

// The laneMask rays of one row.
void ownIntersectMulBlock4x1(const float eye[3], const float* const dir[3],
                             const TriangleAccel* accel, const BoundBox* box, const KDNode* root,
                             const LayerOut& out, int depth, int octant, __m128 laneMask) {
  const __m128 lanes[1] = {laneMask};
  MultiplePacket<1>(eye, dir, accel, box, root, out, depth, octant, lanes);
}

}  // namespace

Status ownIntersectMultipleBlock4_j4(const float eye[3], const float* const dir[3],
                                     const BoundBox* box, const TriangleAccel* accel,
                                     const KDNode* root, float* dist, float* const hit[2],
                                     int32_t* trngl, int width, int height, int depth) {
  if (width < 1 || height < 1 || depth < 1) return StatusOk;
  const ptrdiff_t w = width;
  const ptrdiff_t layer = w * height;
  packet::PrefillTriangles(trngl, layer * depth);
  packet::ForEachTile(width, height, [&](ptrdiff_t first) {
    if (!packet::TileHasRoom(dist, first, w)) return;
    const packet::TileOctants t = packet::OctantsOfTile(dir, first, w);
    auto outAt = [&](ptrdiff_t i) {
      return LayerOut{dist + i, hit[0] + i, hit[1] + i, trngl + i, layer, w};
    };
    if (t.uniform) {
      for (int r = 0; r < 4; r += 2) {
        const ptrdiff_t i = first + r * w;
        const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
        ownIntersectMulBlock4x2(eye, rowDir, accel, box, root, outAt(i), depth, t.lo);
      }
      return;
    }
    packet::ForEachOctantRow(t, [&](int r, int o, __m128 lanes) {
      const ptrdiff_t i = first + r * w;
      const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
      ownIntersectMulBlock4x1(eye, rowDir, accel, box, root, outAt(i), depth, o, lanes);
    });
  });
  return StatusOk;
}
