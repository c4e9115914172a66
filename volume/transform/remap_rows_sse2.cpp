// SSE2 volume remap row kernels. Four voxels at a time: the inside test, the
// integer parts and the fractions of a group are formed in four lanes; then
// each family samples the lanes inside the box (trilinear: eight voxels per
// lane as four pairs of neighbours, blended in four lanes; tricubic: one voxel
// at a time with the vector weights and interior sum). Voxels after the last
// full group go to the scalar twin. Lanes outside the box are moved to the
// box's lower corner before any index is formed, so no lane addresses a voxel
// outside the volume, and only lanes inside the box are stored.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "volume/transform/remap_rows.h"
#include "volume/transform/tricubic_core_sse2.h"
#include "volume/transform/trilinear_core_sse2.h"
#include "volume/transform/volume_sse2.h"

namespace {

using volume_sse2::Lanes32;
using volume_sse2::LanesF;
using volume_sse2::ToLanes;

struct BoundsSse2 {
  __m128 x0, x1, y0, y1, z0, z1;
  explicit BoundsSse2(const RemapRowBox& b)
      : x0(_mm_set1_ps(b.fx0)),
        x1(_mm_set1_ps(b.fx1)),
        y0(_mm_set1_ps(b.fy0)),
        y1(_mm_set1_ps(b.fy1)),
        z0(_mm_set1_ps(b.fz0)),
        z1(_mm_set1_ps(b.fz1)) {}
};

// Four map positions, lanes outside the box moved to its lower corner.
struct Group4 {
  __m128 x, y, z;
  int inside;  // bit L set: lane L lies inside the box
};

static inline __m128 WithinLanes(__m128 c, __m128 lo, __m128 hi) {
  return _mm_and_ps(_mm_cmple_ps(lo, c), _mm_cmple_ps(c, hi));  // NaN: false
}

static inline Group4 LoadGroup(const float* xr, const float* yr, const float* zr,
                               const BoundsSse2& b) {
  const __m128 x = _mm_loadu_ps(xr), y = _mm_loadu_ps(yr), z = _mm_loadu_ps(zr);
  const __m128 m = _mm_and_ps(_mm_and_ps(WithinLanes(x, b.x0, b.x1), WithinLanes(y, b.y0, b.y1)),
                              WithinLanes(z, b.z0, b.z1));
  const int inside = _mm_movemask_ps(m);
  if (inside == 0xF) return Group4{x, y, z, inside};
  return Group4{volume_sse2::Select(m, x, b.x0), volume_sse2::Select(m, y, b.y0),
                volume_sse2::Select(m, z, b.z0), inside};
}

static inline bool LaneInside(const Group4& g, int lane) { return (g.inside >> lane) & 1; }

// One sampler per family, built once per row: it holds what the row's groups
// share and samples the lanes of a group that lie inside the box.
template <class T, class Family>
class GroupSampler;

// ---- Nearest ---------------------------------------------------------------

template <class T>
class GroupSampler<T, NearestRows> {
 public:
  GroupSampler(const T* const* planes, int32_t step, const RemapRowBox&)
      : planes_(planes), rows_(step) {}

  void operator()(const Group4& g, T* dst) const {
    ptrdiff_t at[4];
    rows_.Of(_mm_cvtps_epi32(g.y), _mm_cvtps_epi32(g.x), at);  // ties to even
    const Lanes32 iz = ToLanes(_mm_cvtps_epi32(g.z));
    for (int l = 0; l < 4; ++l)
      if (LaneInside(g, l)) dst[l] = CopySample(planes_[iz.v[l]] + at[l]);
  }

 private:
  const T* const* planes_;
  volume_sse2::RowOffsets rows_;
};

// ---- Trilinear -------------------------------------------------------------

// The SSE2 row leaves boxes one voxel wide in x to the scalar row, so the x
// neighbour is always the next element here.
template <class T>
class GroupSampler<T, TrilinearRows> {
 public:
  GroupSampler(const T* const* planes, int32_t step, const RemapRowBox& b)
      : blend_(planes, step, TrilinearRows::Neighbours(b, step)),
        maxX_(TrilinearCornerLimit(b.x0, b.x1)),
        maxY_(TrilinearCornerLimit(b.y0, b.y1)),
        maxZ_(TrilinearCornerLimit(b.z0, b.z1)) {}

  void operator()(const Group4& g, T* dst) const {
    const __m128i cx = volume_sse2::MinEpi32(_mm_cvttps_epi32(g.x), maxX_);
    const __m128i cy = volume_sse2::MinEpi32(_mm_cvttps_epi32(g.y), maxY_);
    const __m128i cz = volume_sse2::MinEpi32(_mm_cvttps_epi32(g.z), maxZ_);
    StoreTrilinearLanes(g.inside, blend_(cx, cy, cz, g.x, g.y, g.z), dst);
  }

 private:
  TrilinearGroupSse2<T> blend_;
  __m128i maxX_, maxY_, maxZ_;
};

// ---- Tricubic --------------------------------------------------------------

template <class T, const TricubicTable& Table>
class GroupSampler<T, TricubicRows<Table>> {
 public:
  GroupSampler(const T* const* planes, int32_t step, const RemapRowBox& b)
      : planes_(planes), step_(step), x1_(b.x1), y1_(b.y1), z1_(b.z1) {}

  void operator()(const Group4& g, T* dst) const {
    const __m128i cx = _mm_cvttps_epi32(g.x), cy = _mm_cvttps_epi32(g.y),
                  cz = _mm_cvttps_epi32(g.z);
    const LanesF fx = ToLanes(_mm_sub_ps(g.x, _mm_cvtepi32_ps(cx)));
    const LanesF fy = ToLanes(_mm_sub_ps(g.y, _mm_cvtepi32_ps(cy)));
    const LanesF fz = ToLanes(_mm_sub_ps(g.z, _mm_cvtepi32_ps(cz)));
    const Lanes32 ix = ToLanes(cx), iy = ToLanes(cy), iz = ToLanes(cz);
    for (int l = 0; l < 4; ++l)
      if (LaneInside(g, l)) dst[l] = Sample(ix.v[l], fx.v[l], iy.v[l], fy.v[l], iz.v[l], fz.v[l]);
  }

 private:
  T Sample(int32_t x, float fx, int32_t y, float fy, int32_t z, float fz) const {
    return tricubic_sse2::Sample(Table, planes_, step_, x, fx, y, fy, z, fz, x1_, y1_, z1_);
  }

  const T* const* planes_;
  int32_t step_;
  int32_t x1_, y1_, z1_;
};

}  // namespace

template <class T, class Family>
void RemapRowSse2(const T* const* pSrc, T* dstRow, int32_t srcStep, int32_t x0, int32_t x1,
                  int32_t y0, int32_t y1, int32_t z0, int32_t z1, int32_t width,
                  const float* xMapRow, const float* yMapRow, const float* zMapRow) {
  // Pair loads would read the neighbour of a one-voxel-wide x range.
  if (std::is_same_v<Family, TrilinearRows> && x0 == x1) {
    RemapRow<T, Family>(pSrc, dstRow, srcStep, x0, x1, y0, y1, z0, z1, width, xMapRow, yMapRow,
                        zMapRow);
    return;
  }
  const RemapRowBox box(x0, x1, y0, y1, z0, z1);
  const BoundsSse2 bounds(box);
  const GroupSampler<T, Family> sample(pSrc, srcStep, box);
  int32_t i = 0;
  for (; i + 4 <= width; i += 4) {
    const Group4 g = LoadGroup(xMapRow + i, yMapRow + i, zMapRow + i, bounds);
    if (g.inside != 0) sample(g, dstRow + i);
  }
  if (i < width)
    RemapRow<T, Family>(pSrc, dstRow + i, srcStep, x0, x1, y0, y1, z0, z1, width - i, xMapRow + i,
                        yMapRow + i, zMapRow + i);
}

template RemapRowSignature<uint8_t> RemapRowSse2<uint8_t, NearestRows>;
template RemapRowSignature<uint8_t> RemapRowSse2<uint8_t, TrilinearRows>;
template RemapRowSignature<uint8_t> RemapRowSse2<uint8_t, TricubicRowsC0>;
template RemapRowSignature<uint8_t> RemapRowSse2<uint8_t, TricubicRowsC1>;
template RemapRowSignature<uint8_t> RemapRowSse2<uint8_t, TricubicRowsC2>;
template RemapRowSignature<uint8_t> RemapRowSse2<uint8_t, TricubicRowsC3>;
template RemapRowSignature<uint16_t> RemapRowSse2<uint16_t, NearestRows>;
template RemapRowSignature<uint16_t> RemapRowSse2<uint16_t, TrilinearRows>;
template RemapRowSignature<uint16_t> RemapRowSse2<uint16_t, TricubicRowsC0>;
template RemapRowSignature<uint16_t> RemapRowSse2<uint16_t, TricubicRowsC1>;
template RemapRowSignature<uint16_t> RemapRowSse2<uint16_t, TricubicRowsC2>;
template RemapRowSignature<uint16_t> RemapRowSse2<uint16_t, TricubicRowsC3>;
template RemapRowSignature<float> RemapRowSse2<float, NearestRows>;
template RemapRowSignature<float> RemapRowSse2<float, TrilinearRows>;
template RemapRowSignature<float> RemapRowSse2<float, TricubicRowsC0>;
template RemapRowSignature<float> RemapRowSse2<float, TricubicRowsC1>;
template RemapRowSignature<float> RemapRowSse2<float, TricubicRowsC2>;
template RemapRowSignature<float> RemapRowSse2<float, TricubicRowsC3>;
