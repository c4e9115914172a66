// A prepared scene for the ray-tracing tests: the triangle records, the scene
// box and a tree blob of a mesh.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "raytrace/kdtree/kdtree_build.h"
#include "raytrace/kdtree/kdtree_format.h"
#include "tests/raytrace/support/bits.h"
#include "tests/raytrace/support/mesh.h"
#include "zylr.h"

namespace rt_test {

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

}  // namespace rt_test
