// Surface-area-heuristic KD-tree build: records, build context and the steps
// of the build (memory discipline, patches, split search, subdivision).
//
// Every record the build keeps per node, patch or vertex holds 32-bit numbers
// instead of pointers, so that the records have the same sizes on x86-64 and
// on 32-bit x86 and the memory budget (counted in those sizes) decides the
// same way on both:
//   vertex reference  0 .. nVert - 1 the caller's vertices, nVert + k the k-th
//                     vertex of the vertex pool;
//   chunk handle      (slot << 24) | byte offset into that slot's block;
//   patch array       byte offset from the patch pool's base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zylr.h"

// ---- Build tree ----------------------------------------------------------

// A node of the build tree that compaction turns into the blob.
struct KDBuildNode {
  int32_t kind;  // 0, 1, 2: inner, split on x, y, z; 3: leaf
  union {
    float split;    // inner: split coordinate
    int32_t count;  // leaf: number of triangle numbers (pending: of patches)
  };
  // inner: handle of the children pair (two nodes, below then above);
  // final leaf: handle of its `count` triangle numbers (not read for 0);
  // pending leaf: patch-pool offset of its patches.
  uint32_t ref;
};
static_assert(sizeof(KDBuildNode) == 12, "KDBuildNode keeps its 12 bytes on every target");

constexpr int32_t kBuildLeaf = 3;

// A convex polygon: the part of one triangle inside the current node.
struct SAHPatch {
  int32_t triAndCount;  // triangle number << 5 | vertex count (3..9)
  uint32_t extremes;    // bits 0-14 largest x, y, z vertex; 15-29 smallest x, y, z (5 bits each)
  uint32_t vertexRefs;  // handle of `count` vertex references, polygon order
};
static_assert(sizeof(SAHPatch) == 12, "SAHPatch keeps its 12 bytes on every target");

constexpr int32_t kMaxPatchVertices = 9;  // a triangle cut to a box has at most 9 corners

inline int32_t PatchTriangle(const SAHPatch& p) { return p.triAndCount >> 5; }
inline int32_t PatchVertexCount(const SAHPatch& p) { return p.triAndCount & 31; }
inline int32_t PatchMaxVertex(uint32_t extremes, int axis) {
  return static_cast<int32_t>((extremes >> (5 * axis)) & 31u);
}
inline int32_t PatchMinVertex(uint32_t extremes, int axis) {
  return static_cast<int32_t>((extremes >> (15 + 5 * axis)) & 31u);
}

// ---- Memory ----------------------------------------------------------------

constexpr int64_t kChunkBytes = 0x1000000;          // 16 MiB
constexpr int64_t kChunkDescriptorBytes = 20;       // charged with every chunk
constexpr int64_t kChunkCharge = kChunkBytes + kChunkDescriptorBytes;
constexpr int64_t kContextCharge = 204;             // the context, as the budget counts it
constexpr int32_t kChunkSlots = 256;                // a budget below 4 GiB never fills them
constexpr uint32_t kNoHandle = 0xFFFFFFFFu;         // never a 4-aligned handle

// Blocks handed out in 16 MiB chunks; requests are served from the newest
// chunk. A request larger than a chunk gets a block of its own.
struct SAHChunkList {
  uint8_t* slot[kChunkSlots];  // every block of the list, in allocation order
  int32_t slots;               // slots in use
  int32_t tail;                // slot of the chunk serving requests, -1 before the first
  int64_t cursor;              // next free byte offset in the tail chunk
};

// One block used as a stack: requests advance the cursor, the subdivision
// restores saved cursors.
struct SAHPool {
  uint8_t* base;
  int64_t end;     // size in bytes
  int64_t cursor;  // byte offset of the next request
};

constexpr int kScratchArrays = 12;  // four per axis: minima, maxima, in-plane, sort temporary

// A patch's extent on one axis as a key whose unsigned order is the radix
// sort's order of the float bits (-0.0 before +0.0), with the patch's
// position in its node's array.
struct SAHEvent {
  uint32_t key;
  int32_t patch;
};

inline uint32_t SAHKeyOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b ^ ((b & 0x80000000u) ? 0xFFFFFFFFu : 0x80000000u);
}
inline float SAHValueOf(uint32_t key) {
  const uint32_t b = key ^ ((key & 0x80000000u) ? 0x80000000u : 0xFFFFFFFFu);
  float v;
  std::memcpy(&v, &b, 4);
  return v;
}

// Sorted extents kept from parent to child, so that a node's lists come from
// its parent's without sorting again. A stack like the patch pool: the node
// being processed has its block at the start, pushed first children above.
struct SAHEventPool {
  SAHEvent* base;
  int64_t capacity;  // events
  int64_t cursor;    // events in use
};

// A node's block in the event pool: per axis a, from offset + 2 * count * a,
// the sorted minima and then the sorted maxima of the count - flat[a] patches
// with distinct ends on a, then the sorted positions of the flat[a] patches
// lying in a plane perpendicular to a.
struct SAHEventBlock {
  int64_t offset;  // -1: none, the node's lists are gathered and sorted
  int32_t flat[3];
};

struct SAHBuildContext {
  int64_t limit;   // the caller's limit in bytes
  int64_t budget;  // bytes still available for chunks; fixed charges are refused up front
  const float* vertices;
  int32_t nVert;
  const int32_t* triangles;
  int32_t nTri;
  SAHPool patchPool;   // patch arrays, 12 bytes per patch
  SAHPool vertexPool;  // vertices made by the clip and the cuts, 12 bytes each
  float* scratch[kScratchArrays];  // nTri elements each
  SAHChunkList nodeChunks;  // children pairs, 24 bytes each
  SAHChunkList listChunks;  // leaf triangle lists, 4 bytes per triangle
  SAHChunkList refChunks;   // vertex-reference arrays, 4 bytes per vertex
  uint32_t freeRefs[kMaxPatchVertices + 1];  // free arrays per vertex count, linked through word 0
  SAHEventPool events;      // not charged to the budget; empty when the build sorts throughout
};

// Empty list heads: no slot, no tail.
void SAHInitChunkList(SAHChunkList* list);

// Serves n > 0 bytes from the list's tail chunk, a new chunk charged
// kChunkCharge, or, for n above a chunk, a block of its own charged n plus a
// descriptor. StatusBudgetExhausted when the budget cannot pay,
// StatusNoMemory when the allocation fails. Writes *handle on StatusOk only.
Status SAHChunkRequest(SAHBuildContext* ctx, SAHChunkList* list, int64_t n, uint32_t* handle);

// Releases every block of the list and empties it.
void SAHReleaseChunks(SAHChunkList* list);

inline uint8_t* SAHChunkAddress(const SAHChunkList& list, uint32_t handle) {
  return list.slot[handle >> 24] + (handle & 0xFFFFFFu);
}

// Takes n bytes at the cursor when cursor + n stays strictly below the end,
// else StatusBudgetExhausted.
Status SAHPoolRequest(SAHPool* pool, int64_t n, int64_t* offset);

// Vertex-reference array of `count` entries: a free one of that count, else a
// chunk request. Release links it into the free list of its count.
Status SAHRefsRequest(SAHBuildContext* ctx, int32_t count, uint32_t* handle);
void SAHRefsRelease(SAHBuildContext* ctx, int32_t count, uint32_t handle);

inline uint32_t* SAHRefs(const SAHBuildContext& ctx, uint32_t handle) {
  return reinterpret_cast<uint32_t*>(SAHChunkAddress(ctx.refChunks, handle));
}

inline const float* SAHVertex(const SAHBuildContext& ctx, uint32_t ref) {
  const uint32_t callerCount = static_cast<uint32_t>(ctx.nVert);
  if (ref < callerCount) return ctx.vertices + ptrdiff_t{3} * ref;
  return reinterpret_cast<const float*>(ctx.vertexPool.base) + ptrdiff_t{3} * (ref - callerCount);
}

inline SAHPatch* SAHPatchArray(const SAHBuildContext& ctx, uint32_t offset) {
  return reinterpret_cast<SAHPatch*>(ctx.patchPool.base + offset);
}

inline KDBuildNode* SAHNodePair(const SAHBuildContext& ctx, uint32_t handle) {
  return reinterpret_cast<KDBuildNode*>(SAHChunkAddress(ctx.nodeChunks, handle));
}

// ---- Patches ---------------------------------------------------------------

// `extremes` word of a polygon of c vertices (3..9) given by their coordinates.
uint32_t SAHPatchExtremes(const float* const* vertex, int32_t c);

// Patches of the triangles clipped to the box, one after another from the
// patch pool's cursor; triangles that leave fewer than three corners are
// dropped. *first receives the pool offset of the first patch.
Status localInitPatchesFromTrianglesBB(uint32_t* first, int32_t* count, const int32_t* triangles,
                                       int32_t nTri, const BoundBox& clip, SAHBuildContext* ctx);

// Patches of every triangle, whole, in triangle order.
Status SAHInitPatchesWhole(uint32_t* first, int32_t* count, SAHBuildContext* ctx);

// ---- Split search ------------------------------------------------------------

struct SAHSplitCandidate {
  double cost;
  float position;
  int32_t axis;   // -1: do not split
  int32_t left;   // patches of the first child (below the position)
  int32_t right;  // patches of the second child
  int32_t flag;   // patches in the split plane: 0 to the first child, 1 to the second
};
#if defined(__i386__)
static_assert(sizeof(SAHSplitCandidate) == 28, "seven 32-bit words");
#endif

constexpr int32_t kParallelSearchPatches = 75;  // larger nodes search their axes on threads
constexpr float kFlatExtent = 1e-5f;            // 0x3727C5AC: extents not above it are flat

// Stable ascending radix sort of n floats (three digits of 11, 11, 10 bits);
// every value keeps its bits. tmp holds n floats.
void ownRadixSortAccend_32f_j4(float* values, float* tmp, uint32_t n);

// The radix sort's result for any n floats (tmp holds n), by a sort that suits
// the length.
void SAHSortByKey(float* values, float* tmp, int32_t n);

// The result of zylsSortAscend_32f_I for any n floats (tmp holds n): the key
// sort where no value is -0.0 or NaN, else the quicksort itself.
void SAHSortLikeQuicksort(float* values, float* tmp, int32_t n);

// Sweeps over sorted minima and maxima of n patches and sorted in-plane
// positions of m patches, in the box interval [a, b] with other extents p, q.
// Real is double on the calling thread's path, float in the thread bodies.
template <class Real>
void localLeftRightSearch(const float* mins, const float* maxs, const float* pl, int32_t n,
                          int32_t m, float a, float b, float p, float q, double* cost,
                          float* position, int32_t* left, int32_t* right, int32_t* flag);
template <class Real>
void localLeftRightSearch_NS(const float* mins, const float* maxs, int32_t n, float a, float b,
                             float p, float q, double* cost, float* position, int32_t* left,
                             int32_t* right);

// Best candidate of one axis for the node's patches; the four arrays hold
// n floats each (minima, maxima, in-plane positions, sort temporary).
// With a node's event block the lists are copied from it instead.
template <class Real>
void SAHSearchAxis(const SAHBuildContext& ctx, const SAHPatch* patches, int32_t n,
                   const float box[6], int axis, float* const arrays[4], SAHSplitCandidate* out,
                   const SAHEventBlock* events = nullptr);

// Axis choice and acceptance shared by both paths: the later axis wins ties;
// the split stands when n * (leafCost - cost) exceeds the threshold.
bool SAHChooseSplit(const SAHSplitCandidate cand[3], int32_t n, double leafCost,
                    double threshold, SAHSplitCandidate* chosen);

// max(1e-5, k * leafCost), NaN when the product is NaN.
double SAHThreshold(float k, double leafCost);

// Axes worth searching: extent above 1e-5 and another extent above it too.
int SAHSearchedAxes(const float box[6], int axes[3]);

// Node of more than 75 patches: one thread per searched axis, then the choice.
// `result` holds leafCost on entry and the chosen split (axis -1: none) on return.
void localFindBestSplitSortSearch_MT(SAHSplitCandidate* result, const float box[6],
                                     const SAHPatch* patches, int32_t n,
                                     const SAHBuildContext& ctx, float k,
                                     const SAHEventBlock* events = nullptr);

// ---- Sorted extents from parent to child ----------------------------------------

// Lo and hi of a patch on an axis: its smallest and largest vertex there.
void SAHPatchExtent(const SAHBuildContext& ctx, const SAHPatch& p, int axis, float* lo, float* hi);

// The root's block at the start of the pool. False, with no block, when the
// pool cannot hold it: then the build gathers and sorts.
bool SAHRootEvents(SAHBuildContext* ctx, const SAHPatch* patches, int32_t count,
                   SAHEventBlock* block);

// The children's blocks at `at` (first child) and after it, from the parent's
// block (of `count` patches) and the distribution's route (per parent patch:
// 0 first child, 1 second, 2 cut into both); only cut parts are gathered and
// sorted. False, with neither block, when the pool is too small.
bool SAHChildEvents(SAHBuildContext* ctx, const SAHEventBlock& parent, int32_t count,
                    const int32_t* route, const SAHPatch* first, int32_t nFirst,
                    const SAHPatch* second, int32_t nSecond, int64_t at, SAHEventBlock* left,
                    SAHEventBlock* right);

// Events a block of `count` patches takes: its lists, and one event of room
// behind them for the filtering's store past the end.
inline int64_t SAHEventBlockSize(int32_t count) { return int64_t{6} * count + 1; }

// ---- Subdivision ---------------------------------------------------------------

struct SAHStackEntry {
  KDBuildNode* node;
  float box[6];  // min x, y, z, max x, y, z
  int32_t depth;
  uint32_t patchCursor;   // patch pool cursor to restore when the entry is taken up
  uint32_t vertexCursor;  // vertex pool cursor likewise
};
#if defined(__i386__)
static_assert(sizeof(SAHStackEntry) == 40, "ten 32-bit words");
#endif

// Splits a patch at `position` on `axis` into its part below (into *below) and
// above (into *above); the crossing vertices go to the vertex pool and are
// shared by both parts. Releases the patch's vertex references.
Status localPatchCut(const SAHPatch& patch, SAHPatch* below, SAHPatch* above, float position,
                     int axis, SAHBuildContext* ctx);

// Grows the build tree from the root leaf of all patches, depth first.
Status ownOptimizationPSAH(SAHBuildContext* ctx, KDBuildNode* root, float alpha,
                           uint32_t maxDepth, const float sceneBox[6]);

// The whole build; writes *ppTree and *pTreeSize only on StatusOk.
Status ownKDTBldPSAH_ML(const float* vertices, const int32_t* triangles, int32_t nVert,
                        int32_t nTri, KDNode** ppTree, int32_t* pTreeSize, float alpha,
                        uint32_t maxDepth, int64_t limitBytes, const BoundBox* clipBox);

// ---- Memory a build asks for ------------------------------------------------

// Fixed charges of a build: the context, the twelve scratch arrays and the two
// pools, in bytes, as the budget counts them.
int64_t SAHPatchPoolBytes(int32_t nTri);
int64_t SAHVertexPoolBytes(int32_t nVert);
int64_t SAHFixedCharges(int32_t nVert, int32_t nTri);
// The need test's figure: 84 bytes per triangle, 12 per vertex, 32 MiB + 244.
int64_t SAHNeed(int32_t nVert, int32_t nTri);
