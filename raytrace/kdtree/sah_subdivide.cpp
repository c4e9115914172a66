// Subdivision of the surface-area-heuristic build: the depth-first traversal,
// the split decision, the distribution of patches over the children (cutting
// the straddling ones) and the leaves.
#include <cassert>
#include <cstdint>
#include <cstring>

#include "frame/signal.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "raytrace/kdtree/sah_build.h"
#include "raytrace/kdtree/sah_polygon.h"

namespace {

// K = (10 - 9 alpha) * 0.5057569742202759 in double, rounded to float.
float SplitWeight(float alpha) {
  return static_cast<float>((10.0 - 9.0 * static_cast<double>(alpha)) * 0.5057569742202759);
}

// Half surface area of the node's box weighted by its patch count, in double
// from float extents.
double LeafCost(const float box[6], int32_t n) {
  const double dx = box[3] - box[0];
  const double dy = box[4] - box[1];
  const double dz = box[5] - box[2];
  return static_cast<double>(n) * (dx * (dy + dz) + dy * dz);
}

// A new vertex on the plane coordinate[axis] == s between S and E, in double.
Status CutVertex(const float* S, const float* E, int axis, float s, SAHBuildContext* ctx,
                 uint32_t* ref) {
  int64_t at;
  const Status status = SAHPoolRequest(&ctx->vertexPool, 12, &at);
  if (status != StatusOk) return status;
  float* out = reinterpret_cast<float*>(ctx->vertexPool.base + at);
  const double along = static_cast<double>(s) - S[axis];
  const double span = static_cast<double>(E[axis]) - S[axis];
  for (int k = 0; k < 3; ++k) {
    out[k] = k == axis ? s
                       : static_cast<float>(S[k] + (static_cast<double>(E[k]) - S[k]) * along / span);
  }
  *ref = static_cast<uint32_t>(ctx->nVert) + static_cast<uint32_t>(at / 12);
  return StatusOk;
}

// One part of a cut patch as vertex references.
struct PartRefs {
  uint32_t ref[kPolygonCapacity];
  int32_t c = 0;
  void Add(uint32_t r) { ref[c++] = r; }
};

// Writes a part as a patch of the triangle with its own references.
Status MakePart(const PartRefs& part, int32_t triangle, SAHBuildContext* ctx, SAHPatch* out) {
  const float* corner[kPolygonCapacity];
  uint32_t refs[kPolygonCapacity];
  int32_t c = part.c;
  for (int32_t k = 0; k < c; ++k) {
    refs[k] = part.ref[k];
    corner[k] = SAHVertex(*ctx, refs[k]);
  }
  // Only inconsistent coordinates (NaN) leave a part with fewer than three
  // corners; repeat the last one so the part stays a (degenerate) polygon.
  while (c < 3) {
    refs[c] = refs[c - 1];
    corner[c] = corner[c - 1];
    ++c;
  }
  if (c > kMaxPatchVertices) {
    // Rounding only: keep the extreme corners and as many others as fit.
    const float* kept[kPolygonCapacity];
    for (int32_t k = 0; k < c; ++k) kept[k] = corner[k];
    const int32_t limited = SAHLimitPolygon(kept, c);
    int32_t out = 0;
    for (int32_t k = 0; k < c && out < limited; ++k) {
      if (corner[k] == kept[out]) {
        refs[out] = refs[k];
        corner[out] = corner[k];
        ++out;
      }
    }
    c = limited;
  }
  uint32_t handle;
  const Status s = SAHRefsRequest(ctx, c, &handle);
  if (s != StatusOk) return s;
  std::memcpy(SAHRefs(*ctx, handle), refs, sizeof(uint32_t) * static_cast<size_t>(c));
  *out = SAHPatch{triangle * 32 + c, SAHPatchExtremes(corner, c), handle};
  return StatusOk;
}

}  // namespace

Status localPatchCut(const SAHPatch& patch, SAHPatch* below, SAHPatch* above, float s, int axis,
                     SAHBuildContext* ctx) {
  const int32_t c = PatchVertexCount(patch);
  uint32_t v[kMaxPatchVertices];
  std::memcpy(v, SAHRefs(*ctx, patch.vertexRefs), sizeof(uint32_t) * static_cast<size_t>(c));
  auto coord = [&](int32_t offset) { return SAHVertex(*ctx, v[offset % c])[axis]; };
  // Walk offsets from the smallest vertex t; the largest vertex sits at offset mo.
  const int32_t t = PatchMinVertex(patch.extremes, axis);
  const int32_t mo = (PatchMaxVertex(patch.extremes, axis) - t + c) % c;
  auto at = [&](int32_t offset) { return v[(t + offset) % c]; };
  auto co = [&](int32_t offset) { return coord(t + offset); };

  PartRefs low, high;
  // Below: the smallest vertex, then the following ones strictly below s.
  low.Add(at(0));
  int32_t w = 1;
  while (w < c && co(w) < s) low.Add(at(w++));
  // First crossing at the first vertex not strictly below s.
  uint32_t p1;
  if (w < c && co(w) == s) {
    p1 = at(w++);
  } else {
    const Status st = CutVertex(SAHVertex(*ctx, at(w - 1)), SAHVertex(*ctx, at(w)), axis, s, ctx, &p1);
    if (st != StatusOk) return st;
  }
  // Above: the crossing, the vertices through the largest one, then the
  // following ones strictly above s.
  high.Add(p1);
  while (w <= mo && w < c) high.Add(at(w++));
  while (w < c && co(w) > s) high.Add(at(w++));
  // Second crossing at the first vertex not strictly above s (offset c is the
  // smallest vertex again).
  uint32_t p2;
  if (co(w) == s && w < c) {
    p2 = at(w++);
  } else {
    const Status st = CutVertex(SAHVertex(*ctx, at(w - 1)), SAHVertex(*ctx, at(w)), axis, s, ctx, &p2);
    if (st != StatusOk) return st;
  }
  high.Add(p2);
  low.Add(p1);
  low.Add(p2);
  while (w < c) low.Add(at(w++));

  const int32_t triangle = PatchTriangle(patch);
  Status st = MakePart(low, triangle, ctx, below);
  if (st != StatusOk) return st;
  st = MakePart(high, triangle, ctx, above);
  if (st != StatusOk) return st;
  SAHRefsRelease(ctx, c, patch.vertexRefs);
  return StatusOk;
}

namespace {

// Final leaf: the triangle numbers of the node's patches in patch order; the
// patches' vertex references go back to the free lists.
Status MakeLeaf(SAHBuildContext* ctx, KDBuildNode* node) {
  const int32_t n = node->count;
  const SAHPatch* patches = SAHPatchArray(*ctx, node->ref);
  uint32_t handle = 0;
  if (n > 0) {
    const Status s = SAHChunkRequest(ctx, &ctx->listChunks, int64_t{4} * n, &handle);
    if (s != StatusOk) return s;
    int32_t* list = reinterpret_cast<int32_t*>(SAHChunkAddress(ctx->listChunks, handle));
    for (int32_t i = 0; i < n; ++i) {
      list[i] = PatchTriangle(patches[i]);
      SAHRefsRelease(ctx, PatchVertexCount(patches[i]), patches[i].vertexRefs);
    }
  }
  node->ref = handle;
  return StatusOk;
}

// Moves a node's patches down to the start of the patch pool (the front region).
void MoveToFront(SAHBuildContext* ctx, KDBuildNode* node) {
  if (node->ref != 0 && node->count > 0) {
    zylsCopy_32s(reinterpret_cast<const int32_t*>(SAHPatchArray(*ctx, node->ref)),
                 reinterpret_cast<int32_t*>(ctx->patchPool.base), 3 * node->count);
  }
  node->ref = 0;
}

// The same for its event block, which lies above the front of the event pool.
void MoveEventsToFront(SAHBuildContext* ctx, SAHEventBlock* b, int32_t count) {
  if (b->offset > 0) {
    std::memcpy(ctx->events.base, ctx->events.base + b->offset,
                sizeof(SAHEvent) * static_cast<size_t>(SAHEventBlockSize(count)));
  }
  if (b->offset >= 0) b->offset = 0;
}

// The event side of a node's traversal state.
struct EventState {
  SAHEventBlock block;
  int64_t cursor;  // event pool cursor to restore when the state is taken up
};

// Sends every patch of the node to its side of s, cutting the straddling ones,
// and notes each patch's side in route (0 first, 1 second, 2 both).
// Every write is bounded by the predicted counts: a side that would overflow,
// or a count that falls short, is StatusSplitMismatch.
Status Distribute(SAHBuildContext* ctx, const SAHPatch* patches, int32_t n,
                  const SAHSplitCandidate& split, SAHPatch* first, SAHPatch* second,
                  int32_t* route) {
  const int axis = split.axis;
  const float s = split.position;
  const double sd = s;
  int32_t nFirst = 0, nSecond = 0;
  for (int32_t i = 0; i < n; ++i) {
    const SAHPatch& p = patches[i];
    const uint32_t* refs = SAHRefs(*ctx, p.vertexRefs);
    const double lo = SAHVertex(*ctx, refs[PatchMinVertex(p.extremes, axis)])[axis];
    const double hi = SAHVertex(*ctx, refs[PatchMaxVertex(p.extremes, axis)])[axis];
    int side;  // 0 first, 1 second, 2 both (cut)
    if (lo == hi) {
      const float d = static_cast<float>(sd - lo);
      side = d > 0.0f ? 0 : d < 0.0f ? 1 : split.flag == 0 ? 0 : 1;
    } else if (hi - sd <= 0.0) {
      side = 0;
    } else if (sd - lo <= 0.0) {
      side = 1;
    } else {
      side = 2;
    }
    if ((side != 1 && nFirst == split.left) || (side != 0 && nSecond == split.right)) {
      return StatusSplitMismatch;
    }
    route[i] = side;
    if (side == 0) {
      first[nFirst++] = p;
    } else if (side == 1) {
      second[nSecond++] = p;
    } else {
      const Status st = localPatchCut(p, &first[nFirst], &second[nSecond], s, axis, ctx);
      if (st != StatusOk) return st;
      ++nFirst;
      ++nSecond;
    }
  }
  if (nFirst != split.left || nSecond != split.right) return StatusSplitMismatch;
  return StatusOk;
}

}  // namespace

Status ownOptimizationPSAH(SAHBuildContext* ctx, KDBuildNode* root, float alpha,
                           uint32_t maxDepth, const float sceneBox[6]) {
  const float k = SplitWeight(alpha);
  SAHStackEntry stack[kdtree::KDMaxDepth];
  int32_t depthOfStack = 0;
  SAHStackEntry cur;
  cur.node = root;
  zylsCopy_32s(reinterpret_cast<const int32_t*>(sceneBox), reinterpret_cast<int32_t*>(cur.box), 6);
  cur.depth = 0;
  cur.patchCursor = static_cast<uint32_t>(ctx->patchPool.cursor);
  cur.vertexCursor = static_cast<uint32_t>(ctx->vertexPool.cursor);
  EventState evStack[kdtree::KDMaxDepth];
  EventState ev{{-1, {0, 0, 0}}, 0};
  if (SAHRootEvents(ctx, SAHPatchArray(*ctx, root->ref), root->count, &ev.block)) {
    ev.cursor = ctx->events.cursor;
  }
  int32_t* route = reinterpret_cast<int32_t*>(ctx->scratch[4]);

  for (;;) {
    // Restore the pools to what this node's subtree may use.
    if (cur.vertexCursor < ctx->vertexPool.end) ctx->vertexPool.cursor = cur.vertexCursor;
    if (cur.patchCursor < ctx->patchPool.end) ctx->patchPool.cursor = cur.patchCursor;
    ctx->events.cursor = ev.cursor;
    KDBuildNode* node = cur.node;
    const int32_t n = node->count;
    const SAHPatch* patches = SAHPatchArray(*ctx, node->ref);

    SAHSplitCandidate split;
    bool splitting = false;
    if (static_cast<uint32_t>(cur.depth) != maxDepth) {
      const double leafCost = LeafCost(cur.box, n);
      if (n <= kParallelSearchPatches) {
        SAHSplitCandidate cand[3];
        for (SAHSplitCandidate& c : cand) c = SAHSplitCandidate{leafCost, 0.0f, -1, 0, 0, 1};
        int axes[3];
        const int searched = SAHSearchedAxes(cur.box, axes);
        float* const arrays[4] = {ctx->scratch[0], ctx->scratch[1], ctx->scratch[2], ctx->scratch[3]};
        for (int i = 0; i < searched; ++i) {
          SAHSearchAxis<double>(*ctx, patches, n, cur.box, axes[i], arrays, &cand[axes[i]],
                                &ev.block);
        }
        splitting = SAHChooseSplit(cand, n, leafCost, SAHThreshold(k, leafCost), &split);
      } else {
        split.cost = leafCost;
        localFindBestSplitSortSearch_MT(&split, cur.box, patches, n, *ctx, k, &ev.block);
        splitting = split.axis >= 0;
      }
    }

    if (!splitting) {
      const Status s = MakeLeaf(ctx, node);
      if (s != StatusOk) return s;
      if (depthOfStack == 0) return StatusOk;
      cur = stack[--depthOfStack];
      ev = evStack[depthOfStack];
      MoveToFront(ctx, cur.node);
      MoveEventsToFront(ctx, &ev.block, cur.node->count);
      continue;
    }

    // The node becomes inner over a pair of copies of itself.
    const int axis = split.axis;
    uint32_t pairHandle;
    const Status pairStatus = SAHChunkRequest(ctx, &ctx->nodeChunks, 24, &pairHandle);
    if (pairStatus != StatusOk) return pairStatus;
    KDBuildNode* pair = SAHNodePair(*ctx, pairHandle);
    pair[0] = *node;
    pair[1] = *node;
    node->kind = axis;
    node->split = split.position;
    node->ref = pairHandle;
    ++cur.depth;

    if (split.left == 0 || split.right == 0) {
      // Empty-space cut: one child is empty at once, the other keeps every patch.
      KDBuildNode& empty = pair[split.left == 0 ? 0 : 1];
      empty.count = 0;
      empty.ref = 0;
      if (split.left == 0) {
        cur.node = &pair[1];
        cur.box[axis] = split.position;
      } else {
        cur.node = &pair[0];
        cur.box[axis + 3] = split.position;
      }
      continue;
    }

    // Two-sided split: the first child waits on the stack with its patches
    // just above the front region; the second child follows at once.
    const int64_t base = ctx->patchPool.cursor;
    const int64_t secondAt = base + int64_t{12} * split.left;
    const int64_t end = secondAt + int64_t{12} * split.right;
    if (!(secondAt < ctx->patchPool.end) || !(end < ctx->patchPool.end)) {
      return StatusBudgetExhausted;
    }
    // Entries lie at distinct depths 1 .. maxDepth <= 50.
    assert(depthOfStack < static_cast<int32_t>(kdtree::KDMaxDepth));
    EventState& pushedEv = evStack[depthOfStack];
    SAHStackEntry& pushed = stack[depthOfStack++];
    pushed = cur;
    pushed.node = &pair[0];
    pushed.box[axis + 3] = split.position;
    pushed.patchCursor = static_cast<uint32_t>(base);
    ctx->patchPool.cursor = end;
    cur.node = &pair[1];
    cur.box[axis] = split.position;
    cur.patchCursor = static_cast<uint32_t>(secondAt);

    SAHPatch* firstPatches = SAHPatchArray(*ctx, static_cast<uint32_t>(base));
    SAHPatch* secondPatches = SAHPatchArray(*ctx, static_cast<uint32_t>(secondAt));
    const Status s = Distribute(ctx, patches, n, split, firstPatches, secondPatches, route);
    if (s != StatusOk) return s;
    // The children's sorted extents from the node's, first child's block at
    // the event cursor, the second's after it and then moved to the front.
    const int64_t evAt = ctx->events.cursor;
    SAHEventBlock firstEv{-1, {0, 0, 0}}, secondEv{-1, {0, 0, 0}};
    if (!SAHChildEvents(ctx, ev.block, n, route, firstPatches, split.left, secondPatches,
                        split.right, evAt, &firstEv, &secondEv)) {
      firstEv.offset = secondEv.offset = -1;
    }
    pushedEv = EventState{firstEv, evAt};
    ev = EventState{secondEv, evAt + (firstEv.offset >= 0 ? SAHEventBlockSize(split.left) : 0)};
    MoveEventsToFront(ctx, &ev.block, split.right);
    // The cuts' new vertices stay for both children.
    pushed.vertexCursor = static_cast<uint32_t>(ctx->vertexPool.cursor);
    cur.vertexCursor = static_cast<uint32_t>(ctx->vertexPool.cursor);

    pair[0].count = split.left;
    pair[0].ref = static_cast<uint32_t>(base);
    pair[1].count = split.right;
    pair[1].ref = static_cast<uint32_t>(secondAt);
    MoveToFront(ctx, &pair[1]);
  }
}
