// SSE2 volume warp row kernels. The position is carried in double and
// stepped by one addition per axis and column, as in the scalar rows. Nearest
// and tricubic go one voxel at a time: each coordinate sits in both lanes of
// its own register, each axis is tested against both bounds in one two-lane
// comparison, tricubic forms each axis's four weights in one vector and sums
// the interior through the four-lane path. Trilinear goes four columns at a
// time: the four positions are tested in double lanes, split into integer
// parts (from the doubles) and single-precision positions, and the shared
// four-lane blend reads each lane's eight voxels as four pairs of neighbours.
// Lanes outside the box are moved to its lower corner before any index is
// formed and are not stored; columns after the last group go to the scalar
// row.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "volume/transform/tricubic_core_sse2.h"
#include "volume/transform/trilinear_core_sse2.h"
#include "volume/transform/volume_sse2.h"
#include "volume/transform/warp_rows.h"

namespace {

// Lane 0: lo <= c, lane 1: c <= hi; c in both lanes of its register, bounds
// (lo, hi). A NaN compares false in both.
static inline __m128d AxisWithin(__m128d c, __m128d bounds) {
  return _mm_cmple_pd(_mm_move_sd(c, bounds), _mm_move_sd(bounds, c));
}

static inline bool Inside(__m128d x, __m128d y, __m128d z, __m128d bx, __m128d by, __m128d bz) {
  const __m128d m = _mm_and_pd(_mm_and_pd(AxisWithin(x, bx), AxisWithin(y, by)), AxisWithin(z, bz));
  return _mm_movemask_pd(m) == 3;
}

static inline int32_t Nearest(__m128d c) { return _mm_cvtsd_si32(c); }    // ties to even
static inline int32_t Truncate(__m128d c) { return _mm_cvttsd_si32(c); }  // not negative inside

// float(c) - i in single precision.
static inline float Fraction(__m128d c, int32_t i) {
  return _mm_cvtss_f32(
      _mm_sub_ss(_mm_cvtsd_ss(_mm_setzero_ps(), c), _mm_cvtsi32_ss(_mm_setzero_ps(), i)));
}

// What a row's voxels share, built once per row.
template <class T, class Family>
class VoxelSampler;

template <class T>
class VoxelSampler<T, WarpNearest> {
 public:
  VoxelSampler(const T* const* planes, int32_t step, const WarpRowBox&)
      : planes_(planes), step_(step) {}
  T operator()(__m128d x, __m128d y, __m128d z) const {
    return CopySample(VoxelRow(planes_, step_, Nearest(y), Nearest(z)) + Nearest(x));
  }

 private:
  const T* const* planes_;
  int32_t step_;
};

// ---- Trilinear, four columns at a time ---------------------------------------

struct BoundsPd {
  __m128d x0, x1, y0, y1, z0, z1;
  explicit BoundsPd(const WarpRowBox& b)
      : x0(_mm_set1_pd(b.dx0)),
        x1(_mm_set1_pd(b.dx1)),
        y0(_mm_set1_pd(b.dy0)),
        y1(_mm_set1_pd(b.dy1)),
        z0(_mm_set1_pd(b.dz0)),
        z1(_mm_set1_pd(b.dz1)) {}
};

static inline __m128d PairWithin(__m128d c, __m128d lo, __m128d hi) {
  return _mm_and_pd(_mm_cmple_pd(lo, c), _mm_cmple_pd(c, hi));  // NaN: false
}

// Four lanes of one axis from two pairs of doubles: integer parts truncated
// from the doubles, positions rounded to single precision; lanes outside
// (mask clear) take the lower bound.
struct Axis4 {
  __m128i i;
  __m128 c;
};
static inline Axis4 SplitAxis(__m128d c01, __m128d c23, __m128 inside, int32_t lower) {
  const __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(c01), _mm_cvttpd_epi32(c23));
  const __m128 c = _mm_movelh_ps(_mm_cvtpd_ps(c01), _mm_cvtpd_ps(c23));
  const __m128i mask = _mm_castps_si128(inside);
  return Axis4{_mm_or_si128(_mm_and_si128(mask, i), _mm_andnot_si128(mask, _mm_set1_epi32(lower))),
               volume_sse2::Select(inside, c, _mm_set1_ps(float(lower)))};
}

template <class T>
void TrilinearGroups(const T* const* pSrc, T* dstRow, int32_t srcStep, const WarpRowBox& box,
                     int32_t dx0, int32_t dx1, double xs, double ys, double zs, double dxs,
                     double dys, double dzs) {
  const TrilinearGroupSse2<T> blend(pSrc, srcStep, WarpTrilinear::Neighbours(box, srcStep));
  const __m128i maxX = TrilinearCornerLimit(box.x0, box.x1),
                maxY = TrilinearCornerLimit(box.y0, box.y1),
                maxZ = TrilinearCornerLimit(box.z0, box.z1);
  const BoundsPd b(box);
  double cx = xs, cy = ys, cz = zs;
  int64_t x = dx0;
  for (; x + 3 <= dx1; x += 4) {
    alignas(16) double px[4], py[4], pz[4];
    for (int l = 0; l < 4; ++l) {
      px[l] = cx, py[l] = cy, pz[l] = cz;
      cx += dxs, cy += dys, cz += dzs;
    }
    const __m128d x01 = _mm_load_pd(px), x23 = _mm_load_pd(px + 2);
    const __m128d y01 = _mm_load_pd(py), y23 = _mm_load_pd(py + 2);
    const __m128d z01 = _mm_load_pd(pz), z23 = _mm_load_pd(pz + 2);
    const __m128d m01 =
        _mm_and_pd(_mm_and_pd(PairWithin(x01, b.x0, b.x1), PairWithin(y01, b.y0, b.y1)),
                   PairWithin(z01, b.z0, b.z1));
    const __m128d m23 =
        _mm_and_pd(_mm_and_pd(PairWithin(x23, b.x0, b.x1), PairWithin(y23, b.y0, b.y1)),
                   PairWithin(z23, b.z0, b.z1));
    const int inside = _mm_movemask_pd(m01) | _mm_movemask_pd(m23) << 2;
    if (inside == 0) continue;
    const __m128 m =
        _mm_shuffle_ps(_mm_castpd_ps(m01), _mm_castpd_ps(m23), _MM_SHUFFLE(2, 0, 2, 0));
    const Axis4 ax = SplitAxis(x01, x23, m, box.x0), ay = SplitAxis(y01, y23, m, box.y0),
                az = SplitAxis(z01, z23, m, box.z0);
    StoreTrilinearLanes(inside,
                        blend(volume_sse2::MinEpi32(ax.i, maxX), volume_sse2::MinEpi32(ay.i, maxY),
                              volume_sse2::MinEpi32(az.i, maxZ), ax.c, ay.c, az.c),
                        dstRow + x);
  }
  if (x <= dx1)
    WarpRow<T, WarpTrilinear>(pSrc, dstRow, srcStep, box.x0, box.x1, box.y0, box.y1, box.z0, box.z1,
                              int32_t(x), dx1, cx, cy, cz, dxs, dys, dzs);
}

// ---- Tricubic --------------------------------------------------------------

// How far ahead of the current column the tricubic rows ask for the cache
// lines of their taps: memory latency, not arithmetic, bounds rotated warps.
constexpr double kPrefetchColumns = 6.0;

static inline int32_t ClampIndex(int32_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

template <class T, const TricubicTable& Table>
class VoxelSampler<T, WarpTricubic<Table>> {
 public:
  VoxelSampler(const T* const* planes, int32_t step, const WarpRowBox& b)
      : planes_(planes), step_(step), x1_(b.x1), y1_(b.y1), z1_(b.z1) {}

  // Asks for the 64 taps' cache lines of a position some columns ahead,
  // held inside the box; nothing is read.
  void Prefetch(__m128d x, __m128d y, __m128d z) const {
    const int32_t ix = ClampIndex(Truncate(x), 1, x1_), iy = Truncate(y), iz = Truncate(z);
    for (int k = -1; k <= 2; ++k) {
      const T* plane = planes_[ClampIndex(iz + k, 0, z1_)] + (ix - 1);
      for (int r = -1; r <= 2; ++r)
        _mm_prefetch(
            reinterpret_cast<const char*>(plane + ptrdiff_t(ClampIndex(iy + r, 0, y1_)) * step_),
            _MM_HINT_T0);
    }
  }

  T operator()(__m128d x, __m128d y, __m128d z) const {
    const int32_t ix = Truncate(x), iy = Truncate(y), iz = Truncate(z);
    return tricubic_sse2::Sample(Table, planes_, step_, ix, Fraction(x, ix), iy, Fraction(y, iy),
                                 iz, Fraction(z, iz), x1_, y1_, z1_);
  }

 private:
  const T* const* planes_;
  int32_t step_;
  int32_t x1_, y1_, z1_;
};

}  // namespace

template <class T, class Family>
void WarpRowSse2(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t sx0, int32_t sx1,
                 int32_t sy0, int32_t sy1, int32_t sz0, int32_t sz1, int32_t dx0, int32_t dx1,
                 double xs, double ys, double zs, double dxs, double dys, double dzs) {
  // Pair loads would read the neighbour of a one-voxel-wide x range.
  if (std::is_same_v<Family, WarpTrilinear> && sx0 == sx1) {
    WarpRow<T, Family>(pSrc, dstRow, srcStep, sx0, sx1, sy0, sy1, sz0, sz1, dx0, dx1, xs, ys, zs,
                       dxs, dys, dzs);
    return;
  }
  if (dx0 > dx1) return;
  const WarpRowBox box(sx0, sx1, sy0, sy1, sz0, sz1);
  if constexpr (std::is_same_v<Family, WarpTrilinear>) {
    TrilinearGroups(pSrc, dstRow, srcStep, box, dx0, dx1, xs, ys, zs, dxs, dys, dzs);
  } else {
    const __m128d bx = _mm_setr_pd(box.dx0, box.dx1), by = _mm_setr_pd(box.dy0, box.dy1),
                  bz = _mm_setr_pd(box.dz0, box.dz1);
    const __m128d sx = _mm_set1_pd(dxs), sy = _mm_set1_pd(dys), sz = _mm_set1_pd(dzs);
    __m128d cx = _mm_set1_pd(xs), cy = _mm_set1_pd(ys), cz = _mm_set1_pd(zs);
    const VoxelSampler<T, Family> sample(pSrc, srcStep, box);
    const __m128d ahead = _mm_set1_pd(kPrefetchColumns);
    const __m128d ax = _mm_mul_pd(sx, ahead), ay = _mm_mul_pd(sy, ahead),
                  az = _mm_mul_pd(sz, ahead);
    for (int32_t x = dx0;; ++x) {
      if constexpr (!std::is_same_v<Family, WarpNearest>) {
        const __m128d px = _mm_min_pd(_mm_max_pd(_mm_add_pd(cx, ax), bx), _mm_unpackhi_pd(bx, bx));
        const __m128d py = _mm_min_pd(_mm_max_pd(_mm_add_pd(cy, ay), by), _mm_unpackhi_pd(by, by));
        const __m128d pz = _mm_min_pd(_mm_max_pd(_mm_add_pd(cz, az), bz), _mm_unpackhi_pd(bz, bz));
        sample.Prefetch(px, py, pz);
      }
      if (Inside(cx, cy, cz, bx, by, bz)) dstRow[x] = sample(cx, cy, cz);
      if (x == dx1) break;  // dx1 may be INT32_MAX
      cx = _mm_add_pd(cx, sx), cy = _mm_add_pd(cy, sy), cz = _mm_add_pd(cz, sz);
    }
  }
}

template WarpRowSignature<uint8_t> WarpRowSse2<uint8_t, WarpNearest>;
template WarpRowSignature<uint8_t> WarpRowSse2<uint8_t, WarpTrilinear>;
template WarpRowSignature<uint8_t> WarpRowSse2<uint8_t, WarpTricubicC0>;
template WarpRowSignature<uint8_t> WarpRowSse2<uint8_t, WarpTricubicC1>;
template WarpRowSignature<uint8_t> WarpRowSse2<uint8_t, WarpTricubicC2>;
template WarpRowSignature<uint8_t> WarpRowSse2<uint8_t, WarpTricubicC3>;
template WarpRowSignature<uint16_t> WarpRowSse2<uint16_t, WarpNearest>;
template WarpRowSignature<uint16_t> WarpRowSse2<uint16_t, WarpTrilinear>;
template WarpRowSignature<uint16_t> WarpRowSse2<uint16_t, WarpTricubicC0>;
template WarpRowSignature<uint16_t> WarpRowSse2<uint16_t, WarpTricubicC1>;
template WarpRowSignature<uint16_t> WarpRowSse2<uint16_t, WarpTricubicC2>;
template WarpRowSignature<uint16_t> WarpRowSse2<uint16_t, WarpTricubicC3>;
template WarpRowSignature<float> WarpRowSse2<float, WarpNearest>;
template WarpRowSignature<float> WarpRowSse2<float, WarpTrilinear>;
template WarpRowSignature<float> WarpRowSse2<float, WarpTricubicC0>;
template WarpRowSignature<float> WarpRowSse2<float, WarpTricubicC1>;
template WarpRowSignature<float> WarpRowSse2<float, WarpTricubicC2>;
template WarpRowSignature<float> WarpRowSse2<float, WarpTricubicC3>;
