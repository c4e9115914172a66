// SSE2 building blocks of the packet casts: reciprocals, octants, the packet
// triangle test and the packet walk down the KD tree. A packet is R rows of
// four lanes (R = 1 or 2) whose rays share one direction octant, so one walk
// serves them all. Everything is inline; the drivers instantiate what they use.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "raytrace/kdtree/kdtree_format.h"
#include "zylr.h"

namespace packet {

// |d| <= FLT_EPSILON counts as parallel to the axis.
constexpr float kParallel = 1.1920929e-7f;
// Positive stand-in for a parallel component: 100 x FLT_EPSILON.
constexpr float kParallelSubstitute = 1.1920929e-5f;
// The nearest-hit interval reaches this far beyond the box exit or dist.
constexpr float kExitExtension = 1e-4f;

static inline __m128 Zero() { return _mm_setzero_ps(); }
static inline bool Any(__m128 m) { return _mm_movemask_ps(m) != 0; }
static inline __m128 Select(__m128 m, __m128 a, __m128 b) {  // m ? a : b
  return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}
static inline __m128i SelectI(__m128 m, __m128i a, __m128i b) {
  const __m128i mi = _mm_castps_si128(m);
  return _mm_or_si128(_mm_and_si128(mi, a), _mm_andnot_si128(mi, b));
}
static inline __m128 Abs(__m128 v) {
  return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

// 1 / d from the processor's estimate and one Newton step: 2e - e*e*d.
static inline __m128 RcpNewton(__m128 d) {
  const __m128 e = _mm_rcp_ps(d);
  return _mm_sub_ps(_mm_add_ps(e, e), _mm_mul_ps(_mm_mul_ps(e, e), d));
}

// A direction component as the packets use it: parallel ones (NaN too) become
// the positive substitute.
static inline __m128 PacketComponent(__m128 d) {
  const __m128 steep = _mm_cmpgt_ps(Abs(d), _mm_set1_ps(kParallel));
  return Select(steep, d, _mm_set1_ps(kParallelSubstitute));
}

// Octant per lane: bit a set when component a is below -FLT_EPSILON (so tiny
// components and NaN count as non-negative).
static inline __m128i Octants(__m128 dx, __m128 dy, __m128 dz) {
  const __m128 neg = _mm_set1_ps(-kParallel);
  const __m128i bx = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(dx, neg)), _mm_set1_epi32(1));
  const __m128i by = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(dy, neg)), _mm_set1_epi32(2));
  const __m128i bz = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(dz, neg)), _mm_set1_epi32(4));
  return _mm_or_si128(_mm_or_si128(bx, by), bz);
}

// The rays of one packet row: origin and direction per axis, and the inverses
// of the (substituted) direction components. Index 3 stays 0 so that a record
// with a malformed axis field reads it instead of stepping out.
struct PacketRow {
  __m128 o[4];
  __m128 d[4];
  __m128 inv[3];
};

static inline void SetDirections(PacketRow* row, __m128 dx, __m128 dy, __m128 dz) {
  row->d[0] = dx;
  row->d[1] = dy;
  row->d[2] = dz;
  row->d[3] = Zero();
  for (int a = 0; a < 3; ++a) row->inv[a] = RcpNewton(PacketComponent(row->d[a]));
}

static inline void SetOrigins(PacketRow* row, __m128 ox, __m128 oy, __m128 oz) {
  row->o[0] = ox;
  row->o[1] = oy;
  row->o[2] = oz;
  row->o[3] = Zero();
}

// Slab clip of the row against the box: [tnear, tfar] from 0 and tfar's input.
static inline void ClipToBox(const PacketRow& row, const BoundBox& box, __m128* tnear,
                             __m128* tfar) {
  const float lo[3] = {box.minX, box.minY, box.minZ};
  const float hi[3] = {box.maxX, box.maxY, box.maxZ};
  for (int a = 0; a < 3; ++a) {
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(lo[a]), row.o[a]), row.inv[a]);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(hi[a]), row.o[a]), row.inv[a]);
    *tnear = _mm_max_ps(*tnear, _mm_min_ps(t1, t2));
    *tfar = _mm_min_ps(*tfar, _mm_max_ps(t1, t2));
  }
}

// ---- Triangle test -------------------------------------------------------

// One triangle against one row: the scalar kernels' formulas lane by lane,
// with no floor on |denom|. inside: all three scaled weights of one sign, each
// product tested as "not below 0" so NaN passes. t = num * rd, rd ~ 1 / denom.
struct PacketTriangleHit {
  __m128 inside, t, rd, b1, b2;
};

static inline PacketTriangleHit TestTriangle(const TriangleAccel& r, const PacketRow& row) {
  const int k = (r.axes >> 4) & 3;
  const int u = (r.axes >> 2) & 3;
  const int v = r.axes & 3;
  const __m128 nu = _mm_set1_ps(r.nu), nv = _mm_set1_ps(r.nv);
  const __m128 denom = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nu, row.d[u]), _mm_mul_ps(nv, row.d[v])),
                                  row.d[k]);
  const __m128 du = _mm_sub_ps(_mm_set1_ps(r.cu), row.o[u]);
  const __m128 dv = _mm_sub_ps(_mm_set1_ps(r.cv), row.o[v]);
  const __m128 num = _mm_sub_ps(
      _mm_add_ps(_mm_add_ps(_mm_set1_ps(r.ck), _mm_mul_ps(nu, du)), _mm_mul_ps(nv, dv)),
      row.o[k]);
  const __m128 pu = _mm_sub_ps(_mm_mul_ps(row.d[u], num), _mm_mul_ps(du, denom));
  const __m128 pv = _mm_sub_ps(_mm_mul_ps(row.d[v], num), _mm_mul_ps(dv, denom));
  PacketTriangleHit h;
  h.b1 = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(r.e2v), pu), _mm_mul_ps(_mm_set1_ps(r.e2u), pv));
  h.b2 = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(r.e1u), pv), _mm_mul_ps(_mm_set1_ps(r.e1v), pu));
  const __m128 b0 = _mm_sub_ps(_mm_sub_ps(denom, h.b1), h.b2);
  const __m128 z = Zero();
  h.inside = _mm_and_ps(_mm_and_ps(_mm_cmpnlt_ps(_mm_mul_ps(b0, h.b1), z),
                                   _mm_cmpnlt_ps(_mm_mul_ps(b0, h.b2), z)),
                        _mm_cmpnlt_ps(_mm_mul_ps(h.b1, h.b2), z));
  if (!Any(h.inside)) {
    h.t = h.rd = z;
    return h;
  }
  h.rd = RcpNewton(denom);
  h.t = _mm_mul_ps(num, h.rd);
  return h;
}

// ---- Walk ----------------------------------------------------------------

// Per-lane traversal interval and active set of an R-row packet.
template <int R>
struct PacketSpan {
  __m128 tnear[R], tfar[R], active[R];
};

template <int R>
static inline bool AnyLane(const __m128 (&m)[R]) {
  int bits = 0;
  for (int r = 0; r < R; ++r) bits |= _mm_movemask_ps(m[r]);
  return bits != 0;
}

// Walks the tree front to back for the packet, without traversal tolerance: a
// node is visited when some active lane needs it. Near child = child s_a of
// the pair with s_a bit a of `octant`. At each leaf, visit.Leaf(node, span)
// tests its triangles and returns false to end the walk; before each pop,
// visit.Resume(span) sets the new active set and returns false when no lane
// is left. A path of more inner nodes than any builder makes (a hand-made
// blob, or one whose child offset leads back to the node) ends the walk with
// what has been found; that also bounds the stack.
template <int R, class Visit>
static inline void WalkPacket(const KDNode* root, const PacketRow (&rows)[R], int octant,
                              PacketSpan<R>& span, Visit& visit) {
  struct Entry {
    const KDNode* node;
    uint32_t depth;  // inner nodes above the entry's node
    __m128 tfar[R];
  };
  Entry stack[kdtree::KDMaxDepth];
  uint32_t top = 0;
  uint32_t depth = 0;
  const KDNode* node = root;
  for (;;) {
    while (node->w0 >= 0) {
      if (depth == kdtree::KDMaxDepth) return;
      ++depth;
      const int a = kdtree::InnerAxis(*node);
      const int side = (octant >> a) & 1;
      const __m128 p = _mm_set1_ps(kdtree::SplitValue(*node));
      const KDNode* pair = kdtree::ChildPair(node);
      const KDNode* nearChild = pair + side;
      const KDNode* farChild = pair + (1 - side);
      __m128 tsplit[R], wantsNear[R], wantsFar[R];
      for (int r = 0; r < R; ++r) {
        tsplit[r] = _mm_mul_ps(_mm_sub_ps(p, rows[r].o[a]), rows[r].inv[a]);
        wantsNear[r] = _mm_and_ps(span.active[r], _mm_cmple_ps(span.tnear[r], tsplit[r]));
        wantsFar[r] = _mm_and_ps(span.active[r], _mm_cmple_ps(tsplit[r], span.tfar[r]));
      }
      if (!AnyLane(wantsNear)) {
        node = farChild;
      } else if (!AnyLane(wantsFar)) {
        node = nearChild;
      } else {
        // depth <= KDMaxDepth inner nodes on the path, at most one entry each.
        Entry& e = stack[top++];
        e.node = farChild;
        e.depth = depth;
        for (int r = 0; r < R; ++r) {
          e.tfar[r] = span.tfar[r];
          const __m128 m = _mm_min_ps(span.tfar[r], tsplit[r]);
          span.active[r] = _mm_andnot_ps(_mm_cmpgt_ps(span.tnear[r], m), span.active[r]);
          span.tfar[r] = _mm_max_ps(m, span.tnear[r]);
        }
        node = nearChild;
      }
    }
    if (!visit.Leaf(node, span)) return;
    if (top == 0) return;
    if (!visit.Resume(span)) return;
    --top;
    for (int r = 0; r < R; ++r) {
      span.tnear[r] = span.tfar[r];
      span.tfar[r] = stack[top].tfar[r];
    }
    node = stack[top].node;
    depth = stack[top].depth;
  }
}

// The four triangle numbers a packet tested last, so that a triangle listed in
// several leaves is tested once while it is among them.
struct TestedSet {
  int32_t n[4] = {-1, -1, -1, -1};
  uint32_t counter = 0;

  // True when n was among the last four entered; otherwise enters it.
  bool Seen(int32_t t) {
    if (n[0] == t || n[1] == t || n[2] == t || n[3] == t) return true;
    n[counter & 3] = t;
    ++counter;
    return false;
  }
};

// Calls test(n) for each triangle number of a leaf in order, skipping records
// with axes 0; test returns false to stop the leaf early.
template <class Test>
static inline void ForEachLeafTriangle(const KDNode* leaf, const TriangleAccel* accel, Test test) {
  int32_t packed[3];
  const int32_t* numbers = nullptr;
  const int32_t count = kdtree::LeafTriangles(leaf, packed, &numbers);
  for (int32_t j = 0; j < count; ++j) {
    const int32_t n = numbers[j];
    if (accel[n].axes == 0) continue;
    if (!test(n)) return;
  }
}

}  // namespace packet
