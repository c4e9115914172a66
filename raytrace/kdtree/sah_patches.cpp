// Triangle-to-patch step of the surface-area-heuristic build: the `extremes`
// word, whole-triangle patches, and triangles clipped to the caller's box.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "raytrace/kdtree/sah_build.h"
#include "raytrace/kdtree/sah_polygon.h"

namespace {

// Row k: vertex position k in the bit fields of the smallest (min_imsk_A) and
// of the largest (max_imsk_A) vertex per axis.
constexpr int32_t min_imsk_A[10][4] = {
    {0 << 15, 0 << 20, 0 << 25, 0}, {1 << 15, 1 << 20, 1 << 25, 0},
    {2 << 15, 2 << 20, 2 << 25, 0}, {3 << 15, 3 << 20, 3 << 25, 0},
    {4 << 15, 4 << 20, 4 << 25, 0}, {5 << 15, 5 << 20, 5 << 25, 0},
    {6 << 15, 6 << 20, 6 << 25, 0}, {7 << 15, 7 << 20, 7 << 25, 0},
    {8 << 15, 8 << 20, 8 << 25, 0}, {9 << 15, 9 << 20, 9 << 25, 0}};
// Both tables give each position a five-bit field per axis, largest in bits 0, 5 and 10, smallest
// in bits 15, 20 and 25, so position 9 still fits and the six fields never overlap.
constexpr int32_t max_imsk_A[10][4] = {
    {0, 0 << 5, 0 << 10, 0}, {1, 1 << 5, 1 << 10, 0}, {2, 2 << 5, 2 << 10, 0},
    {3, 3 << 5, 3 << 10, 0}, {4, 4 << 5, 4 << 10, 0}, {5, 5 << 5, 5 << 10, 0},
    {6, 6 << 5, 6 << 10, 0}, {7, 7 << 5, 7 << 10, 0}, {8, 8 << 5, 8 << 10, 0},
    {9, 9 << 5, 9 << 10, 0}};
static_assert(sizeof(min_imsk_A) / sizeof(min_imsk_A[0]) == kMaxPatchVertices + 1, "a row per position");
static_assert(sizeof(max_imsk_A) / sizeof(max_imsk_A[0]) == kMaxPatchVertices + 1, "a row per position");

}  // namespace

void SAHPolygonExtremeVertices(const float* const* v, int32_t c, int axis, int32_t* lo,
                               int32_t* hi) {
  const float c0 = v[0][axis], c1 = v[1][axis], c2 = v[2][axis];
  // Among the first three, ties go to the earlier vertex.
  const float min01 = c1 < c0 ? c1 : c0;
  const float max01 = c0 < c1 ? c1 : c0;
  // With coordinates 5, 2, 2 min01 is 2, the tie with c2 stays among the first two, and c0 <= c1
  // fails, so small is 1; three equal values give 0 for both results.
  int32_t small = min01 <= c2 ? (c0 <= c1 ? 0 : 1) : 2;
  int32_t large = c2 <= max01 ? (c1 <= c0 ? 0 : 1) : 2;
  for (int32_t k = 3; k < c; ++k) {
    const float ck = v[k][axis];
    if (ck < v[small][axis]) small = k;
    if (ck > v[large][axis]) large = k;
  }
  *lo = small;
  *hi = large;
}

// Compacts v in place: out never passes k, so no pointer is overwritten before it is read. With 11
// corners of which 4 are extreme, spare is 5, so the first five others stay, the last two go, and
// 9 is returned. c must not exceed kPolygonCapacity, the size of keep.
int32_t SAHLimitPolygon(const float** v, int32_t c) {
  if (c <= kMaxPatchVertices) return c;
  bool keep[kPolygonCapacity] = {};
  int32_t kept = 0;
  for (int axis = 0; axis < 3; ++axis) {
    int32_t lo, hi;
    SAHPolygonExtremeVertices(v, c, axis, &lo, &hi);
    for (int32_t k : {lo, hi}) {
      // One vertex can be extreme on several axes; counting it once keeps spare exact.
      if (!keep[k]) ++kept;
      keep[k] = true;
    }
  }
  int32_t spare = kMaxPatchVertices - kept;  // at most six extremes, so spare >= 3
  int32_t out = 0;
  for (int32_t k = 0; k < c; ++k) {
    // The short circuit matters: spare drops only for vertices that are not extreme.
    if (keep[k] || spare-- > 0) v[out++] = v[k];
  }
  return out;
}

uint32_t SAHPatchExtremes(const float* const* v, int32_t c) {
  uint32_t word = 0;
  for (int axis = 0; axis < 3; ++axis) {
    int32_t lo, hi;
    SAHPolygonExtremeVertices(v, c, axis, &lo, &hi);
    // Smallest at positions 0, 1, 2 and largest at 2, 0, 1 on x, y, z give 1 << 20 | 2 << 25 | 2 |
    // 1 << 10, or 0x04100402.
    word |= static_cast<uint32_t>(min_imsk_A[lo][axis]) | static_cast<uint32_t>(max_imsk_A[hi][axis]);
  }
  return word;
}

// Takes the room for all patches, 12 bytes each, in one request, so patch i belongs to triangle i.
// On failure first and count stay unwritten, and what was already requested is not given back
// here.
Status SAHInitPatchesWhole(uint32_t* first, int32_t* count, SAHBuildContext* ctx) {
  const int32_t nTri = ctx->nTri;
  int64_t offset = 0;
  const Status poolStatus = SAHPoolRequest(&ctx->patchPool, int64_t{12} * nTri, &offset);
  if (poolStatus != StatusOk) return poolStatus;
  SAHPatch* patches = SAHPatchArray(*ctx, static_cast<uint32_t>(offset));
  for (int32_t i = 0; i < nTri; ++i) {
    const int32_t* tri = ctx->triangles + ptrdiff_t{4} * i;
    uint32_t handle;
    const Status s = SAHRefsRequest(ctx, 3, &handle);
    if (s != StatusOk) return s;
    uint32_t* refs = SAHRefs(*ctx, handle);
    const float* corner[3];
    for (int k = 0; k < 3; ++k) {
      refs[k] = static_cast<uint32_t>(tri[k]);
      corner[k] = SAHVertex(*ctx, refs[k]);
    }
    // The triangle index sits above the low five bits and the corner count in them: triangle 7
    // gives 7 * 32 + 3 = 227. The index must stay below 2^26 to fit an int32_t.
    patches[i] = SAHPatch{i * 32 + 3, SAHPatchExtremes(corner, 3), handle};
  }
  *first = static_cast<uint32_t>(offset);
  *count = nTri;
  return StatusOk;
}

namespace {

// One polygon being clipped: vertex pointers into the caller's array or into
// the triangle's own storage of crossing vertices.
struct ClipPolygon {
  const float* v[kPolygonCapacity];
  int32_t c;
};

// Clipped polygons point into xyz, so a store must outlive them and is not reset between axes;
// corners made on x may still be in use after the z pass.
struct CrossingStore {
  float xyz[kClipCrossings][3];
  int32_t used;
};

// Crossing of the edge cur -> next with the plane coordinate[axis] == p, in double.
const float* Crossing(const float* cur, const float* next, int axis, float p, CrossingStore* store) {
  float* out = store->xyz[store->used++];
  // ClipSlab calls this only for edges whose ends differ strictly on the axis, so the divisor is
  // not zero. From 0 to 4 with p = 1, t is 0.25.
  const double t = (static_cast<double>(p) - cur[axis]) / (static_cast<double>(next[axis]) - cur[axis]);
  for (int k = 0; k < 3; ++k) {
    // The clipped coordinate is set to p itself, so rounding cannot move the corner off the plane.
    out[k] = k == axis ? p
                       : static_cast<float>(cur[k] + (static_cast<double>(next[k]) - cur[k]) * t);
  }
  return out;
}

// Clips to lo <= coordinate <= hi on one axis (bounds inclusive).
void ClipSlab(const ClipPolygon& in, int axis, float lo, float hi, CrossingStore* store,
              ClipPolygon* out) {
  // in and out must be different polygons, since out is filled while in is still being read.
  out->c = 0;
  for (int32_t i = 0; i < in.c; ++i) {
    const float* cur = in.v[i];
    const float* next = in.v[i + 1 == in.c ? 0 : i + 1];
    const float a = cur[axis], b = next[axis];
    if (lo <= a && a <= hi) out->v[out->c++] = cur;
    // Crossings are added in the order the edge meets them, which keeps the outline in sequence:
    // from -1 to 3 in the slab 0 to 2, first 0, then 2. The strict tests keep an end lying on a
    // plane from being added again as a crossing.
    if (a < b) {
      if (a < lo && lo < b) out->v[out->c++] = Crossing(cur, next, axis, lo, store);
      if (a < hi && hi < b) out->v[out->c++] = Crossing(cur, next, axis, hi, store);
    } else {
      if (b < hi && hi < a) out->v[out->c++] = Crossing(cur, next, axis, hi, store);
      if (b < lo && lo < a) out->v[out->c++] = Crossing(cur, next, axis, lo, store);
    }
  }
  // Only rounding can give more corners than geometry allows; keep the
  // polygon within what a patch holds.
  out->c = SAHLimitPolygon(out->v, out->c);
}

}  // namespace

Status localInitPatchesFromTrianglesBB(uint32_t* first, int32_t* count, const int32_t* triangles,
                                       int32_t nTri, const BoundBox& clip, SAHBuildContext* ctx) {
  if (nTri <= 0) {
    *first = 0;
    *count = 0;
    return StatusOk;
  }
  const float lo[3] = {clip.minX, clip.minY, clip.minZ};
  const float hi[3] = {clip.maxX, clip.maxY, clip.maxZ};
  const float* const callerBegin = ctx->vertices;
  const float* const callerEnd = ctx->vertices + ptrdiff_t{3} * ctx->nVert;
  // Nothing else in the loop draws on patchPool, so the patches made lie in one run from here,
  // even when triangles are skipped.
  const int64_t start = ctx->patchPool.cursor;
  int32_t made = 0;
  for (int32_t i = 0; i < nTri; ++i) {
    const int32_t* tri = triangles + ptrdiff_t{4} * i;
    CrossingStore store;
    store.used = 0;
    ClipPolygon poly[2];
    poly[0].c = 3;
    for (int k = 0; k < 3; ++k) poly[0].v[k] = SAHVertex(*ctx, static_cast<uint32_t>(tri[k]));
    int cur = 0;
    // The two polygons swap roles on each pass, and clipping stops as soon as fewer than three
    // corners remain.
    for (int axis = 0; axis < 3 && poly[cur].c >= 3; ++axis) {
      ClipSlab(poly[cur], axis, lo[axis], hi[axis], &store, &poly[1 - cur]);
      cur = 1 - cur;
    }
    const ClipPolygon& p = poly[cur];
    if (p.c < 3) continue;  // outside the box, or only touching it

    uint32_t handle;
    Status s = SAHRefsRequest(ctx, p.c, &handle);
    if (s != StatusOk) return s;
    uint32_t* refs = SAHRefs(*ctx, handle);
    const float* corner[kMaxPatchVertices];
    for (int32_t k = 0; k < p.c; ++k) {
      const float* v = p.v[k];
      // Original corners are told from crossings by address; the integers are compared because
      // ordering pointers into different arrays is unspecified in C++.
      const uintptr_t at = reinterpret_cast<uintptr_t>(v);
      if (at >= reinterpret_cast<uintptr_t>(callerBegin) &&
          at < reinterpret_cast<uintptr_t>(callerEnd)) {
        refs[k] = static_cast<uint32_t>((v - callerBegin) / 3);
        corner[k] = v;
        continue;
      }
      // A crossing lives in store only for this iteration, so it is copied to the pool and
      // numbered after the caller's vertices: with nVert 100, byte offset 24 becomes reference
      // 102.
      int64_t slot;
      s = SAHPoolRequest(&ctx->vertexPool, 12, &slot);
      if (s != StatusOk) return s;
      float* copy = reinterpret_cast<float*>(ctx->vertexPool.base + slot);
      std::memcpy(copy, v, 12);
      refs[k] = static_cast<uint32_t>(ctx->nVert) + static_cast<uint32_t>(slot / 12);
      corner[k] = copy;
    }
    // The patch is requested last, once its references are filled. Its word carries i, the index
    // in the input, not made, so skipped triangles leave gaps in the indices.
    int64_t at;
    s = SAHPoolRequest(&ctx->patchPool, 12, &at);
    if (s != StatusOk) return s;
    *SAHPatchArray(*ctx, static_cast<uint32_t>(at)) =
        SAHPatch{i * 32 + p.c, SAHPatchExtremes(corner, p.c), handle};
    ++made;
  }
  *first = static_cast<uint32_t>(start);
  *count = made;
  return StatusOk;
}
