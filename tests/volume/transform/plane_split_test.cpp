// The division of destination planes among threads shared by the volume
// drivers: when a job forks, which planes each thread does, and the team of
// one when the runtime may not fork.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "volume/transform/plane_split.h"

namespace {

TEST(PlaneSplit, ForksOnlyForExtentsOfSixteenAndSeveralThreads) {
  EXPECT_TRUE(PlaneSplitForks(16, 16, 16, 2));
  EXPECT_FALSE(PlaneSplitForks(15, 100, 100, 8));
  EXPECT_FALSE(PlaneSplitForks(100, 15, 100, 8));
  EXPECT_FALSE(PlaneSplitForks(100, 100, 15, 8));
  EXPECT_FALSE(PlaneSplitForks(100, 100, 100, 1));
}

TEST(PlaneSplit, SharesAreContiguousWithTheRemainderLast) {
  const int32_t want[4][2] = {{0, 4}, {4, 4}, {8, 4}, {12, 5}};
  for (int32_t t = 0; t < 4; ++t) {
    const PlaneShare s = PlaneShareOf(17, 4, t);
    EXPECT_EQ(t, s.thread);
    EXPECT_EQ(4, s.team);
    EXPECT_EQ(want[t][0], s.start);
    EXPECT_EQ(want[t][1], s.count);
  }
  // More threads than planes: the last thread does them all from plane 0.
  for (int32_t t = 0; t < 19; ++t) EXPECT_EQ(0, PlaneShareOf(16, 20, t).count);
  EXPECT_EQ(0, PlaneShareOf(16, 20, 19).start);
  EXPECT_EQ(16, PlaneShareOf(16, 20, 19).count);
}

TEST(PlaneSplit, SliceOffsetsAreRoundedDown64BitProducts) {
  EXPECT_EQ(128 * 3, PlaneSliceOffset(512, PlaneShare{3, 4, 12, 4}));
  EXPECT_EQ(1000 / 3, PlaneSliceOffset(1000, PlaneShare{1, 3, 0, 0}));
  EXPECT_EQ(0, PlaneSliceOffset(1000, PlaneShare{0, 1, 0, 16}));
  // 16 slices of 200 MB: thread * bufSize passes 2^31 long before the last slice.
  const int64_t bufSize = int64_t(200) * 1000 * 1000 * 16;
  EXPECT_EQ(int64_t(200) * 1000 * 1000 * 15, PlaneSliceOffset(bufSize, PlaneShare{15, 16, 0, 1}));
  EXPECT_EQ(bufSize * 7 / 9, PlaneSliceOffset(bufSize, PlaneShare{7, 9, 0, 1}));
}

struct Seen {
  PlaneShare share;
  bool inParallel;
};

std::vector<Seen> SharesOf(int32_t w, int32_t h, int32_t d, int threads) {
  std::mutex m;
  std::vector<Seen> seen;
  RunPlaneShares(w, h, d, threads, [&](const PlaneShare& s) {
    std::lock_guard<std::mutex> lock(m);
    seen.push_back(Seen{s, omp_in_parallel() != 0});
  });
  return seen;
}

// Every plane is done exactly once and every share is the split rule's.
void ExpectCovers(const std::vector<Seen>& seen, int32_t depth) {
  std::vector<int> count(size_t(depth), 0);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.share.start, PlaneShareOf(depth, s.share.team, s.share.thread).start);
    EXPECT_EQ(s.share.count, PlaneShareOf(depth, s.share.team, s.share.thread).count);
    for (int32_t k = 0; k < s.share.count; ++k) ++count[size_t(s.share.start + k)];
  }
  for (int32_t k = 0; k < depth; ++k) EXPECT_EQ(1, count[size_t(k)]) << "plane " << k;
}

TEST(PlaneSplit, ACubeOfSixteenRunsInParallel) {
  const std::vector<Seen> seen = SharesOf(16, 16, 16, 4);
  ASSERT_FALSE(seen.empty());
  const int32_t team = seen[0].share.team;
  EXPECT_EQ(size_t(team), seen.size());
  EXPECT_LE(team, 4);
  for (const Seen& s : seen) EXPECT_EQ(team > 1, s.inParallel);
  ExpectCovers(seen, 16);
}

TEST(PlaneSplit, SmallJobsRunOnceOnTheCallingThread) {
  for (const auto& size : {std::vector<int32_t>{15, 100, 100}, {100, 15, 100}, {100, 100, 15}}) {
    const std::vector<Seen> seen = SharesOf(size[0], size[1], size[2], 8);
    ASSERT_EQ(1u, seen.size());
    EXPECT_FALSE(seen[0].inParallel);
    EXPECT_EQ(0, seen[0].share.start);
    EXPECT_EQ(size[2], seen[0].share.count);
  }
  const std::vector<Seen> one = SharesOf(100, 100, 100, 1);
  ASSERT_EQ(1u, one.size());
  EXPECT_FALSE(one[0].inParallel);
}

TEST(PlaneSplit, DepthSeventeenOverFourThreads) {
  const std::vector<Seen> seen = SharesOf(16, 16, 17, 4);
  ExpectCovers(seen, 17);
  if (!seen.empty() && seen[0].share.team == 4) {
    for (const Seen& s : seen) EXPECT_EQ(s.share.thread == 3 ? 5 : 4, s.share.count);
  }
}

// Inside an active region with no further active level allowed the body runs
// as a team of one with every plane.
TEST(PlaneSplit, DeclinedForkRunsAsATeamOfOne) {
  const int levels = omp_get_max_active_levels();
  omp_set_max_active_levels(1);
  std::vector<std::vector<Seen>> got(2);
#pragma omp parallel num_threads(2)
  got[size_t(omp_get_thread_num())] = SharesOf(20, 20, 20, 4);
  omp_set_max_active_levels(levels);
  for (const auto& seen : got) {
    if (seen.empty()) continue;  // the runtime may grant the outer region one thread
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(1, seen[0].share.team);
    EXPECT_EQ(0, seen[0].share.start);
    EXPECT_EQ(20, seen[0].share.count);
  }
}

}  // namespace
