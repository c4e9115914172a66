// Cubic border strips: the border pass and blend against the direct
// computation from the source planes (bit for bit), for sources of every size
// class along x and y, and the border buffer's documented order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "tests/support/guarded.h"
#include "volume/resize/border_cubic.h"
#include "volume/resize/cubic_kernels.h"

using testing_support::Guarded;

namespace {

// Tables of one region axis as the driver builds them: tap index of c' and
// the strip counts (low c' < 1, of which c' < 0; high c' >= size - 2, of which
// c' >= size - 1; a tiny source puts its positions in the low run).
struct AxisTables {
  std::vector<int32_t> idx;
  std::vector<CubicWeights> w;
  int32_t low = 0, high = 0, low1 = 0, high1 = 0;
};
AxisTables MakeAxis(double factor, int32_t n, int32_t size, int mode) {
  AxisTables a;
  std::vector<float> f;
  for (int32_t k = 0; k < n; ++k) {
    const double c = (k + 0.5) / factor - 0.5;
    const double fl = std::floor(c);
    a.idx.push_back(int32_t(fl));
    f.push_back(float(c - fl));
    if (c < 1) {
      ++a.low;
      a.low1 += c < 0;
    } else if (c >= size - 2) {
      ++a.high;
      a.high1 += c >= size - 1;
    }
  }
  a.w.resize(n);
  kCubicWeightKernels[mode - InterCubic](f.data(), n, a.w.data());
  return a;
}

template <class T>
class CubicBorder : public ::testing::Test {};
using SampleTypes = ::testing::Types<uint8_t, uint16_t, float>;
TYPED_TEST_SUITE(CubicBorder, SampleTypes);

TYPED_TEST(CubicBorder, BufferedAndDirectPathsGiveTheSameBits) {
  using T = TypeParam;
  std::mt19937 rng(31);
  const struct {
    int W, H;
    double fx, fy;
  } cases[] = {{8, 7, 2.5, 3.0}, {3, 3, 4.0, 4.0}, {1, 6, 5.0, 2.0}, {6, 2, 2.0, 3.5},
               {2, 1, 3.0, 5.0}, {9, 9, 0.7, 1.0}};
  for (const auto& c : cases) {
    // Small extents the compiler can bound.
    const int width = int(c.W * c.fx) & 63, height = int(c.H * c.fy) & 63;
    const AxisTables ax = MakeAxis(c.fx, int32_t(width), c.W, InterCatmullRom);
    const AxisTables ay = MakeAxis(c.fy, int32_t(height), c.H, InterBSpline);
    for (bool flip : {false, true}) {
      // Four source planes, rows possibly stored bottom-up (negative step).
      const int step = c.W + 2;
      std::vector<std::vector<T>> store(4, std::vector<T>(size_t(step) * c.H));
      const T* planes[4];
      for (auto& p : store)
        for (auto& v : p) v = std::is_same_v<T, float> ? T(float(rng() % 2000) - 1000) : T(rng());
      const int32_t srcStep = flip ? -step : step;
      for (int j = 0; j < 4; ++j)
        planes[j] = store[j].data() + (flip ? ptrdiff_t(step) * (c.H - 1) : 0);
      std::vector<int32_t> yOff(height);
      for (int r = 0; r < height; ++r) yOff[r] = ay.idx[r] * srcStep;
      const int32_t T_ = ay.low, B = ay.high, L = ax.low, R = ax.high;
      const size_t count = size_t(CubicBorderCount(width, height, T_, B, L, R)) & 0x3FFF;
      ASSERT_EQ(int64_t(count), CubicBorderCount(width, height, T_, B, L, R));
      std::vector<Guarded<float>> bufs;
      for (int j = 0; j < 4; ++j) {
        bufs.emplace_back(count, 0, 0);
        CalcBorderCubic<T>(planes[j], bufs[j].data(), srcStep, c.W, c.H, width, height,
                           yOff.data(), ax.idx.data(), ay.w.data(), ax.w.data(), ay.low1,
                           ay.high1, ax.low1, ax.high1, T_, B, L, R);
        EXPECT_TRUE(bufs[j].GuardsIntact());
      }
      const CubicWeights zw{0.1f, 0.6f, 0.35f, -0.05f};
      Guarded<T> a(size_t(width * height), 0, 0x44), b(size_t(width * height), 0, 0x44);
      DepBorderCubic<T>(a.data(), width, width, height, &zw, bufs[0].data(), bufs[1].data(),
                        bufs[2].data(), bufs[3].data(), ay.low1, ay.high1, ax.low1, ax.high1, T_,
                        B, L, R);
      DepBorderCubicDirect<T>(b.data(), width, width, height, &zw, planes, srcStep, c.W, c.H,
                              yOff.data(), ax.idx.data(), ay.w.data(), ax.w.data(), ay.low1,
                              ay.high1, ax.low1, ax.high1, T_, B, L, R);
      ASSERT_TRUE(a.Unchanged(b.Snapshot())) << c.W << "x" << c.H << " flip " << flip;
      // Only the border pixels are written: the interior keeps its fill.
      std::vector<uint8_t> fill(sizeof(T));
      std::memset(fill.data(), 0x44, sizeof(T));
      for (int r = T_; r < height - B; ++r)
        for (int k = L; k < width - R; ++k)
          ASSERT_EQ(0, std::memcmp(&a[size_t(r) * width + k], fill.data(), sizeof(T))) << r << k;
      EXPECT_TRUE(a.GuardsIntact());
    }
  }
}

// A constant plane gives the constant in every border value; the top rows with
// tap index -1 put w3 on row 1 and the other three weights on row 0.
TEST(CubicBorder32f, TopRowsOfTheFirstGroupWeightRowOneByW3) {
  const int W = 5, H = 5, width = 10, height = 10;
  std::vector<float> plane(W * H, 0.0f);
  for (int x = 0; x < W; ++x) plane[W + x] = 1.0f;  // row 1 is 1, the rest 0
  const AxisTables ax = MakeAxis(2.0, width, W, InterCubic);
  const AxisTables ay = MakeAxis(2.0, height, H, InterCatmullRom);
  ASSERT_EQ(1, ay.low1);  // c' = -0.25 for the first row
  std::vector<int32_t> yOff(height);
  for (int r = 0; r < height; ++r) yOff[r] = ay.idx[r] * W;
  std::vector<float> buf(CubicBorderCount(width, height, ay.low, ay.high, ax.low, ax.high));
  CalcBorderCubic<float>(plane.data(), buf.data(), W, W, H, width, height, yOff.data(),
                         ax.idx.data(), ay.w.data(), ax.w.data(), ay.low1, ay.high1, ax.low1,
                         ax.high1, ay.low, ay.high, ax.low, ax.high);
  // Row 0 of the buffer is the first top row: x sums of row 1 are 1 (up to float).
  for (int k = 0; k < width; ++k) EXPECT_NEAR(ay.w[0].w3, buf[k], 1e-6) << k;
}

// A 6 x 6 plane enlarged 12 times has 3888 border values, within the 4608 of a
// buffer for 72 x 72; enlarged 16 times 6912, past the 6144 for 96 x 96.
TEST(CubicBorder, FitsBufferUpToThirtyTwoValuesPerRegionColumnAndRow) {
  const struct {
    double f;
    int n;
    bool fits;
  } cases[] = {{12.0, 72, true}, {16.0, 96, false}, {1.0, 6, true}, {50.0, 300, false}};
  for (const auto& c : cases) {
    const AxisTables a = MakeAxis(c.f, c.n, 6, InterCubic);
    EXPECT_EQ(c.fits, CubicBorderFitsBuffer(c.n, c.n, a.low, a.high, a.low, a.high)) << c.f;
  }
  EXPECT_EQ(3888, CubicBorderCount(72, 72, 18, 18, 18, 18));
  EXPECT_TRUE(CubicBorderFitsBuffer(10, 10, 10, 0, 0, 0));
  EXPECT_TRUE(CubicBorderFitsBuffer(1, 1, 1, 0, 0, 0));
  // 64-bit count: 40 border rows of 2^30 values each, beyond int32.
  EXPECT_EQ(int64_t(40) << 30, CubicBorderCount(1 << 30, 48, 20, 20, 0, 0));
  EXPECT_FALSE(CubicBorderFitsBuffer(1 << 30, 48, 20, 20, 0, 0));
}

}  // namespace
