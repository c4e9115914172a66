// The scenes of the ray-tracing benchmarks, shared with the tests that check
// the casts on the same kinds of scene at smaller sizes: a bumpy terrain over
// [-1, 1]^2 in x and z (heights in y), spheres standing on it, a field of long
// thin needles rising from it, and the camera that looks at them.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "tests/raytrace/support/mesh.h"

namespace rt_test {

inline float TerrainHeight(float x, float z) {
  return 0.15f * std::sin(7.0f * x) * std::cos(5.0f * z) + 0.05f * std::sin(23.0f * x * z);
}

// cells x cells grid cells, two triangles each.
inline Mesh MakeTerrain(int cells) {
  Mesh t;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = -1.0f + 2.0f * i / cells, z = -1.0f + 2.0f * j / cells;
      t.AddVertex(x, TerrainHeight(x, z), z);
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      t.AddTriangle(a, b, d);
      t.AddTriangle(a, d, c);
    }
  return t;
}

// A grid of perSide x perSide spheres of rings x slices quads (two triangles
// each), `step` apart from (-0.85, -0.85), centred at height 0.25.
inline void AddSpheres(Mesh* m, int perSide, double step, int rings, int slices) {
  const double pi = 3.141592653589793;
  for (int sy = 0; sy < perSide; ++sy)
    for (int sx = 0; sx < perSide; ++sx) {
      const double cx = -0.85 + step * sx, cz = -0.85 + step * sy, r = 0.06 + 0.01 * (sx % 3);
      const int32_t base = m->nVert();
      for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= slices; ++i) {
          const double th = pi * j / rings, ph = 2 * pi * i / slices;
          m->AddVertex(static_cast<float>(cx + r * std::sin(th) * std::cos(ph)),
                       static_cast<float>(0.25 + r * std::cos(th)),
                       static_cast<float>(cz + r * std::sin(th) * std::sin(ph)));
        }
      for (int j = 0; j < rings; ++j)
        for (int i = 0; i < slices; ++i) {
          const int32_t a = base + j * (slices + 1) + i, b = a + 1, c = a + slices + 1, d = c + 1;
          m->AddTriangle(a, b, d);
          m->AddTriangle(a, d, c);
        }
    }
}

// Needles: long thin triangles (a base 0.004 wide, 0.05 to 0.3 long) standing
// on the terrain, each leaning a little in a random direction.
inline void AddNeedles(Mesh* m, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-0.95f, 0.95f), lean(-0.35f, 0.35f), len(0.05f, 0.3f),
      turn(0.0f, 6.2831853f);
  for (int k = 0; k < count; ++k) {
    const float x = pos(rng), z = pos(rng), y = TerrainHeight(x, z);
    const float dx = lean(rng), dz = lean(rng), l = len(rng), a = turn(rng);
    const float sx = 0.002f * std::cos(a), sz = 0.002f * std::sin(a);
    const int32_t p = m->AddVertex(x - sx, y, z - sz);
    const int32_t q = m->AddVertex(x + sx, y, z + sz);
    const int32_t tip = m->AddVertex(x + l * dx, y + l, z + l * dz);
    m->AddTriangle(p, q, tip);
  }
}

// The camera's ray through pixel (x, y) of an image x image picture.
inline void CameraDirection(int x, int y, int image, float d[3]) {
  const float u = (x + 0.5f) / image * 2 - 1, v = (y + 0.5f) / image * 2 - 1;
  d[0] = 0.9f * u;
  d[1] = -0.55f - 0.45f * v;
  d[2] = 1.0f;
}

}  // namespace rt_test
