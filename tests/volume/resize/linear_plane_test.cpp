// Plane passes and border strips of the linear resize against the bilinear
// formula in double, with clamped taps at the border.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/guarded.h"
#include "tests/volume/resize/linear_reference.h"
#include "volume/resize/border_linear.h"
#include "volume/resize/linear_kernels.h"
#include "volume/resize/linear_sse2_util.h"

using linear_reference::Axis;
using linear_reference::MakeAxis;
using testing_support::Guarded;

namespace {

// A source plane of srcW x srcH samples stored with a row step that may be
// negative (rows bottom-up); row0 points at row 0 either way.
template <class T>
struct Plane {
  std::vector<T> store;
  T* row0;
  int32_t step;
  T At(int32_t c, int32_t r) const { return row0[ptrdiff_t(r) * step + c]; }
};

template <class T>
Plane<T> RandomPlane(std::mt19937& rng, int32_t w, int32_t h, bool bottomUp) {
  Plane<T> p;
  const int32_t pitch = w + 3;
  p.store.resize(size_t(pitch) * h);
  p.step = bottomUp ? -pitch : pitch;
  p.row0 = p.store.data() + (bottomUp ? ptrdiff_t(h - 1) * pitch : 0);
  std::uniform_real_distribution<double> d(0, std::is_same_v<T, uint8_t> ? 255 : 65535);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) p.row0[ptrdiff_t(r) * p.step + c] = T(std::floor(d(rng)));
  return p;
}

// The tables of one plane resize, as the driver lays them out.
template <class T>
struct PlaneTables {
  Axis ax, ay;
  std::vector<int32_t> xIdx, yOff;
  std::vector<LinearXWeight<T>> xW;
  std::vector<LinearYWeight<T>> yW;
};

template <class T>
PlaneTables<T> MakeTables(double fx, double sx, double fy, double sy, int32_t width,
                          int32_t height, int32_t srcW, int32_t srcH, int32_t srcStep) {
  PlaneTables<T> t;
  t.ax = MakeAxis(fx, sx, 0, width, srcW);
  t.ay = MakeAxis(fy, sy, 0, height, srcH);
  t.xIdx = t.ax.i;
  for (int32_t i : t.ay.i) t.yOff.push_back(i * srcStep);
  if constexpr (std::is_same_v<T, uint8_t>) {
    t.xW = linear_reference::Q14Pairs(t.ax);
    t.yW = linear_reference::Q14Weights(t.ay);
  } else {
    t.xW = linear_reference::Fractions(t.ax);
    t.yW = linear_reference::Fractions(t.ay);
  }
  return t;
}

// Largest distance from the double reference: 8u and 16u round once (half a
// level) after weights quantised to Q14 or float; the float path a few ulps.
template <class T>
double Tolerance(double ref) {
  if (std::is_same_v<T, float>) return 8 * std::ldexp(1.0, std::ilogb(std::fabs(ref) + 1) - 23);
  return std::is_same_v<T, uint8_t> ? 0.52 : 0.51;
}

struct Geometry {
  int32_t srcW, srcH;
  double fx, sx, fy, sy;
  int32_t width, height;
};

const Geometry kGeometries[] = {
    {9, 7, 2.0, 0.0, 2.0, 0.0, 18, 14},     // enlarge by 2
    {23, 19, 0.37, 0.0, 0.5, 0.0, 8, 9},    // reduce: rows advance by two and more
    {12, 11, 3.3, 1.7, 1.0, -0.4, 39, 11},  // shifts, one axis unscaled
    {5, 4, 11.0, 0.0, 13.0, 0.0, 55, 52},   // strong enlargement: wide border strips
    {1, 1, 4.0, 0.0, 3.0, 0.0, 4, 3},       // one-sample plane: all border
    {2, 17, 7.5, 0.0, 0.9, 0.3, 15, 15},
};

template <class T>
void CheckTwoAxisPlane() {
  std::mt19937 rng(41);
  for (const Geometry& g : kGeometries) {
    for (bool bottomUp : {false, true}) {
      const Plane<T> src = RandomPlane<T>(rng, g.srcW, g.srcH, bottomUp);
      const PlaneTables<T> t =
          MakeTables<T>(g.fx, g.sx, g.fy, g.sy, g.width, g.height, g.srcW, g.srcH, src.step);
      const int32_t L = t.ax.low, R = t.ax.high, Tp = t.ay.low, B = t.ay.high;
      const int32_t iw = g.width - L - R, ih = g.height - Tp - B;
      const int32_t dstStep = g.width + 5;
      Guarded<T> dst(size_t(dstStep) * g.height, sizeof(T));
      const auto before = dst.Snapshot();
      CalcBorderLinear2D<T>(src.row0, dst.data(), src.step, dstStep, g.srcW, g.srcH, g.width,
                            g.height, t.yOff.data(), t.xIdx.data(), t.yW.data(), t.xW.data(), Tp,
                            B, L, R);
      if (iw > 0 && ih > 0) {
        Guarded<LinearInter<T>> rb0(64), rb1(64);
        ownResizeLinearPlane2<T>(src.row0, dst.data() + ptrdiff_t(Tp) * dstStep + L, src.step,
                                 dstStep, iw, ih, t.yOff.data() + Tp, t.xIdx.data() + L,
                                 t.yW.data() + Tp, t.xW.data() + L, rb0.data(), rb1.data());
        ASSERT_TRUE(rb0.GuardsIntact() && rb1.GuardsIntact());
      }
      ASSERT_TRUE(dst.GuardsIntact());
      for (int32_t r = 0; r < g.height; ++r) {
        for (int32_t c = 0; c < dstStep; ++c) {
          const size_t i = size_t(r) * dstStep + c;
          if (c >= g.width) {
            ASSERT_EQ(0, std::memcmp(&before[i * sizeof(T)], &dst[i], sizeof(T)));
            continue;
          }
          const double ref = linear_reference::Bilinear(
              t.ax, t.ay, c, r, g.srcW, g.srcH,
              [&](int32_t x, int32_t y) { return double(src.At(x, y)); });
          ASSERT_NEAR(ref, double(dst[i]), Tolerance<T>(ref))
              << g.srcW << "x" << g.srcH << " f " << g.fx << " at " << c << "," << r
              << (bottomUp ? " bottom-up" : "");
        }
      }
    }
  }
}

TEST(LinearPlaneTwoAxis, MatchesBilinearWithClampedBorder8u) { CheckTwoAxisPlane<uint8_t>(); }
TEST(LinearPlaneTwoAxis, MatchesBilinearWithClampedBorder16u) { CheckTwoAxisPlane<uint16_t>(); }
TEST(LinearPlaneTwoAxis, MatchesBilinearWithClampedBorder32f) { CheckTwoAxisPlane<float>(); }

// Three axes: two source planes resampled into intermediate planes and border
// buffers, then blended along z.
template <class T>
void CheckThreeAxisPlane() {
  std::mt19937 rng(43);
  for (const Geometry& g : kGeometries) {
    for (bool bottomUp : {false, true}) {
      const Plane<T> s0 = RandomPlane<T>(rng, g.srcW, g.srcH, bottomUp);
      const Plane<T> s1 = RandomPlane<T>(rng, g.srcW, g.srcH, bottomUp);
      const PlaneTables<T> t =
          MakeTables<T>(g.fx, g.sx, g.fy, g.sy, g.width, g.height, g.srcW, g.srcH, s0.step);
      const int32_t L = t.ax.low, R = t.ax.high, Tp = t.ay.low, B = t.ay.high;
      const int32_t iw = g.width - L - R, ih = g.height - Tp - B;
      const int32_t S = std::clamp((iw + 63) & ~63, 64, 1 << 12);
      // Border buffers exactly as large as the documented capacity, 4 (w + h).
      const size_t cap = 4 * size_t(std::clamp(g.width + g.height, 1, 1 << 16));
      Guarded<LinearBorder<T>> b0(cap), b1(cap);
      const size_t planeSize = size_t(S) * size_t(std::clamp(ih, 1, 1 << 12));
      Guarded<LinearInter<T>> i0(planeSize), i1(planeSize);
      Guarded<LinearInter<T>> rb0(64), rb1(64);
      const Plane<T>* planes[2] = {&s0, &s1};
      Guarded<LinearBorder<T>>* borders[2] = {&b0, &b1};
      Guarded<LinearInter<T>>* inters[2] = {&i0, &i1};
      for (int p = 0; p < 2; ++p) {
        CalcBorderLinear<T>(planes[p]->row0, borders[p]->data(), planes[p]->step, g.srcW, g.srcH,
                            g.width, g.height, t.yOff.data(), t.xIdx.data(), t.yW.data(),
                            t.xW.data(), Tp, B, L, R);
        if (iw > 0 && ih > 0)
          ownrResizeLinearPlane<T>(planes[p]->row0, inters[p]->data(), planes[p]->step, S, iw, ih,
                                   t.yOff.data() + Tp, t.xIdx.data() + L, t.yW.data() + Tp,
                                   t.xW.data() + L, rb0.data(), rb1.data());
      }
      ASSERT_TRUE(b0.GuardsIntact() && b1.GuardsIntact() && i0.GuardsIntact() &&
                  i1.GuardsIntact() && rb0.GuardsIntact() && rb1.GuardsIntact());
      ASSERT_LE(MakeLinearBorderLayout(g.width, g.height, Tp, B, L, R).count,
                ptrdiff_t(2 * (g.width + g.height)));
      const double fz = 0.3125;  // exact in Q14 and in float
      LinearYWeight<T> wz;
      if constexpr (std::is_same_v<T, uint8_t>)
        wz = uint16_t(fz * 16384);
      else
        wz = float(fz);
      const int32_t dstStep = g.width + 2;
      Guarded<T> dst(size_t(dstStep) * g.height);
      DepBorderLinear<T>(dst.data(), dstStep, g.width, g.height, wz, b0.data(), b1.data(), Tp, B,
                         L, R);
      if (iw > 0 && ih > 0)
        DepLinearSse2<T>(dst.data() + ptrdiff_t(Tp) * dstStep + L, dstStep, iw, ih, wz, i0.data(),
                         i1.data(), S);
      ASSERT_TRUE(dst.GuardsIntact());
      for (int32_t r = 0; r < g.height; ++r) {
        for (int32_t c = 0; c < g.width; ++c) {
          auto at = [&](const Plane<T>& p) {
            return linear_reference::Bilinear(t.ax, t.ay, c, r, g.srcW, g.srcH,
                                              [&](int32_t x, int32_t y) { return double(p.At(x, y)); });
          };
          const double ref = (1 - fz) * at(s0) + fz * at(s1);
          // Two roundings on the way for 8u (Q6 or level rows), one for 16u.
          const double tol = std::is_same_v<T, uint8_t> ? 1.0 : Tolerance<T>(ref);
          ASSERT_NEAR(ref, double(dst[size_t(r) * dstStep + c]), tol)
              << g.srcW << "x" << g.srcH << " f " << g.fx << " at " << c << "," << r;
        }
      }
    }
  }
}

TEST(LinearPlaneThreeAxis, MatchesTrilinearWithClampedBorder8u) { CheckThreeAxisPlane<uint8_t>(); }
TEST(LinearPlaneThreeAxis, MatchesTrilinearWithClampedBorder16u) { CheckThreeAxisPlane<uint16_t>(); }
TEST(LinearPlaneThreeAxis, MatchesTrilinearWithClampedBorder32f) { CheckThreeAxisPlane<float>(); }

TEST(LinearBorderLayout, OneRowAndOneColumnOfEachKind) {
  // 50x along both axes of a 4 x 4 plane: 25 rows and columns per edge, yet
  // the buffer holds two rows and two columns.
  const LinearBorderLayout l = MakeLinearBorderLayout(200, 200, 25, 25, 25, 25);
  EXPECT_EQ(0, l.top);
  EXPECT_EQ(200, l.bottom);
  EXPECT_EQ(400, l.left);
  EXPECT_EQ(550, l.right);
  EXPECT_EQ(700, l.count);
  const LinearBorderLayout m = MakeLinearBorderLayout(10, 8, 0, 2, 1, 0);
  EXPECT_EQ(0, m.bottom);
  EXPECT_EQ(10, m.left);
  EXPECT_EQ(16, m.right);
  EXPECT_EQ(16, m.count);
}

TEST(LinearBorderStrips, TopRowsIgnoreTheRowWeightAndCornersComeFromRows) {
  // 8u, 3 x 3 source enlarged by 4: rows 0 and 1 are top rows whatever their
  // weights, and the corners are row 0 resampled in x.
  const uint8_t src[9] = {10, 50, 90, 20, 60, 100, 30, 70, 110};
  const PlaneTables<uint8_t> t = MakeTables<uint8_t>(4.0, 0.0, 4.0, 0.0, 12, 12, 3, 3, 3);
  ASSERT_EQ(2, t.ay.low);
  ASSERT_EQ(2, t.ax.low);
  uint8_t dst[144];
  std::memset(dst, 0, sizeof dst);
  CalcBorderLinear2D<uint8_t>(src, dst, 3, 12, 3, 3, 12, 12, t.yOff.data(), t.xIdx.data(),
                              t.yW.data(), t.xW.data(), t.ay.low, t.ay.high, t.ax.low, t.ax.high);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(dst[c], dst[12 + c]);
  EXPECT_EQ(10, dst[0]);
  EXPECT_EQ(90, dst[11]);
  EXPECT_EQ(30, dst[11 * 12]);
  EXPECT_EQ(110, dst[143]);
}

TEST(LinearBorderStrips, SixteenBitTwoAxisTieRoundsUp) {
  // Two columns 3 and 4 at f = 0.5 give exactly 3.5 at the right of a row.
  const uint16_t src[2] = {3, 4};
  const int32_t xIdx[2] = {-1, 0};
  const float xW[2] = {0.5f, 0.5f};
  const int32_t yOff[1] = {0};
  const float yW[1] = {0.0f};
  uint16_t dst[2] = {0, 0};
  // One row that is a top row: interpolated in x with clamped columns.
  CalcBorderLinear2D<uint16_t>(src, dst, 2, 2, 2, 1, 2, 1, yOff, xIdx, yW, xW, 1, 0, 0, 0);
  EXPECT_EQ(3, dst[0]);
  EXPECT_EQ(4, dst[1]);  // 3 + 1 * 0.5 = 3.5 goes up
}

// The long rows of the border blends: the vector loop gives the scalar bits,
// and the scalar steps the blend of the two levels rounded as the border rounds.
template <class T>
void CheckBorderRowBlend(uint32_t seed) {
  std::mt19937 rng(seed);
  for (int n = 0; n <= 2 * 8 + 1; ++n) {
    for (int misalign = 0; misalign < 2; ++misalign) {
      Guarded<LinearBorder<T>> b0(n, misalign * sizeof(LinearBorder<T>)), b1(n);
      for (int k = 0; k < n; ++k) {
        if constexpr (std::is_same_v<T, uint8_t>) {
          b0[k] = uint16_t(rng() % 256);
          b1[k] = uint16_t(rng() % 256);
        } else {
          std::uniform_real_distribution<float> d(0.0f, 65535.0f);
          b0[k] = std::is_same_v<T, uint16_t> ? std::floor(d(rng)) + 0.5f * (k & 1) : d(rng);
          b1[k] = std::is_same_v<T, uint16_t> ? b0[k] : d(rng);
        }
      }
      const uint16_t q = uint16_t(rng() % 16385);
      LinearYWeight<T> w;
      if constexpr (std::is_same_v<T, uint8_t>)
        w = q;
      else
        w = q / 16384.0f;
      Guarded<T> scalar(n, misalign * sizeof(T)), vec(n, misalign * sizeof(T));
      BorderRowBlendScalar<T>(scalar.data(), n, w, b0.data(), b1.data());
      BorderRowBlendSse2<T>(vec.data(), n, w, b0.data(), b1.data());
      ASSERT_TRUE(scalar.GuardsIntact() && vec.GuardsIntact());
      ASSERT_EQ(0, std::memcmp(scalar.data(), vec.data(), scalar.sizeBytes())) << n;
      const double f = std::is_same_v<T, uint8_t> ? q / 16384.0 : double(w);
      for (int k = 0; k < n; ++k) {
        const double ref = b0[k] * (1 - f) + b1[k] * f;
        if constexpr (std::is_same_v<T, float>)
          ASSERT_NEAR(ref, scalar[k], 3 * 65536.0 / (1 << 23));  // three ulps at the top
        else  // halves (16u: b0 = b1 = m + 0.5) round up
          ASSERT_EQ(int64_t(std::floor(ref + 0.5)), int64_t(scalar[k])) << b0[k] << " " << f;
      }
    }
  }
}

TEST(LinearBorderStrips, RowBlendVectorEqualsScalar8u) { CheckBorderRowBlend<uint8_t>(51); }
TEST(LinearBorderStrips, RowBlendVectorEqualsScalar16u) { CheckBorderRowBlend<uint16_t>(52); }
TEST(LinearBorderStrips, RowBlendVectorEqualsScalar32f) { CheckBorderRowBlend<float>(53); }

TEST(LinearSse2Helpers, Aligned16TellsSixteenByteBoundaries) {
  alignas(16) uint8_t bytes[48];
  EXPECT_TRUE(Aligned16(bytes));
  EXPECT_TRUE(Aligned16(bytes + 16));
  EXPECT_TRUE(Aligned16(bytes + 32));
  for (int i = 1; i < 16; ++i) EXPECT_FALSE(Aligned16(bytes + i)) << i;
}

}  // namespace
