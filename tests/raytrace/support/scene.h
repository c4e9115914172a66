// Small meshes and prepared scenes for the ray-tracing tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raytrace/kdtree/kdtree_build.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "zylr.h"

namespace rt_test {

struct Mesh {
  std::vector<float> vertices;     // 3 per vertex
  std::vector<int32_t> triangles;  // 4 per triangle

  int32_t nVert() const { return static_cast<int32_t>(vertices.size() / 3); }
  int32_t nTri() const { return static_cast<int32_t>(triangles.size() / 4); }

  int32_t AddVertex(float x, float y, float z) {
    vertices.insert(vertices.end(), {x, y, z});
    return nVert() - 1;
  }
  void AddTriangle(const float a[3], const float b[3], const float c[3]) {
    const int32_t ia = AddVertex(a[0], a[1], a[2]);
    const int32_t ib = AddVertex(b[0], b[1], b[2]);
    const int32_t ic = AddVertex(c[0], c[1], c[2]);
    triangles.insert(triangles.end(), {ia, ib, ic, 0});
  }
  const float* Vertex(int32_t tri, int corner) const {
    return &vertices[static_cast<size_t>(triangles[static_cast<size_t>(tri) * 4 + corner]) * 3];
  }
};

// Random small triangles inside [-1, 1]^3, each edge up to about `size`.
inline Mesh RandomMesh(int nTri, float size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-1.0f, 1.0f);
  std::uniform_real_distribution<float> off(-size, size);
  Mesh m;
  for (int i = 0; i < nTri; ++i) {
    const float c[3] = {pos(rng), pos(rng), pos(rng)};
    float v[3][3];
    for (auto& p : v)
      for (int a = 0; a < 3; ++a) p[a] = c[a] + off(rng);
    m.AddTriangle(v[0], v[1], v[2]);
  }
  return m;
}

// Records, box and a tree blob; the tree is the one-leaf build unless replaced.
struct Scene {
  std::vector<TriangleAccel> accel;
  BoundBox box{};
  std::vector<int64_t> blob;  // 8-byte elements, so KDNodes are aligned

  explicit Scene(const Mesh& m) {
    accel.resize(static_cast<size_t>(m.nTri()) + 1);  // never empty
    zylrTriangleAccelInit(accel.data(), m.vertices.data(), m.triangles.data(), m.nTri());
    zylrSetBoundBox_32f(m.vertices.data(), m.nVert(), &box);
    KDNode* tree = nullptr;
    int32_t size = 0;
    if (ownKDTBldSmpl_TL(m.nTri(), &tree, &size) == StatusOk) {
      SetTree(tree, size);
      zylrKDTreeFree(tree);
    }
  }

  void SetTree(const KDNode* tree, int32_t bytes) {
    blob.assign(static_cast<size_t>(kdtree::BlobElements(bytes)), 0);
    std::memcpy(blob.data(), tree, static_cast<size_t>(bytes));
  }
  // A hand-made blob given as its 32-bit words.
  void SetTreeWords(const std::vector<int32_t>& words) {
    SetTree(reinterpret_cast<const KDNode*>(words.data()), static_cast<int32_t>(words.size() * 4));
  }

  IntersectScene View() const {
    return IntersectScene{&box, accel.data(), reinterpret_cast<const KDNode*>(blob.data())};
  }
};

// Bit pattern of a float, for exact comparisons that also tell -0 from 0.
inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace rt_test
