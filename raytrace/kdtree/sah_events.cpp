// Sorted patch extents kept from parent to child. A child's patches are the
// parent's that went to its side, in the parent's order, plus the parts of
// the cut ones; the first keep their extents, so the child's sorted lists are
// the parent's lists filtered by side, merged with the sorted extents of the
// cut parts. The lists are kept in the radix sort's order of the bits, which
// is the order the split search's sorts leave wherever their result does not
// depend on the input order (see SAHSearchAxis).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raytrace/kdtree/sah_build.h"

namespace {

constexpr int32_t kComparisonMax = 1024;  // longer lists: radix sort

// A function object, so that the sort inlines the comparison.
struct Before {
  bool operator()(const SAHEvent& x, const SAHEvent& y) const { return x.key < y.key; }
};

// Ascending by key, n events, tmp holds n.
void SortEvents(SAHEvent* e, SAHEvent* tmp, int32_t n) {
  if (n < 2) return;
  if (n <= kComparisonMax) {
    std::sort(e, e + n, Before());
    return;
  }
  uint32_t hist[3][2048];
  std::memset(hist, 0, sizeof hist);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t k = e[i].key;
    ++hist[0][k & 0x7FF];
    ++hist[1][(k >> 11) & 0x7FF];
    ++hist[2][k >> 22];
  }
  SAHEvent* from = e;
  SAHEvent* to = tmp;
  for (int d = 0; d < 3; ++d) {
    const int shift = 11 * d;
    const uint32_t mask = d == 2 ? 0x3FFu : 0x7FFu;
    uint32_t* h = hist[d];
    if (h[(from[0].key >> shift) & mask] == static_cast<uint32_t>(n)) continue;  // one digit
    uint32_t sum = 0;
    for (uint32_t c = 0; c <= mask; ++c) {
      const uint32_t here = h[c];
      h[c] = sum;
      sum += here;
    }
    for (int32_t i = 0; i < n; ++i) to[h[(from[i].key >> shift) & mask]++] = from[i];
    std::swap(from, to);
  }
  if (from != e) std::memcpy(e, from, sizeof(SAHEvent) * static_cast<size_t>(n));
}

// Appends a patch's extents on an axis to the right lists.
inline void Collect(const SAHBuildContext& ctx, const SAHPatch& p, int32_t index, int axis,
                    SAHEvent* mins, SAHEvent* maxs, SAHEvent* pl, int32_t* n, int32_t* m) {
  float lo, hi;
  SAHPatchExtent(ctx, p, axis, &lo, &hi);
  if (lo == hi) {
    pl[(*m)++] = SAHEvent{SAHKeyOf(lo), index};
  } else {
    mins[*n] = SAHEvent{SAHKeyOf(lo), index};
    maxs[(*n)++] = SAHEvent{SAHKeyOf(hi), index};
  }
}

// Merges the sorted cut list into the sorted list `out` holds (w events, room
// for w + nc), from the back; events of equal keys have equal values, so
// their order does not matter.
void MergeFromBack(SAHEvent* out, int32_t w, const SAHEvent* cut, int32_t nc) {
  int32_t i = w - 1, j = nc - 1, k = w + nc - 1;
  while (j >= 0) {
    if (i >= 0 && out[i].key > cut[j].key) {
      out[k--] = out[i--];
    } else {
      out[k--] = cut[j--];
    }
  }
}

// Splits a parent list over both children: an event goes on, renumbered, to
// the child its patch went to whole (number[2 * patch + side], -1 for the
// other side and for cut patches), merged with that child's sorted list of
// cut parts. Writes the counts of the two outputs.
void MergeSides(const SAHEvent* parent, int32_t np, const int32_t* number,
                const SAHEvent* const cut[2], const int32_t nc[2], SAHEvent* const out[2],
                int32_t written[2]) {
  // Both outputs are written at every event and advance where it belongs:
  // the side of an event is as good as random, a branch on it is not. The
  // store one past a list's end lands on the next list's first event (written
  // after this one) or on the block's room behind its last list.
  int32_t w0 = 0, w1 = 0;
  SAHEvent* o0 = out[0];
  SAHEvent* o1 = out[1];
  for (int32_t i = 0; i < np; ++i) {
    const SAHEvent e = parent[i];
    const int32_t to0 = number[2 * e.patch], to1 = number[2 * e.patch + 1];
    o0[w0] = SAHEvent{e.key, to0};
    o1[w1] = SAHEvent{e.key, to1};
    w0 += to0 >= 0;
    w1 += to1 >= 0;
  }
  MergeFromBack(o0, w0, cut[0], nc[0]);
  MergeFromBack(o1, w1, cut[1], nc[1]);
  written[0] = w0 + nc[0];
  written[1] = w1 + nc[1];
}

}  // namespace

void SAHPatchExtent(const SAHBuildContext& ctx, const SAHPatch& p, int axis, float* lo, float* hi) {
  const uint32_t* refs = SAHRefs(ctx, p.vertexRefs);
  *lo = SAHVertex(ctx, refs[PatchMinVertex(p.extremes, axis)])[axis];
  *hi = SAHVertex(ctx, refs[PatchMaxVertex(p.extremes, axis)])[axis];
}

bool SAHRootEvents(SAHBuildContext* ctx, const SAHPatch* patches, int32_t count,
                   SAHEventBlock* block) {
  SAHEventPool& pool = ctx->events;
  // The block, and room for the in-plane and maxima lists and a sort
  // temporary above it.
  if (pool.base == nullptr || SAHEventBlockSize(count) + int64_t{2} * count > pool.capacity) {
    return false;
  }
  SAHEventBlock b{0, {0, 0, 0}};
  SAHEvent* tmp = pool.base + SAHEventBlockSize(count);
  for (int axis = 0; axis < 3; ++axis) {
    // Minima straight into the block; in-plane positions and maxima above it
    // until the counts are known. Layout: minima [0, n), maxima [n, 2n),
    // in-plane [2n, 2n + m).
    SAHEvent* base = pool.base + int64_t{2} * count * axis;
    int32_t n = 0, m = 0;
    for (int32_t i = 0; i < count; ++i) Collect(*ctx, patches[i], i, axis, base, tmp + count, tmp, &n, &m);
    std::memmove(base + 2 * n, tmp, sizeof(SAHEvent) * static_cast<size_t>(m));
    std::memcpy(base + n, tmp + count, sizeof(SAHEvent) * static_cast<size_t>(n));
    SortEvents(base, tmp, n);
    SortEvents(base + n, tmp, n);
    SortEvents(base + 2 * n, tmp, m);
    b.flat[axis] = m;
  }
  pool.cursor = SAHEventBlockSize(count);
  *block = b;
  return true;
}

bool SAHChildEvents(SAHBuildContext* ctx, const SAHEventBlock& parent, int32_t count,
                    const int32_t* route, const SAHPatch* first, int32_t nFirst,
                    const SAHPatch* second, int32_t nSecond, int64_t at, SAHEventBlock* left,
                    SAHEventBlock* right) {
  SAHEventPool& pool = ctx->events;
  const int32_t cuts = nFirst + nSecond - count;
  // Both blocks; above them, as working space, the numbering below (one
  // event's room per patch and per cut), per child the cut parts' three
  // lists, and a sort temporary.
  const int64_t scratchAt = at + SAHEventBlockSize(nFirst) + SAHEventBlockSize(nSecond);
  if (parent.offset < 0 || scratchAt + count + int64_t{8} * cuts > pool.capacity) return false;

  // Each parent patch's position in the child it went to whole (pairs: first
  // child, second child; -1 elsewhere), and the cut parts' positions.
  int32_t* number = reinterpret_cast<int32_t*>(pool.base + scratchAt);
  int32_t* cutNumber = reinterpret_cast<int32_t*>(pool.base + scratchAt + count);
  int32_t f = 0, s = 0, c = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r = route[i];
    number[2 * i] = r == 0 ? f : -1;
    number[2 * i + 1] = r == 1 ? s : -1;
    if (r == 2) {
      cutNumber[2 * c] = f;
      cutNumber[2 * c + 1] = s;
      ++c;
    }
    f += r != 1;
    s += r != 0;
  }

  SAHEvent* cutLists = pool.base + scratchAt + count + cuts;  // per child: minima, maxima, in-plane
  SAHEvent* tmp = cutLists + int64_t{6} * cuts;
  const SAHEventBlock parentBlock = parent;
  SAHEventBlock blocks[2] = {{at, {0, 0, 0}}, {at + SAHEventBlockSize(nFirst), {0, 0, 0}}};
  const SAHPatch* parts[2] = {first, second};
  const int32_t childCount[2] = {nFirst, nSecond};
  for (int axis = 0; axis < 3; ++axis) {
    SAHEvent* mins[2];
    SAHEvent* maxs[2];
    SAHEvent* pl[2];
    int32_t n[2] = {0, 0}, m[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      mins[side] = cutLists + int64_t{3} * cuts * side;
      maxs[side] = mins[side] + cuts;
      pl[side] = maxs[side] + cuts;
      for (int32_t k = 0; k < cuts; ++k) {
        const int32_t index = cutNumber[2 * k + side];
        Collect(*ctx, parts[side][index], index, axis, mins[side], maxs[side], pl[side], &n[side],
                &m[side]);
      }
      SortEvents(mins[side], tmp, n[side]);
      SortEvents(maxs[side], tmp, n[side]);
      SortEvents(pl[side], tmp, m[side]);
    }
    const SAHEvent* from = pool.base + parentBlock.offset + int64_t{2} * count * axis;
    const int32_t fromN = count - parentBlock.flat[axis];
    SAHEvent* out[2];
    for (int side = 0; side < 2; ++side) {
      out[side] = pool.base + blocks[side].offset + int64_t{2} * childCount[side] * axis;
    }
    int32_t nOut[2], unused[2], mOut[2];
    MergeSides(from, fromN, number, mins, n, out, nOut);
    SAHEvent* const maxOut[2] = {out[0] + nOut[0], out[1] + nOut[1]};
    MergeSides(from + fromN, fromN, number, maxs, n, maxOut, unused);
    SAHEvent* const plOut[2] = {out[0] + 2 * nOut[0], out[1] + 2 * nOut[1]};
    MergeSides(from + 2 * fromN, parentBlock.flat[axis], number, pl, m, plOut, mOut);
    blocks[0].flat[axis] = mOut[0];
    blocks[1].flat[axis] = mOut[1];
  }
  *left = blocks[0];
  *right = blocks[1];
  return true;
}
