// Meshes of the ray-tracing tests: the mesh arrays the library takes (three
// floats per vertex, four int32 per triangle of which the fourth is never
// read, so it holds -7 here) and the procedural meshes several tests use.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace rt_test {

struct Mesh {
  std::vector<float> vertices;     // 3 per vertex
  std::vector<int32_t> triangles;  // 4 per triangle, the fourth unread

  int32_t nVert() const { return static_cast<int32_t>(vertices.size() / 3); }
  int32_t nTri() const { return static_cast<int32_t>(triangles.size() / 4); }

  int32_t AddVertex(float x, float y, float z) {
    vertices.insert(vertices.end(), {x, y, z});
    return nVert() - 1;
  }
  void AddTriangle(int32_t a, int32_t b, int32_t c) { triangles.insert(triangles.end(), {a, b, c, -7}); }
  // A triangle on three new vertices.
  void AddTriangle(const float a[3], const float b[3], const float c[3]) {
    const int32_t ia = AddVertex(a[0], a[1], a[2]);
    const int32_t ib = AddVertex(b[0], b[1], b[2]);
    const int32_t ic = AddVertex(c[0], c[1], c[2]);
    AddTriangle(ia, ib, ic);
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

// Small random triangles in [0, 1]^3 plus a few long ones across the cube.
inline Mesh RandomSoup(int32_t nTri, uint32_t seed, float size = 0.08f) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::uniform_real_distribution<float> d(-size, size);
  Mesh m;
  for (int32_t i = 0; i < nTri; ++i) {
    const bool longOne = i % 97 == 0;
    const float cx = u(rng), cy = u(rng), cz = u(rng);
    for (int k = 0; k < 3; ++k) {
      if (longOne) {
        m.AddVertex(u(rng), u(rng), u(rng));
      } else {
        m.AddVertex(cx + d(rng), cy + d(rng), cz + d(rng));
      }
    }
    m.AddTriangle(3 * i, 3 * i + 1, 3 * i + 2);
  }
  return m;
}

// A height field of 2 * n * n triangles over [0, 1]^2 sharing its vertices,
// with a bump so that no axis is flat.
inline Mesh Terrain(int32_t n) {
  Mesh m;
  for (int32_t j = 0; j <= n; ++j) {
    for (int32_t i = 0; i <= n; ++i) {
      const float x = static_cast<float>(i) / n, y = static_cast<float>(j) / n;
      m.AddVertex(x, y, 0.2f * std::sin(6.0f * x) * std::cos(5.0f * y));
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = j * (n + 1) + i;
      m.AddTriangle(a, a + 1, a + n + 2);
      m.AddTriangle(a, a + n + 2, a + n + 1);
    }
  }
  return m;
}

// The one triangle in the plane z = 5 around the z axis: (-1, -1), (1, -1), (0, 1).
inline Mesh ZTriangle() {
  Mesh m;
  const float a[3] = {-1, -1, 5}, b[3] = {1, -1, 5}, c[3] = {0, 1, 5};
  m.AddTriangle(a, b, c);
  return m;
}

// Per axis the smallest and the largest coordinate of all vertices.
inline void VertexBox(const Mesh& m, float box[6]) {
  for (int k = 0; k < 3; ++k) {
    box[k] = INFINITY;
    box[k + 3] = -INFINITY;
  }
  for (int32_t i = 0; i < m.nVert(); ++i) {
    for (int k = 0; k < 3; ++k) {
      box[k] = std::fmin(box[k], m.vertices[3 * i + k]);
      box[k + 3] = std::fmax(box[k + 3], m.vertices[3 * i + k]);
    }
  }
}

}  // namespace rt_test
