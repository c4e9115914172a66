// Lagrange cubic point interpolators: the double members against the long-double
// reference in both forms, the single-precision pair against the reference and
// its SSE2 member against the scalar twin bit for bit, the fixed-point pair
// against the reference on the table grid and against the 8u row
// interpolators, and the documented positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/interp/lagrange_point.h"
#include "planar/interp/row_cubic.h"
#include "planar/interp/row_cubic_step.h"
#include "tests/planar/support/lagrange_reference.h"
#include "tests/planar/support/point_harness.h"
#include "tests/planar/support/point_reference.h"

using point_harness::TestImage;
using point_reference::Kernel;

namespace {

template <class T>
using Members = LagrangePointMembers<T>;

// Pixel strides with the channel counts the callers pass: C1, C3, AC4, C4.
struct PixelShape {
  int32_t stride, channels;
};
constexpr PixelShape kPixelShapes[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};

enum class Form { kPixel, kPlane };

// One call on the window whose top-left tap is (sx, sy); `channels` results
// (channels, or planes for the plane form) into out, elements past them kept.
template <class T, class Pixel, class Plane>
void Call(Pixel pixel, Plane plane, Form form, const TestImage<T>& img, int32_t sx, int32_t sy,
          int32_t channels, planar::PointFrac<T> fx, planar::PointFrac<T> fy, T* out) {
  if (form == Form::kPixel) {
    pixel(img.PixelAt(sx, sy), img.step, img.stride, out, channels, fx, fy);
    return;
  }
  const T* planes[4];
  for (int p = 0; p < img.stride; ++p) planes[p] = img.planes[size_t(p)].data();
  constexpr int32_t kDstX = 3;
  T rows[4][kDstX + 1];
  T* dst[4] = {rows[0], rows[1], rows[2], rows[3]};
  for (int p = 0; p < 4; ++p) rows[p][kDstX] = out[p];
  const int32_t offset = sy * img.planeStep + sx * int32_t(sizeof(T));
  plane(planes, img.planeStep, offset, dst, kDstX, channels, fx, fy);
  for (int p = 0; p < 4; ++p) out[p] = rows[p][kDstX];
}

template <class F>
std::vector<F> Fractions(std::mt19937& rng, int n) {
  // The callers' ranges: [-1e-7, 1) for centred windows, [-1, 0) at the first
  // column, [1, 2] at the last; plus the taps themselves.
  std::vector<F> v = {F(0), F(-1), F(1), F(2), F(-1e-7), F(0.5), F(1.5), F(-0.5)};
  std::uniform_real_distribution<F> any(F(-1), F(2));
  while (int(v.size()) < n) v.push_back(any(rng));
  return v;
}

// ---- Double members ---------------------------------------------------------------

template <class T>
class LagrangeDouble : public ::testing::Test {};
using DoubleTypes = ::testing::Types<uint8_t, uint16_t, int16_t, double>;
TYPED_TEST_SUITE(LagrangeDouble, DoubleTypes);

TYPED_TEST(LagrangeDouble, MatchesTheReferenceInBothForms) {
  using T = TypeParam;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(41);
  for (const PixelShape& shape : kPixelShapes) {
    TestImage<T> img(9, 8, shape.stride);
    img.Fill(rng);
    const std::vector<F> fr = Fractions<F>(rng, 40);
    for (size_t i = 0; i < fr.size(); ++i) {
      const F fx = fr[i], fy = fr[(i * 7 + 3) % fr.size()];
      const int32_t sx = int32_t(rng() % uint32_t(img.width - 3));
      const int32_t sy = int32_t(rng() % uint32_t(img.height - 3));
      for (Form form : {Form::kPixel, Form::kPlane}) {
        // The plane form writes one element per plane: as many planes as the
        // pixel shape has channels.
        const int32_t n = shape.channels;
        T out[4] = {T(77), T(77), T(77), T(77)};
        Call<T>(Members<T>::kPixel, Members<T>::kPlane, form, img, sx, sy, n, fx, fy, out);
        for (int32_t c = 0; c < 4; ++c) {
          if (c >= n) {
            EXPECT_EQ(T(77), out[c]) << "element " << c << " written";
            continue;
          }
          const auto ref = point_reference::Interpolate(
              Kernel::kLagrange, fx, fy, [&](int j, int k) { return img.get(sx + k, sy + j, c); });
          EXPECT_TRUE(point_reference::Agrees<T>(out[c], ref, 0))
              << (form == Form::kPixel ? "Pixel" : "Plane") << " fx " << fx << " fy " << fy
              << " channel " << c << " of " << n;
        }
      }
    }
  }
}

// On the taps: fx = fy = 0 gives tap (1, 1) exactly, fx = -1 column 0; at tap
// columns 2 and 3 (fx = 1, 2) the integer types give the sample.
TYPED_TEST(LagrangeDouble, TapPositionsReturnTheSample) {
  using T = TypeParam;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(42);
  TestImage<T> img(6, 6, 4);
  img.Fill(rng);
  const struct {
    F fx, fy;
    int col, row;
    bool exactIn64f;
  } cases[] = {{F(0), F(0), 1, 1, true},  {F(-1), F(0), 0, 1, true}, {F(0), F(-1), 1, 0, true},
               {F(1), F(0), 2, 1, false}, {F(2), F(1), 3, 2, false}, {F(2), F(2), 3, 3, false}};
  for (const auto& c : cases)
    for (Form form : {Form::kPixel, Form::kPlane}) {
      T out[4] = {};
      Call<T>(Members<T>::kPixel, Members<T>::kPlane, form, img, 1, 2, 4, c.fx, c.fy, out);
      for (int ch = 0; ch < 4; ++ch) {
        const T want = img.get(1 + c.col, 2 + c.row, ch);
        if (std::is_integral_v<T> || c.exactIn64f)
          EXPECT_EQ(want, out[ch]) << c.fx << ", " << c.fy;
        else
          EXPECT_NEAR(double(want), double(out[ch]), 1e-9) << c.fx << ", " << c.fy;
      }
    }
}

TEST(LagrangeDouble, WeightsAtDocumentedFractions) {
  double w[4];
  planar::LagrangeCubic::Weights(0.0, w);
  EXPECT_TRUE(w[0] == 0 && std::signbit(w[0]));  // negative zero
  EXPECT_EQ(1.0, w[1]);
  EXPECT_EQ(0.0, w[2]);
  EXPECT_EQ(0.0, w[3]);
  planar::LagrangeCubic::Weights(-1.0, w);
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0}), std::vector<double>(w, w + 4));
  planar::LagrangeCubic::Weights(0.5, w);
  EXPECT_EQ(-0.062499999999999986, w[0]);
  EXPECT_NEAR(0.5625, w[1], 1e-16);
  EXPECT_NEAR(0.5625, w[2], 1e-16);
  EXPECT_NEAR(-0.0625, w[3], 1e-16);
  // At tap columns 2 and 3 only the first weight misses its zero.
  planar::LagrangeCubic::Weights(1.0, w);
  EXPECT_NEAR(5.55e-17, w[0], 0.01e-17);
  EXPECT_EQ((std::vector<double>{0, 1, 0}), std::vector<double>(w + 1, w + 4));
  planar::LagrangeCubic::Weights(2.0, w);
  EXPECT_NEAR(1.11e-16, w[0], 0.01e-16);
  EXPECT_EQ((std::vector<double>{0, 0, 1}), std::vector<double>(w + 1, w + 4));
}

// The members' result conversion at the documented values.
TEST(LagrangeDouble, ResultConversion) {
  EXPECT_EQ(255, planar::ConvertPoint<uint8_t>(254.5));
  EXPECT_EQ(255, planar::ConvertPoint<uint8_t>(255.2));
  EXPECT_EQ(0, planar::ConvertPoint<uint8_t>(-0.3));
  EXPECT_EQ(0, planar::ConvertPoint<uint8_t>(-0.0));
  EXPECT_EQ(-3, planar::ConvertPoint<int16_t>(-2.5));
  EXPECT_EQ(3, planar::ConvertPoint<int16_t>(2.5));
  EXPECT_EQ(0, planar::ConvertPoint<int16_t>(-0.4));
  EXPECT_EQ(-32768, planar::ConvertPoint<int16_t>(-40000.0));
  // Through a member: a window of -5 everywhere stays -5 at any fraction.
  TestImage<int16_t> img(4, 4, 1);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) img.set(x, y, 0, -5);
  int16_t out[1] = {0};
  ownpi_dInterPoint_C_Pixel_16s(img.PixelAt(0, 0), img.step, 1, out, 1, 0.37f, 1.61f);
  EXPECT_EQ(-5, out[0]);
}

TYPED_TEST(LagrangeDouble, CountBelowOneWritesNothing) {
  using T = TypeParam;
  TestImage<T> img(4, 4, 4);
  for (Form form : {Form::kPixel, Form::kPlane})
    for (int32_t n : {0, -1}) {
      T out[4] = {T(9), T(9), T(9), T(9)};
      Call<T>(Members<T>::kPixel, Members<T>::kPlane, form, img, 0, 0, n, 0.5f, 0.5f, out);
      for (T v : out) EXPECT_EQ(T(9), v);
    }
}

// The SSE2 members against the scalar template, bit for bit (NaN for NaN),
// over the callers' pixel shapes and others, with special samples in 64f.
TYPED_TEST(LagrangeDouble, Sse2MatchesScalar) {
  using T = TypeParam;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(45);
  const PixelShape shapes[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}, {2, 2}, {4, 1}, {3, 2}};
  for (const PixelShape& shape : shapes) {
    TestImage<T> img(7, 6, shape.stride);
    img.Fill(rng);
    if constexpr (std::is_same_v<T, double>) {
      const double specials[] = {std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), 1e-310, -0.0};
      for (double v : specials)
        img.set(int32_t(rng() % 7), int32_t(rng() % 6), int32_t(rng() % uint32_t(shape.stride)), v);
    }
    for (F f : Fractions<F>(rng, 30)) {
      const F g = Fractions<F>(rng, 30)[rng() % 30];
      const int32_t sx = int32_t(rng() % 4), sy = int32_t(rng() % 3);
      for (Form form : {Form::kPixel, Form::kPlane}) {
        if (form == Form::kPlane && shape.stride != shape.channels) continue;
        T vec[4] = {T(5), T(5), T(5), T(5)}, sca[4] = {T(5), T(5), T(5), T(5)};
        Call<T>(Members<T>::kPixel, Members<T>::kPlane, form, img, sx, sy, shape.channels, f, g, vec);
        Call<T>(&planar::InterPointPixel<planar::LagrangeCubic, T>,
                &planar::InterPointPlane<planar::LagrangeCubic, T>, form, img, sx, sy,
                shape.channels, f, g, sca);
        for (int c = 0; c < 4; ++c) {
          const bool same = std::memcmp(&vec[c], &sca[c], sizeof(T)) == 0 ||
                            (std::is_floating_point_v<T> && std::isnan(double(vec[c])) &&
                             std::isnan(double(sca[c])));
          ASSERT_TRUE(same) << "stride " << shape.stride << " channels " << shape.channels
                            << " fractions " << f << ", " << g << " element " << c;
        }
      }
    }
  }
}

// ---- Single-precision pair --------------------------------------------------------

TEST(LagrangeSingle, MatchesTheReferenceAndTheScalarTwin) {
  std::mt19937 rng(43);
  const PixelShape shapes[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}, {2, 2}, {4, 2}, {3, 1}};
  for (const PixelShape& shape : shapes) {
    TestImage<float> img(8, 7, shape.stride);
    img.Fill(rng);
    const std::vector<float> fr = Fractions<float>(rng, 40);
    for (size_t i = 0; i < fr.size(); ++i) {
      const float fx = fr[i], fy = fr[(i * 5 + 1) % fr.size()];
      const int32_t sx = int32_t(rng() % 5), sy = int32_t(rng() % 4);
      for (Form form : {Form::kPixel, Form::kPlane}) {
        if (form == Form::kPlane && shape.stride != shape.channels) continue;
        float vec[4] = {7, 7, 7, 7}, sca[4] = {7, 7, 7, 7};
        Call<float>(ownpi_dInterPoint_C_Pixel_32f, ownpi_dInterPoint_C_Plane_32f, form, img, sx,
                    sy, shape.channels, fx, fy, vec);
        Call<float>(&planar::LagrangePixel32fScalar, &planar::LagrangePlane32fScalar, form, img,
                    sx, sy, shape.channels, fx, fy, sca);
        ASSERT_EQ(0, std::memcmp(vec, sca, sizeof vec))
            << "stride " << shape.stride << " channels " << shape.channels << " fx " << fx;
        for (int32_t c = 0; c < 4; ++c) {
          if (c >= shape.channels) {
            EXPECT_EQ(7.0f, vec[c]);
            continue;
          }
          const auto ref = lagrange_reference::InWindow(
              [&](int32_t k, int32_t j) { return img.get(sx + k, sy + j, c); }, 0, 0, fx + 1.0,
              fy + 1.0);
          EXPECT_NEAR(ref.v, vec[c], 16.0 / (1 << 24) * ref.scale) << fx << ", " << fy;
        }
      }
    }
  }
}

// No flush of tiny results, unlike the Catmull-Rom and Lanczos-3 members.
TEST(LagrangeSingle, KeepsTinyValues) {
  TestImage<float> img(4, 4, 1);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) img.set(x, y, 0, 1e-39f);
  float out[1] = {0};
  ownpi_dInterPoint_C_Pixel_32f(img.PixelAt(0, 0), img.step, 1, out, 1, 0.0f, 0.0f);
  EXPECT_EQ(1e-39f, out[0]);
}

// ---- Fixed-point pair --------------------------------------------------------------

TEST(LagrangeFixedPoint, TablePositions) {
  EXPECT_EQ(768, planar::FixedPointPosition(1.5));
  const row_cubic::Q14Weights w = row_cubic::TableWeights(768);
  EXPECT_EQ((std::vector<int32_t>{-1024, 9216, 9216, -1024}), std::vector<int32_t>(w.w, w.w + 4));
  EXPECT_EQ(512, planar::FixedPointPosition(1.0 + 1.0 / 1024));  // ties to even
  EXPECT_EQ(514, planar::FixedPointPosition(1.0 + 3.0 / 1024));
  // Outside 0 .. 3 the nearest table position.
  EXPECT_EQ(0, planar::FixedPointPosition(-0.5));
  EXPECT_EQ(1536, planar::FixedPointPosition(3.5));
  EXPECT_EQ(0, planar::FixedPointPosition(std::numeric_limits<double>::quiet_NaN()));
}

// The pair weighs one point as the 8u row interpolators do: against the
// reference on the table grid, and bit for bit against the row interpolator of
// the layout for the same point.
TEST(LagrangeFixedPoint, MatchesTheRowInterpolators) {
  std::mt19937 rng(44);
  for (const PixelShape& shape : kPixelShapes) {
    TestImage<uint8_t> img(9, 8, shape.stride);
    img.Fill(rng);
    for (int i = 0; i < 60; ++i) {
      // A point with an interior window at (sx, sy): distances in [1, 2).
      const int32_t sx = 1 + int32_t(rng() % 4), sy = 1 + int32_t(rng() % 3);
      const float dx = std::uniform_real_distribution<float>(1, 2)(rng);
      const float dy = std::uniform_real_distribution<float>(1, 2)(rng);
      for (Form form : {Form::kPixel, Form::kPlane}) {
        uint8_t point[4] = {9, 9, 9, 9};
        Call<uint8_t>(&ownpi_idInterPoint_C_Pixel_8u, &ownpi_idInterPoint_C_Plane_8u, form, img,
                      sx, sy, shape.channels, double(dx), double(dy), point);
        for (int32_t c = shape.channels; c < 4; ++c) EXPECT_EQ(9, point[c]);
        const float x = float(sx) + dx, y = float(sy) + dy;
        if (float(x - float(sx)) != dx || float(y - float(sy)) != dy) continue;  // not exact
        uint8_t row[4] = {9, 9, 9, 9};
        if (form == Form::kPixel) {
          const uint8_t* src = img.pixels.data();
          const ImageBox b{0, 0, img.width - 1, img.height - 1};
          auto run = [&](auto kernel) {
            kernel(src, img.step, row, &x, &y, 1, b.x0, b.y0, b.x1, b.y1, b.x1, b.y1);
          };
          if (shape.stride == 1) run(ownpi_dInterVectorClip_C_8u_C1);
          if (shape.stride == 3) run(ownpi_dInterVectorClip_C_8u_C3);
          if (shape.stride == 4 && shape.channels == 4) run(ownpi_dInterVectorClip_C_8u_C4);
          if (shape.stride == 4 && shape.channels == 3) run(ownpi_dInterVectorClip_C_8u_AC4);
        } else {
          if (shape.channels < 3) continue;
          const uint8_t* planes[4];
          uint8_t* dst[4] = {row, row + 1, row + 2, row + 3};
          for (int p = 0; p < img.stride; ++p) planes[p] = img.planes[size_t(p)].data();
          const int32_t xl = img.width - 1, yl = img.height - 1;
          if (shape.channels == 3)
            ownpi_dInterVectorClip_C_8u_P3(planes, img.planeStep, dst, &x, &y, 1, 0, 0, xl, yl, xl, yl);
          else
            ownpi_dInterVectorClip_C_8u_P4(planes, img.planeStep, dst, &x, &y, 1, 0, 0, xl, yl, xl, yl);
        }
        EXPECT_EQ(0, std::memcmp(point, row, size_t(shape.channels)))
            << "window " << sx << ", " << sy << " distances " << dx << ", " << dy;
        for (int32_t c = 0; c < shape.channels; ++c) {
          const auto ref = lagrange_reference::AtTableGrid(
              [&](int32_t cx, int32_t cy) { return img.get(cx, cy, c); }, x, y, img.width - 1,
              img.height - 1);
          EXPECT_NEAR(std::clamp(ref.v, 0.0, 255.0), point[c], 0.75);
        }
      }
    }
  }
}

}  // namespace
