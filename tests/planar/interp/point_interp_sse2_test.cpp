// SSE2 twins of the point interpolators against the scalar ones, bit for bit:
// every kernel, sample type, argument form and pixel stride, random and
// special samples, fractions on the edges of the Lanczos support; and windows
// that end where their allocation ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
using point_harness::Path;
using point_harness::TestImage;
using point_harness::kAllForms;

using point_harness::Combos;

template <class C>
class PointInterpSse2 : public ::testing::Test {};
TYPED_TEST_SUITE(PointInterpSse2, Combos);

// Equal bits, or both NaN (the sign and payload of a NaN are not fixed).
template <class T>
bool SameResult(T a, T b) {
  if constexpr (std::is_floating_point_v<T>)
    if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Samples that stress the float paths: infinities, NaN, subnormals, extremes.
template <class T>
void SprinkleSpecials(TestImage<T>& img, std::mt19937& rng) {
  if constexpr (std::is_floating_point_v<T>) {
    using L = std::numeric_limits<T>;
    const T specials[] = {L::infinity(), -L::infinity(), L::quiet_NaN(), L::denorm_min(),
                          -L::min(),     L::max(),       T(-0.0),       L::lowest()};
    std::uniform_int_distribution<int32_t> px(0, img.width - 1), py(0, img.height - 1);
    for (T v : specials) img.set(px(rng), py(rng), int32_t(rng() % img.stride), v);
  }
}

template <class K, class T>
void CompareAt(const TestImage<T>& img, int32_t channels, planar::PointFrac<T> x,
               planar::PointFrac<T> y) {
  const auto ax = Axis<K, T>(x, img.width);
  const auto ay = Axis<K, T>(y, img.height);
  for (Form form : kAllForms) {
    if (!(ax.interior && ay.interior) && (form == Form::kPixel || form == Form::kPlane)) continue;
    T a[4] = {T(7), T(7), T(7), T(7)}, b[4] = {T(7), T(7), T(7), T(7)};
    CallForm<K, T, Path::kScalar>(form, img, ax.taps, ay.taps, ax.frac, ay.frac, channels, a);
    CallForm<K, T, Path::kSse2>(form, img, ax.taps, ay.taps, ax.frac, ay.frac, channels, b);
    for (int c = 0; c < 4; ++c)
      EXPECT_TRUE(SameResult(a[c], b[c]))
          << FormName(form) << " at (" << x << ", " << y << ") element " << c << ": "
          << double(a[c]) << " vs " << double(b[c]);
  }
}

TYPED_TEST(PointInterpSse2, SameBitsAsScalar) {
  using K = typename TypeParam::Weights;
  using T = typename TypeParam::Sample;
  using F = planar::PointFrac<T>;
  std::mt19937 rng(21);
  const struct {
    int32_t stride, channels;
  } layouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};
  for (const auto& layout : layouts) {
    TestImage<T> img(11, 9, layout.stride);
    img.Fill(rng);
    SprinkleSpecials(img, rng);
    std::uniform_real_distribution<F> px(F(0), F(img.width - 1)), py(F(0), F(img.height - 1));
    for (int i = 0; i < 200; ++i) CompareAt<K, T>(img, layout.channels, px(rng), py(rng));
    // Whole numbers and a hair below them: Lanczos taps on the edges of the
    // support (distances of exactly 3) and on the point (distance 0).
    const F hair = F(1) - std::numeric_limits<F>::epsilon() / 2;
    for (F v : {F(0), hair, F(2) * hair, F(3), F(4.5), F(img.height - 1)})
      for (F w : {F(0), hair, F(5), F(2.25)}) {
        CompareAt<K, T>(img, layout.channels, v, w);
        CompareAt<K, T>(img, layout.channels, w, v);
      }
  }
}

// Windows whose last tap is the last element of an exactly sized allocation:
// the vector loads take the N taps of a row and nothing after them.
TYPED_TEST(PointInterpSse2, LoadsEndAtTheWindow) {
  using K = typename TypeParam::Weights;
  using T = typename TypeParam::Sample;
  using F = planar::PointFrac<T>;
  constexpr int N = K::kTaps;
  std::mt19937 rng(22);
  std::vector<T> window(N * N);
  for (T& v : window) v = point_harness::RandomSample<T>(rng);
  const int32_t step = N * sizeof(T);
  const F f = N == 4 ? F(0.375) : F(-2.625);
  T a[1], b[1];
  planar::InterPointPixel<K, T>(window.data(), step, 1, a, 1, f, f);
  planar::InterPointPixelSse2<K, T>(window.data(), step, 1, b, 1, f, f);
  EXPECT_TRUE(SameResult(a[0], b[0]));
  const T* planes[1] = {window.data()};
  T* rowsA[1] = {a};
  T* rowsB[1] = {b};
  planar::InterPointPlane<K, T>(planes, step, 0, rowsA, 0, 1, f, f);
  planar::InterPointPlaneSse2<K, T>(planes, step, 0, rowsB, 0, 1, f, f);
  EXPECT_TRUE(SameResult(a[0], b[0]));
}

// Both weight forms agree bit for bit over the fractions the callers pass.
TYPED_TEST(PointInterpSse2, WeightsSameBits) {
  using K = typename TypeParam::Weights;
  using F = planar::PointFrac<typename TypeParam::Sample>;
  constexpr int N = K::kTaps;
  std::mt19937 rng(23);
  const F lo = N == 4 ? F(-1e-7) : F(-3), hi = N == 4 ? F(1) : F(-2);
  std::uniform_real_distribution<F> frac(lo, hi);
  for (int i = 0; i < 2000; ++i) {
    const F fx = i < 4 ? (i % 2 ? lo : hi) : frac(rng), fy = frac(rng);
    double wx[N], wy[N];
    K::Weights(fx, wx);
    K::Weights(fy, wy);
    __m128d w[N];
    K::WeightsSse2(fx, fy, w);
    for (int k = 0; k < N; ++k) {
      double lane[2];
      _mm_storeu_pd(lane, w[k]);
      EXPECT_TRUE(SameResult(lane[0], wx[k]) && SameResult(lane[1], wy[k]))
          << "tap " << k << " at " << fx << ", " << fy;
    }
  }
}

}  // namespace
