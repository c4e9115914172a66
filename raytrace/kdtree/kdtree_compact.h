// Compaction of a build tree into the KD-tree blob.
#pragma once

#include <cstdint>

#include "raytrace/kdtree/sah_build.h"
#include "zylr.h"

// The build tree's nodes and lists are reached through their chunk lists:
// inner nodes hold children-pair handles into `nodes`, leaves list handles into
// `lists`. Writes *ppTree and *pTreeSize only on StatusOk; StatusNoMemory when
// the allocation fails or the blob would reach 2^31 bytes.
Status ownCompactTreeRepresentation(const KDBuildNode* root, const SAHChunkList& nodes,
                                    const SAHChunkList& lists, KDNode** ppTree,
                                    int32_t* pTreeSize);

// Adds 8 node bytes for the node and each node below it, and 4 list bytes per
// number of every leaf below it that is not packed.
void localEstimateTotalCompactTreeSize(const KDBuildNode* node, const SAHChunkList& nodes,
                                       const SAHChunkList& lists, int64_t* nodeBytes,
                                       int64_t* listBytes);
