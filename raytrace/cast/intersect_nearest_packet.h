// Nearest-hit ray packets and the tile walk of the two nearest-hit vector
// drivers. A packet clips its lanes to the box, walks the tree once for all of
// them and keeps each lane's nearest hit; the 8-ray form also remembers the
// last four triangles it tested so a triangle listed in several leaves is
// tested once.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "raytrace/cast/intersect_packet.h"
#include "zylr.h"

namespace packet {

// Per-lane results of a nearest-hit packet.
template <int R>
struct NearestResult {
  __m128 best[R], w0[R], w1[R];
  __m128i tri[R];
};

template <int R, bool kRing>
struct NearestVisit {
  const TriangleAccel* accel;
  const PacketRow* rows;
  NearestResult<R>* res;
  TestedSet ring;

  bool Leaf(const KDNode* leaf, PacketSpan<R>&) {
    ForEachLeafTriangle(leaf, accel, [this](int32_t n) {
      if (kRing && ring.Seen(n)) return true;
      const __m128i number = _mm_set1_epi32(n);
      for (int r = 0; r < R; ++r) {
        const PacketTriangleHit h = TestTriangle(accel[n], rows[r]);
        if (!Any(h.inside)) continue;
        // Every lane may take the hit, active or not: it is a real hit in
        // front of the origin and nearer than the lane's best.
        const __m128 take = _mm_and_ps(
            h.inside, _mm_and_ps(_mm_cmpgt_ps(h.t, Zero()), _mm_cmplt_ps(h.t, res->best[r])));
        res->best[r] = Select(take, h.t, res->best[r]);
        res->w0[r] = Select(take, _mm_mul_ps(h.b1, h.rd), res->w0[r]);
        res->w1[r] = Select(take, _mm_mul_ps(h.b2, h.rd), res->w1[r]);
        res->tri[r] = SelectI(take, number, res->tri[r]);
      }
      return true;
    });
    return true;
  }

  // Lanes whose remaining interval starts before their best hit go on.
  bool Resume(PacketSpan<R>& span) {
    for (int r = 0; r < R; ++r) span.active[r] = _mm_cmplt_ps(span.tfar[r], res->best[r]);
    return AnyLane(span.active);
  }
};

// One nearest-hit packet. dist: each lane's search limit, laneMask: the lanes
// that belong to the packet (the others start with an empty interval and a
// best of 0). Returns false, with *res untouched, when no lane's interval
// inside the box is open; the packet then writes nothing.
template <int R, bool kRing>
static inline bool NearestPacket(const PacketRow (&rows)[R], const BoundBox& box,
                                 const TriangleAccel* accel, const KDNode* root, int octant,
                                 const __m128 (&dist)[R], const __m128 (&laneMask)[R],
                                 NearestResult<R>* res) {
  PacketSpan<R> span;
  for (int r = 0; r < R; ++r) {
    span.tnear[r] = Zero();
    span.tfar[r] = _mm_and_ps(dist[r], laneMask[r]);
    ClipToBox(rows[r], box, &span.tnear[r], &span.tfar[r]);
    span.active[r] = _mm_cmplt_ps(span.tnear[r], span.tfar[r]);
  }
  if (!AnyLane(span.active)) return false;
  for (int r = 0; r < R; ++r) {
    span.tfar[r] = _mm_add_ps(span.tfar[r], _mm_set1_ps(kExitExtension));
    res->best[r] = _mm_and_ps(dist[r], laneMask[r]);
    res->w0[r] = res->w1[r] = Zero();
    res->tri[r] = _mm_set1_epi32(-1);
  }
  NearestVisit<R, kRing> visit{accel, rows, res, {}};
  WalkPacket<R>(root, rows, octant, span, visit);
  return true;
}

// The output planes of a nearest-hit block, advanced to one element.
struct HitRow {
  float* dist;
  float* hit0;
  float* hit1;
  int32_t* trngl;
};

static inline HitRow HitRowAt(float* dist, float* const hit[2], int32_t* trngl, ptrdiff_t i) {
  return HitRow{dist + i, hit[0] + i, hit[1] + i, trngl + i};
}

// Writes one row of packet results; lanes outside laneMask keep what they
// hold, since another packet of the same row may have written them.
static inline void StoreMerged(const HitRow& out, const NearestResult<1>& res, __m128 laneMask) {
  _mm_store_ps(out.dist, Select(laneMask, res.best[0], _mm_load_ps(out.dist)));
  _mm_store_ps(out.hit0, Select(laneMask, res.w0[0], _mm_load_ps(out.hit0)));
  _mm_store_ps(out.hit1, Select(laneMask, res.w1[0], _mm_load_ps(out.hit1)));
  __m128i* tr = reinterpret_cast<__m128i*>(out.trngl);
  _mm_store_si128(tr, SelectI(laneMask, res.tri[0], _mm_load_si128(tr)));
}

static inline void StoreRow(const HitRow& out, const NearestResult<2>& res, int r) {
  _mm_store_ps(out.dist, res.best[r]);
  _mm_store_ps(out.hit0, res.w0[r]);
  _mm_store_ps(out.hit1, res.w1[r]);
  _mm_store_si128(reinterpret_cast<__m128i*>(out.trngl), res.tri[r]);
}

// One 4-ray packet: the laneMask rays of a row, origins given per lane;
// pointers at the row's first ray, aligned. Writes only the laneMask lanes.
static inline void NearestRow4x1(__m128 ox, __m128 oy, __m128 oz, const float* const dir[3],
                                 const TriangleAccel* accel, const BoundBox* box,
                                 const KDNode* root, const HitRow& out, int octant,
                                 __m128 laneMask) {
  PacketRow rows[1];
  SetOrigins(&rows[0], ox, oy, oz);
  SetDirections(&rows[0], _mm_load_ps(dir[0]), _mm_load_ps(dir[1]), _mm_load_ps(dir[2]));
  const __m128 dist[1] = {_mm_load_ps(out.dist)};
  const __m128 lanes[1] = {laneMask};
  NearestResult<1> res;
  if (NearestPacket<1, false>(rows, *box, accel, root, octant, dist, lanes, &res))
    StoreMerged(out, res, laneMask);
}

// ---- Tiles ---------------------------------------------------------------

// The 16 octants of a 4 x 4 tile, lane j of tile row r in byte 4r + j, with
// the smallest and the largest present.
struct TileOctants {
  alignas(16) int32_t oct[4][4];
  int lo, hi;
  bool uniform;
};

static inline TileOctants OctantsOfTile(const float* const dir[3], ptrdiff_t first,
                                        ptrdiff_t width) {
  TileOctants t;
  for (int r = 0; r < 4; ++r) {
    const ptrdiff_t i = first + r * width;
    const __m128i o = Octants(_mm_load_ps(dir[0] + i), _mm_load_ps(dir[1] + i),
                              _mm_load_ps(dir[2] + i));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.oct[r]), o);
  }
  t.lo = 7;
  t.hi = 0;
  for (int r = 0; r < 4; ++r)
    for (int j = 0; j < 4; ++j) {
      if (t.oct[r][j] < t.lo) t.lo = t.oct[r][j];
      if (t.oct[r][j] > t.hi) t.hi = t.oct[r][j];
    }
  t.uniform = t.lo == t.hi;
  return t;
}

// Lanes of tile row r with octant o.
static inline __m128 RowLanes(const TileOctants& t, int r, int o) {
  const __m128i row = _mm_load_si128(reinterpret_cast<const __m128i*>(t.oct[r]));
  return _mm_castsi128_ps(_mm_cmpeq_epi32(row, _mm_set1_epi32(o)));
}

// For each octant present, ascending, and each tile row holding rays of it:
// row(r, octant, laneMask).
template <class Row>
static inline void ForEachOctantRow(const TileOctants& t, Row row) {
  for (int o = t.lo; o <= t.hi; ++o)
    for (int r = 0; r < 4; ++r) {
      const __m128 lanes = RowLanes(t, r, o);
      if (Any(lanes)) row(r, o, lanes);
    }
}

// Some ray of the tile has room to search: dist > 0 (NaN has none).
static inline bool TileHasRoom(const float* dist, ptrdiff_t first, ptrdiff_t width) {
  __m128 any = Zero();
  for (int r = 0; r < 4; ++r)
    any = _mm_or_ps(any, _mm_cmpgt_ps(_mm_load_ps(dist + first + r * width), Zero()));
  return Any(any);
}

// Sets every trngl element to -1; n is a multiple of 16 and trngl aligned.
static inline void PrefillTriangles(int32_t* trngl, ptrdiff_t n) {
  const __m128i none = _mm_set1_epi32(-1);
  for (ptrdiff_t i = 0; i < n; i += 4)
    _mm_store_si128(reinterpret_cast<__m128i*>(trngl + i), none);
}

// Visits the tiles row by row from the top, each row from the left, calling
// tile(first) with the index of the tile's first ray.
template <class Tile>
static inline void ForEachTile(int width, int height, Tile tile) {
  for (ptrdiff_t ty = 0; ty < height / 4; ++ty)
    for (ptrdiff_t tx = 0; tx < width / 4; ++tx) tile(4 * ty * width + 4 * tx);
}

// The frame of both nearest-hit drivers. A block with width or height below 1
// writes nothing, trngl included; otherwise every trngl is set to -1 and each
// tile in which some ray has room goes to tile(first, octants).
template <class Tile>
static inline void ForEachNearestTile(const float* const dir[3], const float* dist,
                                      int32_t* trngl, int width, int height, Tile tile) {
  if (width < 1 || height < 1) return;
  PrefillTriangles(trngl, static_cast<ptrdiff_t>(width) * height);
  ForEachTile(width, height, [&](ptrdiff_t first) {
    if (TileHasRoom(dist, first, width)) tile(first, OctantsOfTile(dir, first, width));
  });
}

}  // namespace packet
