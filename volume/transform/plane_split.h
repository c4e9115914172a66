// Division of a volume job's destination planes among threads, shared by the
// volume remap, warp and filter drivers and the packed 32f resize. A driver reads the configured thread
// count once (PlaneSplitThreads), then runs its work through RunPlaneShares,
// which either calls the work once on the calling thread with every plane or
// opens one parallel region and gives each thread one contiguous run.
#pragma once

#include <omp.h>

#include <cstdint>

#include "core/zylcore.h"

// Jobs fork only when every destination extent is at least 16 and more than
// one thread is configured.
constexpr int32_t kPlaneSplitMinExtent = 16;

inline bool PlaneSplitForks(int32_t width, int32_t height, int32_t depth, int threads) {
  return width >= kPlaneSplitMinExtent && height >= kPlaneSplitMinExtent &&
         depth >= kPlaneSplitMinExtent && threads > 1;
}

// The configured thread count, read once per call so that the fork test, the
// team request and any per-thread buffer slices agree; below 1 counts as 1.
inline int PlaneSplitThreads() {
  const int n = ownGetNumThreads();
  return n < 1 ? 1 : n;
}

// One thread's share: thread t of a team of n does planes start .. start +
// count - 1, relative to the job's first plane.
struct PlaneShare {
  int32_t thread;
  int32_t team;
  int32_t start;
  int32_t count;
};

// Contiguous runs in thread order, depth / n planes each and the remainder to
// the last thread (depth 17 over 4: 4, 4, 4, 5). With more threads than
// planes every thread but the last gets none and the last does all of them.
inline PlaneShare PlaneShareOf(int32_t depth, int32_t n, int32_t t) {
  const int32_t per = depth / n, rem = depth - per * n;
  return PlaneShare{t, n, t * per, t == n - 1 ? per + rem : per};
}

// Byte offset of a share's slice of a bufSize-byte work buffer cut into team
// equal slices: thread * bufSize / team, rounded down, in 64-bit so that the
// product cannot wrap.
inline int64_t PlaneSliceOffset(int64_t bufSize, const PlaneShare& s) {
  return int64_t(s.thread) * bufSize / s.team;
}

// Whether the runtime lets this call open an active region (not when it runs
// inside one already and no further active level is allowed). When it does
// not, the region body runs once on the calling thread as a team of one.
inline bool PlaneSplitMayFork() { return omp_get_active_level() < omp_get_max_active_levels(); }

// Runs work(PlaneShare) over the planes of a width x height x depth job with
// the thread count the driver read. Small jobs and single-thread settings make
// no runtime call at all. The master reads the granted team size before a
// barrier, so every thread splits by the same n, possibly below the request.
template <class Work>
void RunPlaneShares(int32_t width, int32_t height, int32_t depth, int threads, Work&& work) {
  if (!PlaneSplitForks(width, height, depth, threads)) {
    work(PlaneShare{0, 1, 0, depth});
    return;
  }
  int32_t n = 1;
#pragma omp parallel num_threads(threads) if (PlaneSplitMayFork())
  {
#pragma omp master
    n = omp_get_num_threads();
#pragma omp barrier
    work(PlaneShareOf(depth, n, omp_get_thread_num()));
  }
}
