// Multiple-hit cast: layer conventions on small scenes, the scalar kernel and
// the vector path against sorted brute-force crossings, and the two paths'
// different exclusion of recent hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_multiple.h"
#include "tests/raytrace/support/blob_writer.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/ray_reference.h"
#include "tests/raytrace/support/scene.h"
#include "tests/support/guarded.h"
#include "zylr.h"

namespace {

using rt_test::BlobTree;
using rt_test::Bits;
using rt_test::Mesh;
using rt_test::Scene;

// Caller values the cast must leave alone unless the layer says otherwise.
constexpr float kDistSentinel = -7.5f;
constexpr float kWeightSentinel = -9.25f;
constexpr int32_t kTrnglSentinel = 77;

// ---- Block planes ---------------------------------------------------------

enum class Path { Export, Scalar, Vector };

// The planes of one block: a layer of directions, `depth` layers of results
// holding the sentinels, all guarded and `offset` bytes past a 64-byte
// boundary; plane `shifted` (dir[0..2], dist, hit[0..1], trngl in this order)
// starts another 4 bytes further.
struct LayerBlock : rt_test::Planes {
  LayerBlock(int width, int height, int depth, size_t offset = 0, int shifted = -1)
      : Planes(Count(width, height, 1), offset, Count(width, height, depth), shifted),
        w(width), h(height), layers(depth), n(Count(width, height, 1)) {
    for (size_t i = 0; i < dist.size(); ++i) {
      dist[i] = kDistSentinel;
      w0[i] = w1[i] = kWeightSentinel;
      tr[i] = kTrnglSentinel;
    }
  }

  static size_t Count(int width, int height, int depth) {
    const int64_t c = int64_t{std::max(width, 0)} * std::max(height, 0) * std::max(depth, 0);
    return static_cast<size_t>(std::max<int64_t>(c, 1));  // a zero block keeps one element
  }

  void SetRay(size_t i, float dx, float dy, float dz, float limit) {
    d[0][i] = dx;
    d[1][i] = dy;
    d[2][i] = dz;
    dist[i] = limit;
  }

  Status Cast(Path path, const float eye[3], const Scene& s) {
    const float* dir[3] = {d[0].data(), d[1].data(), d[2].data()};
    float* hit[2] = {w0.data(), w1.data()};
    const IntersectScene scene = s.View();
    switch (path) {
      case Path::Export:
        return zylrIntersectMultipleSO_32f(eye, dir, dist.data(), hit, tr.data(), w, h, layers,
                                           &scene);
      case Path::Scalar:
        return ownIntersectMultipleBlock(eye, dir, scene.box, scene.accel, scene.root,
                                         dist.data(), hit, tr.data(), w, h, layers);
      case Path::Vector:
        return ownIntersectMultipleBlock4_j4(eye, dir, scene.box, scene.accel, scene.root,
                                             dist.data(), hit, tr.data(), w, h, layers);
    }
    return StatusOk;
  }

  size_t At(int layer, size_t ray) const { return static_cast<size_t>(layer) * n + ray; }

  int w, h, layers;
  size_t n;
};

// ---- Scenes ---------------------------------------------------------------

// A square [-s, s]^2 in the plane z = z0 as two triangles sharing the
// diagonal from (-s, -s) to (s, s).
void AddSquare(Mesh* m, float z0, float s) {
  const float a[3] = {-s, -s, z0}, b[3] = {s, -s, z0}, c[3] = {s, s, z0}, e[3] = {-s, s, z0};
  m->AddTriangle(a, b, c);
  m->AddTriangle(a, c, e);
}

// Squares at z = 3 and z = 7: triangles 0, 1 and 2, 3.
Mesh TwoPlanes() {
  Mesh m;
  AddSquare(&m, 3.0f, 10.0f);
  AddSquare(&m, 7.0f, 10.0f);
  return m;
}

// The one-leaf tree; a hand-made midpoint tree with inner nodes and every leaf
// form; the library's surface-area-heuristic tree.
enum class Tree { OneLeaf, Midpoint, SAH };
constexpr Tree kTrees[] = {Tree::OneLeaf, Tree::Midpoint, Tree::SAH};

Scene SceneWith(const Mesh& m, Tree tree, int maxDepth = 10, size_t leafSize = 4) {
  Scene s(m);
  if (tree == Tree::Midpoint) {
    BlobTree t;
    std::vector<int32_t> all;
    for (int32_t i = 0; i < m.nTri(); ++i) all.push_back(i);
    const float lo[3] = {s.box.minX, s.box.minY, s.box.minZ};
    const float hi[3] = {s.box.maxX, s.box.maxY, s.box.maxZ};
    s.SetTreeWords(t.Write(t.Subdivide(m, all, lo, hi, 0, maxDepth, leafSize)));
  } else if (tree == Tree::SAH) {
    const KDBuildParams params{KDBuildSAH, 20, 0.5f, 128, nullptr};
    KDNode* root = nullptr;
    int32_t bytes = 0;
    EXPECT_EQ(StatusOk, zylrKDTreeBuildAlloc(&root, m.vertices.data(), m.triangles.data(),
                                             m.nVert(), m.nTri(), &bytes, &params));
    if (root != nullptr) s.SetTree(root, bytes);
    zylrKDTreeFree(root);
  }
  return s;
}

// Barycentric weights of A and B at the point t along o + t d on triangle tri,
// in double precision.
void ReferenceWeights(const Mesh& m, int32_t tri, const double o[3], const double d[3], double t,
                      double* wA, double* wB) {
  const double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
  double wC;
  rt_test::WeightsAt(m, tri, p, wA, wB, &wC);
}

const float kEye[3] = {0.0f, 0.0f, 0.0f};

// ---- Two planes -------------------------------------------------------------

// Rays from the origin through a grid on z = 1, limit 5: the plane at 7 is
// still reported, layer 2 is the first empty layer and layer 3 stays as it was.
void CheckTwoPlanes(Path path, int width, int height, size_t offset) {
  const Mesh m = TwoPlanes();
  const Scene s(m);
  LayerBlock b(width, height, 4, offset);
  for (size_t i = 0; i < b.n; ++i) {
    const float x = -0.45f + 0.9f * static_cast<float>(i % width) / width;
    const float y = -0.4f + 0.85f * static_cast<float>(i / width) / height;
    b.SetRay(i, x, y, 1.0f, 5.0f);
  }
  EXPECT_EQ(StatusOk, b.Cast(path, kEye, s));
  EXPECT_TRUE(b.GuardsIntact());
  for (size_t i = 0; i < b.n; ++i) {
    SCOPED_TRACE(i);
    const double o[3] = {0, 0, 0}, d[3] = {b.d[0][i], b.d[1][i], b.d[2][i]};
    const float want[2] = {3.0f, 7.0f};
    for (int j = 0; j < 2; ++j) {
      const size_t e = b.At(j, i);
      ASSERT_GE(b.tr[e], 2 * j);
      ASSERT_LE(b.tr[e], 2 * j + 1);
      EXPECT_NEAR(want[j], b.dist[e], 1e-5 * want[j]);
      double wA, wB;
      ReferenceWeights(m, b.tr[e], o, d, want[j], &wA, &wB);
      EXPECT_NEAR(wA, b.w0[e], 1e-5);
      EXPECT_NEAR(wB, b.w1[e], 1e-5);
    }
    EXPECT_EQ(-1, b.tr[b.At(2, i)]);
    EXPECT_EQ(FLT_MAX, b.dist[b.At(2, i)]);
    EXPECT_EQ(kWeightSentinel, b.w0[b.At(2, i)]);
    EXPECT_EQ(kWeightSentinel, b.w1[b.At(2, i)]);
    EXPECT_EQ(-1, b.tr[b.At(3, i)]);
    EXPECT_EQ(kDistSentinel, b.dist[b.At(3, i)]);
    EXPECT_EQ(kWeightSentinel, b.w0[b.At(3, i)]);
    EXPECT_EQ(kWeightSentinel, b.w1[b.At(3, i)]);
  }
}

TEST(IntersectMultiple, TwoPlanesAlignedBlock) {
  for (Path p : {Path::Export, Path::Scalar, Path::Vector}) {
    SCOPED_TRACE(static_cast<int>(p));
    CheckTwoPlanes(p, 4, 4, 0);
  }
}

TEST(IntersectMultiple, TwoPlanesOddBlock) {
  for (Path p : {Path::Export, Path::Scalar}) {
    SCOPED_TRACE(static_cast<int>(p));
    CheckTwoPlanes(p, 5, 3, 0);
    CheckTwoPlanes(p, 5, 3, 4);
  }
}

// ---- Depth 1 ----------------------------------------------------------------

// Random directions from an eye inside a random mesh's cube.
void FillRandomRays(LayerBlock* b, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> c(-1.0f, 1.0f);
  for (size_t i = 0; i < b->n; ++i) {
    float dx = c(rng), dy = c(rng), dz = c(rng);
    if (i % 11 == 5) dx = 0.0f;
    if (i % 13 == 7) dy = -1e-9f;
    b->SetRay(i, dx, dy, dz, i % 5 == 0 ? 0.7f : 100.0f);
  }
}

// One layer is the nearest hit: the eye-ray cast on the same path gives the
// same triangle and distance, and on a hit the same weights.
TEST(IntersectMultiple, DepthOneEqualsEyeRayCast) {
  const Mesh m = rt_test::RandomMesh(300, 0.25f, 41);
  const float eye[3] = {0.1f, -0.2f, 0.05f};
  for (const Tree tree : kTrees) {
    SCOPED_TRACE(static_cast<int>(tree));
    const Scene s = SceneWith(m, tree, 12, 6);
    const IntersectScene scene = s.View();
    // 16 x 8 takes the vector paths, 15 x 7 the scalar kernels.
    for (const int width : {16, 15}) {
      SCOPED_TRACE(width);
      const int height = width == 16 ? 8 : 7;
      LayerBlock multi(width, height, 1), eyeCast(width, height, 1);
      FillRandomRays(&multi, 5);
      FillRandomRays(&eyeCast, 5);
      EXPECT_EQ(StatusOk, multi.Cast(Path::Export, eye, s));
      const float* dir[3] = {eyeCast.d[0].data(), eyeCast.d[1].data(), eyeCast.d[2].data()};
      float* hit[2] = {eyeCast.w0.data(), eyeCast.w1.data()};
      EXPECT_EQ(StatusOk, zylrIntersectEyeSO_32f(eye, dir, eyeCast.dist.data(), hit,
                                                 eyeCast.tr.data(), &scene, width, height));
      int hits = 0;
      for (size_t i = 0; i < multi.n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eyeCast.tr[i], multi.tr[i]);
        EXPECT_EQ(Bits(eyeCast.dist[i]), Bits(multi.dist[i]));
        if (multi.tr[i] < 0) continue;
        ++hits;
        EXPECT_EQ(Bits(eyeCast.w0[i]), Bits(multi.w0[i]));
        EXPECT_EQ(Bits(eyeCast.w1[i]), Bits(multi.w1[i]));
      }
      EXPECT_GT(hits, static_cast<int>(multi.n) / 4);
      EXPECT_TRUE(multi.GuardsIntact());
    }
  }
}

// ---- Eight planes against brute force ---------------------------------------

constexpr int kPlanes = 8;

// Squares at z = 1 .. 8 that shrink with z, so rays leave the stack through
// the sides after fewer than eight crossings; plane k holds triangles 2k, 2k+1.
Mesh EightPlanes() {
  Mesh m;
  for (int k = 0; k < kPlanes; ++k) AddSquare(&m, 1.0f + k, 4.0f - 0.35f * k);
  return m;
}

struct Crossing {
  int plane;
  double t;
};

// Planes crossed by the ray in order of t; false when a crossing lies so close
// to a square's side that rounding decides it.
bool Crossings(const double o[3], const double d[3], std::vector<Crossing>* out) {
  out->clear();
  for (int k = 0; k < kPlanes; ++k) {
    if (d[2] == 0) continue;
    const double t = (1.0 + k - o[2]) / d[2];
    if (t <= 0) continue;
    const double s = 4.0 - 0.35 * static_cast<float>(k);
    const double x = o[0] + t * d[0], y = o[1] + t * d[1];
    const double margin = std::max(std::fabs(x), std::fabs(y)) - s;
    if (std::fabs(margin) < 1e-3) return false;
    if (margin < 0) out->push_back(Crossing{k, t});
  }
  std::sort(out->begin(), out->end(),
            [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
  return true;
}

// Directions over a wide cone; some point away from the stack, some have a
// component of exactly 0 or -1e-9, and a few have a layer-0 limit between the
// planes. Whole 4 x 4 tiles share one octant, others mix octants.
void FillStackRays(LayerBlock* b, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> c(-0.3f, 0.3f), up(0.6f, 1.0f);
  for (size_t i = 0; i < b->n; ++i) {
    const size_t x = i % static_cast<size_t>(b->w), y = i / static_cast<size_t>(b->w);
    const bool oneOctant = ((x / 4) + (y / 4)) % 2 == 0;
    float dx = c(rng), dy = c(rng), dz = up(rng);
    if (oneOctant) dx = std::fabs(dx), dy = -std::fabs(dy);
    if (i % 17 == 3) dz = -dz;
    if (i % 10 == 7) dx = 0.0f;
    if (i % 14 == 9) dy = -1e-9f;
    const float limit = i % 9 == 2 ? 1.1f + 0.2f * static_cast<float>(i % 5) : 1e6f;
    b->SetRay(i, dx, dy, dz, limit);
  }
}

// Checks every layer of every ray; returns the number of rays judged.
int CheckStack(const Mesh& m, const LayerBlock& b, const float eye[3],
               const std::vector<float>& limits) {
  int judged = 0;
  std::vector<Crossing> cross;
  for (size_t i = 0; i < b.n; ++i) {
    SCOPED_TRACE(i);
    const double o[3] = {eye[0], eye[1], eye[2]};
    const double d[3] = {b.d[0][i], b.d[1][i], b.d[2][i]};
    if (!Crossings(o, d, &cross)) continue;
    // Layer 0 only takes a surface below the caller's limit; later ones any.
    if (!cross.empty() && !(cross[0].t < limits[i])) {
      if (std::fabs(cross[0].t - limits[i]) < 1e-4 * limits[i]) continue;
      cross.clear();
    }
    ++judged;
    const int found = static_cast<int>(std::min<size_t>(cross.size(), b.layers));
    for (int j = 0; j < found; ++j) {
      const size_t e = b.At(j, i);
      const int plane = cross[static_cast<size_t>(j)].plane;
      if (b.tr[e] != 2 * plane && b.tr[e] != 2 * plane + 1) {
        ADD_FAILURE() << "layer " << j << ": triangle " << b.tr[e] << ", plane " << plane;
        break;
      }
      const double t = cross[static_cast<size_t>(j)].t;
      EXPECT_NEAR(t, b.dist[e], 2e-5 * (j + 1) * t) << "layer " << j;
      double wA, wB;
      ReferenceWeights(m, b.tr[e], o, d, t, &wA, &wB);
      EXPECT_NEAR(wA, b.w0[e], 1e-4) << "layer " << j;
      EXPECT_NEAR(wB, b.w1[e], 1e-4) << "layer " << j;
      if (j > 0) {
        EXPECT_NE(b.tr[b.At(j - 1, i)], b.tr[e]);
      }
    }
    if (found < b.layers) {
      const size_t e = b.At(found, i);
      EXPECT_EQ(-1, b.tr[e]);
      EXPECT_EQ(found == 0 ? limits[i] : FLT_MAX, b.dist[e]);
      EXPECT_EQ(kWeightSentinel, b.w0[e]);
      EXPECT_EQ(kWeightSentinel, b.w1[e]);
    }
    for (int j = found + 1; j < b.layers; ++j) {
      const size_t e = b.At(j, i);
      EXPECT_EQ(-1, b.tr[e]);
      EXPECT_EQ(kDistSentinel, b.dist[e]);
      EXPECT_EQ(kWeightSentinel, b.w0[e]);
      EXPECT_EQ(kWeightSentinel, b.w1[e]);
    }
  }
  return judged;
}

void CheckEightPlanes(Path path, int width, int height, size_t offset, int depth) {
  const Mesh m = EightPlanes();
  const float eye[3] = {0.05f, -0.03f, -0.5f};
  for (const Tree tree : kTrees) {
    SCOPED_TRACE(static_cast<int>(tree));
    const Scene s = SceneWith(m, tree, 8, 2);
    LayerBlock b(width, height, depth, offset);
    FillStackRays(&b, 17);
    std::vector<float> limits(b.dist.data(), b.dist.data() + b.n);
    EXPECT_EQ(StatusOk, b.Cast(path, eye, s));
    EXPECT_TRUE(b.GuardsIntact());
    EXPECT_GT(CheckStack(m, b, eye, limits), static_cast<int>(b.n) * 3 / 4);
  }
}

TEST(IntersectMultiple, EightPlanesScalar) {
  CheckEightPlanes(Path::Scalar, 13, 5, 4, 8);
  CheckEightPlanes(Path::Scalar, 16, 8, 0, 8);
  CheckEightPlanes(Path::Scalar, 7, 3, 0, 5);
}

TEST(IntersectMultiple, EightPlanesVector) {
  CheckEightPlanes(Path::Vector, 16, 8, 0, 8);
  CheckEightPlanes(Path::Vector, 4, 4, 0, 8);
  CheckEightPlanes(Path::Vector, 8, 12, 0, 3);
}

TEST(IntersectMultiple, EightPlanesExport) {
  CheckEightPlanes(Path::Export, 16, 8, 0, 8);
  CheckEightPlanes(Path::Export, 9, 4, 0, 8);
}

// ---- Nothing to do ------------------------------------------------------------

// A ray that misses the box keeps every layer as it was but trngl -1.
TEST(IntersectMultiple, RayMissingTheBox) {
  const Scene s(TwoPlanes());
  for (Path p : {Path::Export, Path::Scalar, Path::Vector}) {
    SCOPED_TRACE(static_cast<int>(p));
    for (const int width : {4, 3}) {
      if (p == Path::Vector && width != 4) continue;
      LayerBlock b(width, 4, 3);
      for (size_t i = 0; i < b.n; ++i) b.SetRay(i, 0.1f, 0.2f, -1.0f, 100.0f);  // away
      const auto dist = b.dist.Snapshot(), w0 = b.w0.Snapshot(), w1 = b.w1.Snapshot();
      EXPECT_EQ(StatusOk, b.Cast(p, kEye, s));
      for (size_t e = 0; e < b.tr.size(); ++e) EXPECT_EQ(-1, b.tr[e]);
      EXPECT_TRUE(b.dist.Unchanged(dist));
      EXPECT_TRUE(b.w0.Unchanged(w0));
      EXPECT_TRUE(b.w1.Unchanged(w1));
      EXPECT_TRUE(b.GuardsIntact());
    }
  }
}

// A width, height or depth below 1 writes nothing at all.
TEST(IntersectMultiple, EmptyBlockOrNoLayersWritesNothing) {
  const Scene s(TwoPlanes());
  const int sizes[][3] = {{0, 4, 2}, {4, 0, 2}, {4, 4, 0}, {-4, 4, 2}, {4, -1, 2}, {4, 4, -3}};
  for (Path p : {Path::Export, Path::Scalar, Path::Vector}) {
    for (const auto& z : sizes) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(p) << " " << z[0] << "x" << z[1]
                                        << "x" << z[2]);
      LayerBlock b(z[0], z[1], z[2]);
      b.SetRay(0, 0.0f, 0.0f, 1.0f, 100.0f);
      LayerBlock full(4, 4, 2);  // planes big enough for the nominal block
      for (size_t i = 0; i < full.n; ++i) full.SetRay(i, 0.0f, 0.0f, 1.0f, 100.0f);
      const auto dist = full.dist.Snapshot(), w0 = full.w0.Snapshot(), w1 = full.w1.Snapshot(),
                 tr = full.tr.Snapshot();
      const float* dir[3] = {full.d[0].data(), full.d[1].data(), full.d[2].data()};
      float* hit[2] = {full.w0.data(), full.w1.data()};
      const IntersectScene scene = s.View();
      Status st = StatusOk;
      switch (p) {
        case Path::Export:
          st = zylrIntersectMultipleSO_32f(kEye, dir, full.dist.data(), hit, full.tr.data(), z[0],
                                           z[1], z[2], &scene);
          break;
        case Path::Scalar:
          st = ownIntersectMultipleBlock(kEye, dir, scene.box, scene.accel, scene.root,
                                         full.dist.data(), hit, full.tr.data(), z[0], z[1], z[2]);
          break;
        case Path::Vector:
          st = ownIntersectMultipleBlock4_j4(kEye, dir, scene.box, scene.accel, scene.root,
                                             full.dist.data(), hit, full.tr.data(), z[0], z[1],
                                             z[2]);
          break;
      }
      EXPECT_EQ(StatusOk, st);
      EXPECT_TRUE(full.dist.Unchanged(dist));
      EXPECT_TRUE(full.w0.Unchanged(w0));
      EXPECT_TRUE(full.w1.Unchanged(w1));
      EXPECT_TRUE(full.tr.Unchanged(tr));
      EXPECT_TRUE(full.GuardsIntact());
    }
  }
}

// Rays whose layer-0 limit is 0, negative or NaN find nothing: trngl -1 in
// every layer, everything else as it was. The block's second tile has room and
// is traced as usual.
TEST(IntersectMultiple, NoRoomInLayerZero) {
  const Scene s(TwoPlanes());
  const float noRoom[] = {0.0f, -0.0f, -1.0f, std::nanf(""), -FLT_MAX, -1e-30f};
  for (Path p : {Path::Export, Path::Scalar, Path::Vector}) {
    SCOPED_TRACE(static_cast<int>(p));
    LayerBlock b(8, 4, 3);
    for (size_t i = 0; i < b.n; ++i) {
      const bool firstTile = i % 8 < 4;
      b.SetRay(i, 0.01f * static_cast<float>(i % 8), 0.02f, 1.0f,
               firstTile ? noRoom[i % 6] : 100.0f);
    }
    const auto dist = b.dist.Snapshot(), w0 = b.w0.Snapshot(), w1 = b.w1.Snapshot();
    EXPECT_EQ(StatusOk, b.Cast(p, kEye, s));
    EXPECT_TRUE(b.GuardsIntact());
    for (size_t i = 0; i < b.n; ++i) {
      SCOPED_TRACE(i);
      for (int j = 0; j < 3; ++j) {
        const size_t e = b.At(j, i);
        const size_t byte = e * sizeof(float);
        if (i % 8 < 4) {
          EXPECT_EQ(-1, b.tr[e]);
          EXPECT_EQ(0, std::memcmp(&dist[byte], &b.dist[e], 4));
          EXPECT_EQ(0, std::memcmp(&w0[byte], &b.w0[e], 4));
          EXPECT_EQ(0, std::memcmp(&w1[byte], &b.w1[e], 4));
        } else {
          EXPECT_EQ(j < 2 ? 2 * j : -1, j < 2 ? b.tr[e] & ~1 : b.tr[e]);
        }
      }
    }
  }
}

// ---- Recent hits ------------------------------------------------------------

// Five copies of one tilted triangle, and behind them a wall at x = 4010.
// From an eye 0.005 in front of the copies along (4, 0, 1) the first hit
// lands on the copies' plane where the computed distance to it stays a
// little positive and each further step is too short to move the rounded
// origin: every copy that the ray may still take is met again at once.
Mesh CopiesBeforeAWall() {
  Mesh m;
  const float a[3] = {3990, 990, 1007.5f}, b[3] = {4010, 990, 992.5f}, c[3] = {4000, 1010, 1000};
  for (int i = 0; i < 5; ++i) m.AddTriangle(a, b, c);
  const float p[3] = {4010, 980, 980}, q[3] = {4010, 1020, 980}, r[3] = {4010, 1000, 1020};
  m.AddTriangle(p, q, r);
  return m;
}
constexpr int kWall = 5;
const float kCopiesEye[3] = {4000.0f, 1000.0f, 999.995f};

LayerBlock CastAtCopies(Path path, const Scene& s, int width, int height, size_t offset,
                        int depth, int shifted = -1) {
  LayerBlock b(width, height, depth, offset, shifted);
  for (size_t i = 0; i < b.n; ++i) b.SetRay(i, 4.0f, 0.0f, 1.0f, 100.0f);
  EXPECT_EQ(StatusOk, b.Cast(path, kCopiesEye, s));
  EXPECT_TRUE(b.GuardsIntact());
  return b;
}

// The scalar kernel excludes its last eight hits: the five copies once each,
// then the wall, then nothing.
void ExpectEightExcluded(const LayerBlock& b) {
  for (size_t i = 0; i < b.n; ++i) {
    SCOPED_TRACE(i);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(j, b.tr[b.At(j, i)]);
    EXPECT_EQ(kWall, b.tr[b.At(5, i)]);
    EXPECT_NEAR(2.5, b.dist[b.At(5, i)], 1e-3);
    EXPECT_EQ(-1, b.tr[b.At(6, i)]);
    EXPECT_EQ(FLT_MAX, b.dist[b.At(6, i)]);
    for (int j = 7; j < b.layers; ++j) EXPECT_EQ(-1, b.tr[b.At(j, i)]);
  }
}

TEST(IntersectMultiple, ScalarExcludesTheLastEightHits) {
  const Scene s(CopiesBeforeAWall());
  ExpectEightExcluded(CastAtCopies(Path::Scalar, s, 1, 1, 0, 10));
  ExpectEightExcluded(CastAtCopies(Path::Scalar, s, 4, 4, 0, 10));
}

// The vector path excludes only its last four hits: after the five copies the
// first one may be taken again, and the ray cycles through them to the last
// layer without reaching the wall.
void ExpectFourExcluded(const LayerBlock& b) {
  for (size_t i = 0; i < b.n; ++i) {
    SCOPED_TRACE(i);
    for (int j = 0; j < b.layers; ++j) EXPECT_EQ(j % 5, b.tr[b.At(j, i)]) << "layer " << j;
    EXPECT_LT(b.dist[b.At(b.layers - 1, i)], 0.01f);
  }
}

TEST(IntersectMultiple, VectorExcludesTheLastFourHits) {
  const Scene s(CopiesBeforeAWall());
  ExpectFourExcluded(CastAtCopies(Path::Vector, s, 4, 4, 0, 10));
  ExpectFourExcluded(CastAtCopies(Path::Vector, s, 8, 4, 0, 12));
}

// The export takes the vector path only for sizes that are multiples of 4 with
// all seven planes on 16-byte boundaries; the copies show which path ran.
TEST(IntersectMultiple, ExportPicksThePathPerBlock) {
  const Scene s(CopiesBeforeAWall());
  ExpectFourExcluded(CastAtCopies(Path::Export, s, 4, 8, 0, 10));
  ExpectFourExcluded(CastAtCopies(Path::Export, s, 8, 4, 16, 6));
  const int sizes[][2] = {{6, 4}, {4, 6}, {5, 5}, {2, 4}, {4, 1}};
  for (const auto& z : sizes) {
    SCOPED_TRACE(::testing::Message() << z[0] << "x" << z[1]);
    ExpectEightExcluded(CastAtCopies(Path::Export, s, z[0], z[1], 0, 10));
  }
  ExpectEightExcluded(CastAtCopies(Path::Export, s, 4, 4, 4, 10));
  for (int plane = 0; plane < 7; ++plane) {
    SCOPED_TRACE(plane);
    ExpectEightExcluded(CastAtCopies(Path::Export, s, 4, 4, 0, 10, plane));
  }
}

}  // namespace
