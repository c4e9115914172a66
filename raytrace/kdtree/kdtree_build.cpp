/*
 * Builds a KD tree over a triangle mesh and hands the caller one block to release through the
 * matching free function. The entry point checks its arguments, then the tag picks either a single
 * leaf listing every triangle, built here, or the SAH builder, which gets its memory limit in
 * bytes. Outputs of the simple build are written only once it has succeeded.
 */
#include "raytrace/kdtree/kdtree_build.h"

#include <cstdint>

#include "frame/memory.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "raytrace/kdtree/sah_build.h"

namespace {

// A negative limit is refused like one below the 32 MiB floor; read as
// unsigned it would pass as a limit of gigabytes.
bool BelowSAHMemoryFloor(int32_t memLimitMB) { return memLimitMB < 32; }

// Formed in 64-bit so that 4096 MiB and above do not wrap.
int64_t SAHLimitBytes(int32_t memLimitMB) { return int64_t{memLimitMB} << 20; }

}  // namespace

Status ownKDTBldSmpl_TL(int32_t nTri, KDNode** ppTree, int32_t* pTreeSize) {
  // Widened before multiplying: at 2^29 triangles, 4 * nTri would already overflow 32 bits. The
  // limit check must precede the narrowing casts below.
  const int64_t treeBytes = kdtree::kHeaderBytes + int64_t{4} * nTri;
  if (treeBytes > kdtree::kMaxTreeBytes) return StatusNoMemory;
  int64_t* block = zylsMalloc_64s(static_cast<int32_t>(kdtree::BlobElements(treeBytes)));
  if (!block) return StatusNoMemory;

  KDNode* nodes = reinterpret_cast<KDNode*>(block);
  nodes[0] = kdtree::MakeListedLeaf(-kdtree::kHeaderBytes, nTri);  // list right after the zero node
  nodes[1] = KDNode{0, 0};
  int32_t* list = reinterpret_cast<int32_t*>(nodes + 2);
  // Identity list, so a cast tests triangles in mesh order; with nTri 0 the leaf is empty.
  for (int32_t i = 0; i < nTri; ++i) list[i] = i;

  *ppTree = nodes;
  *pTreeSize = static_cast<int32_t>(treeBytes);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrKDTreeBuildAlloc(KDNode** ppTree, const float* vertices,
                                                const int32_t* triangles, int32_t nVert,
                                                int32_t nTri, int32_t* pTreeSize,
                                                const KDBuildParams* params) {
  if (!ppTree || !vertices || !triangles || !pTreeSize) return StatusNullPointer;
  if (nVert < 0 || nTri < 0) return StatusBadSize;
  // Checked after the counts, so a negative count with null params yields StatusBadSize.
  if (!params) return StatusNullPointer;

  if (params->tag == KDBuildSimple) {
    if (params->maxDepth > kdtree::KDMaxDepth) return StatusBadBuildParameter;
    return ownKDTBldSmpl_TL(nTri, ppTree, pTreeSize);
  }
  if (params->tag == KDBuildSAH) {
    // The packet and scalar walks give up beyond KDMaxDepth inner nodes, so a deeper tree would
    // lose hits.
    if (params->maxDepth > kdtree::KDMaxDepth) return StatusBadBuildParameter;
    if (params->alpha < 0.0f) return StatusBadBuildParameter;
    if (params->alpha > 1.0f) return StatusBadBuildParameter;
    if (BelowSAHMemoryFloor(params->memLimitMB)) return StatusNoMemory;
    return ownKDTBldPSAH_ML(vertices, triangles, nVert, nTri, ppTree, pTreeSize, params->alpha,
                            params->maxDepth, SAHLimitBytes(params->memLimitMB),
                            params->clipBox);
  }
  return StatusBadAlgorithm;
}

extern "C" ZYLR_API void zylrKDTreeFree(KDNode* pTree) { zylsFree(pTree); }
