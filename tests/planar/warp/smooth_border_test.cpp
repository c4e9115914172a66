// The smooth-edge pass called directly: the blend of one pixel for every type
// and layout, the pixels an edge walk writes (worked crossings, axis-parallel
// and 45-degree edges, a quad missing the box) and nothing outside the
// destination box, even where rounding puts a crossing beyond it.
#include "planar/warp/smooth_border.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "planar/warp/warp.h"
#include "tests/planar/warp/warp_geometry.h"
#include "tests/planar/warp/warp_harness.h"

namespace {

using planar_test::ImageShape;
using planar_test::Placement;
using planar_test::TestImage;
using warp_test::MakeQuad;

template <class T, class L>
int32_t CodeOf(int32_t type) {
  return WarpTypeCode(type, L::kWarpIndex);
}

TEST(SmoothPel, RoundsEachTypeByItsRule) {
  TestImage<uint8_t, planar::C1> u8(2, 1);
  u8.at(0, 0, 0) = 200, u8.at(1, 0, 0) = 100;
  ownpi_SmoothPel(u8.dst(), u8.step(), CodeOf<uint8_t, planar::C1>(kWarpType8u), 0, 0, 1, 0, 0.3,
                  0.7);
  EXPECT_EQ(130, u8.at(0, 0, 0));  // 0.3 x 200 + 0.7 x 100
  u8.at(0, 0, 0) = 201;
  ownpi_SmoothPel(u8.dst(), u8.step(), CodeOf<uint8_t, planar::C1>(kWarpType8u), 0, 0, 1, 0, 0.25,
                  0.75);
  EXPECT_EQ(125, u8.at(0, 0, 0));  // 125.25
  EXPECT_EQ(100, u8.at(1, 0, 0));  // the read pixel is only read

  // 16s: half away from zero; v = 0.5 w + 0.5 r.
  const struct {
    int16_t w, r, want;
  } s16[] = {{-3, -4, -4}, {3, 4, 4}, {-1, 1, 0}, {-7, -8, -8}, {100, 101, 101}};
  for (const auto& c : s16) {
    TestImage<int16_t, planar::C1> img(2, 1);
    img.at(0, 0, 0) = c.w, img.at(1, 0, 0) = c.r;
    ownpi_SmoothPel(img.dst(), img.step(), CodeOf<int16_t, planar::C1>(kWarpType16s), 0, 0, 1, 0,
                    0.5, 0.5);
    EXPECT_EQ(c.want, img.at(0, 0, 0)) << c.w << " " << c.r;
  }

  TestImage<uint16_t, planar::C1> u16(1, 2);
  u16.at(0, 0, 0) = 65535, u16.at(0, 1, 0) = 0;
  ownpi_SmoothPel(u16.dst(), u16.step(), CodeOf<uint16_t, planar::C1>(kWarpType16u), 0, 0, 0, 1,
                  0.5, 0.5);
  EXPECT_EQ(32768, u16.at(0, 0, 0));  // 32767.5 rounds up

  TestImage<float, planar::C1> f32(2, 1);
  f32.at(0, 0, 0) = 1.0f, f32.at(1, 0, 0) = 2.0f;
  ownpi_SmoothPel(f32.dst(), f32.step(), CodeOf<float, planar::C1>(kWarpType32f), 0, 0, 1, 0, 0.9,
                  0.1);
  EXPECT_EQ(float(0.9 + 0.2), f32.at(0, 0, 0));

  TestImage<double, planar::C1> f64(2, 1);
  f64.at(0, 0, 0) = 1.0, f64.at(1, 0, 0) = 2.0;
  ownpi_SmoothPel(f64.dst(), f64.step(), CodeOf<double, planar::C1>(kWarpType64f), 0, 0, 1, 0, 0.9,
                  0.1);
  EXPECT_EQ(1.0 * 0.9 + 2.0 * 0.1, f64.at(0, 0, 0));
}

// Every element of the layout (every plane of P3 and P4) is blended with the
// same weights, AC4 alpha never; other pixels keep their values.
template <class L>
void CheckLayoutBlend() {
  TestImage<uint8_t, L> img(3, 2);
  img.Fill([](int x, int y, int c) { return uint8_t(x == 1 && y == 1 ? 40 + c : 200 + c); });
  const TestImage<uint8_t, L> before(img);
  ownpi_SmoothPel(warp_test::DstOf(img), img.step(), CodeOf<uint8_t, L>(kWarpType8u), 1, 0, 1, 1,
                  0.25, 0.75);
  constexpr int kBlended = L::kPlanar ? L::kPlanes : L::kWritten;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < TestImage<uint8_t, L>::kChannelsAll; ++c) {
        const bool blended = x == 1 && y == 0 && c < kBlended;
        // 0.25 (200 + c) + 0.75 (40 + c) = 80 + c
        EXPECT_EQ(blended ? 80 + c : before.at(x, y, c), img.at(x, y, c))
            << "layout " << L::kWarpIndex << " pixel " << x << "," << y << " element " << c;
      }
  EXPECT_TRUE(img.GuardsIntact());
}

TEST(SmoothPel, BlendsEveryElementOfTheLayoutButAlpha) {
  CheckLayoutBlend<planar::C1>();
  CheckLayoutBlend<planar::C3>();
  CheckLayoutBlend<planar::AC4>();
  CheckLayoutBlend<planar::P3>();
  CheckLayoutBlend<planar::C4>();
  CheckLayoutBlend<planar::P4>();
}

// ---- The edge walk ---------------------------------------------------------------

// A 64f plane whose pixel (x, y) holds 1000 y + x, so a blend shows which
// neighbour was read and with what weight.
TestImage<double, planar::C1> Numbered(int w, int h) {
  TestImage<double, planar::C1> img(ImageShape{w, h, Placement::Guarded, 2});
  img.Fill([](int x, int y, int) { return 1000.0 * y + x; });
  return img;
}

struct Pel {
  int x, y;
  double value;
};

// Runs the pass and returns the pixels it changed.
std::vector<Pel> Changed(TestImage<double, planar::C1>& img, const Quad& q, warp_test::Box b,
                         int32_t orientation) {
  const TestImage<double, planar::C1> before(img);
  ownpi_SmoothBorder(img.dst(), img.step(), WarpTypeCode(kWarpType64f, 0), &q, b.x0, b.y0, b.x1,
                     b.y1, orientation);
  EXPECT_TRUE(img.GuardsIntact());
  std::vector<Pel> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.at(x, y, 0) != before.at(x, y, 0)) out.push_back({x, y, img.at(x, y, 0)});
  return out;
}

double Value(int x, int y) { return 1000.0 * y + x; }

// The edge (5, 0) -> (6, 4) runs down steeply; at row 1 it crosses at 5.25,
// so pixel 6 becomes 0.75 of itself and 0.25 of pixel 5; rows 0 and 4 cross at
// whole columns and are skipped; the other edges are axis-parallel.
TEST(SmoothBorder, SteepEdgeBlendsTheOuterPixelByDistance) {
  TestImage<double, planar::C1> img = Numbered(10, 6);
  const Quad q = MakeQuad(2, 0, 5, 0, 6, 4, 2, 4);
  const std::vector<Pel> got = Changed(img, q, {0, 0, 9, 5}, 1);
  ASSERT_EQ(3u, got.size());
  const double e[3] = {5.25, 5.5, 5.75};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(6, got[size_t(k)].x);
    EXPECT_EQ(k + 1, got[size_t(k)].y);
    EXPECT_EQ(Value(6, k + 1) * (6 - e[k]) + Value(5, k + 1) * (e[k] - 5), got[size_t(k)].value);
  }
  // The mirrored quad (orientation 0) writes the pixel on the other side: the
  // same edge walked with the flag 0 writes column 5 from column 6.
  TestImage<double, planar::C1> img0 = Numbered(10, 6);
  const std::vector<Pel> flipped = Changed(img0, q, {0, 0, 9, 5}, 0);
  ASSERT_EQ(3u, flipped.size());
  EXPECT_EQ(5, flipped[0].x);
  EXPECT_EQ(Value(5, 1) * 0.25 + Value(6, 1) * 0.75, flipped[0].value);
}

TEST(SmoothBorder, AxisParallelQuadsAndMissesChangeNothing) {
  TestImage<double, planar::C1> img = Numbered(10, 8);
  EXPECT_TRUE(
      Changed(img, MakeQuad(1.5, 1.25, 7.5, 1.25, 7.5, 6.75, 1.5, 6.75), {0, 0, 9, 7}, 1).empty());
  // Rotated by 30 degrees but far from the box: nothing is left after the clip.
  EXPECT_TRUE(
      Changed(img, MakeQuad(40, 40, 48.66, 45, 43.66, 53.66, 35, 48.66), {0, 0, 9, 7}, 1).empty());
  // A sliver that touches the box in one point only leaves fewer than three vertices.
  EXPECT_TRUE(Changed(img, MakeQuad(9, 7, 12, 7.5, 14, 10, 10, 9), {0, 0, 9, 7}, 1).empty());
}

// |dx| = |dy| is walked by columns: the edge (6.5, 1) -> (9.5, 4) writes the
// pixels below-right of its column crossings (7, 1), (8, 2), (9, 3) from the
// row below, not (8, 2), (9, 3), (10, 4) as a walk by rows would.
TEST(SmoothBorder, FortyFiveDegreesGoesByColumns) {
  TestImage<double, planar::C1> img = Numbered(12, 8);
  const Quad q = MakeQuad(2, 1, 6.5, 1, 9.5, 4, 2, 4);
  const std::vector<Pel> got = Changed(img, q, {0, 0, 11, 7}, 1);
  ASSERT_EQ(3u, got.size());
  for (int k = 0; k < 3; ++k) {
    const int x = 7 + k, y = 1 + k;  // crossing at row y + 0.5 of column x
    EXPECT_EQ(x, got[size_t(k)].x);
    EXPECT_EQ(y, got[size_t(k)].y);
    EXPECT_EQ(Value(x, y) * 0.5 + Value(x, y + 1) * 0.5, got[size_t(k)].value);
  }
}

// ---- Crossings rounded past the box -----------------------------------------------
// A plane whose pixels outside the box hold 1e6 and inside small numbers: a
// blend written outside changes the value even at a weight near 1.
TestImage<double, planar::C1> Fenced(int w, int h, const warp_test::Box& b) {
  TestImage<double, planar::C1> img(ImageShape{w, h, Placement::Guarded, 2});
  img.Fill([&](int x, int y, int) {
    return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 ? 1000.0 * y + x : 1e6;
  });
  return img;
}

Quad Transposed(const Quad& q) {
  Quad t;
  for (int k = 0; k < 4; ++k) t.v[k] = {q.v[k].y, q.v[k].x};
  return t;
}

// Runs the pass over q and over its transpose (steep edges become shallow,
// the arithmetic stays the same); nothing outside the box may change.
void CheckStaysInBox(const Quad& q, warp_test::Box b, int w, int h) {
  for (bool transpose : {false, true}) {
    const Quad quad = transpose ? Transposed(q) : q;
    const warp_test::Box box = transpose ? warp_test::Box{b.y0, b.x0, b.y1, b.x1} : b;
    TestImage<double, planar::C1> img = transpose ? Fenced(h, w, box) : Fenced(w, h, box);
    const int32_t orientation = ownpi_CheckQuad(&quad);
    ASSERT_GE(orientation, 0);
    const std::vector<Pel> got = Changed(img, quad, box, orientation);
    EXPECT_FALSE(got.empty());
    for (const Pel& p : got)
      EXPECT_TRUE(p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1)
          << (transpose ? "transposed: " : "") << "wrote (" << p.x << ", " << p.y << ")";
  }
}

// The edge (0.8, 0.26) -> (15, 18) ends on the box's last column, but at row
// 18 its crossing (18 - 0.26) (14.2 / 17.74) + 0.8 comes out as
// 15.000000000000002, whose outer pixel is column 16; transposed, the same
// edge ends on the last row and its outer pixel is row 16.
TEST(SmoothBorder, CrossingsRoundedPastTheLastColumnOrRowAreSkipped) {
  ASSERT_GT((18 - 0.26) * ((15 - 0.8) / (18 - 0.26)) + 0.8, 15.0);
  CheckStaysInBox(MakeQuad(0.8, 0.26, 15, 18, 0.8, 18, 0.5, 9), {0, 0, 15, 19}, 18, 21);
}

// The edge (12.48, 16.73) -> (2, 0) ends on the box's first column 2, but its
// crossing at row 0 comes out as 1.9999999999999982, whose outer pixel is
// column 1; transposed, row 1 before the first row 2.
TEST(SmoothBorder, CrossingsRoundedBeforeTheFirstColumnOrRowAreSkipped) {
  ASSERT_LT((0 - 16.73) * ((2 - 12.48) / (0 - 16.73)) + 12.48, 2.0);
  CheckStaysInBox(MakeQuad(2, 0, 16, 0, 16, 16.73, 12.48, 16.73), {2, 0, 16, 17}, 18, 18);
}

// Random slanted quads around small boxes inside a larger plane: nothing
// outside the box changes, every changed pixel lies outside the quad within
// one and a half pixels of its edge.
TEST(SmoothBorder, NothingOutsideTheBoxIsWritten) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 3000; ++trial) {
    const warp_test::Box box{2 + int(rng() % 3), 2 + int(rng() % 3), 6 + int(rng() % 4),
                             5 + int(rng() % 4)};
    // A rotated rectangle whose corners land near or beyond the box's sides.
    const double cx = 2 + 9 * u(rng), cy = 2 + 8 * u(rng), a = 6.283185307179586 * u(rng);
    const double hw = 1 + 5 * u(rng), hh = 1 + 5 * u(rng);
    const double c = std::cos(a), s = std::sin(a);
    Quad q;
    const double sx[4] = {-hw, hw, hw, -hw}, sy[4] = {-hh, -hh, hh, hh};
    for (int k = 0; k < 4; ++k) q.v[k] = {cx + c * sx[k] - s * sy[k], cy + s * sx[k] + c * sy[k]};
    const int32_t orientation = ownpi_CheckQuad(&q);
    ASSERT_GE(orientation, 0);
    TestImage<double, planar::C1> img = Fenced(14, 12, box);
    for (const Pel& p : Changed(img, q, box, orientation)) {
      ASSERT_TRUE(p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1)
          << "trial " << trial << " wrote (" << p.x << ", " << p.y << ")";
      ASSERT_LT(warp_test::InsideDistance(q, p.x, p.y), 1e-9) << "inner pixel written";
      ASSERT_GT(warp_test::InsideDistance(q, p.x, p.y), -1.5) << "pixel far from the edge";
    }
  }
}

}  // namespace
