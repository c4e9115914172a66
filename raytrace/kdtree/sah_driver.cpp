// Driver of the surface-area-heuristic build: refuses limits below the fixed
// needs, sets up the context that owns every temporary, makes the patches,
// subdivides, compacts, and releases everything on every path.
#include <cstdint>
#include <cstring>
#include <new>

#include "frame/memory.h"
#include "frame/signal.h"
#include "raytrace/kdtree/kdtree_compact.h"
#include "raytrace/kdtree/sah_build.h"

namespace {

// A triangle naming a vertex outside 0 .. nVert - 1 would make the build read
// outside the caller's array.
bool VertexNumbersInRange(const int32_t* triangles, int32_t nTri, int32_t nVert) {
  for (int32_t i = 0; i < nTri; ++i) {
    const int32_t* t = triangles + ptrdiff_t{4} * i;
    for (int k = 0; k < 3; ++k) {
      if (t[k] < 0 || t[k] >= nVert) return false;
    }
  }
  return true;
}

// Box of all vertices; nothing is read when there are none.
void VertexBox(const float* v, int32_t nVert, float box[6]) {
  for (int k = 0; k < 6; ++k) box[k] = 0.0f;
  if (nVert == 0) return;
  for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = v[k];
  for (int32_t i = 1; i < nVert; ++i) {
    const float* p = v + ptrdiff_t{3} * i;
    for (int k = 0; k < 3; ++k) {
      if (p[k] < box[k]) box[k] = p[k];
      if (p[k] > box[k + 3]) box[k + 3] = p[k];
    }
  }
}

Status AllocatePool(SAHPool* pool, int64_t bytes) {
  if (bytes > INT32_MAX) return StatusNoMemory;
  pool->base = zylsMalloc_8u(static_cast<int32_t>(bytes));
  if (!pool->base) return StatusNoMemory;
  pool->end = bytes;
  pool->cursor = 0;
  return StatusOk;
}

void ReleasePool(SAHPool* pool) {
  zylsFree(pool->base);
  pool->base = nullptr;
}

// Room for the root's sorted extents and a stack of children's below 2 GiB;
// a build that needs more sorts the lists of the nodes that do not fit.
constexpr int64_t kEventsPerTriangle = 16;

Status AllocateEvents(SAHEventPool* pool, int32_t nTri) {
  int64_t capacity = kEventsPerTriangle * nTri;
  const int64_t most = INT32_MAX / static_cast<int64_t>(sizeof(SAHEvent));
  if (capacity > most) capacity = most;
  if (capacity == 0) return StatusOk;
  pool->base = reinterpret_cast<SAHEvent*>(zylsMalloc_64s(static_cast<int32_t>(capacity)));
  if (!pool->base) return StatusNoMemory;
  pool->capacity = capacity;
  pool->cursor = 0;
  return StatusOk;
}

void ReleaseEvents(SAHEventPool* pool) {
  zylsFree(pool->base);
  pool->base = nullptr;
  pool->capacity = 0;
}

void ReleaseScratch(SAHBuildContext* ctx) {
  for (float*& a : ctx->scratch) {
    zylsFree(a);
    a = nullptr;
  }
}

// Everything the build allocated, in the order the lists and pools were made
// last to first; pointers already released are null and pass through.
void ReleaseAll(SAHBuildContext* ctx) {
  SAHReleaseChunks(&ctx->refChunks);
  SAHReleaseChunks(&ctx->listChunks);
  SAHReleaseChunks(&ctx->nodeChunks);
  ReleasePool(&ctx->patchPool);
  ReleasePool(&ctx->vertexPool);
  ReleaseEvents(&ctx->events);
  ReleaseScratch(ctx);
}

// The build proper, on a context whose allocations the caller releases.
Status Build(SAHBuildContext* ctx, KDNode** ppTree, int32_t* pTreeSize, float alpha,
             uint32_t maxDepth, const BoundBox* clipBox) {
  const int32_t nTri = ctx->nTri;
  for (float*& a : ctx->scratch) {
    if (nTri == 0) break;  // empty arrays are absent
    a = reinterpret_cast<float*>(zylsMalloc_32s(nTri));
    if (!a) return StatusNoMemory;
    ctx->budget -= int64_t{4} * nTri;
  }
  Status s = AllocatePool(&ctx->patchPool, SAHPatchPoolBytes(nTri));
  if (s != StatusOk) return s;
  ctx->budget -= ctx->patchPool.end;
  s = AllocatePool(&ctx->vertexPool, SAHVertexPoolBytes(ctx->nVert));
  if (s != StatusOk) return s;
  ctx->budget -= ctx->vertexPool.end;
  s = AllocateEvents(&ctx->events, nTri);
  if (s != StatusOk) return s;

  // Patches and the scene box.
  float box[6];
  uint32_t first = 0;
  int32_t count = 0;
  if (clipBox) {
    zylsCopy_32f(&clipBox->minX, box, 6);
    s = localInitPatchesFromTrianglesBB(&first, &count, ctx->triangles, nTri, *clipBox, ctx);
  } else {
    float vertexBox[6];
    VertexBox(ctx->vertices, ctx->nVert, vertexBox);
    zylsCopy_32f(vertexBox, box, 6);
    s = SAHInitPatchesWhole(&first, &count, ctx);
  }
  if (s != StatusOk) return s;

  // The root leaf holds every patch.
  uint32_t rootHandle;
  s = SAHChunkRequest(ctx, &ctx->nodeChunks, 24, &rootHandle);
  if (s != StatusOk) return s;
  KDBuildNode* root = SAHNodePair(*ctx, rootHandle);
  root->kind = kBuildLeaf;
  root->count = count;
  root->ref = first;
  if (count > 0) {
    s = ownOptimizationPSAH(ctx, root, alpha, maxDepth, box);
    if (s != StatusOk) return s;
  } else {
    root->ref = 0;  // no list to read
  }

  // Only the build tree is needed from here on.
  SAHReleaseChunks(&ctx->refChunks);
  ReleasePool(&ctx->patchPool);
  ReleasePool(&ctx->vertexPool);
  ReleaseEvents(&ctx->events);
  ReleaseScratch(ctx);
  return ownCompactTreeRepresentation(root, ctx->nodeChunks, ctx->listChunks, ppTree, pTreeSize);
}

}  // namespace

Status ownKDTBldPSAH_ML(const float* vertices, const int32_t* triangles, int32_t nVert,
                        int32_t nTri, KDNode** ppTree, int32_t* pTreeSize, float alpha,
                        uint32_t maxDepth, int64_t limitBytes, const BoundBox* clipBox) {
  if (!VertexNumbersInRange(triangles, nTri, nVert)) return StatusBadSize;
  // Need test, and the fixed charges (which count 48 bytes per vertex where
  // the need counts 12): both in 64-bit, refused before anything is allocated.
  const int64_t limit = limitBytes;
  if (limit < SAHNeed(nVert, nTri)) return StatusNoMemory;
  if (limit < SAHFixedCharges(nVert, nTri)) return StatusNoMemory;

  SAHBuildContext* ctx =
      reinterpret_cast<SAHBuildContext*>(zylsMalloc_8u(static_cast<int32_t>(sizeof(SAHBuildContext))));
  if (!ctx) return StatusNoMemory;
  new (ctx) SAHBuildContext();
  ctx->limit = limitBytes;
  ctx->budget = limit - kContextCharge;
  ctx->vertices = vertices;
  ctx->nVert = nVert;
  ctx->triangles = triangles;
  ctx->nTri = nTri;
  SAHInitChunkList(&ctx->nodeChunks);
  SAHInitChunkList(&ctx->listChunks);
  SAHInitChunkList(&ctx->refChunks);
  for (uint32_t& head : ctx->freeRefs) head = kNoHandle;

  const Status s = Build(ctx, ppTree, pTreeSize, alpha, maxDepth, clipBox);
  ReleaseAll(ctx);
  zylsFree(ctx);
  return s;
}
