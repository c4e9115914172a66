// SSE2 driver of the shadow-segment cast. Segments run from one light point
// over 0 < t < 1 of their vectors. A one-triangle occluder cache is tried on
// every 4 x 4 tile before any tree walk; tiles whose rays share one octant go
// in two 8-ray packets (which refresh the cache), other tiles in one 4-ray
// packet per row and octant present. The cache is seeded by a one-ray search
// for the nearest occluder of the first traced ray of row 3.
#include <emmintrin.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_nearest_packet.h"
#include "raytrace/kdtree/kdtree_format.h"

namespace {

using packet::PacketRow;
using packet::PacketSpan;

// Segments end at t = 1; the walk's interval reaches a little beyond.
constexpr float kIntervalEnd = 1.0001f;
constexpr float kSeedTolerance = 1e-5f;
constexpr float kSeedParallelInverse = 83886.08f;

// Lanes that the triangle blocks: inside and 0 < t < 1.
inline __m128 Blocks(const packet::PacketTriangleHit& h) {
  return _mm_and_ps(h.inside, _mm_and_ps(_mm_cmpgt_ps(h.t, packet::Zero()),
                                         _mm_cmplt_ps(h.t, _mm_set1_ps(1.0f))));
}

inline __m128 MaskTraced(const int32_t* mask) {  // mask >= 0
  const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
  return _mm_castsi128_ps(_mm_cmpgt_epi32(m, _mm_set1_epi32(-1)));
}

inline void StoreI(int32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i LoadI(const int32_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// ---- Seed search ---------------------------------------------------------

// Whole-triangle inside test of the seed: no weight below 0, or all three.
inline bool SeedInside(float b0, float b1, float b2) {
  const bool n0 = b0 < 0.0f, n1 = b1 < 0.0f, n2 = b2 < 0.0f;
  return (!n0 && !n1 && !n2) || (n0 && n1 && n2);
}

// Nearest triangle on one segment (each improvement nearer by more than
// FLT_EPSILON), with the scalar traversal and its tolerance. A path of more
// inner nodes than any builder makes ends the search with what it has, which
// also bounds the stack.
void ownIntersectNearestOccl(const float point[3], const float* const d[3],
                             const TriangleAccel* accel, const KDNode* root, float* bestDist,
                             int32_t* result) {
  float o[4] = {point[0], point[1], point[2], 0.0f};
  float dv[4] = {*d[0], *d[1], *d[2], 0.0f};
  float inv[3];
  int side[3];
  for (int a = 0; a < 3; ++a) {
    const bool parallel = !(dv[a] > FLT_EPSILON || dv[a] < -FLT_EPSILON);
    side[a] = !parallel && dv[a] < 0.0f ? 1 : 0;
    inv[a] = parallel ? kSeedParallelInverse : 1.0f / dv[a];
  }
  struct Entry {
    const KDNode* node;
    float tfar;
    uint32_t depth;  // inner nodes above the entry's node
  };
  Entry stack[kdtree::KDMaxDepth];
  uint32_t top = 0, depth = 0;
  float tnear = 0.0f, tfar = kIntervalEnd, tmax = *bestDist;
  int32_t best = -1;
  const KDNode* node = root;
  for (;;) {
    bool tooDeep = false;
    while (node->w0 >= 0) {
      if (depth == kdtree::KDMaxDepth) {
        tooDeep = true;
        break;
      }
      ++depth;
      const int a = kdtree::InnerAxis(*node);
      const float tsplit = (kdtree::SplitValue(*node) - o[a]) * inv[a];
      const KDNode* pair = kdtree::ChildPair(node);
      if (tnear - tsplit > kSeedTolerance) {
        node = pair + (1 - side[a]);
      } else if (tsplit - tfar > kSeedTolerance) {
        node = pair + side[a];
      } else {
        stack[top++] = Entry{pair + (1 - side[a]), tfar, depth};
        const float m = tsplit < tfar ? tsplit : tfar;
        tfar = tnear > m ? tnear : m;
        node = pair + side[a];
      }
    }
    if (tooDeep) break;
    int32_t packed[3];
    const int32_t* numbers = nullptr;
    const int32_t count = kdtree::LeafTriangles(node, packed, &numbers);
    for (int32_t j = 0; j < count; ++j) {
      const int32_t n = numbers[j];
      const TriangleAccel& r = accel[n];
      if (r.axes == 0 || n == best) continue;
      const int k = (r.axes >> 4) & 3, u = (r.axes >> 2) & 3, v = r.axes & 3;
      const float denom = (r.nu * dv[u] + r.nv * dv[v]) + dv[k];
      const float du = r.cu - o[u], dw = r.cv - o[v];
      const float num = ((r.ck + r.nu * du) + r.nv * dw) - o[k];
      const float pu = dv[u] * num - du * denom;
      const float pv = dv[v] * num - dw * denom;
      const float b1 = r.e2v * pu - r.e2u * pv;
      const float b2 = r.e1u * pv - r.e1v * pu;
      const float b0 = (denom - b1) - b2;
      if (!SeedInside(b0, b1, b2)) continue;
      const float t = num / denom;
      if (t > 0.0f && t < tmax - FLT_EPSILON) {
        tmax = t;
        best = n;
      }
    }
    if (top == 0) break;
    if (tfar >= tmax) break;
    --top;
    tnear = tfar;
    tfar = stack[top].tfar;
    node = stack[top].node;
    depth = stack[top].depth;
  }
  *bestDist = tmax;
  *result = best;
}

// ---- Cache test ----------------------------------------------------------

// The cached triangle against the tile's traced rays (active: mask >= 0 when
// the tile started); a blocked ray gets the triangle and mask -1.
void ownIntersectOccluder4x4(const PacketRow& light, const float* const dir[3],
                             const TriangleAccel& rec, int32_t* occluder, int32_t* mask,
                             ptrdiff_t width, const __m128 active[4], int32_t n) {
  PacketRow row = light;
  for (int r = 0; r < 4; ++r) {
    const ptrdiff_t i = r * width;
    row.d[0] = _mm_load_ps(dir[0] + i);
    row.d[1] = _mm_load_ps(dir[1] + i);
    row.d[2] = _mm_load_ps(dir[2] + i);
    const __m128 blocked = _mm_and_ps(active[r], Blocks(packet::TestTriangle(rec, row)));
    if (!packet::Any(blocked)) continue;
    StoreI(occluder + i, packet::SelectI(blocked, _mm_set1_epi32(n), LoadI(occluder + i)));
    StoreI(mask + i, packet::SelectI(blocked, _mm_set1_epi32(-1), LoadI(mask + i)));
  }
}

// ---- Packets -------------------------------------------------------------

// Per-lane state of an any-hit packet: which lanes are blocked, and by what.
template <int R>
struct AnyState {
  __m128 occluded[R];
  __m128i result[R];
  __m128 lanes[R];  // the packet's own lanes
  bool AllBlocked() const {
    int open = 0;
    for (int r = 0; r < R; ++r) open |= _mm_movemask_ps(_mm_andnot_ps(occluded[r], lanes[r]));
    return open == 0;
  }
};

// 8-ray packet: every leaf triangle is tested for all lanes while one is
// still open; occluder is written as soon as a lane is blocked.
struct AnyVisit4x2 {
  const TriangleAccel* accel;
  const PacketRow* rows;
  AnyState<2>* st;
  int32_t* occluder;
  ptrdiff_t stride;

  bool Leaf(const KDNode* leaf, PacketSpan<2>&) {
    packet::ForEachLeafTriangle(leaf, accel, [this](int32_t n) {
      if (st->AllBlocked()) return false;
      for (int r = 0; r < 2; ++r) {
        const __m128 blocked = Blocks(packet::TestTriangle(accel[n], rows[r]));
        if (!packet::Any(blocked)) continue;
        st->occluded[r] = _mm_or_ps(st->occluded[r], blocked);
        st->result[r] = packet::SelectI(blocked, _mm_set1_epi32(n), st->result[r]);
        int32_t* out = occluder + r * stride;
        StoreI(out, packet::SelectI(blocked, _mm_set1_epi32(n), LoadI(out)));
      }
      return true;
    });
    return !st->AllBlocked();
  }
  bool Resume(PacketSpan<2>& span) {
    for (int r = 0; r < 2; ++r) span.active[r] = _mm_andnot_ps(st->occluded[r], st->lanes[r]);
    return packet::AnyLane(span.active);
  }
};

// 4-ray packet: a leaf triangle counts when some lane that was active on
// arrival at the leaf is inside it; then the packet's lanes it blocks take it.
struct AnyVisit4x1 {
  const TriangleAccel* accel;
  const PacketRow* rows;
  AnyState<1>* st;
  bool Leaf(const KDNode* leaf, PacketSpan<1>& span) {
    const __m128 arrived = span.active[0];
    bool open = true;
    packet::ForEachLeafTriangle(leaf, accel, [&](int32_t n) {
      const packet::PacketTriangleHit h = packet::TestTriangle(accel[n], rows[0]);
      if (!packet::Any(_mm_and_ps(h.inside, arrived))) return true;
      const __m128 blocked = _mm_and_ps(st->lanes[0], Blocks(h));
      st->occluded[0] = _mm_or_ps(st->occluded[0], blocked);
      st->result[0] = packet::SelectI(blocked, _mm_set1_epi32(n), st->result[0]);
      open = !st->AllBlocked();
      return open;
    });
    return open;
  }
  bool Resume(PacketSpan<1>& span) {
    span.active[0] = _mm_andnot_ps(st->occluded[0], st->lanes[0]);
    return packet::AnyLane(span.active);
  }
};

inline void StartSpan(PacketSpan<1>* span, __m128 lanes, int r) {
  span->tnear[r] = packet::Zero();
  span->tfar[r] = _mm_and_ps(_mm_set1_ps(kIntervalEnd), lanes);
  span->active[r] = lanes;
}

// Rays 0-3 of two consecutive rows, all traced and in one octant. Ends by
// setting mask -1 on blocked lanes and refreshing the cache from the lower
// row: its column-2 occluder when the whole lower row is blocked, else none.
void ownIntersectAnyBlock4x2(const PacketRow& light, const float* const dir[3],
                             const TriangleAccel* accel, const KDNode* root, int32_t* occluder,
                             int32_t* mask, ptrdiff_t width, int octant, int32_t* cache) {
  PacketRow rows[2] = {light, light};
  PacketSpan<2> span;
  AnyState<2> st;
  const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (int r = 0; r < 2; ++r) {
    const ptrdiff_t i = r * width;
    packet::SetDirections(&rows[r], _mm_load_ps(dir[0] + i), _mm_load_ps(dir[1] + i),
                          _mm_load_ps(dir[2] + i));
    span.tnear[r] = packet::Zero();
    span.tfar[r] = _mm_set1_ps(kIntervalEnd);
    span.active[r] = all;
    st.occluded[r] = packet::Zero();
    st.result[r] = _mm_set1_epi32(-1);
    st.lanes[r] = all;
  }
  AnyVisit4x2 visit{accel, rows, &st, occluder, width};
  packet::WalkPacket<2>(root, rows, octant, span, visit);
  for (int r = 0; r < 2; ++r) {
    int32_t* m = mask + r * width;
    StoreI(m, packet::SelectI(st.occluded[r], _mm_set1_epi32(-1), LoadI(m)));
  }
  *cache = _mm_movemask_ps(st.occluded[1]) == 0xF ? occluder[width + 2] : -1;
}

// The laneMask rays of one row. Returns the lanes found blocked; *result
// holds each blocked lane's triangle.
__m128 ownIntersectAnyBlock4x1(const PacketRow& row, const TriangleAccel* accel,
                               const KDNode* root, int octant, __m128 laneMask,
                               __m128i* result) {
  const PacketRow rows[1] = {row};
  PacketSpan<1> span;
  StartSpan(&span, laneMask, 0);
  AnyState<1> st;
  st.occluded[0] = packet::Zero();
  st.result[0] = _mm_set1_epi32(-1);
  st.lanes[0] = laneMask;
  AnyVisit4x1 visit{accel, rows, &st};
  packet::WalkPacket<1>(root, rows, octant, span, visit);
  *result = st.result[0];
  return _mm_and_ps(st.occluded[0], laneMask);
}

}  // namespace

Status ownIntersectAnyBlock4_j4(const float point[3], const float* const dir[3],
                                const TriangleAccel* accel, const KDNode* root,
                                int32_t* occluder, int32_t* mask, int width, int height) {
  if (width < 1 || height < 1) return StatusOk;
  const ptrdiff_t w = width;

  // Seed the cache from the first traced ray among columns 0-3 of row 3.
  int32_t cache = -1;
  for (ptrdiff_t x = 0; x < 4; ++x) {
    const ptrdiff_t i = 3 * w + x;
    if (mask[i] < 0) continue;
    const float* const d[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
    float bestDist = 1.0f;
    ownIntersectNearestOccl(point, d, accel, root, &bestDist, &cache);
    break;
  }

  PacketRow light;
  packet::SetOrigins(&light, _mm_set1_ps(point[0]), _mm_set1_ps(point[1]), _mm_set1_ps(point[2]));
  packet::SetDirections(&light, packet::Zero(), packet::Zero(), packet::Zero());
  const __m128i none = _mm_set1_epi32(-1);
  packet::ForEachTile(width, height, [&](ptrdiff_t first) {
    __m128 traced[4];
    int anyTraced = 0;
    for (int r = 0; r < 4; ++r) {
      StoreI(occluder + first + r * w, none);
      traced[r] = MaskTraced(mask + first + r * w);
      anyTraced |= _mm_movemask_ps(traced[r]);
    }
    if (anyTraced == 0) return;
    const float* const tileDir[3] = {dir[0] + first, dir[1] + first, dir[2] + first};
    if (cache != -1) {
      ownIntersectOccluder4x4(light, tileDir, accel[cache], occluder + first, mask + first, w,
                              traced, cache);
      anyTraced = 0;
      for (int r = 0; r < 4; ++r) {
        traced[r] = MaskTraced(mask + first + r * w);
        anyTraced |= _mm_movemask_ps(traced[r]);
      }
      if (anyTraced == 0) return;
    }
    // Octants of the rays still traced; the others belong to none (-1).
    packet::TileOctants t = packet::OctantsOfTile(dir, first, w);
    int lo = 7, hi = 0, allTraced = 1;
    for (int r = 0; r < 4; ++r) {
      alignas(16) int32_t on[4];
      StoreI(on, _mm_castps_si128(traced[r]));
      for (int j = 0; j < 4; ++j) {
        if (on[j] == 0) {
          t.oct[r][j] = -1;
          allTraced = 0;
          continue;
        }
        if (t.oct[r][j] < lo) lo = t.oct[r][j];
        if (t.oct[r][j] > hi) hi = t.oct[r][j];
      }
    }
    if (allTraced && lo == hi) {
      for (int r = 0; r < 4; r += 2) {
        const ptrdiff_t i = first + r * w;
        const float* const rowDir[3] = {dir[0] + i, dir[1] + i, dir[2] + i};
        ownIntersectAnyBlock4x2(light, rowDir, accel, root, occluder + i, mask + i, w, lo, &cache);
      }
      return;
    }
    t.lo = lo;
    t.hi = hi;
    packet::ForEachOctantRow(t, [&](int r, int o, __m128 lanes) {
      const ptrdiff_t i = first + r * w;
      PacketRow row = light;
      packet::SetDirections(&row, _mm_load_ps(dir[0] + i), _mm_load_ps(dir[1] + i),
                            _mm_load_ps(dir[2] + i));
      __m128i found;
      const __m128 blocked = ownIntersectAnyBlock4x1(row, accel, root, o, lanes, &found);
      StoreI(occluder + i, packet::SelectI(blocked, found, LoadI(occluder + i)));
      StoreI(mask + i, packet::SelectI(blocked, none, LoadI(mask + i)));
    });
  });
  return StatusOk;
}
