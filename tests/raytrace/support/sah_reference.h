// A reference surface-area-heuristic build, written from the cost model on its
// own: polygons as vertex lists, every node's candidates found by counting the
// patches on each side of every position (no sweep state), the empty-space and
// boundary cuts, the acceptance rule, the cuts of straddling polygons and the
// clip to the caller's box, all with the roundings the build specifies. It
// writes its tree through the tests' blob writer, so a blob of the library's
// build can be compared with it word for word.
//
// Fit for finite meshes without -0.0 coordinates: where values tie only as -0
// and +0 the order of a sort decides which one becomes a split position.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/raytrace/support/blob_writer.h"

namespace sahref {

using V3 = std::array<float, 3>;
using Box = std::array<float, 6>;  // min x, y, z, max x, y, z

struct Polygon {
  int32_t triangle;
  std::vector<V3> v;  // polygon order
};

// What the build did, to show which rules a fixture exercises.
struct Stats {
  int inner = 0, leaves = 0, emptySpaceCuts = 0, boundaryCuts = 0, cutPolygons = 0;
  int inPlaneAtSplit = 0, inPlaneToFirst = 0;  // the latter inside the box, with flag 0
  int wideNodes = 0;                            // nodes of more than 75 patches
  int deepest = 0;
};

// Position of the vertex with the smallest (largest) coordinate on `axis`:
// among the first three ties go to the earlier one, later vertices replace only
// when strictly beyond.
inline int SmallestVertex(const Polygon& p, int axis) {
  const float c0 = p.v[0][axis], c1 = p.v[1][axis], c2 = p.v[2][axis];
  int k = std::min(c0, c1) <= c2 ? (c0 <= c1 ? 0 : 1) : 2;
  for (size_t i = 3; i < p.v.size(); ++i)
    if (p.v[i][axis] < p.v[static_cast<size_t>(k)][axis]) k = static_cast<int>(i);
  return k;
}
inline int LargestVertex(const Polygon& p, int axis) {
  const float c0 = p.v[0][axis], c1 = p.v[1][axis], c2 = p.v[2][axis];
  int k = c2 <= std::max(c0, c1) ? (c1 <= c0 ? 0 : 1) : 2;
  for (size_t i = 3; i < p.v.size(); ++i)
    if (p.v[i][axis] > p.v[static_cast<size_t>(k)][axis]) k = static_cast<int>(i);
  return k;
}
inline float Low(const Polygon& p, int axis) { return p.v[static_cast<size_t>(SmallestVertex(p, axis))][axis]; }
inline float High(const Polygon& p, int axis) { return p.v[static_cast<size_t>(LargestVertex(p, axis))][axis]; }

// ---- Patches ---------------------------------------------------------------

inline V3 VertexOf(const float* vertices, int32_t k) {
  return V3{vertices[3 * k], vertices[3 * k + 1], vertices[3 * k + 2]};
}

inline std::vector<Polygon> WholeTriangles(const float* vertices, const int32_t* triangles, int32_t nTri) {
  std::vector<Polygon> out;
  for (int32_t i = 0; i < nTri; ++i) {
    const int32_t* t = triangles + 4 * i;
    out.push_back(Polygon{i, {VertexOf(vertices, t[0]), VertexOf(vertices, t[1]), VertexOf(vertices, t[2])}});
  }
  return out;
}

inline Box VertexBox(const float* vertices, int32_t nVert) {
  Box b{};
  for (int a = 0; a < 3; ++a) b[a] = b[a + 3] = vertices[a];
  for (int32_t i = 1; i < nVert; ++i)
    for (int a = 0; a < 3; ++a) {
      b[a] = std::min(b[a], vertices[3 * i + a]);
      b[a + 3] = std::max(b[a + 3], vertices[3 * i + a]);
    }
  return b;
}

// Crossing of the box plane coordinate[axis] == p on the edge cur -> next:
// t = (p - cur[axis]) / (next[axis] - cur[axis]), the point cur + (next - cur) t,
// in double, rounded once.
inline V3 ClipCrossing(const V3& cur, const V3& next, int axis, float p) {
  const double t = (double{p} - cur[axis]) / (double{next[axis]} - cur[axis]);
  V3 x;
  for (int k = 0; k < 3; ++k)
    x[k] = k == axis ? p : static_cast<float>(cur[k] + (double{next[k]} - cur[k]) * t);
  return x;
}

// The triangles clipped to the box, slab by slab (bounds inclusive); a polygon
// left with fewer than three corners is dropped.
inline std::vector<Polygon> ClippedTriangles(const float* vertices, const int32_t* triangles, int32_t nTri,
                                             const Box& box) {
  std::vector<Polygon> out;
  for (const Polygon& whole : WholeTriangles(vertices, triangles, nTri)) {
    std::vector<V3> poly = whole.v;
    for (int a = 0; a < 3 && poly.size() >= 3; ++a) {
      const float lo = box[a], hi = box[a + 3];
      std::vector<V3> next;
      for (size_t i = 0; i < poly.size(); ++i) {
        const V3& c = poly[i];
        const V3& n = poly[(i + 1) % poly.size()];
        if (lo <= c[a] && c[a] <= hi) next.push_back(c);
        if (c[a] < n[a]) {
          if (c[a] < lo && lo < n[a]) next.push_back(ClipCrossing(c, n, a, lo));
          if (c[a] < hi && hi < n[a]) next.push_back(ClipCrossing(c, n, a, hi));
        } else {
          if (n[a] < hi && hi < c[a]) next.push_back(ClipCrossing(c, n, a, hi));
          if (n[a] < lo && lo < c[a]) next.push_back(ClipCrossing(c, n, a, lo));
        }
      }
      poly.swap(next);
    }
    if (poly.size() >= 3) out.push_back(Polygon{whole.triangle, poly});
  }
  return out;
}

// ---- Cuts --------------------------------------------------------------------

// Crossing of the split plane on the edge S -> E: S + (E - S) (s - S[a]) / (E[a] - S[a]),
// evaluated left to right in double and rounded once.
inline V3 CutCrossing(const V3& S, const V3& E, int axis, float s) {
  V3 x;
  for (int k = 0; k < 3; ++k) {
    x[k] = k == axis ? s
                     : static_cast<float>(S[k] + (double{E[k]} - S[k]) * (double{s} - S[axis]) /
                                                     (double{E[axis]} - S[axis]));
  }
  return x;
}

// The walk around a polygon that straddles s: from its smallest vertex the
// run below s, the first crossing, the run above through the largest vertex,
// the second crossing, the rest below.
inline void Cut(const Polygon& p, int axis, float s, Polygon* below, Polygon* above) {
  const int c = static_cast<int>(p.v.size());
  const int t = SmallestVertex(p, axis);
  const int mo = (LargestVertex(p, axis) - t + c) % c;
  auto at = [&](int offset) { return p.v[static_cast<size_t>((t + offset) % c)]; };
  below->triangle = above->triangle = p.triangle;
  below->v = {at(0)};
  int w = 1;
  while (at(w)[axis] < s) below->v.push_back(at(w++));
  V3 p1;
  if (at(w)[axis] == s) {
    p1 = at(w++);
  } else {
    p1 = CutCrossing(at(w - 1), at(w), axis, s);
  }
  above->v = {p1};
  while (w <= mo) above->v.push_back(at(w++));
  while (at(w)[axis] > s) above->v.push_back(at(w++));
  V3 p2;
  if (w < c && at(w)[axis] == s) {
    p2 = at(w++);
  } else {
    p2 = CutCrossing(at(w - 1), at(w), axis, s);
  }
  above->v.push_back(p2);
  below->v.push_back(p1);
  below->v.push_back(p2);
  while (w < c) below->v.push_back(at(w++));
}

// ---- Cost model ----------------------------------------------------------------

struct Candidate {
  double cost;
  float position = 0;
  int32_t left = 0, right = 0, flag = 1;
  bool found = false;
  bool boundary = false;  // a cut at the box face holding in-plane patches
};

// Counts enter costs as floats, widened.
inline double Count(size_t n) { return static_cast<double>(static_cast<float>(n)); }

class Builder {
 public:
  Builder(float alpha, uint32_t maxDepth)
      : k_(static_cast<float>((10.0 - 9.0 * static_cast<double>(alpha)) * 0.5057569742202759)),
        maxDepth_(maxDepth) {}

  // The blob's words for the patches in the box.
  std::vector<int32_t> Build(std::vector<Polygon> patches, const Box& box) {
    if (patches.empty()) return tree_.Write(tree_.AddLeaf({}));
    return tree_.Write(Node(std::move(patches), box, 0));
  }
  const Stats& stats() const { return stats_; }

 private:
  // Lengths and the gap: in double for nodes the calling thread searches,
  // in float for the threads' nodes of more than 75 patches.
  struct Arith {
    bool single;
    double Len(float x, float y) const {
      return single ? static_cast<double>(x - y) : static_cast<double>(x) - static_cast<double>(y);
    }
    double Gap(float a, float b) const {
      return single ? static_cast<double>(0.1f * (b - a))
                    : static_cast<double>(static_cast<float>(0.1 * (static_cast<double>(b) - a)));
    }
  };

  // A later candidate replaces the best only when strictly cheaper.
  static void Offer(Candidate* best, double cost, float position, size_t left, size_t right, int32_t flag,
                    bool boundary = false) {
    if (!(cost < best->cost)) return;
    *best = Candidate{cost, position, static_cast<int32_t>(left), static_cast<int32_t>(right), flag, true,
                      boundary};
  }

  static size_t Below(const std::vector<float>& sorted, float x) {  // entries < x
    return static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), x) - sorted.begin());
  }
  static size_t AtOrBelow(const std::vector<float>& sorted, float x) {  // entries <= x
    return static_cast<size_t>(std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin());
  }

  Candidate SearchAxis(const std::vector<Polygon>& patches, const Box& box, int axis, const Arith& ar) {
    std::vector<float> mins, maxs, pl;
    for (const Polygon& p : patches) {
      const float lo = Low(p, axis), hi = High(p, axis);
      if (lo == hi) {
        pl.push_back(lo);
      } else {
        mins.push_back(lo);
        maxs.push_back(hi);
      }
    }
    std::sort(mins.begin(), mins.end());
    std::sort(maxs.begin(), maxs.end());
    std::sort(pl.begin(), pl.end());
    const float A = box[axis], B = box[axis + 3];
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
    const float P = box[u + 3] - box[u], Q = box[v + 3] - box[v];
    const float PQ = P * Q, PplusQ = P + Q;
    const double d = static_cast<double>(PQ) < 1e-9 ? 0.0 : static_cast<double>(PQ) / static_cast<double>(PplusQ);
    const size_t n = mins.size(), m = pl.size(), N = n + m;
    constexpr double kCut = 0.7f;  // empty-space and boundary cuts

    // Empty space at either end.
    float low = n ? mins.front() : A, high = n ? maxs.back() : B;
    if (m) {
      low = std::min(low, pl.front());
      high = std::max(high, pl.back());
    }
    const double gap = ar.Gap(A, B);
    Candidate best{std::numeric_limits<double>::infinity()};
    if (ar.Len(low, A) > gap) best = Candidate{Count(N) * (ar.Len(B, low) + d), low, 0, static_cast<int32_t>(N), 1, true};
    if (ar.Len(B, high) > gap) {
      const double cost = Count(N) * (ar.Len(high, A) + d);
      if (!best.found || cost < best.cost) best = Candidate{cost, high, static_cast<int32_t>(N), 0, 0, true};
    }
    if (best.found) {
      best.cost = best.cost * kCut * static_cast<double>(PplusQ);
      emptySpace_ = true;
      return best;
    }

    // In-plane patches in the box's faces.
    if (m && pl.front() == A) {
      const size_t k = AtOrBelow(pl, A) - Below(pl, A);
      Offer(&best, (Count(k) * (ar.Len(A, A) + d) + Count(N - k) * (ar.Len(B, A) + d)) * kCut, A, k, N - k, 0,
            true);
    }
    if (m && pl.back() == B) {
      const size_t k = AtOrBelow(pl, B) - Below(pl, B);
      Offer(&best, (Count(N - k) * (ar.Len(B, A) + d) + Count(k) * (ar.Len(B, B) + d)) * kCut, B, N - k, k, 1,
            true);
    }
    // Every distinct position from the smallest, while some maximum lies above
    // the last one: a patch is on the first side when its minimum (in-plane
    // position) is below, on the second when its maximum (position) is above;
    // in-plane patches at the position go to the second side, or with flag 0
    // to the first.
    std::vector<float> positions = mins;
    positions.insert(positions.end(), maxs.begin(), maxs.end());
    positions.insert(positions.end(), pl.begin(), pl.end());
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (float o : positions) {
      const size_t L = Below(mins, o) + Below(pl, o);
      const size_t R = N - Below(pl, o) - AtOrBelow(maxs, o);
      Offer(&best, Count(L) * (ar.Len(o, A) + d) + Count(R) * (ar.Len(B, o) + d), o, L, R, 1);
      const size_t k = AtOrBelow(pl, o) - Below(pl, o);
      if (k) Offer(&best, Count(L + k) * (ar.Len(o, A) + d) + Count(R - k) * (ar.Len(B, o) + d), o, L + k, R - k, 0);
      if (AtOrBelow(maxs, o) == n) break;
    }
    best.cost *= static_cast<double>(PplusQ);
    return best;
  }

  int Leaf(const std::vector<Polygon>& patches) {
    std::vector<int32_t> tris;
    for (const Polygon& p : patches) tris.push_back(p.triangle);
    ++stats_.leaves;
    return tree_.AddLeaf(std::move(tris));
  }

  int Node(std::vector<Polygon> patches, const Box& box, uint32_t depth) {
    stats_.deepest = std::max(stats_.deepest, static_cast<int>(depth));
    if (depth == maxDepth_) return Leaf(patches);
    const size_t n = patches.size();
    const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
    const double leafCost = static_cast<double>(n) * (dx * (dy + dz) + dy * dz);
    const double product = static_cast<double>(k_) * leafCost;
    const double threshold = product != product ? product : std::max(product, static_cast<double>(1e-5f));
    const Arith ar{n > 75};
    if (n > 75) ++stats_.wideNodes;
    Candidate cand[3] = {{leafCost}, {leafCost}, {leafCost}};
    bool emptySpace[3] = {};
    bool wide[3];
    for (int a = 0; a < 3; ++a) wide[a] = box[a + 3] - box[a] > 1e-5f;
    for (int a = 0; a < 3; ++a) {
      if (!wide[a] || !(wide[(a + 1) % 3] || wide[(a + 2) % 3])) continue;
      emptySpace_ = false;
      cand[a] = SearchAxis(patches, box, a, ar);
      emptySpace[a] = emptySpace_;
    }
    // Ties go to the later axis.
    const double c0 = cand[0].cost, c1 = cand[1].cost, c2 = cand[2].cost;
    const int axis = c1 <= c0 ? (c1 < c2 ? 1 : 2) : (c2 <= c0 ? 2 : 0);
    const Candidate& best = cand[axis];
    if (!(static_cast<double>(n) * (leafCost - best.cost) > threshold)) return Leaf(patches);

    ++stats_.inner;
    const float s = best.position;
    Box first = box, second = box;
    first[axis + 3] = s;
    second[axis] = s;
    if (emptySpace[axis]) ++stats_.emptySpaceCuts;
    if (best.boundary) ++stats_.boundaryCuts;
    if (best.left == 0 || best.right == 0) {
      const int empty = tree_.AddLeaf({});
      if (best.left == 0) return tree_.AddInner(axis, s, empty, Node(std::move(patches), second, depth + 1));
      return tree_.AddInner(axis, s, Node(std::move(patches), first, depth + 1), empty);
    }
    std::vector<Polygon> below, above;
    for (const Polygon& p : patches) {
      const float lo = Low(p, axis), hi = High(p, axis);
      if (lo == hi) {
        const float dist = static_cast<float>(static_cast<double>(s) - lo);
        if (dist == 0.0f) ++stats_.inPlaneAtSplit;
        if (dist == 0.0f && best.flag == 0 && s != box[axis]) ++stats_.inPlaneToFirst;
        (dist > 0.0f || (dist == 0.0f && best.flag == 0) ? below : above).push_back(p);
      } else if (hi <= s) {
        below.push_back(p);
      } else if (lo >= s) {
        above.push_back(p);
      } else {
        Polygon b, t;
        Cut(p, axis, s, &b, &t);
        below.push_back(b);
        above.push_back(t);
        ++stats_.cutPolygons;
      }
    }
    if (static_cast<int32_t>(below.size()) != best.left || static_cast<int32_t>(above.size()) != best.right) {
      mismatch_ = true;
    }
    const int lower = Node(std::move(below), first, depth + 1);
    const int upper = Node(std::move(above), second, depth + 1);
    return tree_.AddInner(axis, s, lower, upper);
  }

 public:
  // True when a distribution disagreed with its candidate's counts (never, for
  // finite input).
  bool mismatch() const { return mismatch_; }

 private:
  float k_;
  uint32_t maxDepth_;
  rt_test::BlobTree tree_;
  Stats stats_;
  bool emptySpace_ = false, mismatch_ = false;
};

}  // namespace sahref
