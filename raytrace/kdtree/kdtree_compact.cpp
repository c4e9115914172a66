// Compaction: the build tree of the surface-area-heuristic build becomes one
// blob, pairs in pre-order after the root and the zero node, then the lists.
#include "raytrace/kdtree/kdtree_compact.h"

#include <cstdint>
#include <cstring>

#include "frame/memory.h"
#include "raytrace/kdtree/kdtree_format.h"

namespace {

const KDBuildNode* Children(const KDBuildNode& node, const SAHChunkList& nodes) {
  return reinterpret_cast<const KDBuildNode*>(SAHChunkAddress(nodes, node.ref));
}

const int32_t* Numbers(const KDBuildNode& leaf, const SAHChunkList& lists) {
  return reinterpret_cast<const int32_t*>(SAHChunkAddress(lists, leaf.ref));
}

// True when the leaf takes a packed form (one to three numbers that fit).
bool Packs(const KDBuildNode& leaf, const SAHChunkList& lists, KDNode* packed) {
  if (leaf.count < 1 || leaf.count > 3) return false;
  return kdtree::TryPackLeaf(Numbers(leaf, lists), leaf.count, packed);
}

// Cursors of the blob being written: the next free pair and list position.
struct Cursors {
  char* pair;
  char* list;
};

// Writes a leaf into its slot: packed when it fits, else listed at the list cursor.
void PackLeaf(const KDBuildNode& leaf, const SAHChunkList& lists, KDNode* slot, Cursors* at) {
  if (Packs(leaf, lists, slot)) return;
  const ptrdiff_t back = reinterpret_cast<char*>(slot) - at->list;
  *slot = kdtree::MakeListedLeaf(static_cast<int32_t>(back), leaf.count);
  if (leaf.count > 0) {
    const size_t bytes = size_t{4} * static_cast<size_t>(leaf.count);
    std::memcpy(at->list, Numbers(leaf, lists), bytes);
    at->list += bytes;
  }
}

// Writes the node into the slot and its subtree below it: the pair is taken
// when the node is written, then the first child's subtree, then the second's.
void localTreePacking(const KDBuildNode* node, const SAHChunkList& nodes,
                      const SAHChunkList& lists, KDNode* slot, Cursors* at) {
  while (node->kind != kBuildLeaf) {
    KDNode* pair = reinterpret_cast<KDNode*>(at->pair);
    at->pair += 16;
    const ptrdiff_t offset = reinterpret_cast<char*>(pair) - reinterpret_cast<char*>(slot);
    *slot = kdtree::MakeInner(node->kind, node->split, static_cast<int32_t>(offset));
    const KDBuildNode* children = Children(*node, nodes);
    localTreePacking(&children[0], nodes, lists, &pair[0], at);
    node = &children[1];
    slot = &pair[1];
  }
  PackLeaf(*node, lists, slot, at);
}

}  // namespace

void localEstimateTotalCompactTreeSize(const KDBuildNode* node, const SAHChunkList& nodes,
                                       const SAHChunkList& lists, int64_t* nodeBytes,
                                       int64_t* listBytes) {
  for (;;) {
    *nodeBytes += 8;
    if (node->kind == kBuildLeaf) {
      KDNode packed;
      if (!Packs(*node, lists, &packed)) *listBytes += int64_t{4} * node->count;
      return;
    }
    const KDBuildNode* children = Children(*node, nodes);
    localEstimateTotalCompactTreeSize(&children[0], nodes, lists, nodeBytes, listBytes);
    node = &children[1];
  }
}

Status ownCompactTreeRepresentation(const KDBuildNode* root, const SAHChunkList& nodes,
                                    const SAHChunkList& lists, KDNode** ppTree,
                                    int32_t* pTreeSize) {
  // Size pass.
  int64_t nodeBytes = kdtree::kHeaderBytes;
  int64_t listBytes = 0;
  if (root->kind == kBuildLeaf) {
    KDNode packed;
    if (!Packs(*root, lists, &packed)) listBytes = int64_t{4} * root->count;
  } else {
    const KDBuildNode* children = Children(*root, nodes);
    localEstimateTotalCompactTreeSize(&children[0], nodes, lists, &nodeBytes, &listBytes);
    localEstimateTotalCompactTreeSize(&children[1], nodes, lists, &nodeBytes, &listBytes);
  }
  const int64_t treeBytes = nodeBytes + listBytes;
  if (treeBytes > kdtree::kMaxTreeBytes) return StatusNoMemory;
  int64_t* block = zylsMalloc_64s(static_cast<int32_t>(kdtree::BlobElements(treeBytes)));
  if (!block) return StatusNoMemory;

  KDNode* tree = reinterpret_cast<KDNode*>(block);
  tree[1] = KDNode{0, 0};
  char* const start = reinterpret_cast<char*>(tree);
  if (root->kind == kBuildLeaf) {
    Cursors at{start + kdtree::kHeaderBytes, start + kdtree::kHeaderBytes};
    PackLeaf(*root, lists, &tree[0], &at);
  } else {
    tree[0] = kdtree::MakeInner(root->kind, root->split, kdtree::kHeaderBytes);
    Cursors at{start + 32, start + nodeBytes};
    const KDBuildNode* children = Children(*root, nodes);
    localTreePacking(&children[0], nodes, lists, &tree[2], &at);
    localTreePacking(&children[1], nodes, lists, &tree[3], &at);
  }
  *ppTree = tree;
  *pTreeSize = static_cast<int32_t>(treeBytes);
  return StatusOk;
}
