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
  return Group4{volume_sse2::Select(m, x, b.x0), volume_sse2::Select(m, y, b.y0),
                volume_sse2::Select(m, z, b.z0), _mm_movemask_ps(m)};
}

static inline bool LaneInside(const Group4& g, int lane) { return (g.inside >> lane) & 1; }

// ---- Nearest ---------------------------------------------------------------

template <class T>
void GroupOf(NearestRows, const T* const* planes, int32_t step, const RemapRowBox&, const Group4& g,
             T* dst) {
  const Lanes32 ix = ToLanes(_mm_cvtps_epi32(g.x));  // ties to even
  const Lanes32 iy = ToLanes(_mm_cvtps_epi32(g.y));
  const Lanes32 iz = ToLanes(_mm_cvtps_epi32(g.z));
  for (int l = 0; l < 4; ++l)
    if (LaneInside(g, l)) dst[l] = CopySample(VoxelRow(planes, step, iy.v[l], iz.v[l]) + ix.v[l]);
}

// ---- Trilinear -------------------------------------------------------------

// Lane l of v0 and v1: the voxels p[l][0] and p[l][1].
static inline void GatherPairs(const float* const p[4], __m128& v0, __m128& v1) {
  const __m128 a = _mm_movelh_ps(volume_sse2::LoadPair(p[0]), volume_sse2::LoadPair(p[1]));
  const __m128 b = _mm_movelh_ps(volume_sse2::LoadPair(p[2]), volume_sse2::LoadPair(p[3]));
  v0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  v1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}
template <class T>
static inline void GatherPairs(const T* const p[4], __m128& v0, __m128& v1) {
  constexpr int kBits = 8 * int(sizeof(T));
  uint32_t w[4] = {0, 0, 0, 0};
  for (int l = 0; l < 4; ++l)
    std::memcpy(&w[l], p[l], 2 * sizeof(T));  // p[l][0] | p[l][1] << kBits
  const __m128i lo =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(w[0])), _mm_cvtsi32_si128(int32_t(w[1])));
  const __m128i hi =
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(w[2])), _mm_cvtsi32_si128(int32_t(w[3])));
  const __m128i all = _mm_unpacklo_epi64(lo, hi);
  v0 = _mm_cvtepi32_ps(_mm_and_si128(all, _mm_set1_epi32((1 << kBits) - 1)));
  v1 = _mm_cvtepi32_ps(_mm_srli_epi32(all, kBits));
}

// a * ga + b * fa, each product first.
static inline __m128 Blend(__m128 a, __m128 ga, __m128 b, __m128 fa) {
  return _mm_add_ps(_mm_mul_ps(a, ga), _mm_mul_ps(b, fa));
}

template <class T>
static inline void StoreInside(const Group4& g, __m128 v, T* dst) {
  if constexpr (std::is_same_v<T, float>) {
    if (g.inside == 0xF) {
      _mm_storeu_ps(dst, v);
      return;
    }
    const LanesF f = ToLanes(v);
    for (int l = 0; l < 4; ++l)
      if (LaneInside(g, l)) dst[l] = f.v[l];
  } else {
    const Lanes32 r = ToLanes(_mm_cvtps_epi32(v));  // ties to even, within the type's range
    for (int l = 0; l < 4; ++l)
      if (LaneInside(g, l)) dst[l] = T(r.v[l]);
  }
}

// The SSE2 row leaves boxes one voxel wide in x to the scalar row, so the x
// neighbour is always the next element here.
template <class T>
void GroupOf(TrilinearRows, const T* const* planes, int32_t step, const RemapRowBox& box,
             const Group4& g, T* dst) {
  const TrilinearNeighbours n = TrilinearRows::Neighbours(box, step);
  auto corner = [](__m128 c, int32_t b0, int32_t b1) {
    return volume_sse2::MinEpi32(_mm_cvttps_epi32(c), _mm_set1_epi32(b0 != b1 ? b1 - 1 : b1));
  };
  const __m128i cx = corner(g.x, box.x0, box.x1);
  const __m128i cy = corner(g.y, box.y0, box.y1);
  const __m128i cz = corner(g.z, box.z0, box.z1);
  const __m128 one = _mm_set1_ps(1.0f);  // fc1
  const __m128 fx = _mm_sub_ps(g.x, _mm_cvtepi32_ps(cx)), gx = _mm_sub_ps(one, fx);
  const __m128 fy = _mm_sub_ps(g.y, _mm_cvtepi32_ps(cy)), gy = _mm_sub_ps(one, fy);
  const __m128 fz = _mm_sub_ps(g.z, _mm_cvtepi32_ps(cz)), gz = _mm_sub_ps(one, fz);
  const Lanes32 ix = ToLanes(cx), iy = ToLanes(cy), iz = ToLanes(cz);

  const T *a[4], *an[4], *b[4], *bn[4];  // rows (z, y), (z, y + 1), (z + 1, y), (z + 1, y + 1)
  for (int l = 0; l < 4; ++l) {
    a[l] = VoxelRow(planes, step, iy.v[l], iz.v[l]) + ix.v[l];
    b[l] = VoxelRow(planes, step, iy.v[l], iz.v[l] + n.nz) + ix.v[l];
    an[l] = a[l] + n.ny;
    bn[l] = b[l] + n.ny;
  }
  __m128 a0, a1, an0, an1, b0, b1, bn0, bn1;
  GatherPairs(a, a0, a1);
  GatherPairs(an, an0, an1);
  GatherPairs(b, b0, b1);
  GatherPairs(bn, bn0, bn1);
  const __m128 p0 = Blend(Blend(a0, gx, a1, fx), gy, Blend(an0, gx, an1, fx), fy);
  const __m128 p1 = Blend(Blend(b0, gx, b1, fx), gy, Blend(bn0, gx, bn1, fx), fy);
  StoreInside(g, Blend(p0, gz, p1, fz), dst);
}

// ---- Tricubic --------------------------------------------------------------

template <class T, const TricubicTable& Table>
void GroupOf(TricubicRows<Table>, const T* const* planes, int32_t step, const RemapRowBox& box,
             const Group4& g, T* dst) {
  const __m128i cx = _mm_cvttps_epi32(g.x), cy = _mm_cvttps_epi32(g.y), cz = _mm_cvttps_epi32(g.z);
  const LanesF fx = ToLanes(_mm_sub_ps(g.x, _mm_cvtepi32_ps(cx)));
  const LanesF fy = ToLanes(_mm_sub_ps(g.y, _mm_cvtepi32_ps(cy)));
  const LanesF fz = ToLanes(_mm_sub_ps(g.z, _mm_cvtepi32_ps(cz)));
  const Lanes32 ix = ToLanes(cx), iy = ToLanes(cy), iz = ToLanes(cz);
  for (int l = 0; l < 4; ++l) {
    if (!LaneInside(g, l)) continue;
    const __m128 wx = tricubic_sse2::Weights(Table, fx.v[l]);
    const __m128 wy = tricubic_sse2::Weights(Table, fy.v[l]);
    const __m128 wz = tricubic_sse2::Weights(Table, fz.v[l]);
    const int32_t x = ix.v[l], y = iy.v[l], z = iz.v[l];
    if (TricubicAxisInterior(x, box.x1) && TricubicAxisInterior(y, box.y1) &&
        TricubicAxisInterior(z, box.z1)) {
      dst[l] = tricubic_sse2::InteriorValue<T>(
          tricubic_sse2::InteriorSum(planes, step, x, y, z, wx, wy, wz));
      continue;
    }
    const LanesF w[3] = {ToLanes(wx), ToLanes(wy), ToLanes(wz)};
    int32_t tx[4], ty[4], tz[4];
    TricubicTaps(x, box.x1, tx);
    TricubicTaps(y, box.y1, ty);
    TricubicTaps(z, box.z1, tz);
    dst[l] =
        TricubicBorderValue<T>(TricubicBorderSum(planes, step, tx, ty, tz, w[0].v, w[1].v, w[2].v));
  }
}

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
  int32_t i = 0;
  for (; i + 4 <= width; i += 4) {
    const Group4 g = LoadGroup(xMapRow + i, yMapRow + i, zMapRow + i, bounds);
    if (g.inside != 0) GroupOf<T>(Family{}, pSrc, srcStep, box, g, dstRow + i);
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
