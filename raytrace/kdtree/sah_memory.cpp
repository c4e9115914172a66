// Memory discipline of the surface-area-heuristic build: chunk lists charged to
// the budget, stack-like pools, and free lists of vertex-reference arrays.
#include <cstdint>
#include <cstring>

#include "frame/memory.h"
#include "raytrace/kdtree/sah_build.h"

void SAHInitChunkList(SAHChunkList* list) {
  std::memset(list->slot, 0, sizeof list->slot);
  list->slots = 0;
  list->tail = -1;
  list->cursor = 0;
}

Status SAHChunkRequest(SAHBuildContext* ctx, SAHChunkList* list, int64_t n, uint32_t* handle) {
  if (list->tail >= 0 && list->cursor + n < kChunkBytes) {
    *handle = (static_cast<uint32_t>(list->tail) << 24) | static_cast<uint32_t>(list->cursor);
    list->cursor += n;
    return StatusOk;
  }
  // A request above a chunk (a leaf of more than 4 Mi triangles) gets a block
  // of exactly its size, charged like a chunk: its size plus a descriptor.
  const bool own = n > kChunkBytes;
  const int64_t charge = own ? n + kChunkDescriptorBytes : kChunkCharge;
  if (ctx->budget < charge) return StatusBudgetExhausted;
  if (list->slots == kChunkSlots) return StatusBudgetExhausted;
  if (charge > INT32_MAX) return StatusBudgetExhausted;
  uint8_t* block = zylsMalloc_8u(static_cast<int32_t>(own ? n : kChunkBytes));
  if (!block) return StatusNoMemory;
  const int32_t slot = list->slots++;
  list->slot[slot] = block;
  ctx->budget -= charge;
  if (!own) {  // the new chunk serves the requests that follow
    list->tail = slot;
    list->cursor = n;
  }
  *handle = static_cast<uint32_t>(slot) << 24;
  return StatusOk;
}

void SAHReleaseChunks(SAHChunkList* list) {
  for (int32_t i = 0; i < list->slots; ++i) zylsFree(list->slot[i]);
  SAHInitChunkList(list);
}

Status SAHPoolRequest(SAHPool* pool, int64_t n, int64_t* offset) {
  if (!(pool->cursor + n < pool->end)) return StatusBudgetExhausted;
  *offset = pool->cursor;
  pool->cursor += n;
  return StatusOk;
}

Status SAHRefsRequest(SAHBuildContext* ctx, int32_t count, uint32_t* handle) {
  uint32_t& head = ctx->freeRefs[count];
  if (head != kNoHandle) {
    *handle = head;
    head = SAHRefs(*ctx, head)[0];
    return StatusOk;
  }
  return SAHChunkRequest(ctx, &ctx->refChunks, int64_t{4} * count, handle);
}

void SAHRefsRelease(SAHBuildContext* ctx, int32_t count, uint32_t handle) {
  uint32_t& head = ctx->freeRefs[count];
  SAHRefs(*ctx, handle)[0] = head;
  head = handle;
}

int64_t SAHPatchPoolBytes(int32_t nTri) {
  return ((int64_t{36} * nTri) & ~(kChunkBytes - 1)) + kChunkBytes;
}

int64_t SAHVertexPoolBytes(int32_t nVert) {
  return ((int64_t{48} * nVert) & ~(kChunkBytes - 1)) + kChunkBytes;
}

int64_t SAHFixedCharges(int32_t nVert, int32_t nTri) {
  return kContextCharge + int64_t{4} * kScratchArrays * nTri + SAHPatchPoolBytes(nTri) +
         SAHVertexPoolBytes(nVert);
}

int64_t SAHNeed(int32_t nVert, int32_t nTri) {
  return int64_t{84} * nTri + int64_t{12} * nVert + 0x20000F4;
}
