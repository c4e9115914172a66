// Affine maps from vertex pairs: the worked rectangle-to-quad example, and for
// random quads the defining property of each map (the images of the three
// vertex pairs) and the orientation flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "planar/warp/warp_further.h"
#include "tests/planar/warp/warp_geometry.h"

namespace {

using warp_test::MakeQuad;

WarpVertex Map(const AffineMatrix2x3& m, double x, double y) {
  return {m.c00 * x + m.c01 * y + m.c02, m.c10 * x + m.c11 * y + m.c12};
}

void ExpectNear(WarpVertex want, WarpVertex got, const char* what) {
  EXPECT_NEAR(want.x, got.x, 1e-9 * (1 + std::fabs(want.x))) << what;
  EXPECT_NEAR(want.y, got.y, 1e-9 * (1 + std::fabs(want.y))) << what;
}

// Signed area of the triangle q0, q1, q2: positive for a positive turn.
double Turn(const Quad& q) {
  return (q.v[1].x - q.v[0].x) * (q.v[2].y - q.v[1].y) -
         (q.v[2].x - q.v[1].x) * (q.v[1].y - q.v[0].y);
}

Quad RandomQuad(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  Quad q;
  do {
    for (WarpVertex& v : q.v) v = {u(rng), u(rng)};
  } while (std::fabs(Turn(q)) < 10);
  return q;
}

TEST(GetAffineTransform, RectangleToAWiderQuad) {
  const Quad q = MakeQuad(0, 0, 20, 0, 20, 10, 0, 10);
  AffineMatrix2x3 m;
  int32_t orientation = -1;
  ownpi_GetAffineTransform(0, 0, 10, 10, &q, &m, &orientation, 1);
  EXPECT_EQ(2, m.c00);
  EXPECT_EQ(0, m.c01);
  EXPECT_EQ(0, m.c02);
  EXPECT_EQ(0, m.c10);
  EXPECT_EQ(1, m.c11);
  EXPECT_EQ(0, m.c12);
  EXPECT_EQ(1, orientation);
  ownpi_GetAffineTransform(0, 0, 10, 10, &q, &m, &orientation, 0);
  EXPECT_EQ(0.5, m.c00);
  EXPECT_EQ(0, m.c01);
  EXPECT_EQ(0, m.c02);
  EXPECT_EQ(0, m.c10);
  EXPECT_EQ(1, m.c11);
  EXPECT_EQ(0, m.c12);
  EXPECT_EQ(1, orientation);
}

// Forward: the corners (x0, y0), (x1, y0), (x1, y1) go to q0, q1, q2.
// Backward: q0, q1, q2 go to those corners. Orientation: the sign of the turn.
TEST(GetAffineTransform, MapsTheCornersOntoTheVertices) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 200; ++trial) {
    const Quad q = RandomQuad(rng);
    const int32_t x0 = int32_t(rng() % 20), y0 = int32_t(rng() % 20);
    const int32_t x1 = x0 + 1 + int32_t(rng() % 30), y1 = y0 + 1 + int32_t(rng() % 30);
    AffineMatrix2x3 f, b;
    int32_t of = -1, ob = -1;
    ownpi_GetAffineTransform(x0, y0, x1, y1, &q, &f, &of, 1);
    ownpi_GetAffineTransform(x0, y0, x1, y1, &q, &b, &ob, 0);
    ExpectNear(q.v[0], Map(f, x0, y0), "forward q0");
    ExpectNear(q.v[1], Map(f, x1, y0), "forward q1");
    ExpectNear(q.v[2], Map(f, x1, y1), "forward q2");
    ExpectNear({double(x0), double(y0)}, Map(b, q.v[0].x, q.v[0].y), "back q0");
    ExpectNear({double(x1), double(y0)}, Map(b, q.v[1].x, q.v[1].y), "back q1");
    ExpectNear({double(x1), double(y1)}, Map(b, q.v[2].x, q.v[2].y), "back q2");
    EXPECT_EQ(Turn(q) > 0 ? 1 : 0, of);
    EXPECT_EQ(Turn(q) > 0 ? 1 : 0, ob);
  }
}

// M(b_k) = a_k for the first three vertices; the flag follows b's turn.
TEST(GetAffineTransformQ, MapsTheSecondQuadOntoTheFirst) {
  std::mt19937 rng(32);
  for (int trial = 0; trial < 200; ++trial) {
    const Quad a = RandomQuad(rng), b = RandomQuad(rng);
    AffineMatrix2x3 m;
    int32_t orientation = -1;
    ownpi_GetAffineTransformQ(&a, &b, &m, &orientation);
    for (int k = 0; k < 3; ++k) ExpectNear(a.v[k], Map(m, b.v[k].x, b.v[k].y), "vertex");
    EXPECT_EQ(Turn(b) > 0 ? 1 : 0, orientation);
  }
}

}  // namespace
