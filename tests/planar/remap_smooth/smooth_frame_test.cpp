// The smooth-edge frame: where a position falls and its band weights against
// a double reference with every rounding step of the working precision made
// explicit; the band blend and skip rules on small fixtures through the
// drivers; bounds of images wider than 2^24 pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "planar/remap_smooth/smooth_frame.h"
#include "tests/planar/remap_smooth/smooth_check.h"

namespace {

using namespace smooth_test;
namespace ref = smooth_reference;
using remap_smooth::AxisPlace;
using remap_smooth::SmoothAxis;
using remap_smooth::SmoothAxisOf;

// ---- Classification and weights ----------------------------------------------

// Positions around a box: a fine grid, random values of W, the outer edges and
// their neighbours in W.
template <class W>
std::vector<W> PositionsAround(int32_t lo, int32_t hi, std::mt19937& rng) {
  std::vector<W> v;
  for (double p = lo - 1.5; p <= hi + 1.5; p += 1.0 / 16) v.push_back(W(p));
  std::uniform_real_distribution<double> u(lo - 1.5, hi + 1.5);
  for (int k = 0; k < 400; ++k) v.push_back(W(u(rng)));
  for (double e : {double(lo) - 1, double(lo), double(hi), double(hi) + 1})
    for (W p = W(e), k = 0; k < 3; ++k) {
      v.push_back(std::nextafter(p, W(-INFINITY)));
      v.push_back(std::nextafter(p, W(INFINITY)));
    }
  for (W s : {std::numeric_limits<W>::quiet_NaN(), std::numeric_limits<W>::infinity(),
              -std::numeric_limits<W>::infinity()})
    v.push_back(s);
  return v;
}

template <class W>
class SmoothFrame : public ::testing::Test {};
using WorkTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(SmoothFrame, WorkTypes);

// Reach, band, edge and distance by the exact rules (the distance rounded once
// to W), and the three weight forms with each of their roundings to W: the
// x band 1 - dx and dx, the y band 1 - dy and dy, a corner p = (1 - dx)(1 - dy)
// and 1 - p.
TYPED_TEST(SmoothFrame, PlacesAndWeightsFollowTheExactRules) {
  using W = TypeParam;
  std::mt19937 rng(5);
  const struct {
    int32_t x0, x1, y0, y1;
  } boxes[] = {{5, 9, 3, 7}, {0, 12, 0, 10}, {4, 4, 6, 6}, {1, 2, 1000, 1001}};
  for (const auto& b : boxes) {
    const SmoothAxis<W> ax = SmoothAxisOf<W>(b.x0, b.x1), ay = SmoothAxisOf<W>(b.y0, b.y1);
    const std::vector<W> xs = PositionsAround<W>(b.x0, b.x1, rng);
    const std::vector<W> ys = PositionsAround<W>(b.y0, b.y1, rng);
    for (size_t k = 0; k < xs.size(); ++k) {
      const W x = xs[k], y = ys[(k * 7) % ys.size()];
      ASSERT_EQ(ref::Reaches(x, b.x0, b.x1), ax.Reaches(x)) << x;
      if (!ref::Reaches(x, b.x0, b.x1) || !ref::Reaches(y, b.y0, b.y1)) continue;
      const ref::Place rx = ref::PlaceOf(x, b.x0, b.x1), ry = ref::PlaceOf(y, b.y0, b.y1);
      const AxisPlace<W> px = ax.Place(x), py = ay.Place(y);
      ASSERT_EQ(rx.band, px.band) << x;
      ASSERT_EQ(rx.edge, px.edge) << x;
      ASSERT_EQ(W(rx.dist), px.dist) << x;
      if (!rx.band && !ry.band) continue;
      const remap_smooth::BandWeights<W> w = remap_smooth::BandWeightsOf(px, py);
      const double dx = W(rx.dist), dy = W(ry.dist);
      W wantSrc, wantDst;
      if (!ry.band) {
        wantSrc = W(1 - dx), wantDst = W(dx);
      } else if (!rx.band) {
        wantSrc = W(1 - dy), wantDst = W(dy);
      } else {
        wantSrc = W(double(W(1 - dx)) * double(W(1 - dy)));
        wantDst = W(1 - double(wantSrc));
      }
      ASSERT_EQ(wantSrc, w.src) << x << ", " << y;
      ASSERT_EQ(wantDst, w.dst) << x << ", " << y;
      // The weights stay a convex pair to within the rounding of W.
      ASSERT_GE(w.src, W(0));
      ASSERT_GT(w.dst, W(0));
      ASSERT_NEAR(1.0, double(w.src) + double(w.dst), 2 * std::numeric_limits<W>::epsilon());
    }
  }
}

// Above 2^24 not every integer is a float: the inside bounds come inward, so
// nothing counted inside lies past the box, and every position the band
// reaches is at most one pixel from the edge it blends (so the blend stays
// convex and its store in range).
TEST(SmoothFrameWide, FloatBoundsKeepInsideInsideAndTheBandWithinOnePixel) {
  const int32_t p24 = 1 << 24;
  const struct {
    int32_t first, last;
  } axes[] = {{p24 + 1, p24 + 2}, {p24 - 1, p24 + 1}, {p24 + 2, p24 + 3}, {p24 + 3, p24 + 3}};
  for (const auto& a : axes) {
    const SmoothAxis<float> ax = SmoothAxisOf<float>(a.first, a.last);
    for (float v = std::nextafter(float(a.first - 4), -INFINITY); v <= float(a.last + 4);
         v = std::nextafter(v, INFINITY)) {
      if (!ax.Reaches(v)) {
        // Only what truly lies beyond the band, or on its outer edge (weight 0).
        EXPECT_TRUE(double(v) <= double(a.first) - 1 || double(v) >= double(a.last) + 1) << v;
        continue;
      }
      const AxisPlace<float> p = ax.Place(v);
      EXPECT_GE(p.edge, a.first) << v;
      EXPECT_LE(p.edge, a.last) << v;
      if (p.band) {
        EXPECT_GT(p.dist, 0.0f) << v;
        EXPECT_LE(p.dist, 1.0f) << v;
      } else {
        EXPECT_TRUE(double(v) >= a.first && double(v) <= a.last) << v;
      }
    }
  }
}

// ---- Blend and store -------------------------------------------------------------

TEST(SmoothBlend, TheStoreRoundsByTheTypesRule) {
  using remap_smooth::BandWeights;
  using remap_smooth::BlendStore;
  const BandWeights<float> half{0.5f, 0.5f}, quarter{0.25f, 0.75f};
  EXPECT_EQ(150, BlendStore<uint8_t>(200, 100, half));
  EXPECT_EQ(151, BlendStore<uint8_t>(201, 100, half));  // 150.5, half up
  EXPECT_EQ(125, BlendStore<uint8_t>(200, 100, quarter));
  EXPECT_EQ(255, BlendStore<uint8_t>(255, 255, BandWeights<float>{0.3f, 0.7f}));
  EXPECT_EQ(32768, BlendStore<uint16_t>(65535, 0, half));  // 32767.5, half up
  EXPECT_EQ(65535, BlendStore<uint16_t>(65535, 65535, BandWeights<float>{0.1f, 0.9f}));
  EXPECT_EQ(-3, BlendStore<int16_t>(-3, -2, half));  // -2.5, away from zero
  EXPECT_EQ(3, BlendStore<int16_t>(3, 2, half));
  EXPECT_EQ(-32768, BlendStore<int16_t>(-32768, -32768, BandWeights<float>{0.3f, 0.7f}));
  EXPECT_EQ(0, BlendStore<int16_t>(1, -1, half));
  EXPECT_EQ(-0.75f, BlendStore<float>(-3.0f, 0.0f, quarter));
  EXPECT_EQ(0.1 * 0.25 + 0.3 * 0.75, BlendStore<double>(0.1, 0.3, BandWeights<double>{0.25, 0.75}));
  // The products and the sum in single precision, not in double.
  const float s = 16777215.0f, d = 1.0f;
  const BandWeights<float> w{1.0f / 3, 2.0f / 3};
  EXPECT_EQ(s * w.src + d * w.dst, BlendStore<float>(s, d, w));
}

// ---- Band fixtures through the drivers -----------------------------------------

// 8u, box from column 5 and row 0 on: the edge pixel (5, 7) blended over the
// destination's 100.
TEST(SmoothBand, TheEdgePixelIsBlendedWithTheDistanceWeights) {
  TestImage<uint8_t, C1> src(12, 10);
  src.Fill([](int x, int y, int) { return uint8_t(x + 10 * y); });
  src.at(5, 7, 0) = 200;
  const ImageRect roi{5, 0, 7, 10};
  EXPECT_EQ(150, SmoothPoint<uint8_t>(src, roi, 4.5f, 7, 100, InterNearest));
  src.at(5, 7, 0) = 201;
  EXPECT_EQ(151, SmoothPoint<uint8_t>(src, roi, 4.5f, 7, 100, InterLinear));
  // Row 8 is inside too: along an inside axis the edge sample takes the
  // truncated coordinate, so 7.9 still reads row 7.
  EXPECT_EQ(151, SmoothPoint<uint8_t>(src, roi, 4.5f, 7.9f, 100, InterCubic));
  // A corner weighs the corner pixel by 0.25: box from (5, 2), pixel 80.
  src.at(5, 2, 0) = 80;
  const ImageRect corner{5, 2, 7, 8};
  EXPECT_EQ(95, SmoothPoint<uint8_t>(src, corner, 4.5f, 1.5f, 100, InterCatmullRom));
  EXPECT_EQ(95, SmoothPoint<uint8_t>(src, corner, 4.5f, 1.5f, 100, InterLanczos3));
}

// Exactly on the band's outer edge the edge pixel weighs 0 (an integer pixel
// keeps its value, a float -0.0 becomes +0.0 through the blend); the next
// value below in the map's precision is skipped (-0.0 stays). So are NaN,
// infinities and points 1.01 pixels out.
template <class T>
void CheckOuterEdges() {
  using M = RemapMapOf<T>;
  TestImage<T, C1> src(12, 10);
  src.Fill([](int x, int y, int) { return T(3 * x + y + 1); });
  const ImageRect roi{5, 2, 4, 5};  // columns 5..8, rows 2..6
  const T before = std::is_floating_point_v<T> ? T(-0.0) : T(77);
  const T blendedZero = std::is_floating_point_v<T> ? T(0.0) : T(77);
  for (int32_t mode : {InterNearest, InterLinear, InterCubic, InterCatmullRom, InterLanczos3}) {
    SCOPED_TRACE(mode);
    EXPECT_TRUE(SameBits(blendedZero, SmoothPoint<T>(src, roi, M(4), M(4), before, mode)));
    EXPECT_TRUE(SameBits(blendedZero, SmoothPoint<T>(src, roi, M(9), M(4), before, mode)));
    EXPECT_TRUE(SameBits(blendedZero, SmoothPoint<T>(src, roi, M(6), M(1), before, mode)));
    EXPECT_TRUE(SameBits(blendedZero, SmoothPoint<T>(src, roi, M(4), M(7), before, mode)));
    const M below = std::nextafter(M(4), M(-INFINITY)), above = std::nextafter(M(7), M(INFINITY));
    EXPECT_TRUE(SameBits(before, SmoothPoint<T>(src, roi, below, M(4), before, mode)));
    EXPECT_TRUE(SameBits(before, SmoothPoint<T>(src, roi, M(6), above, before, mode)));
    const M nan = std::numeric_limits<M>::quiet_NaN(), inf = std::numeric_limits<M>::infinity();
    for (M s : {nan, inf, -inf, M(3.99), M(9.01)})
      EXPECT_TRUE(SameBits(before, SmoothPoint<T>(src, roi, s, M(4), before, mode))) << s;
    for (M s : {nan, inf, -inf, M(0.99), M(7.01)})
      EXPECT_TRUE(SameBits(before, SmoothPoint<T>(src, roi, M(6), s, before, mode))) << s;
  }
}

TEST(SmoothBand, OuterEdgesBlendWithWeightZeroAndBeyondThemNothingHappens) {
  CheckOuterEdges<uint8_t>();
  CheckOuterEdges<uint16_t>();
  CheckOuterEdges<int16_t>();
  CheckOuterEdges<float>();
  CheckOuterEdges<double>();
}

// The tests are made in double for 64f: 1e-12 beyond the edge is skipped,
// while the same value as a float map rounds onto the edge and is blended.
TEST(SmoothBand, DoubleMapsAreTestedInDouble) {
  TestImage<double, C1> d(12, 10);
  d.Fill([](int x, int, int) { return double(x + 1); });
  const ImageRect roi{5, 2, 4, 5};
  EXPECT_TRUE(SameBits(-0.0, SmoothPoint<double>(d, roi, 4 - 1e-12, 4, -0.0, InterLinear)));
  EXPECT_TRUE(SameBits(0.0, SmoothPoint<double>(d, roi, 4, 4, -0.0, InterLinear)));
  // 1e-12 inside the band: the edge pixel (6) weighs 1e-12 (as floats the
  // point would sit on the outer edge, weight 0).
  EXPECT_NEAR(6e-12, SmoothPoint<double>(d, roi, 4 + 1e-12, 4, 0.0, InterLinear), 1e-15);
  TestImage<float, C1> f(12, 10);
  f.Fill([](int x, int, int) { return float(x + 1); });
  EXPECT_TRUE(SameBits(0.0f, SmoothPoint<float>(f, roi, float(4 - 1e-12), 4, -0.0f, InterLinear)));
}

// 16s rounds the blend half away from zero: -3 over -2 gives -3, 3 over 2 gives 3.
TEST(SmoothBand, SignedBlendsRoundHalfAwayFromZero) {
  TestImage<int16_t, C1> src(8, 8);
  src.Fill([](int, int, int) { return int16_t(-3); });
  const ImageRect roi{2, 2, 4, 4};
  EXPECT_EQ(-3, SmoothPoint<int16_t>(src, roi, 1.5f, 3, -2, InterNearest));
  EXPECT_EQ(-3, SmoothPoint<int16_t>(src, roi, 3, 5.5f, -2, InterCubic));
  src.Fill([](int, int, int) { return int16_t(3); });
  EXPECT_EQ(3, SmoothPoint<int16_t>(src, roi, 5.5f, 3, 2, InterLinear));
  EXPECT_EQ(3, SmoothPoint<int16_t>(src, roi, 3, 1.5f, 2, InterLanczos3));
}

// A box of one pixel: its band is the square around it without the centre,
// and every point there blends that one pixel.
TEST(SmoothBand, AOnePixelBoxBlendsItsPixelAllAround) {
  TestImage<float, C1> src(9, 9);
  src.Fill([](int x, int y, int) { return float(x + 10 * y); });
  const ImageRect roi{4, 4, 1, 1};
  for (float y = 3; y <= 5; y += 0.25f)
    for (float x = 3; x <= 5; x += 0.25f) {
      if (x == 4 && y == 4) continue;
      const float w = (1 - std::fabs(x - 4)) * (1 - std::fabs(y - 4));
      EXPECT_EQ(44 * w + 1000 * (1 - w), SmoothPoint<float>(src, roi, x, y, 1000, InterNearest))
          << x << ", " << y;
    }
  EXPECT_EQ(44, SmoothPoint<float>(src, roi, 4, 4, 1000, InterLinear));
}

// Images wider than 2^24 pixels: a position two pixels past the last column,
// which the nearest float conversion of last + 1 would take into the band
// with distance 2 (a negative edge weight and a value out of range), leaves
// the pixel alone; the last column itself is inside.
TEST(SmoothBand, ImagesWiderThanTwoToThe24KeepTheBandOnePixelWide) {
  const int32_t width = (1 << 24) + 3;
  TestImage<uint8_t, C1> src(ImageShape{width, 1, Placement::AtAllocationEnd, 0});
  src.at(width - 1, 0, 0) = 0;
  const ImageRect roi{0, 0, width, 1};
  // One row: every mode runs nearest. The last column, 2^24 + 2, is a float.
  EXPECT_EQ(200, SmoothPoint<uint8_t>(src, roi, float(width + 1), 0, 200, InterLinear));
  EXPECT_EQ(200, SmoothPoint<uint8_t>(src, roi, float(width), 0, 200, InterLinear));
  EXPECT_EQ(0, SmoothPoint<uint8_t>(src, roi, float(width - 1), 0, 200, InterLinear));
  EXPECT_EQ(100, SmoothPoint<uint8_t>(src, roi, float(width - 1), 0.5f, 200, InterLinear));
}

}  // namespace
