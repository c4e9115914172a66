// Coordinate maps for planar remap tests: a pair of float (or double) planes
// of absolute source positions, with generators of positions inside, on and
// across a box, and the specials (NaN, infinities, far away).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "planar/image.h"
#include "tests/planar/support/test_image.h"

namespace planar_test {

template <class M>
struct CoordinateMaps {
  TestImage<M, planar::C1> x, y;

  explicit CoordinateMaps(const ImageShape& s) : x(s), y(s) {}
  CoordinateMaps(int width, int height) : x(width, height), y(width, height) {}

  int width() const { return x.width(); }
  int height() const { return x.height(); }
  void Set(int i, int j, M px, M py) {
    x.at(i, j, 0) = px;
    y.at(i, j, 0) = py;
  }
};

// Positions on a 1/1024 grid, so that every sum with 0.5 and every fraction
// below is exact in float. lo .. hi is the box along one axis, last the
// image's last index.
template <class M>
M RandomCoordinate(std::mt19937& rng, int lo, int hi, int last) {
  const int kind = int(rng() % 100);
  auto grid = [&](double a, double b) {  // a grid point in [a, b]
    const uint32_t steps = uint32_t(std::floor((b - a) * 1024.0));
    return M(a + double(steps == 0 ? 0 : rng() % (steps + 1)) / 1024.0);
  };
  if (kind < 70) return grid(lo, hi);
  if (kind < 76) return M(lo);
  if (kind < 82) return M(hi);
  if (kind < 86) return M(lo - double(1 + rng() % 512) / 1024.0);  // just before the box
  if (kind < 90) return M(hi + double(1 + rng() % 512) / 1024.0);  // just past it
  if (kind < 93) return grid(0, last);                               // anywhere in the image
  if (kind < 95) return M(kind & 1 ? -1e6 : 1e9);
  if (kind < 97) return std::numeric_limits<M>::quiet_NaN();
  return kind & 1 ? std::numeric_limits<M>::infinity() : -std::numeric_limits<M>::infinity();
}

template <class M>
void FillMixedPositions(CoordinateMaps<M>& maps, const ImageBox& box, ImageSize image,
                        std::mt19937& rng) {
  for (int j = 0; j < maps.height(); ++j)
    for (int i = 0; i < maps.width(); ++i)
      maps.Set(i, j, RandomCoordinate<M>(rng, box.x0, box.x1, image.width - 1),
               RandomCoordinate<M>(rng, box.y0, box.y1, image.height - 1));
}

// Exact position test against the inclusive box; a NaN is outside.
inline bool InsideBox(double x, double y, const ImageBox& b) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

}  // namespace planar_test
