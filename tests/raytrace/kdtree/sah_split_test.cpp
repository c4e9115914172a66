#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frame/signal.h"
#include "raytrace/kdtree/sah_build.h"
#include "tests/raytrace/support/bits.h"
#include "tests/raytrace/support/sah_context.h"
#include "tests/support/core_double.h"

namespace {

using rt_test::Bits;

TEST(RadixSort, WorkedExampleKeepsEveryBit) {
  std::vector<float> v = {3.5f, -0.0f, -7.25f, 0.0f, 1e-30f, -1e-30f};
  std::vector<float> tmp(v.size());
  ownRadixSortAccend_32f_j4(v.data(), tmp.data(), static_cast<uint32_t>(v.size()));
  const float expect[] = {-7.25f, -1e-30f, -0.0f, 0.0f, 1e-30f, 3.5f};
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(Bits(expect[i]), Bits(v[i])) << i;
}

TEST(RadixSort, AgreesWithAStableNumericOrder) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
  for (uint32_t n : {0u, 1u, 2u, 321u, 2048u, 5000u}) {
    std::vector<float> v(n);
    for (float& x : v) x = (rng() % 7 == 0) ? std::round(u(rng)) : u(rng);  // some ties
    std::vector<float> expect = v;
    std::stable_sort(expect.begin(), expect.end(), [](float a, float b) { return a < b; });
    std::vector<float> tmp(n);
    ownRadixSortAccend_32f_j4(v.data(), tmp.data(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(expect[i], v[i]) << n << " " << i;
  }
}

TEST(RadixSort, NaNsAndInfinitiesFinish) {
  std::vector<float> v = {NAN, 1.0f, -INFINITY, -NAN, INFINITY, 0.5f};
  std::vector<float> tmp(v.size());
  ownRadixSortAccend_32f_j4(v.data(), tmp.data(), 6);
  EXPECT_TRUE(std::isnan(v[0]));  // negative NaN keys first
  EXPECT_EQ(-INFINITY, v[1]);
  EXPECT_EQ(0.5f, v[2]);
  EXPECT_EQ(1.0f, v[3]);
  EXPECT_EQ(INFINITY, v[4]);
  EXPECT_TRUE(std::isnan(v[5]));
}

// The split search sorts with faster methods that must leave exactly the bits
// the documented sorts leave: the radix sort's order for every list, the
// quicksort's for every list (its order of -0.0 beside +0.0 and of NaNs
// included). Lengths cross the switches between the methods.
TEST(SplitSearchSorts, LeaveTheBitsOfTheDocumentedSorts) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-8.0f, 8.0f);
  const float specials[] = {0.0f, -0.0f, NAN, -NAN, INFINITY, -INFINITY, 1e-40f, -1e-40f};
  for (int32_t n : {0, 1, 2, 3, 23, 24, 25, 77, 320, 321, 1024, 1025, 3000}) {
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind);
      std::vector<float> v(static_cast<size_t>(n));
      for (float& x : v) {
        x = u(rng);
        if (kind >= 1 && rng() % 3 == 0) x = std::round(x);             // ties
        if (kind >= 2 && rng() % 5 == 0) x = specials[rng() % 2];        // +-0
        if (kind == 3 && rng() % 9 == 0) x = specials[rng() % 8];        // NaN, inf, denormals
      }
      std::vector<float> radix = v, byKey = v, quick = v, likeQuick = v, tmp(v.size() + 1);
      ownRadixSortAccend_32f_j4(radix.data(), tmp.data(), static_cast<uint32_t>(n));
      SAHSortByKey(byKey.data(), tmp.data(), n);
      if (n > 0) zylsSortAscend_32f_I(quick.data(), n);
      SAHSortLikeQuicksort(likeQuick.data(), tmp.data(), n);
      for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(Bits(radix[i]), Bits(byKey[i])) << i;
        ASSERT_EQ(Bits(quick[i]), Bits(likeQuick[i])) << i;
      }
    }
  }
}

struct SweepOut {
  double cost;
  float position;
  int32_t left, right, flag;
};

template <class Real>
SweepOut Search(std::vector<float> mins, std::vector<float> maxs, std::vector<float> pl, float a,
                float b, float p, float q) {
  std::sort(mins.begin(), mins.end());
  std::sort(maxs.begin(), maxs.end());
  std::sort(pl.begin(), pl.end());
  SweepOut o{};
  const int32_t n = static_cast<int32_t>(mins.size()), m = static_cast<int32_t>(pl.size());
  if (m == 0) {
    localLeftRightSearch_NS<Real>(mins.data(), maxs.data(), n, a, b, p, q, &o.cost, &o.position,
                                  &o.left, &o.right);
    o.flag = 1;
  } else {
    localLeftRightSearch<Real>(mins.data(), maxs.data(), pl.data(), n, m, a, b, p, q, &o.cost,
                               &o.position, &o.left, &o.right, &o.flag);
  }
  return o;
}

constexpr double kSeven = 0.699999988079071;  // the float 0.7, widened

TEST(SplitSweep, TwoPatchesKeepTheFirstCheapestPosition) {
  // [0, 1] and [2, 3] in [0, 3], other extents 1 and 1 (d = 0.5): positions
  // 0, 1, 2, 3 weigh 7, 4, 4, 7; position 1 wins the tie.
  for (int path = 0; path < 2; ++path) {
    const SweepOut o = path == 0 ? Search<double>({0, 2}, {1, 3}, {}, 0, 3, 1, 1)
                                 : Search<float>({0, 2}, {1, 3}, {}, 0, 3, 1, 1);
    EXPECT_EQ(8.0, o.cost);
    EXPECT_EQ(1.0f, o.position);
    EXPECT_EQ(1, o.left);
    EXPECT_EQ(1, o.right);
    EXPECT_EQ(1, o.flag);
  }
}

TEST(SplitSweep, EmptySpaceCutAtTheLowestMinimumBeatsTheSweep) {
  // Minima 3 and 5 above 0 + 0.1 * 10; the upper gap (0.5) is too small.
  const SweepOut o = Search<double>({3, 5}, {4, 9.5f}, {}, 0, 10, 1, 1);
  EXPECT_EQ(0, o.left);
  EXPECT_EQ(2, o.right);
  EXPECT_EQ(3.0f, o.position);
  EXPECT_EQ(1, o.flag);
  EXPECT_EQ(2.0 * (7.0 + 0.5) * kSeven * 2.0, o.cost);
}

TEST(SplitSweep, EmptySpaceCutAboveAloneStands) {
  // No lower gap; above the largest maximum 5 lies half the box.
  const SweepOut o = Search<double>({0, 2}, {1, 5}, {}, 0, 10, 1, 1);
  EXPECT_EQ(2, o.left);
  EXPECT_EQ(0, o.right);
  EXPECT_EQ(5.0f, o.position);  // (the flag is the caller's: 1 without in-plane patches)
  EXPECT_EQ(2.0 * (5.0 + 0.5) * kSeven * 2.0, o.cost);
}

TEST(SplitSweep, EmptySpaceCutAboveNeedsToBeStrictlyCheaper) {
  // Gaps of 3 below and above in [0, 10]: both candidates cost 2 * (7 + d);
  // the lower one stays.
  const SweepOut o = Search<double>({3, 4}, {6, 7}, {}, 0, 10, 1, 1);
  EXPECT_EQ(0, o.left);
  EXPECT_EQ(3.0f, o.position);
}

TEST(SplitSweep, InPlanePatchesInTheLowerFaceMakeAFlatFirstChild) {
  // Two patches flat at x = 0 = A, one across [1, 3]; d = 0.5.
  const SweepOut o = Search<double>({1}, {3}, {0, 0}, 0, 3, 1, 1);
  EXPECT_EQ(2, o.left);
  EXPECT_EQ(1, o.right);
  EXPECT_EQ(0, o.flag);
  EXPECT_EQ(0.0f, o.position);
  EXPECT_EQ((2.0 * 0.5 + 1.0 * 3.5) * kSeven * 2.0, o.cost);
}

TEST(SplitSweep, InPlanePatchAtThePositionGoesFirstWithFlagZero) {
  // [0, 1] and [2, 3] and a patch flat at 1 in [0, 3], no face term. At 1:
  // flag 1 counts it second (L 1, R 2: 1 + 4 = 5), flag 0 first (L 2, R 1:
  // 2 + 2 = 4), and 4 is the cheapest of the sweep.
  const SweepOut o = Search<double>({0, 2}, {1, 3}, {1}, 0, 3, 0, 1);
  EXPECT_EQ(1.0f, o.position);
  EXPECT_EQ(2, o.left);
  EXPECT_EQ(1, o.right);
  EXPECT_EQ(0, o.flag);
  EXPECT_EQ(4.0, o.cost);
}

TEST(SplitSweep, OnlyInPlanePatchesEvaluateTheFirstPositionAndTheFaces) {
  // n = 0: low and high start at the box faces, so no empty-space cut; only
  // position 1 is evaluated, where flag 0 (L 1, R 1: 1.5 + 2.5) beats flag 1
  // (R 2: 2 * 2.5); d = 0.5, P + Q = 2.
  const SweepOut o = Search<double>({}, {}, {1, 2}, 0, 3, 1, 1);
  EXPECT_EQ(1.0f, o.position);
  EXPECT_EQ(1, o.left);
  EXPECT_EQ(1, o.right);
  EXPECT_EQ(0, o.flag);
  EXPECT_EQ(8.0, o.cost);
}

TEST(SplitSweep, NaNExtentsEndTheSweep) {
  const SweepOut o = Search<double>({0, NAN, 1}, {2, NAN, 3}, {NAN}, 0, 3, 1, 1);
  EXPECT_GE(o.left, 0);
  EXPECT_LE(o.left, 4);
  EXPECT_GE(o.right, 0);
  EXPECT_LE(o.right, 4);
  const SweepOut f = Search<float>({NAN, NAN}, {NAN, NAN}, {}, 0, 3, 1, 1);
  EXPECT_GE(f.left, 0);
  EXPECT_LE(f.right, 2);
}

TEST(SplitChoice, LaterAxisWinsTiesAndTheThresholdDecides) {
  SAHSplitCandidate c[3];
  for (int k = 0; k < 3; ++k) c[k] = SAHSplitCandidate{5.0, static_cast<float>(k), -1, 1, 1, 1};
  SAHSplitCandidate chosen;
  ASSERT_TRUE(SAHChooseSplit(c, 2, 10.0, 1e-5, &chosen));
  EXPECT_EQ(2, chosen.axis);
  c[0].cost = 4.0;
  ASSERT_TRUE(SAHChooseSplit(c, 2, 10.0, 1e-5, &chosen));
  EXPECT_EQ(0, chosen.axis);
  c[1].cost = 4.0;  // c1 <= c0 and c1 < c2: y
  ASSERT_TRUE(SAHChooseSplit(c, 2, 10.0, 1e-5, &chosen));
  EXPECT_EQ(1, chosen.axis);
  // 2 * (10 - 4) = 12: accepted above a threshold of 11.9, refused at 12.
  EXPECT_TRUE(SAHChooseSplit(c, 2, 10.0, 11.9, &chosen));
  EXPECT_FALSE(SAHChooseSplit(c, 2, 10.0, 12.0, &chosen));
  EXPECT_FALSE(SAHChooseSplit(c, 2, 10.0, NAN, &chosen));
}

TEST(SplitChoice, ThresholdFloorAndNaN) {
  EXPECT_EQ(static_cast<double>(1e-5f), SAHThreshold(0.5f, 0.0));
  EXPECT_EQ(2.5, SAHThreshold(0.5f, 5.0));
  EXPECT_TRUE(std::isnan(SAHThreshold(NAN, 5.0)));
}

TEST(SplitChoice, SearchedAxesNeedTwoWideExtents) {
  int axes[3];
  const float all[6] = {0, 0, 0, 1, 1, 1};
  EXPECT_EQ(3, SAHSearchedAxes(all, axes));
  const float flatZ[6] = {0, 0, 0, 1, 1, 1e-5f};
  ASSERT_EQ(2, SAHSearchedAxes(flatZ, axes));
  EXPECT_EQ(0, axes[0]);
  EXPECT_EQ(1, axes[1]);
  const float flatYZ[6] = {0, 0, 0, 1, 0, 0};
  EXPECT_EQ(0, SAHSearchedAxes(flatYZ, axes));
  const float nanX[6] = {NAN, 0, 0, 1, 1, 1};
  ASSERT_EQ(2, SAHSearchedAxes(nanX, axes));
  EXPECT_EQ(1, axes[0]);
}

// 76 triangles in the plane z = 0.5 spread over x and y.
rt_test::Mesh FlatInZ(int32_t n) {
  rt_test::Mesh m;
  for (int32_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i % 10) / 10, y = static_cast<float>(i / 10) / 10;
    m.AddVertex(x, y, 0.5f);
    m.AddVertex(x + 0.05f, y, 0.5f);
    m.AddVertex(x, y + 0.05f, 0.5f);
    m.AddTriangle(3 * i, 3 * i + 1, 3 * i + 2);
  }
  return m;
}

class ThreadedSearch : public ::testing::Test {
 protected:
  void SetUp() override { core_double::Reset(); }
  void TearDown() override { EXPECT_EQ(0, core_double::LiveBlocks()); }
};

TEST_F(ThreadedSearch, FlatNodeSearchesItsTwoWideAxes) {
  const rt_test::Mesh mesh = FlatInZ(76);
  rt_test::SceneContext scene(mesh);
  const SAHPatch* patches = scene.WholePatches();
  ASSERT_NE(nullptr, patches);
  const float box[6] = {0, 0, 0.5f, 1, 1, 0.5f};
  const double leafCost = 76.0 * (1.0 * (1.0 + 0.0) + 0.0);
  SAHSplitCandidate r{leafCost, 0, 0, 0, 0, 0};
  localFindBestSplitSortSearch_MT(&r, box, patches, 76, *scene.ctx(), 0.5f);
  ASSERT_GE(r.axis, 0);
  EXPECT_NE(2, r.axis);
  // The flat axis's arrays were never written.
  const std::vector<float> untouched(static_cast<size_t>(mesh.nTri()), 0.0f);
  for (int k = 8; k < 12; ++k) {
    EXPECT_EQ(0, std::memcmp(untouched.data(), scene.ctx()->scratch[k], untouched.size() * 4));
  }
  // A node flat in y and z is not searched at all.
  const float line[6] = {0, 0.5f, 0.5f, 1, 0.5f, 0.5f};
  SAHSplitCandidate none{leafCost, 0, 0, 0, 0, 0};
  localFindBestSplitSortSearch_MT(&none, line, patches, 76, *scene.ctx(), 0.5f);
  EXPECT_EQ(-1, none.axis);
}

TEST_F(ThreadedSearch, SameSplitWhetherOrNotTheRuntimeForks) {
  const rt_test::Mesh mesh = rt_test::RandomSoup(500, 3);
  float box[6];
  rt_test::VertexBox(mesh, box);
  const double leafCost = 500.0 * 3.0;
  SAHSplitCandidate forked{leafCost, 0, 0, 0, 0, 0}, serial = forked;
  const int threadsBefore = omp_get_max_threads();
  {
    rt_test::SceneContext scene(mesh);
    localFindBestSplitSortSearch_MT(&forked, box, scene.WholePatches(), 500, *scene.ctx(), 0.5f);
  }
  EXPECT_EQ(threadsBefore, omp_get_max_threads());  // the caller's setting is left alone
  {
    rt_test::SceneContext scene(mesh);
    const SAHPatch* patches = scene.WholePatches();
    const int levels = omp_get_max_active_levels();
    omp_set_max_active_levels(1);
#pragma omp parallel num_threads(2)
    {
#pragma omp single
      localFindBestSplitSortSearch_MT(&serial, box, patches, 500, *scene.ctx(), 0.5f);
    }
    omp_set_max_active_levels(levels);
  }
  ASSERT_GE(forked.axis, 0);
  EXPECT_EQ(forked.cost, serial.cost);
  EXPECT_EQ(Bits(forked.position), Bits(serial.position));
  EXPECT_EQ(forked.axis, serial.axis);
  EXPECT_EQ(forked.left, serial.left);
  EXPECT_EQ(forked.right, serial.right);
  EXPECT_EQ(forked.flag, serial.flag);
}

TEST_F(ThreadedSearch, AxisSearchMatchesABruteForceOverPositions) {
  // The sweep's best cost equals the cheapest over every patch extent of the
  // counting rule, evaluated here directly (no empty space: patches span the box).
  const rt_test::Mesh mesh = rt_test::RandomSoup(200, 5, 0.2f);
  rt_test::SceneContext scene(mesh);
  const SAHPatch* patches = scene.WholePatches();
  float box[6];
  rt_test::VertexBox(mesh, box);
  for (int axis = 0; axis < 3; ++axis) {
    SAHSplitCandidate c{0, 0, -1, 0, 0, 1};
    float* const arrays[4] = {scene.ctx()->scratch[0], scene.ctx()->scratch[1],
                              scene.ctx()->scratch[2], scene.ctx()->scratch[3]};
    SAHSearchAxis<double>(*scene.ctx(), patches, 200, box, axis, arrays, &c);
    // Reference: every position among the minima and maxima.
    std::vector<float> lo, hi;
    for (int32_t t = 0; t < 200; ++t) {
      float a = INFINITY, b = -INFINITY;
      for (int k = 0; k < 3; ++k) {
        const float v = mesh.vertices[3 * mesh.triangles[4 * t + k] + axis];
        a = std::min(a, v);
        b = std::max(b, v);
      }
      lo.push_back(a);
      hi.push_back(b);
    }
    const float A = box[axis], B = box[axis + 3];
    const float P = box[(axis + 1) % 3 + 3] - box[(axis + 1) % 3];
    const float Q = box[(axis + 2) % 3 + 3] - box[(axis + 2) % 3];
    const double d = static_cast<double>(P * Q) / static_cast<double>(P + Q);
    double best = INFINITY;
    float bestAt = 0;
    std::vector<float> positions = lo;
    positions.insert(positions.end(), hi.begin(), hi.end());
    std::sort(positions.begin(), positions.end());
    const float lowest = *std::min_element(lo.begin(), lo.end());
    for (float s : positions) {
      if (s < lowest) continue;
      int32_t L = 0, R = 0;
      for (size_t i = 0; i < lo.size(); ++i) {
        L += lo[i] < s;
        R += hi[i] > s;
      }
      const double cost = (L * ((static_cast<double>(s) - A) + d) + R * ((static_cast<double>(B) - s) + d)) *
                          static_cast<double>(P + Q);
      if (cost < best) {
        best = cost;
        bestAt = s;
      }
    }
    EXPECT_EQ(best, c.cost) << axis;
    EXPECT_EQ(bestAt, c.position) << axis;
  }
}

}  // namespace
