// A procedural bumpy terrain over [-1, 1]^2 in x and z, heights in y: the
// benchmarks' mesh, two triangles per grid cell.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace rt_bench {

struct Terrain {
  std::vector<float> vertices;
  std::vector<int32_t> triangles;
  int32_t nVert() const { return static_cast<int32_t>(vertices.size() / 3); }
  int32_t nTri() const { return static_cast<int32_t>(triangles.size() / 4); }
};

inline Terrain MakeTerrain(int cells) {
  Terrain t;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = -1.0f + 2.0f * i / cells, z = -1.0f + 2.0f * j / cells;
      const float y =
          0.15f * std::sin(7.0f * x) * std::cos(5.0f * z) + 0.05f * std::sin(23.0f * x * z);
      t.vertices.insert(t.vertices.end(), {x, y, z});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      t.triangles.insert(t.triangles.end(), {a, b, d, 0, a, d, c, 0});
    }
  return t;
}

}  // namespace rt_bench
