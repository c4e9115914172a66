// The SSE2 packet drivers of the three casts: path choice, agreement with the
// scalar kernels on trees with inner nodes, tile and octant cases, the any-hit
// occluder cache, empty blocks, deep trees and concurrent calls.
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_nearest_packet.h"
#include "raytrace/cast/intersect_packet.h"
#include "tests/raytrace/support/agreement.h"
#include "tests/raytrace/support/blob_writer.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/ray_reference.h"
#include "tests/raytrace/support/scene.h"
#include "zylr.h"

namespace {

using rt_test::Bits;
using rt_test::Borderline;
using rt_test::Cast;
using rt_test::CompareNearest;
using rt_test::CastBlock;
using rt_test::ExactHit;
using rt_test::Fill;
using rt_test::Kernel;
using rt_test::kNearEdge;
using rt_test::Mesh;
using rt_test::Out;
using rt_test::Pinhole;
using rt_test::Planes;
using rt_test::RaySet;
using rt_test::RayTriangle;
using rt_test::SameBits;
using rt_test::SplitPlane;
using rt_test::Scene;
using rt_test::ZTriangle;

std::vector<SplitPlane> UseMidpointTree(Scene& s, const Mesh& m, int maxDepth, size_t leaf) {
  rt_test::BlobTree t;
  std::vector<int32_t> all(static_cast<size_t>(m.nTri()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
  const float lo[3] = {s.box.minX, s.box.minY, s.box.minZ};
  const float hi[3] = {s.box.maxX, s.box.maxY, s.box.maxZ};
  s.SetTreeWords(t.Write(t.Subdivide(m, all, lo, hi, 0, maxDepth, leaf)));
  std::vector<SplitPlane> planes;
  for (const rt_test::BuildNode& n : t.nodes)
    if (n.axis >= 0) planes.push_back({n.axis, n.split});
  return planes;
}

// Random mesh with a midpoint tree: the agreement fixture.
struct AgreementScene {
  Mesh mesh = rt_test::RandomMesh(4000, 0.06f, 7);
  Scene scene{mesh};
  std::vector<SplitPlane> splits = UseMidpointTree(scene, mesh, 16, 6);
};

const AgreementScene& Agreement() {
  static const AgreementScene s;
  return s;
}

// The same mesh with a surface-area-heuristic tree from the library's builder.
struct SAHAgreementScene {
  Mesh mesh = rt_test::RandomMesh(4000, 0.06f, 7);
  Scene scene{mesh};
  std::vector<SplitPlane> splits;
  SAHAgreementScene() {
    const KDBuildParams params{KDBuildSAH, 30, 0.5f, 128, nullptr};
    KDNode* tree = nullptr;
    int32_t size = 0;
    EXPECT_EQ(StatusOk, zylrKDTreeBuildAlloc(&tree, mesh.vertices.data(), mesh.triangles.data(),
                                             mesh.nVert(), mesh.nTri(), &size, &params));
    if (tree == nullptr) return;
    scene.SetTree(tree, size);
    zylrKDTreeFree(tree);
    splits = rt_test::SplitPlanes(scene.View().root);
  }
};

const SAHAgreementScene& SAHAgreement() {
  static const SAHAgreementScene s;
  return s;
}

constexpr int kSide = 128;
constexpr float kEye[3] = {0.1f, 0.05f, -3.0f};
constexpr float kLight[3] = {-0.4f, 2.5f, 0.3f};

Scene TwoBlockers();

// ---- Path choice -----------------------------------------------------------------

// Rays that enter the box but hit nothing: the vector path writes 0 into their
// hit planes, the scalar path leaves the fill pattern. So the export's output
// tells which path ran.
TEST(IntersectVectorDispatch, AlignedMultipleOfFourGoesToTheVectorDriver) {
  const Mesh m = ZTriangle();
  const Scene s(m);
  const float eye[3] = {0, 0, 0};
  for (Cast cast : {Cast::Eye, Cast::OwnOrigin}) {
    SCOPED_TRACE(static_cast<int>(cast));
    const RaySet r8 = Pinhole(8, 8, eye, 3.0f, 5.0f, 100.0f);
    const Out vec = CastBlock(cast, Kernel::Vector, s, r8, eye, 8, 8);
    const Out sca = CastBlock(cast, Kernel::Scalar, s, r8, eye, 8, 8);
    EXPECT_FALSE(SameBits(vec, sca));  // the probe tells the paths apart
    EXPECT_TRUE(SameBits(vec, CastBlock(cast, Kernel::Export, s, r8, eye, 8, 8)));
    // One plane 4 bytes off 16-byte alignment: scalar.
    EXPECT_TRUE(SameBits(sca, CastBlock(cast, Kernel::Export, s, r8, eye, 8, 8, 4)));
    // 6 x 4: scalar.
    RaySet r6 = Pinhole(6, 4, eye, 3.0f, 5.0f, 100.0f);
    const Out sca6 = CastBlock(cast, Kernel::Scalar, s, r6, eye, 6, 4);
    EXPECT_TRUE(SameBits(sca6, CastBlock(cast, Kernel::Export, s, r6, eye, 6, 4)));
  }
  // Any-hit: the vector path reports the seed search's nearest blocker
  // through its cache, the scalar kernel the first one it tests.
  const Scene s2 = TwoBlockers();
  const RaySet seg = Pinhole(8, 8, eye, 1.0f, 10.0f, 0);
  const Out vec = CastBlock(Cast::Any, Kernel::Vector, s2, seg, eye, 8, 8);
  const Out sca = CastBlock(Cast::Any, Kernel::Scalar, s2, seg, eye, 8, 8);
  EXPECT_EQ(1, vec.tr[0]);
  EXPECT_EQ(0, sca.tr[0]);
  EXPECT_TRUE(SameBits(vec, CastBlock(Cast::Any, Kernel::Export, s2, seg, eye, 8, 8)));
  EXPECT_TRUE(SameBits(sca, CastBlock(Cast::Any, Kernel::Export, s2, seg, eye, 8, 8, 4)));
  const RaySet seg6 = Pinhole(6, 4, eye, 1.0f, 10.0f, 0);
  EXPECT_TRUE(SameBits(CastBlock(Cast::Any, Kernel::Scalar, s2, seg6, eye, 6, 4),
                       CastBlock(Cast::Any, Kernel::Export, s2, seg6, eye, 6, 4)));
}

// ---- Agreement with the scalar kernels ---------------------------------------

TEST(IntersectVectorAgreement, EyeRaysMatchTheScalarKernel) {
  const AgreementScene& a = Agreement();
  const RaySet r = Pinhole(kSide, kSide, kEye, 1.1f, 0.0f, 100.0f);
  const Out vec = CastBlock(Cast::Eye, Kernel::Vector, a.scene, r, kEye, kSide, kSide);
  const Out sca = CastBlock(Cast::Eye, Kernel::Scalar, a.scene, r, kEye, kSide, kSide);
  int hits = 0;
  for (int32_t t : sca.tr) hits += t >= 0;
  EXPECT_GT(hits, kSide * kSide / 4);  // the mesh is really in view
  EXPECT_LE(CompareNearest(a.mesh, a.splits, r, vec, sca), kSide * kSide / 1000);
}

// Rays leaving points on the mesh in random directions, some of them short.
RaySet FromSurface(const Mesh& m, int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> pick(0, m.nTri() - 1);
  std::uniform_real_distribution<float> u(0.0f, 1.0f), dir(-1.0f, 1.0f);
  RaySet r;
  for (int i = 0; i < n; ++i) {
    const int32_t t = pick(rng);
    float wa = u(rng), wb = u(rng);
    if (wa + wb > 1) wa = 1 - wa, wb = 1 - wb;
    float d[3] = {dir(rng), dir(rng), dir(rng)};
    if (i % 11 == 5) d[i % 3] = 0.0f;
    for (int a = 0; a < 3; ++a) {
      const float p = wa * m.Vertex(t, 0)[a] + wb * m.Vertex(t, 1)[a] +
                      (1 - wa - wb) * m.Vertex(t, 2)[a];
      r.o[a].push_back(p + 1e-3f * d[a]);  // just off the surface
      r.d[a].push_back(d[a]);
    }
    r.dist.push_back(i % 5 == 0 ? 0.3f : 100.0f);
    r.mask.push_back(0);
  }
  return r;
}

TEST(IntersectVectorAgreement, RaysWithOwnOriginsMatchTheScalarKernel) {
  const AgreementScene& a = Agreement();
  const RaySet r = FromSurface(a.mesh, kSide * kSide, 21);
  const Out vec = CastBlock(Cast::OwnOrigin, Kernel::Vector, a.scene, r, nullptr, kSide, kSide);
  const Out sca = CastBlock(Cast::OwnOrigin, Kernel::Scalar, a.scene, r, nullptr, kSide, kSide);
  EXPECT_LE(CompareNearest(a.mesh, a.splits, r, vec, sca), kSide * kSide / 1000);
  // Coherent rays with one origin each take the 8-ray packets.
  const RaySet e = Pinhole(kSide, kSide, kEye, 1.1f, 0.0f, 100.0f);
  EXPECT_LE(CompareNearest(a.mesh, a.splits, e,
                           CastBlock(Cast::OwnOrigin, Kernel::Vector, a.scene, e, nullptr, kSide, kSide),
                           CastBlock(Cast::OwnOrigin, Kernel::Scalar, a.scene, e, nullptr, kSide, kSide)),
            kSide * kSide / 1000);
}

TEST(IntersectVectorAgreement, ShadowSegmentsMatchTheScalarKernel) {
  const AgreementScene& a = Agreement();
  // Segments from the light towards a grid of points across the mesh's cube.
  RaySet r = Pinhole(kSide, kSide, kLight, 1.0f, 0.2f, 0);
  for (size_t i = 0; i < r.size(); ++i) {
    r.d[1][i] = -2.5f - 1.5f * static_cast<float>(i % 7) / 7;  // down through the cube
    r.mask[i] = i % 13 == 4 ? -3 : (i % 17 == 2 ? (1 << 28) : 0);
  }
  const Out vec = CastBlock(Cast::Any, Kernel::Vector, a.scene, r, kLight, kSide, kSide);
  const Out sca = CastBlock(Cast::Any, Kernel::Scalar, a.scene, r, kLight, kSide, kSide);
  int differ = 0, blocked = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    double o[3], d[3];
    for (int ax = 0; ax < 3; ++ax) o[ax] = kLight[ax], d[ax] = r.d[ax][i];
    blocked += sca.tr[i] >= 0;
    if (r.mask[i] < 0) {
      EXPECT_EQ(-1, vec.tr[i]);
      EXPECT_EQ(r.mask[i], vec.mask[i]);
      continue;
    }
    EXPECT_EQ(vec.tr[i] >= 0 ? -1 : r.mask[i], vec.mask[i]) << "ray " << i;
    if (vec.tr[i] >= 0) {  // a true blocker, whichever one
      const RayTriangle e = ExactHit(a.mesh, vec.tr[i], o, d);
      EXPECT_TRUE(e.ok && e.MinWeight() > -kNearEdge && e.t > -1e-4 && e.t < 1 + 1e-4)
          << "ray " << i;
    }
    if ((vec.tr[i] < 0) != (sca.tr[i] < 0)) {
      ++differ;
      const int32_t found = vec.tr[i] >= 0 ? vec.tr[i] : sca.tr[i];
      const RayTriangle e = ExactHit(a.mesh, found, o, d);
      EXPECT_TRUE(Borderline(a.mesh, a.splits, found, o, d, -1) || std::fabs(e.t - 1) < 1e-4)
          << "ray " << i;
    }
  }
  EXPECT_GT(blocked, kSide * kSide / 10);
  EXPECT_LE(differ, kSide * kSide / 1000);
}

TEST(IntersectVectorAgreement, SAHTreeCastsMatchTheScalarKernels) {
  const SAHAgreementScene& a = SAHAgreement();
  ASSERT_GT(a.splits.size(), 100u);  // a real tree
  const RaySet eye = Pinhole(kSide, kSide, kEye, 1.1f, 0.0f, 100.0f);
  EXPECT_LE(CompareNearest(a.mesh, a.splits, eye,
                           CastBlock(Cast::Eye, Kernel::Vector, a.scene, eye, kEye, kSide, kSide),
                           CastBlock(Cast::Eye, Kernel::Scalar, a.scene, eye, kEye, kSide, kSide)),
            kSide * kSide / 1000);
  const RaySet own = FromSurface(a.mesh, kSide * kSide, 22);
  EXPECT_LE(
      CompareNearest(a.mesh, a.splits, own,
                     CastBlock(Cast::OwnOrigin, Kernel::Vector, a.scene, own, nullptr, kSide, kSide),
                     CastBlock(Cast::OwnOrigin, Kernel::Scalar, a.scene, own, nullptr, kSide, kSide)),
      kSide * kSide / 1000);
  EXPECT_LE(CompareNearest(
                a.mesh, a.splits, eye,
                CastBlock(Cast::OwnOrigin, Kernel::Vector, a.scene, eye, nullptr, kSide, kSide),
                CastBlock(Cast::OwnOrigin, Kernel::Scalar, a.scene, eye, nullptr, kSide, kSide)),
            kSide * kSide / 1000);
  // Shadow segments: the same rays blocked or not.
  RaySet seg = Pinhole(kSide, kSide, kLight, 1.0f, 0.2f, 0);
  for (size_t i = 0; i < seg.size(); ++i) seg.d[1][i] = -2.5f - 1.5f * static_cast<float>(i % 7) / 7;
  const Out vec = CastBlock(Cast::Any, Kernel::Vector, a.scene, seg, kLight, kSide, kSide);
  const Out sca = CastBlock(Cast::Any, Kernel::Scalar, a.scene, seg, kLight, kSide, kSide);
  int differ = 0;
  for (size_t i = 0; i < seg.size(); ++i) differ += (vec.tr[i] < 0) != (sca.tr[i] < 0);
  EXPECT_LE(differ, kSide * kSide / 1000);
}

// ---- Tiles and octants ---------------------------------------------------------

TEST(IntersectVectorOctants, OctantOfADirection) {
  struct Case {
    float d[3];
    int octant;
  };
  const Case cases[] = {{{-0.5f, 2, -3}, 5}, {{1, -1, 1}, 2},  {{-1e-8f, -1, 0}, 2},
                        {{-1, -1, -1}, 7},   {{0, 0, 0}, 0},   {{-1.1920929e-7f, 1, 1}, 0},
                        {{-1.2e-7f, 1, 1}, 1}, {{NAN, -1, 1}, 2}};
  for (const Case& c : cases) {
    alignas(16) int32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    packet::Octants(_mm_set1_ps(c.d[0]), _mm_set1_ps(c.d[1]), _mm_set1_ps(c.d[2])));
    EXPECT_EQ(c.octant, out[0]) << c.d[0] << " " << c.d[1] << " " << c.d[2];
  }
}

// A closed cube around the eye: every ray hits one face well inside it.
Mesh Cube() {
  Mesh m;
  const float v[8][3] = {{-2, -2, -2}, {2, -2, -2}, {-2, 2, -2}, {2, 2, -2},
                         {-2, -2, 2},  {2, -2, 2},  {-2, 2, 2},  {2, 2, 2}};
  const int f[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& q : f) {
    m.AddTriangle(v[q[0]], v[q[1]], v[q[2]]);
    m.AddTriangle(v[q[0]], v[q[2]], v[q[3]]);
  }
  return m;
}

TEST(IntersectVectorOctants, MixedOctantTilesWriteEachRayOnce) {
  const Mesh m = Cube();
  Scene s(m);
  UseMidpointTree(s, m, 4, 2);
  const float eye[3] = {0.1f, 0.2f, 0.3f};
  // Octants 1 (-x +y +z) and 6 (+x -y -z) in a scattered pattern, then one
  // tile of all eight octants.
  RaySet r;
  for (int i = 0; i < 32; ++i) {
    int oct = i < 16 ? ((i * 7) % 3 == 0 ? 1 : 6) : i % 8;
    const float mag[3] = {0.3f + 0.05f * (i % 5), 0.6f + 0.07f * (i % 3), 1.0f};
    for (int a = 0; a < 3; ++a) {
      r.o[a].push_back(eye[a]);
      r.d[a].push_back((oct >> a) & 1 ? -mag[a] : mag[a]);
    }
    r.dist.push_back(50.0f);
    r.mask.push_back(0);
  }
  // As a 4 x 8 block the first tile holds rays 0-15, the second 16-31.
  for (Cast cast : {Cast::Eye, Cast::OwnOrigin}) {
    const Out vec = CastBlock(cast, Kernel::Vector, s, r, eye, 4, 8);
    const Out sca = CastBlock(cast, Kernel::Scalar, s, r, eye, 4, 8);
    for (size_t i = 0; i < r.size(); ++i) {
      ASSERT_GE(sca.tr[i], 0);
      EXPECT_EQ(sca.tr[i], vec.tr[i]) << "ray " << i;
      EXPECT_NEAR(sca.dist[i], vec.dist[i], 1e-5) << "ray " << i;
      EXPECT_NEAR(sca.w0[i], vec.w0[i], 1e-5) << "ray " << i;
      EXPECT_NEAR(sca.w1[i], vec.w1[i], 1e-5) << "ray " << i;
    }
  }
  for (float& v : r.d[0]) v *= 2.0f;  // segments that leave the cube
  for (float& v : r.d[1]) v *= 4.0f;
  for (float& v : r.d[2]) v *= 2.0f;
  const Out vec = CastBlock(Cast::Any, Kernel::Vector, s, r, eye, 4, 8);
  const Out sca = CastBlock(Cast::Any, Kernel::Scalar, s, r, eye, 4, 8);
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(sca.tr[i], vec.tr[i]) << "ray " << i;
    EXPECT_EQ(-1, vec.mask[i]);
  }
}

// A component of -1e-9 counts as +1e-9: the same octant and the same
// substitute inverse, so the same walk and the same hits (the triangle test
// itself sees the true component), also with the origin on the root's split.
TEST(IntersectVectorOctants, TinyNegativeComponentActsAsPositive) {
  const AgreementScene& a = Agreement();
  ASSERT_EQ(0, a.splits.back().axis);  // the root splits x
  const float split = a.splits.back().value;
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    // Axis 0, 1: rays into +z from the split plane; axis 2: rays into +x.
    const float eye[3] = {axis == 2 ? -3.0f : split, 0.1f, axis == 2 ? 0.0f : -3.0f};
    RaySet plus = Pinhole(16, 16, eye, 1.0f, 0.0f, 100.0f);
    for (size_t i = 0; i < plus.size(); ++i) {
      if (axis == 2) {
        plus.d[0][i] = 3.0f;
        plus.d[1][i] = 0.8f * (static_cast<float>(i % 16) / 8 - 1);
        plus.d[2][i] = 1e-9f;
      } else {
        plus.d[axis][i] = 1e-9f;
      }
    }
    RaySet minus = plus;
    for (float& v : minus.d[axis]) v = -1e-9f;
    int hits = 0;
    for (Cast cast : {Cast::Eye, Cast::OwnOrigin}) {
      const Out p = CastBlock(cast, Kernel::Vector, a.scene, plus, eye, 16, 16);
      const Out m = CastBlock(cast, Kernel::Vector, a.scene, minus, eye, 16, 16);
      for (size_t i = 0; i < plus.size(); ++i) {
        hits += p.tr[i] >= 0;
        EXPECT_EQ(p.tr[i], m.tr[i]) << "ray " << i;
        EXPECT_NEAR(p.dist[i], m.dist[i], 1e-6f * (1 + p.dist[i])) << "ray " << i;
        EXPECT_NEAR(p.w0[i], m.w0[i], 1e-6f) << "ray " << i;
        EXPECT_NEAR(p.w1[i], m.w1[i], 1e-6f) << "ray " << i;
      }
    }
    EXPECT_GT(hits, 0);
    RaySet segPlus = plus, segMinus = minus;
    for (RaySet* rs : {&segPlus, &segMinus})
      for (int ax = 0; ax < 3; ++ax)
        for (float& v : rs->d[ax]) v *= 5.0f;
    const Out p = CastBlock(Cast::Any, Kernel::Vector, a.scene, segPlus, eye, 16, 16);
    const Out m = CastBlock(Cast::Any, Kernel::Vector, a.scene, segMinus, eye, 16, 16);
    for (size_t i = 0; i < plus.size(); ++i) EXPECT_EQ(p.tr[i], m.tr[i]) << "segment " << i;
  }
}

TEST(IntersectVectorTiles, TileWithNoRoomKeepsItsInputs) {
  const Mesh m = Cube();
  const Scene s(m);
  const float eye[3] = {0, 0, 0};
  RaySet r = Pinhole(8, 4, eye, 1.0f, 2.0f, 0.0f);
  for (size_t i = 0; i < 16; ++i) r.dist[i] = i % 3 == 0 ? -1.0f : (i % 3 == 1 ? 0.0f : NAN);
  for (size_t i = 16; i < 32; ++i) r.dist[i] = 10.0f;  // second tile: hits
  // As 8 x 4, tile 0 is columns 0-3: rearrange so tile 0 holds rays 0-15.
  RaySet t = r;
  for (size_t i = 0; i < 32; ++i) {
    const size_t row = (i % 16) / 4, col = i % 4 + (i < 16 ? 0 : 4);
    for (int a = 0; a < 3; ++a) t.o[a][row * 8 + col] = r.o[a][i], t.d[a][row * 8 + col] = r.d[a][i];
    t.dist[row * 8 + col] = r.dist[i];
  }
  for (Cast cast : {Cast::Eye, Cast::OwnOrigin}) {
    Planes p(32, 0);
    Fill(p, t);
    const auto dist0 = p.dist.Snapshot(), w00 = p.w0.Snapshot(), w10 = p.w1.Snapshot();
    const Out out = CastBlock(cast, Kernel::Vector, s, t, eye, 8, 4);
    for (size_t row = 0; row < 4; ++row)
      for (size_t col = 0; col < 8; ++col) {
        const size_t i = row * 8 + col;
        if (col < 4) {
          EXPECT_EQ(-1, out.tr[i]);
          EXPECT_EQ(0, std::memcmp(&out.dist[i], dist0.data() + 4 * i, 4));
          EXPECT_EQ(0, std::memcmp(&out.w0[i], w00.data() + 4 * i, 4));
          EXPECT_EQ(0, std::memcmp(&out.w1[i], w10.data() + 4 * i, 4));
        } else {
          EXPECT_GE(out.tr[i], 0);
        }
      }
  }
}

TEST(IntersectVectorTiles, PacketsThatMissTheBoxWriteOnlyTheTriangleFill) {
  const Mesh m = Cube();
  const Scene s(m);
  const float eye[3] = {10, 10, 10};  // outside the box, looking away
  const RaySet r = Pinhole(4, 4, eye, 1.0f, 20.0f, 100.0f);
  for (Cast cast : {Cast::Eye, Cast::OwnOrigin}) {
    const Out out = CastBlock(cast, Kernel::Vector, s, r, eye, 4, 4);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(-1, out.tr[i]);
      EXPECT_EQ(100.0f, out.dist[i]);
      EXPECT_EQ(0x55555555u, Bits(out.w0[i]));
      EXPECT_EQ(0x55555555u, Bits(out.w1[i]));
    }
  }
}

// One octant, own origins: two 8-ray packets. The upper one hits; the lower
// one enters the box, misses, and still writes 0 into its hit planes.
TEST(IntersectVectorTiles, EightRayPacketsWriteWholeRows) {
  Mesh m;
  const float a[3] = {-4, 0.0f, 5}, b[3] = {4, 0.0f, 5}, c[3] = {0, 4, 5};
  m.AddTriangle(a, b, c);
  const float wa[3] = {-9, -9, 9}, wb[3] = {9, -9, 9}, wc[3] = {0, -8, 9};  // widens the box
  m.AddTriangle(wa, wb, wc);
  const Scene s(m);
  RaySet r;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const float o[3] = {-1.5f + x, y < 2 ? 1.0f + y : -2.0f - y, 0};
      for (int ax = 0; ax < 3; ++ax) r.o[ax].push_back(o[ax]);
      r.d[0].push_back(0.01f);
      r.d[1].push_back(0.01f);
      r.d[2].push_back(1.0f);
      r.dist.push_back(100.0f);
      r.mask.push_back(0);
    }
  const Out out = CastBlock(Cast::OwnOrigin, Kernel::Vector, s, r, nullptr, 4, 4);
  for (size_t i = 0; i < 16; ++i) {
    if (i < 8) {
      EXPECT_EQ(0, out.tr[i]) << i;
      EXPECT_NEAR(5.0f, out.dist[i], 1e-5f);
    } else {
      EXPECT_EQ(-1, out.tr[i]) << i;
      EXPECT_EQ(100.0f, out.dist[i]);
      EXPECT_EQ(0.0f, out.w0[i]);
      EXPECT_EQ(0.0f, out.w1[i]);
    }
  }
}

// The 8-ray packet's ring: a number among the last four tested is passed over.
TEST(IntersectVectorTiles, RingHoldsTheLastFourTriangles) {
  packet::TestedSet ring;
  struct Step {
    int32_t n;
    bool skipped;
  };
  const Step steps[] = {{7, false}, {7, true},  {3, false}, {9, false}, {1, false},
                        {7, true},  {5, false}, {7, false}, {9, true},  {3, false}};
  for (const Step& st : steps) EXPECT_EQ(st.skipped, ring.Seen(st.n)) << st.n;
}

// A triangle listed in both leaves of a split: the 8-ray packets (ring) and
// the 4-ray packets (no ring) find the same hits, and so does the scalar path.
TEST(IntersectVectorTiles, TriangleInTwoLeavesGivesOneResult) {
  Mesh m;
  const float a[3] = {-2, -2, 5}, b[3] = {2, -2, 5}, c[3] = {0, 2, 5};  // straddles x = 0
  m.AddTriangle(a, b, c);
  const float d[3] = {-3, -3, 8}, e[3] = {3, -3, 8}, f[3] = {0, 3, 8};  // behind it
  m.AddTriangle(d, e, f);
  Scene s(m);
  rt_test::BlobTree t;
  s.SetTreeWords(t.Write(t.AddInner(0, 0.0f, t.AddLeaf({0, 1}), t.AddLeaf({1, 0}))));
  RaySet one;  // 4 x 4 rays around x = 0, one octant (+x, +y, +z)
  for (int i = 0; i < 16; ++i) {
    const float o[3] = {-0.4f + 0.05f * i, -0.5f + 0.02f * i, 0};
    for (int ax = 0; ax < 3; ++ax) one.o[ax].push_back(o[ax]);
    one.d[0].push_back(0.02f);
    one.d[1].push_back(0.03f);
    one.d[2].push_back(1.0f);
    one.dist.push_back(100.0f);
    one.mask.push_back(0);
  }
  RaySet mixed = one;  // one ray of row 0 in octant 1 (-x): 4-ray packets
  mixed.d[0][0] = -0.02f;
  for (const RaySet* r : {&one, &mixed}) {
    const Out vec = CastBlock(Cast::OwnOrigin, Kernel::Vector, s, *r, nullptr, 4, 4);
    const Out sca = CastBlock(Cast::OwnOrigin, Kernel::Scalar, s, *r, nullptr, 4, 4);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(0, vec.tr[i]) << i;
      EXPECT_EQ(sca.tr[i], vec.tr[i]) << i;
      EXPECT_NEAR(sca.dist[i], vec.dist[i], 1e-5f) << i;
      EXPECT_NEAR(sca.w0[i], vec.w0[i], 1e-6f) << i;
      EXPECT_NEAR(sca.w1[i], vec.w1[i], 1e-6f) << i;
    }
  }
}

// The packets accept any t below the ray's dist; the scalar own-origin kernel
// wants t below dist - 1e-5.
TEST(IntersectVectorTiles, OwnOriginHitJustBelowDist) {
  const Mesh m = ZTriangle();
  const Scene s(m);
  const float eye[3] = {0, 0, 0};
  RaySet r = Pinhole(4, 4, eye, 0.2f, 5.0f, 5.0f + 5e-6f);
  for (size_t i = 0; i < 16; ++i) r.d[0][i] = r.d[1][i] = 0.001f, r.d[2][i] = 1;
  const Out vec = CastBlock(Cast::OwnOrigin, Kernel::Vector, s, r, nullptr, 4, 4);
  const Out sca = CastBlock(Cast::OwnOrigin, Kernel::Scalar, s, r, nullptr, 4, 4);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(0, vec.tr[i]);
    EXPECT_EQ(-1, sca.tr[i]);
  }
}

// ---- Any-hit cases ------------------------------------------------------------

TEST(IntersectVectorAny, MaskedTileGetsNoOccludersAndKeepsItsMask) {
  const AgreementScene& a = Agreement();
  RaySet r = Pinhole(8, 4, kLight, 1.0f, 0.0f, 0);
  for (size_t i = 0; i < r.size(); ++i) r.d[1][i] = -4.0f;
  for (size_t row = 0; row < 4; ++row)
    for (size_t col = 0; col < 4; ++col) r.mask[row * 8 + col] = -1 - static_cast<int>(col + row);
  const Out out = CastBlock(Cast::Any, Kernel::Vector, a.scene, r, kLight, 8, 4);
  int blocked = 0;
  for (size_t row = 0; row < 4; ++row)
    for (size_t col = 0; col < 8; ++col) {
      const size_t i = row * 8 + col;
      if (col < 4) {
        EXPECT_EQ(-1, out.tr[i]);
        EXPECT_EQ(r.mask[i], out.mask[i]);
      } else {
        blocked += out.tr[i] >= 0;
      }
    }
  EXPECT_GT(blocked, 0);
}

// Two large blockers, the far one (0, z = 6) listed before the near one (1,
// z = 3). The scalar kernel and a packet whose lanes the first one blocks all
// at once report 0; the seed search finds the nearer one, 1.
Scene TwoBlockers() {
  Mesh m;
  const float na[3] = {-20, -20, 3}, nb[3] = {20, -20, 3}, nc[3] = {0, 20, 3};
  const float fa[3] = {-20, -20, 6}, fb[3] = {20, -20, 6}, fc[3] = {0, 20, 6};
  m.AddTriangle(fa, fb, fc);
  m.AddTriangle(na, nb, nc);
  return Scene(m);
}

TEST(IntersectVectorAny, CachedOccluderBlocksWholeTiles) {
  const Scene s = TwoBlockers();
  const float light[3] = {0, 0, 0};
  RaySet r = Pinhole(16, 8, light, 2.0f, 10.0f, 0);
  for (size_t i = 0; i < r.size(); ++i) r.mask[i] = i % 5 == 1 ? -7 : static_cast<int>(i % 3);
  const Out out = CastBlock(Cast::Any, Kernel::Vector, s, r, light, 16, 8);
  const Out sca = CastBlock(Cast::Any, Kernel::Scalar, s, r, light, 16, 8);
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r.mask[i] < 0 ? -1 : 1, out.tr[i]) << i;  // the seed, through the cache
    EXPECT_EQ(r.mask[i] < 0 ? r.mask[i] : -1, out.mask[i]) << i;
    EXPECT_EQ(r.mask[i] < 0 ? -1 : 0, sca.tr[i]);
  }
}

// With no seed (the first ray of row 3 ends before both blockers), the first
// tile goes in 8-ray packets. The upper one is blocked whole by the first
// triangle and stops; the lower one keeps an open lane, so it tests the
// second triangle too, which replaces the first as its lanes' result. Its
// unblocked row-3 segment leaves the cache empty, so the next tile is walked
// by packets as well.
TEST(IntersectVectorAny, UnblockedLastRowEmptiesTheCache) {
  const Scene s = TwoBlockers();
  const float light[3] = {-3, -3, 0};  // every segment in octant 0
  RaySet r = Pinhole(8, 4, light, 2.0f, 10.0f, 0);
  for (int a = 0; a < 3; ++a) r.d[a][3 * 8] *= 0.2f;  // ends at z = 2
  const Out out = CastBlock(Cast::Any, Kernel::Vector, s, r, light, 8, 4);
  for (size_t i = 0; i < r.size(); ++i) {
    const size_t row = i / 8, col = i % 8;
    EXPECT_EQ(i == 24 ? -1 : (col < 4 && row >= 2 ? 1 : 0), out.tr[i]) << i;
    EXPECT_EQ(i == 24 ? 0 : -1, out.mask[i]) << i;
  }
}

TEST(IntersectVectorAny, SegmentEndsAndLargeMasks) {
  const Scene s = TwoBlockers();
  const float light[3] = {0, 0, 0};
  RaySet r = Pinhole(8, 8, light, 1.0f, 1.0f, 0);
  for (size_t i = 0; i < r.size(); ++i) {
    const float len = i % 4 == 0 ? 3.0f : (i % 4 == 1 ? 2.9f : (i % 4 == 2 ? -4.0f : 3.3f));
    for (int a = 0; a < 3; ++a) r.d[a][i] *= len;  // z ends at 3, 2.9, -4, 3.3
    r.mask[i] = (i / 4) % 2 ? (1 << 28) : 0;
  }
  const Out out = CastBlock(Cast::Any, Kernel::Vector, s, r, light, 8, 8);
  RaySet zero = r;
  std::fill(zero.mask.begin(), zero.mask.end(), 0);
  const Out out0 = CastBlock(Cast::Any, Kernel::Vector, s, zero, light, 8, 8);
  for (size_t i = 0; i < r.size(); ++i) {
    const bool blocked = i % 4 == 3;  // only past z = 3 and in front of the light
    EXPECT_EQ(blocked ? 1 : -1, out.tr[i]) << i;
    EXPECT_EQ(blocked ? -1 : r.mask[i], out.mask[i]) << i;
    EXPECT_EQ(out0.tr[i], out.tr[i]) << i;
  }
}

// ---- Empty blocks, deep trees, threads -------------------------------------------

TEST(IntersectVectorEmpty, NegativeOrZeroSizesWriteNothing) {
  const Mesh m = Cube();
  const Scene s(m);
  const IntersectScene sc = s.View();
  const float eye[3] = {0, 0, 0};
  const int sizes[][2] = {{-4, -4}, {0, 4}, {4, 0}, {-4, 4}, {4, -4}};
  for (const auto& wh : sizes) {
    SCOPED_TRACE(wh[0]);
    Planes p(16, 0);
    for (size_t i = 0; i < 16; ++i) p.d[2][i] = 1.0f, p.dist[i] = 9.0f, p.mask[i] = 0;
    const auto tr0 = p.tr.Snapshot(), d0 = p.dist.Snapshot(), w0 = p.w0.Snapshot(),
               m0 = p.mask.Snapshot();
    const float* org[3] = {p.o[0].data(), p.o[1].data(), p.o[2].data()};
    const float* dir[3] = {p.d[0].data(), p.d[1].data(), p.d[2].data()};
    float* hit[2] = {p.w0.data(), p.w1.data()};
    EXPECT_EQ(StatusOk, ownIntersectEyeBlock4_j4(eye, dir, sc.box, sc.accel, sc.root,
                                                 p.dist.data(), hit, p.tr.data(), wh[0], wh[1]));
    EXPECT_EQ(StatusOk, ownIntersectBlock4_j4(org, dir, sc.box, sc.accel, sc.root, p.dist.data(),
                                              hit, p.tr.data(), wh[0], wh[1]));
    EXPECT_EQ(StatusOk, ownIntersectAnyBlock4_j4(eye, dir, sc.accel, sc.root, p.tr.data(),
                                                 p.mask.data(), wh[0], wh[1]));
    EXPECT_EQ(StatusOk, zylrIntersectEyeSO_32f(eye, dir, p.dist.data(), hit, p.tr.data(), &sc,
                                               wh[0], wh[1]));
    EXPECT_TRUE(p.tr.Unchanged(tr0));
    EXPECT_TRUE(p.dist.Unchanged(d0));
    EXPECT_TRUE(p.w0.Unchanged(w0));
    EXPECT_TRUE(p.mask.Unchanged(m0));
    EXPECT_TRUE(p.GuardsIntact());
  }
}


TEST(IntersectVectorDeepTree, StackIsGuarded) {
  const Mesh m = ZTriangle();
  Scene s(m);
  s.box = BoundBox{-200, -200, -200, 200, 200, 200};
  const float eye[3] = {0, 0, 0};
  RaySet r = Pinhole(8, 4, eye, 0.01f, 5.0f, 1000.0f);
  for (size_t i = 0; i < r.size(); ++i)
    r.d[0][i] = 0.02f, r.d[1][i] = 0.0001f * static_cast<float>(i % 4), r.d[2][i] = 1.0f;
  RaySet seg = r;  // segments crossing the splits for t in [0.6, 1]
  for (size_t i = 0; i < seg.size(); ++i) seg.d[0][i] = 0.2f, seg.d[2][i] = 10.0f;
  for (int depth : {50, 51, 80}) {
    SCOPED_TRACE(depth);
    s.SetTreeWords(rt_test::DeepChain(depth));
    const Out eyeOut = CastBlock(Cast::Eye, Kernel::Vector, s, r, eye, 8, 4);
    const Out moOut = CastBlock(Cast::OwnOrigin, Kernel::Vector, s, r, nullptr, 8, 4);
    const Out anyOut = CastBlock(Cast::Any, Kernel::Vector, s, seg, eye, 8, 4);
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(depth <= 50 ? 0 : -1, eyeOut.tr[i]);
      EXPECT_EQ(depth <= 50 ? 0 : -1, moOut.tr[i]);
      EXPECT_EQ(depth <= 50 ? 0 : -1, anyOut.tr[i]);
    }
  }
}

// An inner node whose children pair offset is 0 names itself as its lower
// child (and the zero node as its upper one, which does the same with the
// empty leaf after it): a walk that keeps to the lower side must still end.
TEST(IntersectVectorDeepTree, SelfReferencingNodeEndsTheWalk) {
  const Mesh m = Cube();
  Scene s(m);
  float split = 100.0f;  // beyond every ray's interval: the near child alone, no push
  int32_t splitBits;
  std::memcpy(&splitBits, &split, 4);
  s.SetTreeWords({0, splitBits, 0, 0, -1, 0});
  const float eye[3] = {-0.1f, 0.2f, 0.3f};
  RaySet r = Pinhole(8, 8, eye, 1.0f, 1.5f, 50.0f);
  for (size_t i = 0; i < r.size(); ++i) r.d[0][i] = 0.7f;  // x rises: the lower child is near
  const Out eyeOut = CastBlock(Cast::Eye, Kernel::Vector, s, r, eye, 8, 8);
  const Out moOut = CastBlock(Cast::OwnOrigin, Kernel::Vector, s, r, nullptr, 8, 8);
  const Out anyOut = CastBlock(Cast::Any, Kernel::Vector, s, r, eye, 8, 8);
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(-1, eyeOut.tr[i]);
    EXPECT_EQ(-1, moOut.tr[i]);
    EXPECT_EQ(-1, anyOut.tr[i]);
    EXPECT_EQ(0, anyOut.mask[i]);
  }
}

TEST(IntersectVectorThreads, DisjointBlocksAtOnceGiveTheSequentialResults) {
  const AgreementScene& a = Agreement();
  const IntersectScene sc = a.scene.View();
  constexpr int kBlock = 32, kBlocks = 4;
  const RaySet r = Pinhole(kBlock, kBlock * kBlocks, kEye, 1.1f, 0.0f, 100.0f);
  const size_t per = static_cast<size_t>(kBlock) * kBlock;
  // Each block's planes, aligned; eye rays, own-origin rays, shadow segments.
  struct Job {
    Planes p{static_cast<size_t>(kBlock) * kBlock, 0};
  };
  auto castAll = [&](Job& j) {
    const float* org[3] = {j.p.o[0].data(), j.p.o[1].data(), j.p.o[2].data()};
    const float* dir[3] = {j.p.d[0].data(), j.p.d[1].data(), j.p.d[2].data()};
    float* hit[2] = {j.p.w0.data(), j.p.w1.data()};
    zylrIntersectEyeSO_32f(kEye, dir, j.p.dist.data(), hit, j.p.tr.data(), &sc, kBlock, kBlock);
    zylrIntersectMO_32f(org, dir, j.p.dist.data(), hit, j.p.tr.data(), &sc, kBlock, kBlock);
    zylrIntersectAnySO_32f(kLight, dir, j.p.tr.data(), j.p.mask.data(), kBlock, kBlock, &sc);
  };
  auto load = [&](Job& j, int b) {
    for (size_t i = 0; i < per; ++i) {
      const size_t k = b * per + i;
      for (int ax = 0; ax < 3; ++ax) j.p.o[ax][i] = r.o[ax][k], j.p.d[ax][i] = r.d[ax][k];
      j.p.dist[i] = r.dist[k];
      j.p.mask[i] = 0;
    }
  };
  std::vector<Job> seq(kBlocks), par(kBlocks);
  for (int b = 0; b < kBlocks; ++b) {
    load(seq[b], b);
    load(par[b], b);
    castAll(seq[b]);
  }
  std::vector<std::thread> threads;
  for (int b = 0; b < kBlocks; ++b) threads.emplace_back([&, b] { castAll(par[b]); });
  for (std::thread& t : threads) t.join();
  for (int b = 0; b < kBlocks; ++b) {
    EXPECT_EQ(0, std::memcmp(seq[b].p.tr.data(), par[b].p.tr.data(), per * 4));
    EXPECT_EQ(0, std::memcmp(seq[b].p.mask.data(), par[b].p.mask.data(), per * 4));
    EXPECT_EQ(0, std::memcmp(seq[b].p.dist.data(), par[b].p.dist.data(), per * 4));
    EXPECT_EQ(0, std::memcmp(seq[b].p.w0.data(), par[b].p.w0.data(), per * 4));
    EXPECT_EQ(0, std::memcmp(seq[b].p.w1.data(), par[b].p.w1.data(), per * 4));
  }
}

}  // namespace
