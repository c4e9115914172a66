// SSE2 volume warp row kernels, one voxel at a time with vector forms: the
// position is carried in double lanes (each coordinate in both lanes of its
// own register, so every addition is the scalar one), each axis is tested
// against both bounds in one two-lane comparison, trilinear reads its eight
// voxels as four pairs of neighbours and blends the four rows along x in four
// lanes, tricubic forms each axis's four weights in one vector and sums the
// interior through the four-lane path. Nothing is read for an outside voxel.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "volume/transform/tricubic_core_sse2.h"
#include "volume/transform/volume_sse2.h"
#include "volume/transform/warp_rows.h"

namespace {

using volume_sse2::Blend;
using volume_sse2::GatherPairs;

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

// ---- Trilinear -------------------------------------------------------------

template <class T>
static inline T LinearValue(__m128 v) {
  if constexpr (std::is_same_v<T, float>)
    return _mm_cvtss_f32(v);
  else
    return T(_mm_cvtss_si32(v));  // ties to even, within the type's range
}

// The SSE2 row leaves boxes one voxel wide in x to the scalar row, so the x
// neighbour is always the next element here.
template <class T>
class VoxelSampler<T, WarpTrilinear> {
 public:
  VoxelSampler(const T* const* planes, int32_t step, const WarpRowBox& b)
      : planes_(planes), step_(step), n_(WarpTrilinear::Neighbours(b, step)), box_(b) {}

  T operator()(__m128d x, __m128d y, __m128d z) const {
    const int32_t ix = Corner(x, box_.x0, box_.x1), iy = Corner(y, box_.y0, box_.y1),
                  iz = Corner(z, box_.z0, box_.z1);
    const T* a = VoxelRow(planes_, step_, iy, iz) + ix;  // rows (z, y) and (z + 1, y)
    const T* b = VoxelRow(planes_, step_, iy, iz + n_.nz) + ix;
    const T* rows[4] = {a, b, a + n_.ny, b + n_.ny};
    __m128 v0, v1;
    GatherPairs(rows, v0, v1);
    const __m128 one = _mm_set1_ps(1.0f);  // fc1
    const __m128 fx = _mm_set1_ps(Fraction(x, ix)), gx = _mm_sub_ps(one, fx);
    const __m128 fy = _mm_set1_ps(Fraction(y, iy)), gy = _mm_sub_ps(one, fy);
    const __m128 fz = _mm_set_ss(Fraction(z, iz)), gz = _mm_sub_ss(one, fz);
    const __m128 r = Blend(v0, gx, v1, fx);                  // r00, r10, r01, r11
    const __m128 p = Blend(r, gy, _mm_movehl_ps(r, r), fy);  // p0, p1
    const __m128 p1 = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    return LinearValue<T>(_mm_add_ss(_mm_mul_ss(p, gz), _mm_mul_ss(p1, fz)));
  }

 private:
  static int32_t Corner(__m128d c, int32_t b0, int32_t b1) {
    const int32_t i = Truncate(c);
    return i == b1 && b0 != b1 ? b1 - 1 : i;
  }

  const T* const* planes_;
  int32_t step_;
  TrilinearNeighbours n_;
  WarpRowBox box_;
};

// ---- Tricubic --------------------------------------------------------------

template <class T, const TricubicTable& Table>
class VoxelSampler<T, WarpTricubic<Table>> {
 public:
  VoxelSampler(const T* const* planes, int32_t step, const WarpRowBox& b)
      : planes_(planes), step_(step), x1_(b.x1), y1_(b.y1), z1_(b.z1) {}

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
  const __m128d bx = _mm_setr_pd(box.dx0, box.dx1), by = _mm_setr_pd(box.dy0, box.dy1),
                bz = _mm_setr_pd(box.dz0, box.dz1);
  const __m128d sx = _mm_set1_pd(dxs), sy = _mm_set1_pd(dys), sz = _mm_set1_pd(dzs);
  __m128d cx = _mm_set1_pd(xs), cy = _mm_set1_pd(ys), cz = _mm_set1_pd(zs);
  const VoxelSampler<T, Family> sample(pSrc, srcStep, box);
  for (int32_t x = dx0;; ++x) {
    if (Inside(cx, cy, cz, bx, by, bz)) dstRow[x] = sample(cx, cy, cz);
    if (x == dx1) break;  // dx1 may be INT32_MAX
    cx = _mm_add_pd(cx, sx), cy = _mm_add_pd(cy, sy), cz = _mm_add_pd(cz, sz);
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
