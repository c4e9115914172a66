// Warp geometry: the convexity test, the clip passes and the row scan, against
// worked cases and a brute-force point-in-quad reference.
#include "planar/warp/quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "frame/memory.h"
#include "tests/planar/warp/warp_geometry.h"
#include "tests/support/core_double.h"
#include "tests/support/guarded.h"

namespace {

using warp_test::Box;
using warp_test::MakeQuad;
using warp_test::Scan;
using warp_test::ScanQuad;

class WarpGeometry : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }
};

// ---- Convexity -------------------------------------------------------------

TEST_F(WarpGeometry, CheckQuadResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Quad quad;
    int32_t expected;
    const char* what;
  };
  const Case cases[] = {
      {MakeQuad(0, 0, 4, 0, 4, 3, 0, 3), kQuadPositive, "rectangle, y down"},
      {MakeQuad(4, 0, 0, 0, 0, 3, 4, 3), kQuadNegative, "mirrored rectangle"},
      {MakeQuad(0, 0, 2, 0, 4, 0, 0, 3), kQuadDegenerate, "three collinear vertices"},
      {MakeQuad(0, 0, 4, 0, 0, 3, 4, 3), kQuadNotConvex, "bow tie"},
      {MakeQuad(0, 0, 4, 0, 1, 1, 0, 4), kQuadNotConvex, "dent"},
      {MakeQuad(0, 0, 0, 0, 4, 3, 0, 3), kQuadDegenerate, "two equal vertices"},
      {MakeQuad(0, 0, nan, 0, 4, 3, 0, 3), kQuadDegenerate, "NaN coordinate"},
      {MakeQuad(0, 0, inf, 0, 4, 3, 0, 3), kQuadDegenerate, "infinite coordinate"},
      {MakeQuad(0, 0, 1e200, 0, 1e200, 1e200, 0, 1e200), kQuadDegenerate, "products overflow"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, ownpi_CheckQuad(&c.quad)) << c.what;
}

// ---- Clipping --------------------------------------------------------------

TEST_F(WarpGeometry, PassKeepsVerticesOnTheLineOnceAndCrossesExactly) {
  // Triangle with a vertex on y = 2 and one edge crossing it.
  WarpVertex in[kClipPolygonCapacity] = {{0, 2}, {4, 0}, {4, 4}};
  WarpVertex out[kClipPolygonCapacity] = {};
  int32_t count = 3;
  ownpi_ClipUpper(in, out, &count, 0.0, 2);
  ASSERT_EQ(3, count);
  EXPECT_EQ(4.0, out[0].x);  // crossing of the edge (0,2)-(4,0) is (0,2) itself: not made
  EXPECT_EQ(2.0, out[0].y);  // crossing of (4,0)-(4,4) at y = 2 exactly
  EXPECT_EQ(4.0, out[1].x);
  EXPECT_EQ(4.0, out[1].y);
  EXPECT_EQ(0.0, out[2].x);
  EXPECT_EQ(2.0, out[2].y);
  EXPECT_EQ(0.0, in[3].x) << "closing copy of vertex 0 behind the input";
}

TEST_F(WarpGeometry, PassOverAPolygonAlreadyInsideRotatesItByOne) {
  // The extreme handed in (-1) lies outside, the polygon itself does not.
  WarpVertex in[kClipPolygonCapacity] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  WarpVertex out[kClipPolygonCapacity] = {};
  int32_t count = 4;
  ownpi_ClipLeft(in, out, &count, -1.0, 0);
  ASSERT_EQ(4, count);
  const WarpVertex expected[4] = {{3, 1}, {3, 3}, {1, 3}, {1, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(expected[k].x, out[k].x) << k;
    EXPECT_EQ(expected[k].y, out[k].y) << k;
  }
  // With an extreme inside the pass only copies.
  count = 4;
  ownpi_ClipLeft(in, out, &count, 1.0, 0);
  EXPECT_EQ(4, count);
  EXPECT_EQ(1.0, out[0].x);
  EXPECT_EQ(1.0, out[0].y);
}

TEST_F(WarpGeometry, EqualNeighboursAfterThePassesAreMerged) {
  WarpVertex work[kClipPolygonCapacity];
  // A doubled last vertex becomes one.
  WarpVertex a[kClipPolygonCapacity] = {{1, 1}, {20, 1}, {20, 5}, {1, 5}, {1, 5}};
  int32_t count = 5;
  ownpi_ClipPolygon(a, work, &count, 0, 0, 10, 10);
  ASSERT_EQ(4, count);
  const WarpVertex expectedA[4] = {{10, 1}, {10, 5}, {1, 5}, {1, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(expectedA[k].x, a[k].x) << k;
    EXPECT_EQ(expectedA[k].y, a[k].y) << k;
  }
  // A last vertex equal to the first stays.
  WarpVertex b[kClipPolygonCapacity] = {{1, 1}, {1, 1}, {20, 1}, {20, 5}, {1, 5}};
  count = 5;
  ownpi_ClipPolygon(b, work, &count, 0, 0, 10, 10);
  ASSERT_EQ(5, count);
  EXPECT_EQ(1.0, b[0].x);
  EXPECT_EQ(1.0, b[4].x);
  EXPECT_EQ(b[0].y, b[4].y);
}

TEST_F(WarpGeometry, PolygonsInsideOrOutsideTheBoxAreNotClipped) {
  WarpVertex work[kClipPolygonCapacity];
  WarpVertex inside[kClipPolygonCapacity] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int32_t count = 4;
  ownpi_ClipPolygon(inside, work, &count, 0, 0, 10, 10);
  EXPECT_EQ(4, count);
  EXPECT_EQ(10.0, inside[1].x) << "unchanged, in its own order";
  WarpVertex outside[kClipPolygonCapacity] = {{11, 0}, {12, 0}, {12, 1}, {11, 1}};
  count = 4;
  ownpi_ClipPolygon(outside, work, &count, 0, 0, 10, 10);
  EXPECT_EQ(0, count);
}

// A quad losing a corner to each of the four lines becomes an octagon, in both
// orientations and from every starting vertex; both polygons sit in guarded
// buffers of exactly kClipPolygonCapacity vertices.
TEST_F(WarpGeometry, OctagonsStayInsideTheClipPolygons) {
  const WarpVertex diamond[4] = {{5, -2}, {12, 5}, {5, 12}, {-2, 5}};
  for (int mirror = 0; mirror < 2; ++mirror)
    for (int first = 0; first < 4; ++first) {
      testing_support::Guarded<WarpVertex> polygon(kClipPolygonCapacity);
      testing_support::Guarded<WarpVertex> work(kClipPolygonCapacity);
      for (int k = 0; k < 4; ++k) {
        const int from = mirror ? (first + 4 - k) % 4 : (first + k) % 4;
        polygon[k] = diamond[from];
      }
      int32_t count = 4;
      ownpi_ClipPolygon(polygon.data(), work.data(), &count, 0, 0, 10, 10);
      ASSERT_EQ(8, count) << mirror << first;
      for (int k = 0; k < count; ++k) {
        const WarpVertex v = polygon[k];
        EXPECT_TRUE(v.x == 0 || v.x == 10 || v.y == 0 || v.y == 10) << mirror << first << k;
        EXPECT_NEAR(7.0, std::fabs(v.x - 5) + std::fabs(v.y - 5), 1e-12);
      }
      EXPECT_TRUE(polygon.GuardsIntact());
      EXPECT_TRUE(work.GuardsIntact());
    }
}

// Crossing points that round past each other near a box corner leave the
// clipped polygon slightly non-convex; a later pass then gains two vertices.
// This quad (found by a search) ends with nine.
TEST_F(WarpGeometry, RoundingNearBoxCornersCanGiveNineVertices) {
  testing_support::Guarded<WarpVertex> polygon(kClipPolygonCapacity);
  testing_support::Guarded<WarpVertex> work(kClipPolygonCapacity);
  const Quad q = MakeQuad(0x1.7ffffffffffffp+3, -0x1.4c900b0b0abp-55, 0x1.36675f50dab1ap+5,
                          0x1.e781eb0ae878dp+2, 0x1.1e98d5f9e90eap-48, 0x1.e000000000001p+3,
                          -0x1.075facaf90ef8p+4, 0x1.8476a69775916p+2);
  ASSERT_EQ(kQuadPositive, ownpi_CheckQuad(&q));
  for (int k = 0; k < 4; ++k) polygon[k] = q.v[k];
  int32_t count = 4;
  ownpi_ClipPolygon(polygon.data(), work.data(), &count, 0, 0, 12, 15);
  EXPECT_EQ(9, count);
  EXPECT_TRUE(polygon.GuardsIntact());
  EXPECT_TRUE(work.GuardsIntact());
  // The scan still gives the rectangle's rows: the kinks are far below a pixel.
  const Scan s = ScanQuad(q, Box{0, 0, 12, 15}, kQuadPositive);
  ASSERT_EQ(StatusOk, s.status);
  EXPECT_TRUE(warp_test::SpansMatchQuad(q, Box{0, 0, 12, 15}, s));
}

// ---- Row spans -------------------------------------------------------------

// The rectangle (2, 3)-(5, 7) in both vertex orders: a mirrored quad takes its
// first column from the other chain and gives the same spans.
TEST_F(WarpGeometry, RectangleGivesItsRowsAndColumnsInBothOrientations) {
  const Quad quads[2] = {MakeQuad(2, 3, 5, 3, 5, 7, 2, 7), MakeQuad(5, 3, 2, 3, 2, 7, 5, 7)};
  const int32_t orientations[2] = {kQuadPositive, kQuadNegative};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(orientations[k], ownpi_CheckQuad(&quads[k]));
    const Scan s = ScanQuad(quads[k], Box{0, 0, 10, 10}, orientations[k]);
    ASSERT_EQ(StatusOk, s.status);
    EXPECT_EQ(3, s.yFirst);
    EXPECT_EQ(7, s.yLast);
    ASSERT_EQ(5u, s.spans.size());
    for (const RowSpan& r : s.spans) {
      EXPECT_EQ(2, r.xStart) << k;
      EXPECT_EQ(5, r.xEnd) << k;
    }
  }
}

TEST_F(WarpGeometry, ColumnsTakeCrossingsWithin1em13OfAWholeColumn) {
  struct Case {
    double left, right;
    int32_t xStart, xEnd;
  };
  const Case cases[] = {
      {4.00000000000001, 8.0, 4, 8},  // within 1e-13 past column 4
      {4.000000001, 8.0, 5, 8},       // beyond the tolerance
      {4.0, 8.99999999999999, 4, 9},  // right end within 1e-13 short of 9
      {4.0, 8.999999999, 4, 8},
  };
  for (const Case& c : cases) {
    const WarpVertex p[4] = {{c.left, 0}, {c.right, 0}, {c.right, 5}, {c.left, 5}};
    std::vector<RowSpan> spans(6, RowSpan{-7, -7});
    ownpi_FindPerimeter(p, 4, kQuadPositive, spans.data());
    for (const RowSpan& r : spans) {
      EXPECT_EQ(c.xStart, r.xStart) << c.left;
      EXPECT_EQ(c.xEnd, r.xEnd) << c.right;
    }
  }
}

TEST_F(WarpGeometry, DegenerateContactsGiveOneRow) {
  struct Case {
    Quad quad;
    int32_t row, xStart, xEnd;
    const char* what;
  };
  const Case cases[] = {
      {MakeQuad(10, 10, 15, 11, 16, 16, 11, 15), 10, 10, 10, "one whole-number point"},
      {MakeQuad(3, 10, 7, 10, 8, 14, 2, 14), 10, 3, 7, "edge on the last row, quad below"},
      {MakeQuad(3, -4, 7, -4, 8, 0, 2, 0), 0, 2, 8, "edge on the first row, quad above"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(kQuadPositive, ownpi_CheckQuad(&c.quad)) << c.what;
    const Scan s = ScanQuad(c.quad, Box{0, 0, 10, 10}, kQuadPositive);
    ASSERT_EQ(StatusOk, s.status) << c.what;
    EXPECT_EQ(c.row, s.yFirst) << c.what;
    EXPECT_EQ(c.row, s.yLast) << c.what;
    ASSERT_EQ(1u, s.spans.size()) << c.what;
    EXPECT_EQ(c.xStart, s.spans[0].xStart) << c.what;
    EXPECT_EQ(c.xEnd, s.spans[0].xEnd) << c.what;
  }
}

TEST_F(WarpGeometry, TopEdgeOnTheFirstRowKeepsIt) {
  const Scan s = ScanQuad(MakeQuad(2, 0, 6, 0, 6, 3, 2, 3), Box{0, 0, 10, 10}, kQuadPositive);
  ASSERT_EQ(StatusOk, s.status);
  EXPECT_EQ(0, s.yFirst);
  ASSERT_EQ(4u, s.spans.size());
  EXPECT_EQ(2, s.spans[0].xStart);
  EXPECT_EQ(6, s.spans[0].xEnd);
}

TEST_F(WarpGeometry, NothingToDrawIsNoOverlap) {
  struct Case {
    Quad quad;
    const char* what;
  };
  const Case cases[] = {
      {MakeQuad(11, 0, 12, 0, 12, 1, 11, 1), "outside the box"},
      {MakeQuad(1, 2.2, 9, 2.2, 9, 2.8, 1, 2.8), "no whole row"},
      {MakeQuad(2.2, 1, 2.8, 1, 2.8, 9, 2.2, 9), "no whole column"},
  };
  for (const Case& c : cases) {
    const Scan s = ScanQuad(c.quad, Box{0, 0, 10, 10}, kQuadPositive);
    EXPECT_EQ(StatusNoOverlap, s.status) << c.what;
  }
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
}

TEST_F(WarpGeometry, SpanTableThatCannotBeHadIsNoMemory) {
  const Quad q = MakeQuad(2, 3, 5, 3, 5, 7, 2, 7);
  core_double::FailAllocation(1);
  RowSpan* spans = nullptr;
  int32_t yFirst = 0, yLast = 0;
  EXPECT_EQ(StatusNoMemory,
            ownpi_ClipQuad(&q, 0, 0, 10, 10, kQuadPositive, &spans, &yFirst, &yLast));
  EXPECT_EQ(nullptr, spans);
  ASSERT_EQ(1u, core_double::GetLog().sizes.size());
  EXPECT_EQ(5 * 8, core_double::GetLog().sizes[0]) << "two int32 per row";

  // More rows than 32-bit element counts reach: refused before allocating.
  core_double::Reset();
  const Quad tall = MakeQuad(0, 0, 4, 0, 4, 3e9, 0, 3e9);
  EXPECT_EQ(StatusNoMemory,
            ownpi_ClipQuad(&tall, 0, 0, 10, INT32_MAX - 1, kQuadPositive, &spans, &yFirst, &yLast));
  EXPECT_EQ(0, core_double::GetLog().mallocCalls);
}

// An edge so flat that its slope overflows makes a NaN crossing; the row it
// reaches comes out empty rather than undefined.
TEST_F(WarpGeometry, OverflowingSlopeGivesAnEmptyRowNotUndefinedBehaviour) {
  const Quad q = MakeQuad(0, 0, 99, 99 * 1e-310, 99, 49 + 99 * 1e-310, 0, 49);
  ASSERT_EQ(kQuadPositive, ownpi_CheckQuad(&q));
  const Scan s = ScanQuad(q, Box{0, 0, 200, 200}, kQuadPositive);
  ASSERT_EQ(StatusOk, s.status);
  ASSERT_EQ(50u, s.spans.size());
  EXPECT_TRUE(s.spans[0].xEnd < s.spans[0].xStart ||
              (s.spans[0].xStart == 0 && s.spans[0].xEnd == 0));
  for (size_t r = 1; r < s.spans.size(); ++r) {
    EXPECT_EQ(0, s.spans[r].xStart) << r;
    EXPECT_EQ(99, s.spans[r].xEnd) << r;
  }
}

// Random affine images of rectangles and random convex quads against random
// boxes: every span lies in the box and holds exactly the pixel centres inside
// the quad (centres within 1e-7 of an edge may go either way).
TEST_F(WarpGeometry, SpansMatchABruteForceInsideTest) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int scanned = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    Quad q;
    if (trial % 2 == 0) {
      const double a = 3 * u(rng), b = 3 * u(rng), c = 3 * u(rng), d = 3 * u(rng);
      const double tx = 20 * u(rng), ty = 20 * u(rng);
      const double w = 1 + 15 * (u(rng) + 1), h = 1 + 15 * (u(rng) + 1);
      q = MakeQuad(tx, ty, tx + a * w, ty + c * w, tx + a * w + b * h, ty + c * w + d * h,
                   tx + b * h, ty + d * h);
    } else {
      const double cx = 10 * u(rng), cy = 10 * u(rng);
      const double base = 3.14159265358979 * (u(rng) + 1);
      for (int k = 0; k < 4; ++k) {
        const double angle = base + k * 1.5707963267949 + 0.6 * u(rng);
        const double r = 2 + 20 * (u(rng) + 1);
        q.v[k] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
      }
    }
    const int32_t orientation = ownpi_CheckQuad(&q);
    if (orientation < 0) continue;
    const Box box{int32_t(rng() % 30) - 15, int32_t(rng() % 30) - 15, 0, 0};
    const Box b2{box.x0, box.y0, box.x0 + int32_t(rng() % 30), box.y0 + int32_t(rng() % 30)};
    const Scan s = ScanQuad(q, b2, orientation);
    if (s.status == StatusOk) ++scanned;
    ASSERT_TRUE(s.status == StatusOk || s.status == StatusNoOverlap);
    ASSERT_TRUE(warp_test::SpansMatchQuad(q, b2, s)) << trial;
  }
  EXPECT_GT(scanned, 1000);
}

}  // namespace
