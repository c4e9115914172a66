// Row cubic interpolators: the window and weight steps at the documented
// positions, every member against the double Lagrange reference, the box test,
// the SSE2 kernels against their scalar twins bit for bit, and points on the
// warp's wider box at the edges of the allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "planar/interp/row_cubic.h"
#include "planar/interp/row_cubic_step.h"
#include "tests/planar/support/lagrange_reference.h"
#include "tests/planar/support/source_plane.h"
#include "tests/support/guarded.h"

using planar_test::SourcePlanes;
using testing_support::Guarded;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- Steps ----------------------------------------------------------------------

TEST(RowCubicSteps, WindowStart) {
  const int32_t last = 9;  // ten columns
  const struct {
    float v;
    int32_t start;
  } cases[] = {{0.0f, 0},  {0.5f, 0},  {0.999f, 0}, {1.0f, 0}, {1.5f, 0}, {2.0f, 1},
               {7.99f, 6}, {8.0f, 6},  {8.5f, 6},   {9.0f, 6}, {10.0f, 6},
               // The warp's box reaches -1: the window never starts before the plane.
               {-0.5f, 0}, {-1.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.start, row_cubic::WindowStart(c.v, last)) << c.v;
}

TEST(RowCubicSteps, TableWeights) {
  // x = 0.5 in the first band: window 0, position 256.
  EXPECT_EQ(0, row_cubic::WindowStart(0.5f, 20));
  EXPECT_EQ(256, row_cubic::TablePosition(0.5f));
  const row_cubic::Q14Weights half = row_cubic::TableWeights(256);
  EXPECT_EQ((std::vector<int32_t>{5120, 15360, -5120, 1024}),
            std::vector<int32_t>(half.w, half.w + 4));
  // x = 1 + 1/1024: window 0, 512.5 rounds to the even 512.
  EXPECT_EQ(0, row_cubic::WindowStart(1.0f + 1.0f / 1024, 20));
  EXPECT_EQ(512, row_cubic::TablePosition(1.0f + 1.0f / 1024));
  EXPECT_EQ(514, row_cubic::TablePosition(1.0f + 3.0f / 1024));
  // Pixel centres select one tap.
  for (int k = 0; k < 4; ++k) {
    const row_cubic::Q14Weights w = row_cubic::TableWeights(512 * k);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(j == k ? 16384 : 0, w.w[j]) << k << " " << j;
  }
  // Distances outside 0 .. 3 take the nearest table position.
  EXPECT_EQ(0, row_cubic::TablePosition(-1.0f));
  EXPECT_EQ(1536, row_cubic::TablePosition(4.0f));
  EXPECT_EQ(1536, row_cubic::TablePosition(3.0f));
}

TEST(RowCubicSteps, PolynomialWeightsAtTheTaps) {
  const row_cubic::FloatWeights first = row_cubic::PolynomialWeights(-1.0f);
  const row_cubic::FloatWeights centre = row_cubic::PolynomialWeights(0.0f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(k == 0 ? 1.0f : 0.0f, first.w[k]) << k;
    EXPECT_EQ(k == 1 ? 1.0f : 0.0f, centre.w[k]) << k;
  }
  // At t = 1 and 2 the tap-0 weight misses 0 by the rounding of 1/6 and 1/3.
  EXPECT_NEAR(-2.98e-8, row_cubic::PolynomialWeights(1.0f).w[0], 0.01e-8);
  EXPECT_NEAR(-5.96e-8, row_cubic::PolynomialWeights(2.0f).w[0], 0.01e-8);
  EXPECT_EQ(1.0f, row_cubic::PolynomialWeights(1.0f).w[2]);
  EXPECT_EQ(1.0f, row_cubic::PolynomialWeights(2.0f).w[3]);
}

// ---- Harness --------------------------------------------------------------------

// A pixel shape: elements per pixel, leading elements written, planes.
struct Shape {
  const char* name;
  int32_t stride, channels, planes;
};
constexpr Shape kShapes[] = {{"C1", 1, 1, 1}, {"C3", 3, 3, 1}, {"C4", 4, 4, 1},
                             {"AC4", 4, 3, 1}, {"P3", 1, 1, 3}, {"P4", 1, 1, 4}};
// Shapes the interleaved and planar 16u and 32f members take beyond the six.
constexpr Shape kOtherShapes[] = {{"stride2", 2, 2, 1}, {"stride4x2", 4, 2, 1},
                                  {"stride3x1", 3, 1, 1}, {"P2", 1, 1, 2}};

enum class Path { kScalar, kSse2 };

template <class L>
void Call8u(Path path, const SourcePlanes<uint8_t>& src, uint8_t* const* dst, const float* xs,
            const float* ys, int32_t count, const ImageBox& b, RowCubicKernel<uint8_t, L> member) {
  const RowCubicKernel<uint8_t, L> k = path == Path::kSse2 ? member : &RowCubicScalar<uint8_t, L>;
  if constexpr (L::kPlanar)
    k(src.planePointers(), src.step(), dst, xs, ys, count, b.x0, b.y0, b.x1, b.y1, src.xLast(),
      src.yLast());
  else
    k(src.plane(0), src.step(), dst[0], xs, ys, count, b.x0, b.y0, b.x1, b.y1, src.xLast(),
      src.yLast());
}

// One call of the member (or its scalar twin) for the shape; dst[p] addresses
// point 0 in plane p.
template <class T>
void CallRow(Path path, const Shape& s, const SourcePlanes<T>& src, T* const* dst,
             const float* xs, const float* ys, int32_t count, const ImageBox& b) {
  if constexpr (std::is_same_v<T, uint8_t>) {
    const std::string n = s.name;
    if (n == "C1") return Call8u<planar::C1>(path, src, dst, xs, ys, count, b, ownpi_dInterVectorClip_C_8u_C1);
    if (n == "C3") return Call8u<planar::C3>(path, src, dst, xs, ys, count, b, ownpi_dInterVectorClip_C_8u_C3);
    if (n == "C4") return Call8u<planar::C4>(path, src, dst, xs, ys, count, b, ownpi_dInterVectorClip_C_8u_C4);
    if (n == "AC4") return Call8u<planar::AC4>(path, src, dst, xs, ys, count, b, ownpi_dInterVectorClip_C_8u_AC4);
    if (n == "P3") return Call8u<planar::P3>(path, src, dst, xs, ys, count, b, ownpi_dInterVectorClip_C_8u_P3);
    if (n == "P4") return Call8u<planar::P4>(path, src, dst, xs, ys, count, b, ownpi_dInterVectorClip_C_8u_P4);
    FAIL() << "no 8u member for " << n;
  } else if (s.planes == 1) {
    const RowCubicPixelKernel<T> k =
        path == Path::kSse2 ? RowCubicShapeMembers<T>::kPixel : &RowCubicPixelScalar<T>;
    k(src.plane(0), src.step(), dst[0], xs, ys, count, b.x0, b.y0, b.x1, b.y1, src.xLast(),
      src.yLast(), s.stride, s.channels);
  } else {
    const RowCubicPlaneKernel<T> k =
        path == Path::kSse2 ? RowCubicShapeMembers<T>::kPlane : &RowCubicPlaneScalar<T>;
    k(src.planePointers(), src.step(), dst, xs, ys, count, b.x0, b.y0, b.x1, b.y1, src.xLast(),
      src.yLast(), s.planes);
  }
}

// Destination rows of count pixels, one guarded buffer per plane.
template <class T>
struct DestinationRow {
  DestinationRow(const Shape& s, int32_t count, size_t offsetBytes = 0, uint8_t fill = 0x33) {
    for (int32_t p = 0; p < s.planes; ++p) {
      planes.emplace_back(size_t(count) * s.stride, offsetBytes, fill);
    }
    for (auto& g : planes) pointers.push_back(g.data());
  }
  std::vector<Guarded<T>> planes;
  std::vector<T*> pointers;
  bool GuardsIntact() const {
    for (const auto& g : planes)
      if (!g.GuardsIntact()) return false;
    return true;
  }
};

template <class T>
SourcePlanes<T> RandomSource(const Shape& s, int32_t w, int32_t h, std::mt19937& rng,
                             int32_t pad = 0) {
  SourcePlanes<T> src(w, h, s.stride, s.planes, pad);
  src.Fill(rng);
  return src;
}

template <class T>
lagrange_reference::Expected Reference(const SourcePlanes<T>& src, int32_t p, int32_t c, float x,
                                       float y) {
  return lagrange_reference::CubicExpected<T>(src.Sampler(p, c), x, y, src.xLast(), src.yLast());
}

bool InsideBox(const ImageBox& b, float x, float y) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

// Checks every point: inside ones against the reference, the others (and the
// unwritten elements of a pixel) untouched.
template <class T>
void ExpectRow(const Shape& s, const SourcePlanes<T>& src, const DestinationRow<T>& dst,
               const std::vector<std::vector<uint8_t>>& before, const float* xs,
               const float* ys, int32_t count, const ImageBox& b, const std::string& what) {
  for (int32_t p = 0; p < s.planes; ++p) {
    const Guarded<T>& out = dst.planes[size_t(p)];
    for (int32_t i = 0; i < count; ++i) {
      const bool inside = InsideBox(b, xs[i], ys[i]);
      for (int32_t e = 0; e < s.stride; ++e) {
        const size_t at = size_t(i) * s.stride + e;
        if (inside && e < s.channels) {
          const lagrange_reference::Expected ref = Reference(src, p, e, xs[i], ys[i]);
          ASSERT_NEAR(ref.v, double(out[at]), ref.tolerance)
              << what << " " << s.name << " point " << i << " (" << xs[i] << ", " << ys[i]
              << ") plane " << p << " channel " << e;
        } else {
          ASSERT_EQ(0, std::memcmp(&out[at], before[size_t(p)].data() + at * sizeof(T),
                                   sizeof(T)))
              << what << " " << s.name << " point " << i << " element " << e << " written";
        }
      }
    }
  }
  ASSERT_TRUE(dst.GuardsIntact()) << what << " " << s.name;
}

template <class T>
std::vector<std::vector<uint8_t>> Snapshots(const DestinationRow<T>& d) {
  std::vector<std::vector<uint8_t>> r;
  for (const auto& g : d.planes) r.push_back(g.Snapshot());
  return r;
}

// Points spread over the image and its edge bands, a few outside the box.
std::vector<float> RandomCoordinates(std::mt19937& rng, int n, int32_t last) {
  std::uniform_real_distribution<float> any(-0.5f, float(last) + 0.5f);
  std::vector<float> v(static_cast<size_t>(n));
  for (auto& c : v) {
    switch (rng() % 8) {
      case 0: c = float(rng() % uint32_t(last + 1)); break;  // a pixel centre
      case 1: c = std::uniform_real_distribution<float>(0, 1)(rng); break;
      case 2: c = std::uniform_real_distribution<float>(float(last - 1), float(last))(rng); break;
      default: c = any(rng);
    }
  }
  return v;
}

template <class T>
class RowCubic : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(RowCubic, SampleTypes);

template <class T>
std::vector<Shape> ShapesOf() {
  std::vector<Shape> r(std::begin(kShapes), std::end(kShapes));
  if constexpr (!std::is_same_v<T, uint8_t>) r.insert(r.end(), std::begin(kOtherShapes), std::end(kOtherShapes));
  return r;
}

// ---- Against the reference -------------------------------------------------------

TYPED_TEST(RowCubic, MatchesTheLagrangeReference) {
  using T = TypeParam;
  std::mt19937 rng(19);
  for (const Shape& s : ShapesOf<T>()) {
    for (const auto& size : {std::pair{13, 11}, std::pair{4, 4}, std::pair{5, 7}}) {
      const SourcePlanes<T> src = RandomSource<T>(s, size.first, size.second, rng);
      const int32_t count = 61;
      std::vector<float> xs = RandomCoordinates(rng, count, src.xLast());
      std::vector<float> ys = RandomCoordinates(rng, count, src.yLast());
      for (const ImageBox& box : {ImageBox{0, 0, src.xLast(), src.yLast()},
                                  ImageBox{1, 1, src.xLast() - 1, src.yLast() - 2}}) {
        for (Path path : {Path::kScalar, Path::kSse2}) {
          DestinationRow<T> dst(s, count);
          const auto before = Snapshots(dst);
          CallRow<T>(path, s, src, dst.pointers.data(), xs.data(), ys.data(), count, box);
          ExpectRow<T>(s, src, dst, before, xs.data(), ys.data(), count, box,
                       path == Path::kSse2 ? "sse2" : "scalar");
        }
      }
    }
  }
}

// At a pixel centre the sample comes back: exactly for 8u and 16u everywhere,
// for 32f on all but the last two columns, which sit within one ulp.
TYPED_TEST(RowCubic, PixelCentresReturnTheSample) {
  using T = TypeParam;
  std::mt19937 rng(7);
  const Shape s = kShapes[0];
  SourcePlanes<T> src(9, 8, 1, 1);
  if constexpr (std::is_same_v<T, float>)
    src.FillWith([&](int, int, int, int) { return planar_test::RandomSample<float>(rng, 64, 127); });
  else
    src.Fill(rng);
  std::vector<float> xs, ys;
  for (int32_t y = 0; y <= src.yLast(); ++y)
    for (int32_t x = 0; x <= src.xLast(); ++x) {
      xs.push_back(float(x));
      ys.push_back(float(y));
    }
  const int32_t count = int32_t(xs.size());
  for (Path path : {Path::kScalar, Path::kSse2}) {
    DestinationRow<T> dst(s, count);
    CallRow<T>(path, s, src, dst.pointers.data(), xs.data(), ys.data(), count,
               ImageBox{0, 0, src.xLast(), src.yLast()});
    for (int32_t i = 0; i < count; ++i) {
      const int32_t x = int32_t(xs[size_t(i)]), y = int32_t(ys[size_t(i)]);
      const T want = src.get(0, x, y, 0), got = dst.planes[0][size_t(i)];
      const bool lastTwo = x >= src.xLast() - 1 || y >= src.yLast() - 1;
      if (std::is_same_v<T, float> && lastTwo) {
        if (y < src.yLast() - 1) {  // the last two columns on an inner row
          EXPECT_LE(std::fabs(double(got) - double(want)),
                    double(std::nextafter(float(want), kInf)) - double(want))
              << x << ", " << y;
        }
      } else {
        EXPECT_EQ(want, got) << x << ", " << y;
      }
    }
  }
}

// Bounds are inclusive; a point a hair outside, NaN or infinite is skipped while
// later points still land at their own places.
TYPED_TEST(RowCubic, BoxTest) {
  using T = TypeParam;
  std::mt19937 rng(3);
  const ImageBox box{2, 1, 8, 6};
  const float below = std::nextafter(2.0f, -kInf), above = std::nextafter(8.0f, kInf);
  const std::vector<float> xs = {2.0f, 8.0f, below, above, 5.0f, kNaN, 5.5f, 4.0f, -kInf, kInf, 3.25f, 7.5f};
  const std::vector<float> ys = {1.0f, 6.0f, 3.0f, 3.0f, std::nextafter(1.0f, -kInf), 2.0f,
                                 kNaN, std::nextafter(6.0f, kInf), 2.0f, 2.0f, 1.0f, 6.0f};
  const int32_t count = int32_t(xs.size());
  for (const Shape& s : kShapes) {
    const SourcePlanes<T> src = RandomSource<T>(s, 12, 9, rng);
    for (Path path : {Path::kScalar, Path::kSse2}) {
      DestinationRow<T> dst(s, count);
      const auto before = Snapshots(dst);
      CallRow<T>(path, s, src, dst.pointers.data(), xs.data(), ys.data(), count, box);
      ExpectRow<T>(s, src, dst, before, xs.data(), ys.data(), count, box, "box");
    }
  }
}

TYPED_TEST(RowCubic, CountZeroOrNegativeWritesNothing) {
  using T = TypeParam;
  std::mt19937 rng(4);
  const float xs[1] = {2.0f}, ys[1] = {2.0f};
  for (const Shape& s : kShapes) {
    const SourcePlanes<T> src = RandomSource<T>(s, 6, 6, rng);
    for (int32_t count : {0, -1, -100})
      for (Path path : {Path::kScalar, Path::kSse2}) {
        DestinationRow<T> dst(s, 1);
        const auto before = Snapshots(dst);
        CallRow<T>(path, s, src, dst.pointers.data(), xs, ys, count, ImageBox{0, 0, 5, 5});
        for (size_t p = 0; p < dst.planes.size(); ++p)
          EXPECT_TRUE(dst.planes[p].Unchanged(before[p])) << s.name << " " << count;
        EXPECT_TRUE(dst.GuardsIntact());
      }
  }
}

// Bright samples beside dark ones overshoot: 8u and 16u saturate, 32f keeps it.
TYPED_TEST(RowCubic, Overshoot) {
  using T = TypeParam;
  const T hi = std::is_floating_point_v<T> ? T(1000) : std::numeric_limits<T>::max();
  const Shape s = kShapes[0];
  SourcePlanes<T> src(8, 8, 1, 1);
  // Columns 0 .. 3 dark, 4 .. 7 bright: half a pixel left of the last dark
  // column the cubic dips below 0, half a pixel right of the first bright one it
  // rises above the top (by 1/16 of the step).
  src.FillWith([&](int, int x, int, int) { return x < 4 ? T(0) : hi; });
  const float xs[2] = {2.5f, 4.5f}, ys[2] = {3.0f, 3.0f};
  for (Path path : {Path::kScalar, Path::kSse2}) {
    DestinationRow<T> dst(s, 2);
    CallRow<T>(path, s, src, dst.pointers.data(), xs, ys, 2, ImageBox{0, 0, 7, 7});
    if constexpr (std::is_floating_point_v<T>) {
      EXPECT_LT(dst.planes[0][0], T(0));
      EXPECT_GT(dst.planes[0][1], hi);
    } else {
      EXPECT_EQ(T(0), dst.planes[0][0]);
      EXPECT_EQ(hi, dst.planes[0][1]);
    }
  }
}

// ---- SSE2 against scalar -----------------------------------------------------------

// Counts around the vector group of four, a one-element destination offset, and
// points anywhere, specials included.
TYPED_TEST(RowCubic, Sse2MatchesScalar) {
  using T = TypeParam;
  std::mt19937 rng(11);
  const float specials[] = {0.0f, -1.0f, kNaN, 1.0f + 1.0f / 1024, -0.25f, 0.5f};
  for (const Shape& s : ShapesOf<T>()) {
    const SourcePlanes<T> src = RandomSource<T>(s, 10, 7, rng, 3);
    for (int32_t count = 0; count <= 17; ++count) {
      for (size_t offset : {size_t(0), sizeof(T)}) {
        std::vector<float> xs = RandomCoordinates(rng, count, src.xLast());
        std::vector<float> ys = RandomCoordinates(rng, count, src.yLast());
        for (int32_t i = 0; i < count; ++i) {
          if (rng() % 5 == 0) xs[size_t(i)] = specials[rng() % 6];
          if (rng() % 7 == 0) ys[size_t(i)] = float(src.yLast()) + float(rng() % 3) * 0.5f;
        }
        const ImageBox box = rng() % 2 ? ImageBox{0, 0, src.xLast(), src.yLast()}
                                       : ImageBox{-1, -1, src.width(), src.height()};
        DestinationRow<T> scalar(s, count, offset), vector(s, count, offset);
        CallRow<T>(Path::kScalar, s, src, scalar.pointers.data(), xs.data(), ys.data(), count, box);
        CallRow<T>(Path::kSse2, s, src, vector.pointers.data(), xs.data(), ys.data(), count, box);
        for (int32_t p = 0; p < s.planes; ++p)
          ASSERT_TRUE(vector.planes[size_t(p)].Unchanged(scalar.planes[size_t(p)].Snapshot()))
              << s.name << " count " << count << " offset " << offset << " plane " << p;
        ASSERT_TRUE(vector.GuardsIntact() && scalar.GuardsIntact()) << s.name << " " << count;
      }
    }
  }
}

// ---- The warp's box ----------------------------------------------------------------

// The warp passes the box (-1, -1) .. (width, height). Points there read nothing
// outside the plane (its last row ends the allocation): the window starts at 0
// or ends at the last column. 8u weighs them at the nearest table position, as
// the point on the plane's edge; 16u and 32f extrapolate with the edge window.
TYPED_TEST(RowCubic, WarpBoxEdges) {
  using T = TypeParam;
  std::mt19937 rng(23);
  for (const Shape& s : kShapes) {
    const SourcePlanes<T> src = RandomSource<T>(s, 6, 5, rng);
    const float w = float(src.width()), h = float(src.height());
    const std::vector<float> xs = {-1.0f, -1.0f, w, w, -0.75f, 2.5f, w - 0.25f, -1.0f, 3.0f};
    const std::vector<float> ys = {-1.0f, h, -1.0f, h, 2.0f, -1.0f, 4.5f, 2.5f, h};
    const int32_t count = int32_t(xs.size());
    const ImageBox box{-1, -1, src.width(), src.height()};
    for (Path path : {Path::kScalar, Path::kSse2}) {
      DestinationRow<T> dst(s, count);
      const auto before = Snapshots(dst);
      CallRow<T>(path, s, src, dst.pointers.data(), xs.data(), ys.data(), count, box);
      if constexpr (std::is_same_v<T, uint8_t>) {
        // Each point gives what its position held to the plane gives.
        std::vector<float> cx(xs), cy(ys);
        for (auto& v : cx) v = std::clamp(v, 0.0f, float(src.xLast()));
        for (auto& v : cy) v = std::clamp(v, 0.0f, float(src.yLast()));
        DestinationRow<T> held(s, count);
        CallRow<T>(Path::kScalar, s, src, held.pointers.data(), cx.data(), cy.data(), count, box);
        for (int32_t p = 0; p < s.planes; ++p)
          EXPECT_TRUE(dst.planes[size_t(p)].Unchanged(held.planes[size_t(p)].Snapshot())) << s.name;
        EXPECT_TRUE(dst.GuardsIntact());
      } else {
        ExpectRow<T>(s, src, dst, before, xs.data(), ys.data(), count, box, "warp box");
      }
    }
  }
}

}  // namespace
