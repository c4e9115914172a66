// Both point-interpolator kernels in every sample type and argument form,
// against the long-double reference: random points over small images (so a
// large share of windows cross the edge), whole-number positions, constant
// images, and counts that write nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/planar/support/point_harness.h"

namespace {

using planar::CatmullRom;
using planar::Lanczos3;
using point_harness::Axis;
using point_harness::CallForm;
using point_harness::Form;
using point_harness::FormName;
using point_harness::Kernel;
using point_harness::TestImage;
using point_harness::kAllForms;

using point_harness::Combos;

template <class C>
class PointInterp : public ::testing::Test {};
TYPED_TEST_SUITE(PointInterp, Combos);

// Pixel strides with the channel counts the callers pass: C1, C3, AC4, C4.
struct Layout {
  int32_t stride, channels;
};
constexpr Layout kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};

// Calls every form the window allows at (x, y) and checks each channel against
// the reference and the untouched elements past the channel count.
template <class C>
void CheckPoint(const TestImage<typename C::Sample>& img, int32_t channels,
                planar::PointFrac<typename C::Sample> x, planar::PointFrac<typename C::Sample> y) {
  using K = typename C::Weights;
  using T = typename C::Sample;
  const auto ax = Axis<K, T>(x, img.width);
  const auto ay = Axis<K, T>(y, img.height);
  const bool interior = ax.interior && ay.interior;
  for (Form form : kAllForms) {
    if (!interior && (form == Form::kPixel || form == Form::kPlane)) continue;
    const T sentinel = T(77);
    T out[4] = {sentinel, sentinel, sentinel, sentinel};
    CallForm<K, T>(form, img, ax.taps, ay.taps, ax.frac, ay.frac, channels, out);
    for (int32_t c = 0; c < 4; ++c) {
      if (c >= channels) {
        EXPECT_EQ(out[c], sentinel) << FormName(form) << " wrote element " << c;
        continue;
      }
      const auto ref = point_harness::ReferenceAt(C::kKernel, img, ax.taps, ay.taps, ax.frac,
                                                  ay.frac, c);
      EXPECT_TRUE(point_reference::Agrees<T>(out[c], ref, C::kUlps))
          << FormName(form) << " at (" << x << ", " << y << ") channel " << c << " of "
          << channels;
    }
  }
}

TYPED_TEST(PointInterp, MatchesTheReferenceInEveryForm) {
  using T = typename TypeParam::Sample;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(11);
  for (const Layout& layout : kLayouts) {
    TestImage<T> img(9, 8, layout.stride);
    img.Fill(rng);
    std::uniform_real_distribution<F> px(F(0), F(img.width - 1)), py(F(0), F(img.height - 1));
    for (int i = 0; i < 150; ++i) CheckPoint<TypeParam>(img, layout.channels, px(rng), py(rng));
    // Points a hair below whole numbers and on the last column and row.
    const F hair = F(1) - std::numeric_limits<F>::epsilon() / 2;
    for (F v : {F(0), hair, F(1), F(2) * hair, F(3.99999995), F(img.width - 1)})
      for (F w : {F(0), hair, F(img.height - 1), F(2.5)}) {
        CheckPoint<TypeParam>(img, layout.channels, v, w);
        CheckPoint<TypeParam>(img, layout.channels, w, v);
      }
  }
}

// At a whole-number position every form returns the sample there. Exact for
// every type except Lanczos-3 in 64f, whose other weights are of the order of
// 1e-17 there (the sine of a multiple of pi in double).
TYPED_TEST(PointInterp, WholePositionsReturnTheSample) {
  using K = typename TypeParam::Weights;
  using T = typename TypeParam::Sample;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(12);
  TestImage<T> img(8, 7, 3);
  img.Fill(rng);
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      const auto ax = Axis<K, T>(F(x), img.width);
      const auto ay = Axis<K, T>(F(y), img.height);
      for (Form form : kAllForms) {
        if (!(ax.interior && ay.interior) && (form == Form::kPixel || form == Form::kPlane))
          continue;
        T out[4] = {};
        CallForm<K, T>(form, img, ax.taps, ay.taps, ax.frac, ay.frac, 3, out);
        for (int32_t c = 0; c < 3; ++c) {
          if (std::is_same_v<T, double> && K::kTaps == 6)
            EXPECT_NEAR(out[c], img.get(x, y, c), 1e-9) << FormName(form);
          else
            EXPECT_EQ(out[c], img.get(x, y, c)) << FormName(form) << " at " << x << ", " << y;
        }
      }
    }
}

// A constant image gives the constant everywhere (64f to within rounding).
TYPED_TEST(PointInterp, ConstantImageGivesTheConstant) {
  using K = typename TypeParam::Weights;
  using T = typename TypeParam::Sample;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(13);
  const T values[] = {T(0), T(1), T(-5), std::numeric_limits<T>::max(),
                      std::numeric_limits<T>::lowest(), point_harness::RandomSample<T>(rng)};
  std::uniform_real_distribution<F> pos(F(0), F(6));
  for (T value : values) {
    if (std::is_same_v<T, float> && value != T(0) &&
        std::fabs(double(value)) > 1e30)  // the weights' rounding would overflow
      continue;
    if (std::is_same_v<T, double> && std::fabs(double(value)) > 1e300) continue;
    TestImage<T> img(7, 7, 1);
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 7; ++x) img.set(x, y, 0, value);
    for (int i = 0; i < 40; ++i) {
      const auto ax = Axis<K, T>(pos(rng), 7);
      const auto ay = Axis<K, T>(pos(rng), 7);
      for (Form form : kAllForms) {
        if (!(ax.interior && ay.interior) && (form == Form::kPixel || form == Form::kPlane))
          continue;
        T out[4] = {};
        CallForm<K, T>(form, img, ax.taps, ay.taps, ax.frac, ay.frac, 1, out);
        if constexpr (std::is_same_v<T, double>)
          EXPECT_NEAR(out[0], value, 1e-14 * std::fabs(value)) << FormName(form);
        else
          EXPECT_EQ(out[0], value) << FormName(form);
      }
    }
  }
}

// A count below 1 reads nothing (null sources; lists whose offsets would leave
// any allocation) and writes nothing.
TYPED_TEST(PointInterp, CountBelowOneDoesNothing) {
  using K = typename TypeParam::Weights;
  using T = typename TypeParam::Sample;
  using M = point_harness::Members<K, T>;
  using F = planar::PointFrac<T>;
  int32_t far[6];
  for (int32_t& v : far) v = 1 << 28;
  for (int32_t count : {0, -1}) {
    T out[4] = {T(9), T(9), T(9), T(9)};
    T* rows[4] = {out, out + 1, out + 2, out + 3};
    M::pixel(nullptr, 64, 4, out, count, F(0.25), F(0.5));
    M::pixelB(nullptr, 64, 4, out, count, F(0.25), F(0.5), far, far);
    M::plane(nullptr, 64, 0, rows, 0, count, F(0.25), F(0.5));
    M::planeB(nullptr, 64, 0, rows, 0, count, F(0.25), F(0.5), far, far);
    for (T v : out) EXPECT_EQ(v, T(9));
  }
}

}  // namespace

namespace {

// The order of the vertical pass, seen in 64f: rows 0 and N-1 hold +1e16 and
// -1e16 with equal row weights, the rows between hold small values. The pixel
// forms add the last row first, so the two large rows cancel exactly and the
// result equals that of a window whose first and last rows are 0; the plane
// forms add the rows in order and lose the small rows' low bits to the large
// first row.
template <class K>
void CheckRowOrder(double fx, double fy) {
  constexpr int N = K::kTaps;
  TestImage<double> big(N, N, 1), zero(N, N, 1);
  for (int32_t y = 0; y < N; ++y)
    for (int32_t x = 0; x < N; ++x) {
      const double small = 1.0 + 0.37 * y;
      big.set(x, y, 0, y == 0 ? 1e16 : y == N - 1 ? -1e16 : small);
      zero.set(x, y, 0, y == 0 || y == N - 1 ? 0.0 : small);
    }
  int32_t taps[N];
  for (int k = 0; k < N; ++k) taps[k] = k;
  for (Form form : kAllForms) {
    double a[4] = {}, b[4] = {};
    CallForm<K, double>(form, big, taps, taps, fx, fy, 1, a);
    CallForm<K, double>(form, zero, taps, taps, fx, fy, 1, b);
    if (form == Form::kPixel || form == Form::kPixelB)
      EXPECT_EQ(a[0], b[0]) << FormName(form);
    else
      EXPECT_NE(a[0], b[0]) << FormName(form);
  }
}

TEST(PointInterpRowOrder, PixelFormsStartWithTheLastRow) {
  CheckRowOrder<CatmullRom>(0.0, 0.5);  // row weights -1/16, 9/16, 9/16, -1/16
  CheckRowOrder<Lanczos3>(-2.0, -2.5);  // row weights symmetric about the point
}

}  // namespace
