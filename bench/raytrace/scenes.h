// Scenes of the ray-tracing benchmarks (tests/raytrace/support/peer_scenes.h)
// and the layout of the camera's 1024 x 1024 rays block after block, as the
// block casts take them.
#pragma once

#include <cstddef>

#include "tests/raytrace/support/mesh.h"
#include "tests/raytrace/support/peer_scenes.h"

namespace rt_bench {

using rt_test::AddNeedles;
using rt_test::AddSpheres;
using rt_test::CameraDirection;
using rt_test::MakeTerrain;
using rt_test::Mesh;
using rt_test::TerrainHeight;

// Index of pixel (x, y) of the picture laid out in blocks of side x side
// pixels, block after block row by row, each block row-major.
inline size_t BlockLayoutIndex(int x, int y, int side, int image) {
  const size_t block = static_cast<size_t>(y / side) * static_cast<size_t>(image / side) + x / side;
  return block * side * side + static_cast<size_t>(y % side) * side + x % side;
}

}  // namespace rt_bench
