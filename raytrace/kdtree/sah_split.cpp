// Best-split search of the surface-area-heuristic build: per-axis sweeps over
// sorted patch extents, the radix sort for long lists, and the threaded search
// of large nodes.
#include <emmintrin.h>
#include <omp.h>

#include <cstdint>
#include <limits>

#include "frame/signal.h"
#include "raytrace/kdtree/sah_build.h"

namespace {

constexpr uint32_t kRadixSortAbove = 320;    // shorter lists go to the quicksort
constexpr double kEmptySpaceFactor = 0.7f;   // empty-space and boundary cuts: the float 0.7, widened
constexpr double kFlatProduct = 1e-9;        // P * Q below this: no face term

// The best candidate of one sweep, cost not yet scaled by P + Q.
struct SweepBest {
  double cost = std::numeric_limits<double>::infinity();
  float position = 0.0f;
  int32_t left = 0;
  int32_t right = 0;
  int32_t flag = 1;
  bool found = false;
};

// A later candidate replaces the best only when strictly cheaper (so a NaN
// cost never does).
inline void Offer(SweepBest* best, double cost, float position, int32_t left, int32_t right,
                  int32_t flag) {
  if (!(cost < best->cost)) return;
  *best = SweepBest{cost, position, left, right, flag, true};
}

// Counts enter the costs as floats, widened.
inline double Count(int32_t n) { return static_cast<double>(static_cast<float>(n)); }

// A length x - y: in double on the calling thread's path, in float in the threads.
template <class Real>
inline double Len(float x, float y) {
  return static_cast<double>(static_cast<Real>(x) - static_cast<Real>(y));
}

template <class Real>
inline float Gap(float a, float b);
template <>
inline float Gap<double>(float a, float b) {
  return static_cast<float>(0.1 * (static_cast<double>(b) - static_cast<double>(a)));
}
template <>
inline float Gap<float>(float a, float b) {
  return 0.1f * (b - a);
}

// Face term d = P Q / (P + Q): product and sum in float, quotient in double.
inline double FaceTerm(float p, float q) {
  const float product = p * q;
  const float sum = p + q;
  if (static_cast<double>(product) < kFlatProduct) return 0.0;
  return static_cast<double>(product) / static_cast<double>(sum);
}

template <class Real>
inline double SplitCost(int32_t left, int32_t right, float s, float a, float b, double d) {
  return Count(left) * (Len<Real>(s, a) + d) + Count(right) * (Len<Real>(b, s) + d);
}

// Empty-space cut: a cut off at least a tenth of the interval, lower side first;
// the upper one replaces it only when strictly cheaper. True when one exists.
template <class Real>
bool EmptySpaceCut(const float* mins, const float* maxs, const float* pl, int32_t n, int32_t m,
                   float a, float b, double d, SweepBest* best) {
  float low = n > 0 ? mins[0] : a;
  float high = n > 0 ? maxs[n - 1] : b;
  if (m > 0) {
    if (pl[0] < low) low = pl[0];
    if (pl[m - 1] > high) high = pl[m - 1];
  }
  const int32_t all = n + m;
  const double gap = Gap<Real>(a, b);
  SweepBest cut;
  if (Len<Real>(low, a) > gap) {
    cut = SweepBest{Count(all) * (Len<Real>(b, low) + d), low, 0, all, 1, true};
  }
  if (Len<Real>(b, high) > gap) {
    const double cost = Count(all) * (Len<Real>(high, a) + d);
    if (!cut.found || cost < cut.cost) cut = SweepBest{cost, high, all, 0, 0, true};
  }
  if (!cut.found) return false;
  cut.cost *= kEmptySpaceFactor;
  *best = cut;
  return true;
}

// The sweep over the distinct positions of minima, maxima and in-plane
// positions, from the smallest until no maximum lies above the position. At
// position o a patch counts on the first side when its minimum (or in-plane
// position) is below o and on the second when its maximum (or in-plane
// position) is above o; in-plane patches at o go to the second side with
// flag 1 and to the first with flag 0. Once no in-plane position lies ahead,
// candidates keep the flag of the best so far.
template <class Real>
void Sweep(const float* mins, const float* maxs, const float* pl, int32_t n, int32_t m, float a,
           float b, double d, SweepBest* best) {
  const int32_t all = n + m;
  if (m > 0 && pl[0] == a) {  // in-plane patches in the lower face: a flat first child
    int32_t k = 1;
    while (k < m && pl[k] == a) ++k;
    const double cost = Count(k) * (Len<Real>(pl[0], a) + d) + Count(all - k) * (Len<Real>(b, pl[0]) + d);
    Offer(best, cost * kEmptySpaceFactor, a, k, all - k, 0);
  }
  if (m > 0 && pl[m - 1] == b) {  // and in the upper face: a flat second child
    int32_t k = 1;
    while (k < m && pl[m - 1 - k] == b) ++k;
    const double cost =
        Count(all - k) * (Len<Real>(pl[m - 1], a) + d) + Count(k) * (Len<Real>(b, pl[m - 1]) + d);
    Offer(best, cost * kEmptySpaceFactor, b, all - k, k, 1);
  }

  float o;
  if (n == 0) {
    o = pl[0];
  } else if (m == 0) {
    o = mins[0];
  } else {
    o = pl[0] < mins[0] ? pl[0] : mins[0];
  }
  int32_t left = 0, right = all;
  int32_t iMin = 0, iMax = 0, iPl = 0;  // entries at or below the previous position
  bool inPlaneAhead = m > 0;
  // Every round moves to a strictly larger position taken from the arrays, so
  // the sweep ends also on NaN input.
  for (;;) {
    const int32_t flag = (!inPlaneAhead && best->found) ? best->flag : 1;
    Offer(best, SplitCost<Real>(left, right, o, a, b, d), o, left, right, flag);
    int32_t k = 0;
    while (iPl + k < m && pl[iPl + k] == o) ++k;
    if (k > 0) Offer(best, SplitCost<Real>(left + k, right - k, o, a, b, d), o, left + k, right - k, 0);

    while (iMin < n && mins[iMin] <= o) ++iMin;
    while (iMax < n && maxs[iMax] <= o) ++iMax;
    while (iPl < m && pl[iPl] <= o) ++iPl;
    if (iMax == n) break;  // no maximum above the position
    inPlaneAhead = iPl < m;
    float next = maxs[iMax];
    if (iMin < n && mins[iMin] < next) next = mins[iMin];
    if (inPlaneAhead && pl[iPl] < next) next = pl[iPl];
    if (!(next > o)) break;
    int32_t maxAtOrBelow = iMax;
    while (maxAtOrBelow < n && maxs[maxAtOrBelow] <= next) ++maxAtOrBelow;
    left = iMin + iPl;
    right = all - iPl - maxAtOrBelow;
    o = next;
  }
}

// Sorts the minima or maxima of one axis: the result of the quicksort up to
// 320 values and of the radix sort beyond, from the faster sorts.
void SortExtents(float* values, float* tmp, int32_t n) {
  if (static_cast<uint32_t>(n) <= kRadixSortAbove) {
    SAHSortLikeQuicksort(values, tmp, n);
  } else {
    SAHSortByKey(values, tmp, n);
  }
}

}  // namespace

template <class Real>
void localLeftRightSearch(const float* mins, const float* maxs, const float* pl, int32_t n,
                          int32_t m, float a, float b, float p, float q, double* cost,
                          float* position, int32_t* left, int32_t* right, int32_t* flag) {
  const double d = FaceTerm(p, q);
  SweepBest best;
  if (!EmptySpaceCut<Real>(mins, maxs, pl, n, m, a, b, d, &best)) {
    Sweep<Real>(mins, maxs, pl, n, m, a, b, d, &best);
  }
  *cost = best.cost * static_cast<double>(p + q);
  *position = best.position;
  *left = best.left;
  *right = best.right;
  *flag = best.flag;
}

template <class Real>
void localLeftRightSearch_NS(const float* mins, const float* maxs, int32_t n, float a, float b,
                             float p, float q, double* cost, float* position, int32_t* left,
                             int32_t* right) {
  const double d = FaceTerm(p, q);
  SweepBest best;
  if (!EmptySpaceCut<Real>(mins, maxs, nullptr, n, 0, a, b, d, &best)) {
    Sweep<Real>(mins, maxs, nullptr, n, 0, a, b, d, &best);
  }
  *cost = best.cost * static_cast<double>(p + q);
  *position = best.position;
  *left = best.left;
  *right = best.right;
}

template void localLeftRightSearch<double>(const float*, const float*, const float*, int32_t,
                                           int32_t, float, float, float, float, double*, float*,
                                           int32_t*, int32_t*, int32_t*);
template void localLeftRightSearch<float>(const float*, const float*, const float*, int32_t,
                                          int32_t, float, float, float, float, double*, float*,
                                          int32_t*, int32_t*, int32_t*);
template void localLeftRightSearch_NS<double>(const float*, const float*, int32_t, float, float,
                                              float, float, double*, float*, int32_t*, int32_t*);
template void localLeftRightSearch_NS<float>(const float*, const float*, int32_t, float, float,
                                             float, float, double*, float*, int32_t*, int32_t*);

namespace {

constexpr uint32_t kNegZeroKey = 0x7FFFFFFFu, kPosZeroKey = 0x80000000u;

// The float bits of four keys (SAHValueOf on each), with lanes set where a
// key is -0.0 and where it is +0.0.
static inline __m128i ValuesOfKeys4(const SAHEvent* e, __m128i* negZero, __m128i* posZero) {
  const __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e)));
  const __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 2)));
  const __m128i k = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
  *negZero = _mm_or_si128(*negZero, _mm_cmpeq_epi32(k, _mm_set1_epi32(static_cast<int32_t>(kNegZeroKey))));
  *posZero = _mm_or_si128(*posZero, _mm_cmpeq_epi32(k, _mm_set1_epi32(static_cast<int32_t>(kPosZeroKey))));
  // Keys with the top bit set lose it; the others are inverted.
  const __m128i flip = _mm_or_si128(_mm_xor_si128(_mm_srai_epi32(k, 31), _mm_set1_epi32(-1)),
                                    _mm_set1_epi32(static_cast<int32_t>(kPosZeroKey)));
  return _mm_xor_si128(k, flip);
}

// Values of a sorted key list; false when the list holds a NaN or both -0.0
// and +0.0, the lists whose order out of the quicksort depends on the input
// order.
bool CopyValues(const SAHEvent* e, int32_t n, float* out) {
  __m128i negZero4 = _mm_setzero_si128(), posZero4 = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), ValuesOfKeys4(e + i, &negZero4, &posZero4));
  }
  bool negZero = _mm_movemask_epi8(negZero4) != 0, posZero = _mm_movemask_epi8(posZero4) != 0;
  for (; i < n; ++i) {
    const uint32_t k = e[i].key;
    negZero |= k == kNegZeroKey;
    posZero |= k == kPosZeroKey;
    out[i] = SAHValueOf(k);
  }
  const bool nan = n > 0 && (e[0].key < 0x007FFFFFu || e[n - 1].key > 0xFF800000u);
  return !nan && !(negZero && posZero);
}

// The sorted lists of one axis from a node's event block: the radix sort's
// order is the key order, and the quicksort's too except for the lists that
// CopyValues refuses, which are then gathered and sorted again.
bool CopyLists(const SAHBuildContext& ctx, const SAHEventBlock& b, int32_t count, int axis,
               float* mins, float* maxs, float* pl, int32_t* n, int32_t* m) {
  const SAHEvent* e = ctx.events.base + b.offset + int64_t{2} * count * axis;
  *m = b.flat[axis];
  *n = count - *m;
  const bool quicksorted = static_cast<uint32_t>(*n) <= kRadixSortAbove;
  const bool minsOk = CopyValues(e, *n, mins) || !quicksorted;
  const bool maxsOk = CopyValues(e + *n, *n, maxs) || !quicksorted;
  const bool plOk = CopyValues(e + 2 * *n, *m, pl);
  return minsOk && maxsOk && plOk;
}

}  // namespace

template <class Real>
void SAHSearchAxis(const SAHBuildContext& ctx, const SAHPatch* patches, int32_t count,
                   const float box[6], int axis, float* const arrays[4], SAHSplitCandidate* out,
                   const SAHEventBlock* events) {
  float* mins = arrays[0];
  float* maxs = arrays[1];
  float* pl = arrays[2];
  int32_t n = 0, m = 0;
  if (!events || events->offset < 0 ||
      !CopyLists(ctx, *events, count, axis, mins, maxs, pl, &n, &m)) {
    n = m = 0;
    for (int32_t i = 0; i < count; ++i) {
      float lo, hi;
      SAHPatchExtent(ctx, patches[i], axis, &lo, &hi);
      if (lo == hi) {
        pl[m++] = lo;
      } else {
        mins[n] = lo;
        maxs[n++] = hi;
      }
    }
    SortExtents(mins, arrays[3], n);
    SortExtents(maxs, arrays[3], n);
    SAHSortLikeQuicksort(pl, arrays[3], m);
  }

  const float a = box[axis], b = box[axis + 3];
  const int u = axis == 0 ? 1 : 0;
  const int v = axis == 2 ? 1 : 2;
  const float p = box[u + 3] - box[u];
  const float q = box[v + 3] - box[v];
  if (m == 0) {
    localLeftRightSearch_NS<Real>(mins, maxs, n, a, b, p, q, &out->cost, &out->position,
                                  &out->left, &out->right);
    out->flag = 1;
  } else {
    localLeftRightSearch<Real>(mins, maxs, pl, n, m, a, b, p, q, &out->cost, &out->position,
                               &out->left, &out->right, &out->flag);
  }
}

template void SAHSearchAxis<double>(const SAHBuildContext&, const SAHPatch*, int32_t,
                                    const float[6], int, float* const[4], SAHSplitCandidate*,
                                    const SAHEventBlock*);
template void SAHSearchAxis<float>(const SAHBuildContext&, const SAHPatch*, int32_t,
                                   const float[6], int, float* const[4], SAHSplitCandidate*,
                                   const SAHEventBlock*);

double SAHThreshold(float k, double leafCost) {
  const double product = static_cast<double>(k) * leafCost;
  const double floor = static_cast<double>(kFlatExtent);
  if (product != product) return product;
  return product > floor ? product : floor;
}

int SAHSearchedAxes(const float box[6], int axes[3]) {
  bool wide[3];
  for (int k = 0; k < 3; ++k) wide[k] = box[k + 3] - box[k] > kFlatExtent;  // NaN: flat
  int searched = 0;
  for (int k = 0; k < 3; ++k) {
    if (wide[k] && (wide[(k + 1) % 3] || wide[(k + 2) % 3])) axes[searched++] = k;
  }
  return searched;
}

bool SAHChooseSplit(const SAHSplitCandidate cand[3], int32_t n, double leafCost,
                    double threshold, SAHSplitCandidate* chosen) {
  const double c0 = cand[0].cost, c1 = cand[1].cost, c2 = cand[2].cost;
  int axis;
  if (c1 <= c0) {
    axis = c1 < c2 ? 1 : 2;
  } else {
    axis = c2 <= c0 ? 2 : 0;
  }
  if (!(static_cast<double>(n) * (leafCost - cand[axis].cost) > threshold)) return false;
  *chosen = cand[axis];
  chosen->axis = axis;
  return true;
}

void localFindBestSplitSortSearch_MT(SAHSplitCandidate* result, const float box[6],
                                     const SAHPatch* patches, int32_t n,
                                     const SAHBuildContext& ctx, float k,
                                     const SAHEventBlock* events) {
  const double leafCost = result->cost;
  const double threshold = SAHThreshold(k, leafCost);
  SAHSplitCandidate cand[3];
  for (SAHSplitCandidate& c : cand) c = SAHSplitCandidate{leafCost, 0.0f, -1, 0, 0, 1};
  int axes[3];
  const int searched = SAHSearchedAxes(box, axes);
  if (searched >= 2) {
    // One thread per searched axis, each with its own four arrays and its own
    // record; a num_threads clause leaves the caller's setting alone. Without
    // a fork the same loop runs on this thread with the same arithmetic.
#pragma omp parallel for num_threads(searched) schedule(static, 1)
    for (int i = 0; i < searched; ++i) {
      const int axis = axes[i];
      float* const arrays[4] = {ctx.scratch[4 * axis], ctx.scratch[4 * axis + 1],
                                ctx.scratch[4 * axis + 2], ctx.scratch[4 * axis + 3]};
      SAHSearchAxis<float>(ctx, patches, n, box, axis, arrays, &cand[axis], events);
    }
  }
  SAHSplitCandidate chosen;
  if (SAHChooseSplit(cand, n, leafCost, threshold, &chosen)) {
    *result = chosen;
  } else {
    result->axis = -1;
  }
}
