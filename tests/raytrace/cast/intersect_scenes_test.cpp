// The packet paths against the scalar kernels on the kinds of scene the peer
// benchmark casts (a terrain with spheres, a field of long thin needles) at
// smaller sizes, with the benchmark's camera, light and tree parameters, the
// image cast in blocks of 8 x 8 and as one 64 x 64 block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "raytrace/cast/intersect.h"
#include "tests/raytrace/support/agreement.h"
#include "tests/raytrace/support/peer_scenes.h"
#include "tests/raytrace/support/ray_block.h"
#include "tests/raytrace/support/ray_reference.h"
#include "tests/raytrace/support/scene.h"
#include "zylr.h"

namespace {

using rt_test::Cast;
using rt_test::Kernel;
using rt_test::Mesh;
using rt_test::Out;
using rt_test::RaySet;
using rt_test::Scene;

constexpr int kImage = 64;
constexpr float kEye[3] = {0.0f, 0.9f, -1.6f};
constexpr float kLight[3] = {1.2f, 2.5f, -0.8f};
constexpr float kFar = 1000.0f;

struct PeerScene {
  Mesh mesh;
  Scene scene;
  std::vector<rt_test::SplitPlane> splits;
  explicit PeerScene(Mesh m) : mesh(std::move(m)), scene(mesh) {
    const KDBuildParams params{KDBuildSAH, 30, 0.5f, 256, nullptr};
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

const PeerScene& Terrain() {
  static const PeerScene s([] {
    Mesh m = rt_test::MakeTerrain(48);
    rt_test::AddSpheres(&m, 3, 0.68, 8, 16);
    return m;
  }());
  return s;
}

const PeerScene& Needles() {
  static const PeerScene s([] {
    Mesh m = rt_test::MakeTerrain(24);
    rt_test::AddNeedles(&m, 3000, 25);
    return m;
  }());
  return s;
}

// The camera's rays, block after block (side x side each, row-major inside).
RaySet EyeRays(int side) {
  RaySet r;
  for (int by = 0; by < kImage; by += side)
    for (int bx = 0; bx < kImage; bx += side)
      for (int y = by; y < by + side; ++y)
        for (int x = bx; x < bx + side; ++x) {
          float d[3];
          rt_test::CameraDirection(x, y, kImage, d);
          r.Add(kEye, d, kFar);
        }
  return r;
}

// Casts the rays block by block; the results in the same order.
Out CastBlocks(Cast cast, Kernel k, const Scene& s, const RaySet& r, const float shared[3], int side) {
  const size_t per = static_cast<size_t>(side) * side;
  Out all;
  for (size_t first = 0; first < r.size(); first += per) {
    const Out o = rt_test::CastBlock(cast, k, s, r.Slice(first, per), shared, side, side);
    all.dist.insert(all.dist.end(), o.dist.begin(), o.dist.end());
    all.w0.insert(all.w0.end(), o.w0.begin(), o.w0.end());
    all.w1.insert(all.w1.end(), o.w1.begin(), o.w1.end());
    all.tr.insert(all.tr.end(), o.tr.begin(), o.tr.end());
    all.mask.insert(all.mask.end(), o.mask.begin(), o.mask.end());
  }
  return all;
}

// Shadow segments from the light to just short of each eye-ray hit; rays
// without a hit are masked out.
RaySet ShadowSegments(const RaySet& eye, const Out& hits) {
  RaySet r;
  for (size_t i = 0; i < eye.size(); ++i) {
    float seg[3];
    for (int a = 0; a < 3; ++a) seg[a] = (kEye[a] + hits.dist[i] * 0.999f * eye.d[a][i]) - kLight[a];
    r.Add(kLight, seg, 0.0f, hits.tr[i] < 0 ? -1 : 0);
  }
  return r;
}

void CheckScene(const PeerScene& p) {
  ASSERT_GT(p.splits.size(), 100u);
  for (int side : {8, 64}) {
    SCOPED_TRACE(side);
    const RaySet eye = EyeRays(side);
    const Out sca = CastBlocks(Cast::Eye, Kernel::Scalar, p.scene, eye, kEye, side);
    const Out vec = CastBlocks(Cast::Eye, Kernel::Vector, p.scene, eye, kEye, side);
    int hits = 0;
    for (int32_t t : sca.tr) hits += t >= 0;
    EXPECT_GT(hits, kImage * kImage / 2);  // the scene fills most of the picture
    EXPECT_LE(rt_test::CompareNearest(p.mesh, p.splits, eye, vec, sca), kImage * kImage / 1000);

    const RaySet seg = ShadowSegments(eye, sca);
    const Out sSca = CastBlocks(Cast::Any, Kernel::Scalar, p.scene, seg, kLight, side);
    const Out sVec = CastBlocks(Cast::Any, Kernel::Vector, p.scene, seg, kLight, side);
    int blocked = 0, differ = 0;
    for (size_t i = 0; i < seg.size(); ++i) {
      double o[3], d[3];
      for (int a = 0; a < 3; ++a) o[a] = kLight[a], d[a] = seg.d[a][i];
      blocked += sSca.tr[i] >= 0;
      EXPECT_EQ(sVec.tr[i] >= 0 ? -1 : seg.mask[i], sVec.mask[i]) << "ray " << i;
      if (sVec.tr[i] >= 0) {  // a true blocker, whichever one
        const rt_test::RayTriangle e = rt_test::ExactHit(p.mesh, sVec.tr[i], o, d);
        EXPECT_TRUE(e.ok && e.MinWeight() > -rt_test::kNearEdge && e.t > -1e-4 && e.t < 1 + 1e-4)
            << "ray " << i;
      }
      if ((sVec.tr[i] < 0) != (sSca.tr[i] < 0)) {
        ++differ;
        const int32_t found = sVec.tr[i] >= 0 ? sVec.tr[i] : sSca.tr[i];
        const rt_test::RayTriangle e = rt_test::ExactHit(p.mesh, found, o, d);
        EXPECT_TRUE(rt_test::Borderline(p.mesh, p.splits, found, o, d, -1) || std::fabs(e.t - 1) < 1e-4)
            << "ray " << i;
      }
    }
    EXPECT_GT(blocked, 0);
    EXPECT_LE(differ, kImage * kImage / 1000);
  }
}

TEST(IntersectPeerScenes, TerrainWithSpheres) { CheckScene(Terrain()); }

TEST(IntersectPeerScenes, NeedleField) { CheckScene(Needles()); }

}  // namespace
