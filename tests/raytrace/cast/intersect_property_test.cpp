// Casts of random rays against random meshes, checked against a brute-force
// loop over all triangles in double precision, on the one-leaf tree and on
// hand-made trees with inner nodes and every leaf form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "tests/raytrace/support/blob_writer.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/ray_reference.h"
#include "tests/raytrace/support/scene.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::Cast;
using rt_test::CastBlock;
using rt_test::ExactHit;
using rt_test::Kernel;
using rt_test::Mesh;
using rt_test::Out;
using rt_test::RaySet;
using rt_test::RayTriangle;
using rt_test::Scene;

// ---- Reference --------------------------------------------------------------

// Rays whose answer depends on rounding: a hit this close (in barycentric
// weight) to an edge, this close (relative t) to the interval's ends or to a
// second hit, or a ray this close to the triangle's plane.
constexpr double kEdgeEps = 1e-4;
// Scaled by 1 + |t| where it is used, so it acts as an absolute tolerance near t = 0 and a
// relative one far out: 1e-4 at t = 0, about 0.01 at t = 100.
constexpr double kTEps = 1e-4;
constexpr double kGrazing = 1e-4;

// The reference's hit, judged: in front of the plane's edge zones, not grazing.
struct RefHit {
  double t, wA, wB, wC;
  bool valid;
};

// The result is valid even when the ray's plane crossing lies outside the triangle or behind the
// origin; the weights and t are returned unjudged, so callers must test both. Near-parallel rays
// are dropped because their t is a division by almost zero.
RefHit Intersect(const Mesh& m, int32_t tri, const double o[3], const double d[3]) {
  const RayTriangle h = ExactHit(m, tri, o, d);
  if (!h.ok || std::fabs(h.cosine) < kGrazing) return RefHit{0, 0, 0, 0, false};
  return RefHit{h.t, h.wA, h.wB, h.wC, true};
}

struct RefResult {
  // Stays -1 when no triangle passes the strict test, and in that case hit keeps its zeroed
  // default and must not be read.
  int32_t tri = -1;
  RefHit hit{};
  bool ambiguous = false;
};

// Nearest triangle with lo < t < hi and all weights >= 0.
RefResult Nearest(const Mesh& m, const double o[3], const double d[3], double lo, double hi) {
  RefResult r;
  // Candidates from the widened test, kept so that the second pass can compare them with the
  // winner, which is known only after the loop.
  std::vector<std::pair<double, int32_t>> near;
  for (int32_t tri = 0; tri < m.nTri(); ++tri) {
    const RefHit h = Intersect(m, tri, o, d);
    if (!h.valid) continue;
    // The smallest weight is negative outside the triangle and close to zero near an edge, so one
    // number serves both the inside test and the edge test.
    const double w = std::min({h.wA, h.wB, h.wC});
    const double tol = kTEps * (1 + std::fabs(h.t));
    // The interval and the triangle are widened here, while the winner below must pass the exact
    // bounds. A candidate in the border zone therefore marks the ray ambiguous whether or not it
    // wins, even when it lies behind a clear nearest hit. That gives up a few rays but avoids
    // blaming a cast for rounding.
    if (w > -kEdgeEps && h.t > lo - tol && h.t < hi + tol) {
      if (w < kEdgeEps || h.t < lo + tol || h.t > hi - tol) r.ambiguous = true;
      near.push_back({h.t, tri});
      if (w >= 0 && h.t > lo && h.t < hi && (r.tri < 0 || h.t < r.hit.t)) {
        r.tri = tri;
        r.hit = h;
      }
    }
  }
  // Two hits at almost the same t can swap order in single precision. With the winner at t = 2 the
  // tolerance is 3e-4, so another candidate at 2.0002 makes the ray ambiguous and one at 2.001
  // does not.
  for (const auto& c : near)
    if (c.second != r.tri && r.tri >= 0 && std::fabs(c.first - r.hit.t) < kTEps * (1 + r.hit.t))
      r.ambiguous = true;
  return r;
}

// ---- Rays -------------------------------------------------------------------

// Rays towards random points of the mesh's cube; some components exactly 0.
RaySet MakeRays(size_t n, bool sharedOrigin, const float shared[3], uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> cube(-1.2f, 1.2f), wide(-2.5f, 2.5f), len(0.3f, 3.0f);
  RaySet r;
  for (size_t i = 0; i < n; ++i) {
    float o[3], d[3];
    // The shared pointer is read only when sharedOrigin is set, so callers with separate origins
    // may pass null.
    for (int a = 0; a < 3; ++a) o[a] = sharedOrigin ? shared[a] : wide(rng);
    float dl = 0;
    for (int a = 0; a < 3; ++a) {
      d[a] = cube(rng) - o[a];
      dl += d[a] * d[a];
    }
    // Gives the direction a random length from 0.3 to 3, so t is not a distance and the target
    // point is generally not at t = 1. A target 6 units away with length 3 is reached at t = 2,
    // which an any-hit segment over (0, 1) does not get to.
    const float s = len(rng) / std::sqrt(dl);
    for (float& c : d) c *= s;
    // Done after the scaling, so such a ray is shorter than the drawn length and no longer aims at
    // its target point.
    if (i % 9 == 4) d[i % 3] = 0.0f;
    for (int a = 0; a < 3; ++a) {
      r.o[a].push_back(o[a]);
      r.d[a].push_back(d[a]);
    }
    // Every fourth ray gets a short limit between 1 and about 3.57, so that some surfaces lie
    // beyond it; ray 4, for example, gets 1 + 12/7, about 2.71. The others get 100.
    r.dist.push_back(i % 4 == 0 ? 1.0f + 3.0f * (i % 7) / 7.0f : 100.0f);
    // A negative mask marks a ray the any-hit cast must skip. The values are -2 or 0 to 4 and not
    // -1, so the -1 expected for a blocked ray can be told from an untouched input.
    r.mask.push_back(i % 8 == 3 ? -2 : static_cast<int32_t>(i % 5));
  }
  return r;
}

// Block sizes the rays are cast in, in turn.
constexpr size_t kBlocks[][2] = {{1, 1}, {3, 1},   {1, 5},   {7, 3},
                                 {5, 5}, {13, 7}, {37, 41}, {9, 11}};

// Casts all rays through the export, block by block, each block's planes one
// element off 16-byte alignment.
Out CastAll(Cast kind, const Scene& s, const RaySet& r, const float shared[3]) {
  // Blocks are appended in ray order, so element i of every result plane belongs to ray i of the
  // set, whatever block it was cast in.
  Out out;
  size_t start = 0;
  size_t b = 0;
  while (start < r.size()) {
    size_t bw = kBlocks[b][0], bh = kBlocks[b][1];
    b = (b + 1) % (sizeof kBlocks / sizeof kBlocks[0]);
    // The size index has already moved on, so a later, smaller size can still be used if it fits.
    // A block holds at least one ray, which guarantees that the loop ends.
    if (bw * bh > r.size() - start) bw = bh = 1;  // the tail, ray by ray
    const size_t n = bw * bh;
    const Out block = CastBlock(kind, Kernel::Export, s, r.Slice(start, n), shared, static_cast<int>(bw),
                                static_cast<int>(bh), 4);
    out.dist.insert(out.dist.end(), block.dist.begin(), block.dist.end());
    out.w0.insert(out.w0.end(), block.w0.begin(), block.w0.end());
    out.w1.insert(out.w1.end(), block.w1.begin(), block.w1.end());
    out.tr.insert(out.tr.end(), block.tr.begin(), block.tr.end());
    out.mask.insert(out.mask.end(), block.mask.begin(), block.mask.end());
    start += n;
  }
  return out;
}

// Bits a weight must still hold after a miss. They are compared as integers, so the check is
// exact.
constexpr uint32_t kUnwrittenWeight = 0x55555555u;

// Nearest-hit results against brute force; returns the rays it could judge.
int CheckNearest(Cast kind, const Mesh& m, const RaySet& r, const Out& out) {
  int judged = 0, hits = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    double o[3], d[3];
    for (int a = 0; a < 3; ++a) o[a] = r.o[a][i], d[a] = r.d[a][i];
    // The subtraction is done in double because floats near 100 are about 7.6e-6 apart and would
    // round 1e-5 noticeably. A hit between the two limits is within the tolerance of Nearest and
    // counts as ambiguous, so it is not judged.
    const double limit = kind == Cast::OwnOrigin ? double(r.dist[i]) - 1e-5 : double(r.dist[i]);
    const RefResult ref = Nearest(m, o, d, 0.0, limit);
    if (ref.ambiguous) continue;
    ++judged;
    EXPECT_EQ(ref.tri, out.tr[i]) << "ray " << i;
    // The mismatch is already reported; comparing the distance and weights of two different
    // triangles would only add noise.
    if (ref.tri != out.tr[i]) continue;
    if (ref.tri < 0) {
      // A miss must leave the caller's limit in place bit for bit, not merely close to it.
      EXPECT_EQ(Bits(r.dist[i]), Bits(out.dist[i])) << "ray " << i;
      EXPECT_EQ(kUnwrittenWeight, Bits(out.w0[i])) << "ray " << i;
      continue;
    }
    ++hits;
    EXPECT_NEAR(ref.hit.t, out.dist[i], 2e-5 * (1 + ref.hit.t)) << "ray " << i;
    EXPECT_NEAR(ref.hit.wA, out.w0[i], 2e-3) << "ray " << i;
    EXPECT_NEAR(ref.hit.wB, out.w1[i], 2e-3) << "ray " << i;
  }
  // Guards against a run that passes because nearly every ray misses; 1500 rays need more than 150
  // agreed hits.
  EXPECT_GT(hits, static_cast<int>(r.size() / 10));  // the rays do meet the mesh
  return judged;
}

// The any-hit cast may report any occluder on the segment, not just the nearest. A reported
// triangle is therefore tested by itself, and brute force is used only to confirm that an
// unblocked ray really has none.
void CheckAny(const Mesh& m, const RaySet& r, const Out& out) {
  int blocked = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    double o[3], d[3];
    for (int a = 0; a < 3; ++a) o[a] = r.o[a][i], d[a] = r.d[a][i];
    if (r.mask[i] < 0) {
      EXPECT_EQ(-1, out.tr[i]);
      EXPECT_EQ(r.mask[i], out.mask[i]);
      continue;
    }
    if (out.tr[i] >= 0) {
      ++blocked;
      const RefHit h = Intersect(m, out.tr[i], o, d);
      // A failure here returns from the whole function, since the values of an invalid hit mean
      // nothing; the remaining rays then go unchecked.
      ASSERT_TRUE(h.valid) << "ray " << i;
      // Each bound is loosened by its tolerance, as an occluder right at an edge or at an end of
      // the segment may be accepted or refused by rounding alone.
      EXPECT_GT(std::min({h.wA, h.wB, h.wC}), -kEdgeEps) << "ray " << i;
      EXPECT_GT(h.t, -kTEps) << "ray " << i;
      EXPECT_LT(h.t, 1 + kTEps) << "ray " << i;
      EXPECT_EQ(-1, out.mask[i]);
      continue;
    }
    EXPECT_EQ(r.mask[i], out.mask[i]);
    const RefResult ref = Nearest(m, o, d, 0.0, 1.0);
    if (!ref.ambiguous) {
      EXPECT_EQ(-1, ref.tri) << "ray " << i << " missed an occluder";
    }
  }
  EXPECT_GT(blocked, static_cast<int>(r.size() / 10));
}

// ---- Tests ------------------------------------------------------------------

const float kEye[3] = {0.3f, -0.2f, -3.0f};
const float kLight[3] = {-0.4f, 2.6f, 0.5f};
constexpr size_t kRays = 1500;

// Builds one random mesh for the whole suite and shares it through a static pointer, created
// before the first test and deleted after the last. Tests must only read it, or their results
// would depend on the order they run in.
class IntersectProperty : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mesh_ = new Mesh(rt_test::RandomMesh(1200, 0.25f, 2024)); }
  static void TearDownTestSuite() { delete mesh_; }

  // A hand-made tree: an empty slab beyond the mesh at the root, then midpoint
  // subdivision; small leaves pack, larger ones are listed.
  static Scene TreeScene(int maxDepth, size_t leafSize) {
    Scene s(*mesh_);
    rt_test::BlobTree t;
    std::vector<int32_t> all(static_cast<size_t>(mesh_->nTri()));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    const float lo[3] = {s.box.minX, s.box.minY, s.box.minZ};
    const float hi[3] = {s.box.maxX, s.box.maxY, s.box.maxZ};
    // Children have to be added before their parent, because AddInner takes their indexes. The
    // root is thus the last node added, and its index has to be handed to Write.
    const int inside = t.Subdivide(*mesh_, all, lo, hi, 0, maxDepth, leafSize);
    // Everything above y = 1.5 becomes an empty leaf, so a mesh reaching past that height would
    // lose its hits there.
    const int root = t.AddInner(1, 1.5f, inside, t.AddLeaf({}));
    s.SetTreeWords(t.Write(root));
    return s;
  }

  static Mesh* mesh_;
};
Mesh* IntersectProperty::mesh_ = nullptr;

TEST_F(IntersectProperty, OwnOriginMatchesBruteForce) {
  const Scene s(*mesh_);
  const RaySet r = MakeRays(kRays, false, nullptr, 1);
  const Out out = CastAll(Cast::OwnOrigin, s, r, nullptr);
  // More than 1350 of the 1500 rays must be clear enough to judge; otherwise the ambiguity rules
  // could hide a broken cast.
  EXPECT_GT(CheckNearest(Cast::OwnOrigin, *mesh_, r, out), static_cast<int>(kRays * 9 / 10));
}

TEST_F(IntersectProperty, EyeMatchesBruteForce) {
  const Scene s(*mesh_);
  const RaySet r = MakeRays(kRays, true, kEye, 2);
  const Out out = CastAll(Cast::Eye, s, r, kEye);
  EXPECT_GT(CheckNearest(Cast::Eye, *mesh_, r, out), static_cast<int>(kRays * 9 / 10));
}

TEST_F(IntersectProperty, AnyHitFindsOnlyTrueOccluders) {
  const Scene s(*mesh_);
  const RaySet r = MakeRays(kRays, true, kLight, 3);
  CheckAny(*mesh_, r, CastAll(Cast::Any, s, r, kLight));
}

// Rays whose brute-force answer is clear-cut, over t in (0, dist) or (0, 1).
std::vector<bool> Clear(const Mesh& m, const RaySet& r, Cast kind) {
  // Computed once per ray set from the mesh alone, so the same verdict holds for every tree the
  // rays are cast against.
  std::vector<bool> clear(r.size());
  for (size_t i = 0; i < r.size(); ++i) {
    double o[3], d[3];
    for (int a = 0; a < 3; ++a) o[a] = r.o[a][i], d[a] = r.d[a][i];
    clear[i] = !Nearest(m, o, d, 0.0, kind == Cast::Any ? 1.0 : double(r.dist[i])).ambiguous;
  }
  return clear;
}

// Casts one set of rays per cast kind on the one-leaf tree, keeps the results, then repeats the
// same rays on three subdivided trees and compares ray by ray.
TEST_F(IntersectProperty, HandMadeTreesGiveTheOneLeafResults) {
  const Scene oneLeaf(*mesh_);
  struct CastSet {
    Cast kind;
    const float* shared;
    RaySet rays;
    Out oneLeaf;
    std::vector<bool> clear;
  };
  std::vector<CastSet> sets;
  for (Cast kind : {Cast::OwnOrigin, Cast::Eye, Cast::Any}) {
    const float* shared = kind == Cast::Eye ? kEye : kind == Cast::Any ? kLight : nullptr;
    RaySet r = MakeRays(600, shared != nullptr, shared, 10 + static_cast<uint32_t>(kind));
    Out out = CastAll(kind, oneLeaf, r, shared);
    std::vector<bool> clear = Clear(*mesh_, r, kind);
    // The rays are moved only here, after CastAll and Clear have read them.
    sets.push_back(CastSet{kind, shared, std::move(r), std::move(out), std::move(clear)});
  }

  struct TreeCase {
    int maxDepth;
    size_t leafSize;
  };
  // The cases differ in shape: small leaves at moderate depth, a shallow tree with large leaves,
  // and a deep one that splits down to single triangles. A leaf can still exceed leafSize where
  // maxDepth stops the subdivision.
  for (const TreeCase& tc : {TreeCase{12, 3}, TreeCase{6, 40}, TreeCase{20, 1}}) {
    SCOPED_TRACE(tc.maxDepth);
    const Scene tree = TreeScene(tc.maxDepth, tc.leafSize);
    // Every leaf form occurs.
    int kinds[4] = {0, 0, 0, 0};
    int packedCounts[4] = {0, 0, 0, 0};
    // Walks the finished blob rather than the builder's nodes, so the counts show what the casts
    // will really meet. The two children of an inner node sit side by side, hence the + 1.
    std::vector<const KDNode*> todo = {tree.View().root};
    while (!todo.empty()) {
      const KDNode* n = todo.back();
      todo.pop_back();
      const auto k = kdtree::KindOf(*n);
      ++kinds[static_cast<int>(k)];
      if (k == kdtree::NodeKind::Inner) {
        todo.push_back(kdtree::ChildPair(n));
        todo.push_back(kdtree::ChildPair(n) + 1);
      } else if (k == kdtree::NodeKind::PackedLeaf) {
        // The low two bits of w1 hold a packed leaf's triangle count, which the checks below
        // expect to cover 1, 2 and 3.
        ++packedCounts[n->w1 & 3];
      }
    }
    EXPECT_GT(kinds[static_cast<int>(kdtree::NodeKind::EmptyLeaf)], 0);
    if (tc.leafSize == 3) {
      EXPECT_GT(kinds[static_cast<int>(kdtree::NodeKind::ListedLeaf)], 0);
      EXPECT_GT(packedCounts[1], 0);
      EXPECT_GT(packedCounts[2], 0);
      EXPECT_GT(packedCounts[3], 0);
    }

    for (const CastSet& set : sets) {
      const Out& a = set.oneLeaf;
      const Out b = CastAll(set.kind, tree, set.rays, set.shared);
      if (set.kind == Cast::Any) CheckAny(*mesh_, set.rays, b);
      for (size_t i = 0; i < set.rays.size(); ++i) {
        if (!set.clear[i]) continue;
        if (set.kind == Cast::Any) {  // the first occluder found may differ
          EXPECT_EQ(a.tr[i] < 0, b.tr[i] < 0) << "ray " << i;
          continue;
        }
        // Stops at the first different triangle, as the bit comparisons after it would fail as
        // well.
        ASSERT_EQ(a.tr[i], b.tr[i]) << "ray " << i;
        // Bits must agree because a tree may change which triangles are tested but not the
        // arithmetic of a hit. Misses are compared too, so both runs must leave the same values
        // behind.
        EXPECT_EQ(Bits(a.dist[i]), Bits(b.dist[i])) << "ray " << i;
        EXPECT_EQ(Bits(a.w0[i]), Bits(b.w0[i])) << "ray " << i;
        EXPECT_EQ(Bits(a.w1[i]), Bits(b.w1[i])) << "ray " << i;
      }
    }
  }
}

// ---- Trees deeper than the traversal stack -----------------------------------


TEST(IntersectDeepTree, StackOverflowEndsTheRayInsteadOfWritingPastIt) {
  Mesh m;
  const float a[3] = {-1, -1, 5}, b[3] = {1, -1, 5}, c[3] = {0, 1, 5};
  m.AddTriangle(a, b, c);
  Scene s(m);
  // The triangle's own box is flat at z = 5 and would cut the ray off before the first split
  // crossing at t = 6. The larger box keeps all crossings inside the ray's interval, so each inner
  // node has a far child to push.
  s.box = BoundBox{-200, -200, -200, 200, 200, 200};
  const float eye[3] = {0, 0, 0};
  // Crosses every split plane between t = 6 and 10, meets the triangle at t = 5.
  float dx = 0.02f, dy = 0.0f, dz = 1.0f;
  const float* dir[3] = {&dx, &dy, &dz};
  // 50 pending children are the most that must fit, 51 is the first count that must not, and 80
  // goes well past the limit.
  for (int depth : {50, 51, 80}) {
    SCOPED_TRACE(depth);
    s.SetTreeWords(rt_test::DeepChain(depth));
    // Taken inside the loop so that it describes the tree just set.
    const IntersectScene scene = s.View();
    float dist = 1000.0f, w0 = -9, w1 = -9;
    float* hit[2] = {&w0, &w1};
    int32_t tr = 77;
    zylrIntersectEyeSO_32f(eye, dir, &dist, hit, &tr, &scene, 1, 1);
    int32_t tr2 = 77;
    float dist2 = 1000.0f;
    // With a 1 x 1 block each plane has one element, so the eye's coordinates can serve as the
    // origin planes.
    const float* org[3] = {&eye[0], &eye[1], &eye[2]};
    zylrIntersectMO_32f(org, dir, &dist2, hit, &tr2, &scene, 1, 1);
    int32_t occ = 77, mask = 0;
    // This segment meets the triangle at t = 0.5, where x = 0.1, before any of the splits.
    float sx = 0.2f, sy = 0.0f, sz = 10.0f;  // splits crossed for t in [0.6, 1]
    const float* seg[3] = {&sx, &sy, &sz};
    zylrIntersectAnySO_32f(eye, seg, &occ, &mask, 1, 1, &scene);
    if (depth <= 50) {  // fits: found as in the one-leaf tree
      EXPECT_EQ(0, tr);
      EXPECT_EQ(0, tr2);
      EXPECT_EQ(0, occ);
    } else {  // the ray gives up before reaching the leaf
      EXPECT_EQ(-1, tr);
      // Giving up has to look like an ordinary miss: the limit is kept, and for the any-hit cast
      // the mask stays 0.
      EXPECT_EQ(1000.0f, dist);
      EXPECT_EQ(-1, tr2);
      EXPECT_EQ(-1, occ);
      EXPECT_EQ(0, mask);
    }
  }
}

// An inner node whose pair offset is 0 is its own first child. A ray that
// keeps to that child (its split far ahead) passes it again and again; the
// walk ends once the path holds more inner nodes than any builder makes.
TEST(IntersectDeepTree, InnerNodeThatIsItsOwnChildEndsTheRay) {
  Mesh m;
  const float a[3] = {-1, -1, 5}, b[3] = {1, -1, 5}, c[3] = {0, 1, 5};
  m.AddTriangle(a, b, c);
  Scene s(m);
  s.box = BoundBox{-200, -200, -200, 200, 200, 200};
  // Offset 0 makes the child pair start at the node itself, so its first child is the node again
  // and the second is the pair of words after it. The ray gains 0.02 in x per unit of t and would
  // reach the split at t = 5e7, far outside the box, so it keeps to the first child.
  s.SetTreeWords({kdtree::MakeInner(0, 1e6f, 0).w0, kdtree::MakeInner(0, 1e6f, 0).w1, -8, 0});
  const IntersectScene scene = s.View();
  const float eye[3] = {0, 0, 0};
  float dx = 0.02f, dy = 0.0f, dz = 1.0f;
  const float* dir[3] = {&dx, &dy, &dz};
  const float* org[3] = {&eye[0], &eye[1], &eye[2]};
  // Two elements per plane, because the multiple-hit cast below writes two layers for its single
  // ray; the weights of A use w[0] and w[1], those of B w[2] and w[3]. The earlier casts must
  // leave dist[0] at 1000, as it is the limit of the next one.
  float dist[2] = {1000.0f, 1000.0f}, w[4] = {-9, -9, -9, -9};
  float* hit[2] = {&w[0], &w[2]};
  int32_t tr[2] = {77, 77};
  EXPECT_EQ(StatusOk, zylrIntersectEyeSO_32f(eye, dir, dist, hit, tr, &scene, 1, 1));
  EXPECT_EQ(-1, tr[0]);
  EXPECT_EQ(StatusOk, zylrIntersectMO_32f(org, dir, dist, hit, tr, &scene, 1, 1));
  EXPECT_EQ(-1, tr[0]);
  EXPECT_EQ(StatusOk,
            zylrIntersectMultipleSO_32f(eye, dir, dist, hit, tr, 1, 1, 2, &scene));
  EXPECT_EQ(-1, tr[0]);
  EXPECT_EQ(-1, tr[1]);
  EXPECT_EQ(1000.0f, dist[0]);
  int32_t occ = 77, mask = 0;
  float sx = 0.02f, sy = 0.0f, sz = 10.0f;
  const float* seg[3] = {&sx, &sy, &sz};
  EXPECT_EQ(StatusOk, zylrIntersectAnySO_32f(eye, seg, &occ, &mask, 1, 1, &scene));
  EXPECT_EQ(-1, occ);
  EXPECT_EQ(0, mask);
}

}  // namespace

namespace {

// A closed sphere of radius 1 around the origin: pole vertices and rings with
// shared vertices, so neighbouring triangles share their edges exactly.
Mesh ClosedSphere(int rings, int slices) {
  const double pi = 3.14159265358979323846;
  Mesh m;
  m.AddVertex(0, 1, 0);
  // The poles are left out, since a ring there would collapse into many copies of one point. Needs
  // at least two rings.
  for (int i = 1; i < rings; ++i)
    for (int j = 0; j < slices; ++j) {
      const double th = pi * i / rings, ph = 2 * pi * j / slices;
      m.AddVertex(static_cast<float>(std::sin(th) * std::cos(ph)), static_cast<float>(std::cos(th)),
                  static_cast<float>(std::sin(th) * std::sin(ph)));
    }
  const int32_t bottom = m.AddVertex(0, -1, 0);
  // Vertex 0 is the top pole, so ring 1 starts at index 1. The modulo closes the seam: with 16
  // slices ring(1, 16) is ring(1, 0), the same vertex and not a copy of it.
  auto ring = [&](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
  for (int j = 0; j < slices; ++j) {
    // Each triangle takes four integers, three vertex indexes and a trailing 0.
    m.triangles.insert(m.triangles.end(), {0, ring(1, j + 1), ring(1, j), 0});
    m.triangles.insert(m.triangles.end(), {bottom, ring(rings - 1, j), ring(rings - 1, j + 1), 0});
    for (int i = 1; i < rings - 1; ++i) {
      m.triangles.insert(m.triangles.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j), 0});
      m.triangles.insert(m.triangles.end(),
                         {ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j), 0});
    }
  }
  return m;
}

// A ray that starts inside a closed mesh must hit something, even when it passes through an edge
// or a vertex. No reference is needed, and a ray slipping between two neighbours shows up as -1.
TEST(IntersectClosedMesh, RaysFromInsideAlwaysHit) {
  const Mesh m = ClosedSphere(10, 16);
  const Scene s(m);
  const IntersectScene scene = s.View();
  std::mt19937 rng(99);
  // Origins lie at most about 0.87 from the centre, which is inside even the flat faces of the
  // sphere.
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  constexpr int kN = 500;
  std::vector<float> o[3], d[3], seg[3];
  for (int a = 0; a < 3; ++a) o[a].resize(kN), d[a].resize(kN), seg[a].resize(kN);
  for (int i = 0; i < kN; ++i) {
    for (int a = 0; a < 3; ++a) o[a][i] = u(rng), d[a][i] = u(rng);
    const float len = std::sqrt(d[0][i] * d[0][i] + d[1][i] * d[1][i] + d[2][i] * d[2][i]);
    // Length 2.5 exceeds the sphere's diameter of 2, so the segment ends outside from any inner
    // point.
    for (int a = 0; a < 3; ++a) seg[a][i] = 2.5f * d[a][i] / len;  // leaves the sphere
  }
  const float* org[3] = {o[0].data(), o[1].data(), o[2].data()};
  const float* dir[3] = {d[0].data(), d[1].data(), d[2].data()};
  const float* sdir[3] = {seg[0].data(), seg[1].data(), seg[2].data()};
  std::vector<float> dist(kN, 1e6f), w0(kN), w1(kN);
  std::vector<int32_t> tr(kN), occ(kN), mask(kN, 0);
  float* hit[2] = {w0.data(), w1.data()};
  // The block shapes differ between the casts, but width times height must remain kN, the size of
  // the planes.
  zylrIntersectMO_32f(org, dir, dist.data(), hit, tr.data(), &scene, 25, 20);
  for (int i = 0; i < kN; ++i) EXPECT_GE(tr[i], 0) << "own-origin ray " << i;

  // From each of a few inner points, every direction.
  for (int p = 0; p < 4; ++p) {
    const float eye[3] = {o[0][p], o[1][p], o[2][p]};
    // The previous cast replaced the limits with hit distances, which would cut off the rays from
    // the next eye.
    std::fill(dist.begin(), dist.end(), 1e6f);
    zylrIntersectEyeSO_32f(eye, dir, dist.data(), hit, tr.data(), &scene, 20, 25);
    for (int i = 0; i < kN; ++i) EXPECT_GE(tr[i], 0) << "eye " << p << " ray " << i;
    // Blocked rays come back with mask -1, and a negative mask makes the next cast skip them, so
    // it has to be cleared each time.
    std::fill(mask.begin(), mask.end(), 0);
    zylrIntersectAnySO_32f(eye, sdir, occ.data(), mask.data(), 50, 10, &scene);
    for (int i = 0; i < kN; ++i) EXPECT_GE(occ[i], 0) << "segment " << p << " ray " << i;
  }
}

}  // namespace
