// KD-tree construction: the one-leaf build behind zylrKDTreeBuildAlloc.
#pragma once

#include <cstdint>

#include "zylr.h"

// One listed leaf holding triangles 0 .. nTri - 1. Expects nTri >= 0; refuses a
// blob that would not fit in int32 with StatusNoMemory before allocating.
// Writes *ppTree and *pTreeSize only on StatusOk.
Status ownKDTBldSmpl_TL(int32_t nTri, KDNode** ppTree, int32_t* pTreeSize);
