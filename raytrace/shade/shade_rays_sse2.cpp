// Four-wide kernels of the eye, hit-point, reflection and shadow rays. One body
// per family; the aligned and unaligned twins differ only in their IO policy.
#include <emmintrin.h>

#include <cassert>
#include <cstdint>

#include "raytrace/shade/shade.h"
#include "raytrace/shade/shade_simd.h"

using shade_simd::ActiveLanes;
using shade_simd::AlignedIO;
using shade_simd::AllInactive;
using shade_simd::UnalignedIO;

namespace {

// ---- Eye rays --------------------------------------------------------------

// One row base per component, advanced by dY per row; column i of a row is
// dX*i + base with i counted up in steps of 4.0.
template <class IO>
void CastEye4(const float* org, const float* dX, const float* dY, int32_t p, int32_t q, int32_t r,
              int32_t s, float* const* dir, int32_t width, int32_t height) {
  // A width of 6 would make the second store of each row spill two floats into the next row, or
  // past the plane on the last one. The dispatcher keeps such widths away.
  assert(width % 4 == 0);
  const float colShift = static_cast<float>(Int32Product(p, r));
  const float rowShift = static_cast<float>(Int32Product(q, s));
  float base[3];
  __m128 stepX[3];
  for (int c = 0; c < 3; ++c) {
    // The column offset is folded into the base, so columns count from 0 below. With org 1, dY 2,
    // rowShift 3, dX 0.5 and colShift 4 the base is 2 * 3 + 1 + 0.5 * 4 = 9; column 2 then gives
    // 10.
    base[c] = ((dY[c] * rowShift) + org[c]) + dX[c] * colShift;
    stepX[c] = _mm_set1_ps(dX[c]);
  }
  const __m128 firstColumns = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  const __m128 four = _mm_set1_ps(4.0f);
  for (int32_t j = 0; j < height; ++j) {
    const ptrdiff_t rowStart = static_cast<ptrdiff_t>(j) * width;
    __m128 rowBase[3];
    for (int c = 0; c < 3; ++c) rowBase[c] = _mm_set1_ps(base[c]);
    // The column counter must restart for each row, as only the base carries over.
    __m128 column = firstColumns;
    for (int32_t i = 0; i < width; i += 4) {
      for (int c = 0; c < 3; ++c)
        IO::Store(dir[c] + rowStart + i, _mm_add_ps(_mm_mul_ps(stepX[c], column), rowBase[c]));
      // Adding 4 to small whole numbers is exact in float, so this counter gathers no rounding
      // error until columns approach 2^24.
      column = _mm_add_ps(column, four);
    }
    // Each row builds on the previous one, so rows must be visited in order and rounding
    // accumulates down the image. The scalar kernel recomputes from j, so low bits can differ.
    for (int c = 0; c < 3; ++c) base[c] = base[c] + dY[c];
  }
}

// ---- Hit points --------------------------------------------------------------

struct SharedOrigin {
  // Broadcast once at construction, so At has no memory access to make and ignores the element
  // index.
  __m128 xyz[3];
  explicit SharedOrigin(const float* org) {
    for (int c = 0; c < 3; ++c) xyz[c] = _mm_set1_ps(org[c]);
  }
  __m128 At(int c, ptrdiff_t) const { return xyz[c]; }
};

// Holds just the pointer to the caller's planes, which must outlive it. At needs 16-byte aligned
// planes and an index that is a multiple of four.
struct PlanarOrigin {
  const float* const* org;
  explicit PlanarOrigin(const float* const* o) : org(o) {}
  __m128 At(int c, ptrdiff_t i) const { return _mm_load_ps(org[c] + i); }
};

// ((dir*dist)*eps) + org at active elements, 0 elsewhere.
template <class Origin>
void HitPoint4(const Origin& origin, const float* const* dir, const float* dist,
               const int32_t* mask, float* const* out, int32_t len, float eps) {
  // There is no remainder loop, so any other length would read and write past the end of the
  // planes.
  assert(len % 4 == 0);
  const __m128 epsv = _mm_set1_ps(eps);
  const __m128 zero = _mm_setzero_ps();
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = AlignedIO::LoadI(mask + i);
    // Skips the arithmetic when no lane is active, yet still stores zeros so that old contents of
    // out do not survive.
    if (AllInactive(m)) {
      for (int c = 0; c < 3; ++c) _mm_store_ps(out[c] + i, zero);
      continue;
    }
    const __m128 active = ActiveLanes(m);
    const __m128 t = _mm_load_ps(dist + i);
    for (int c = 0; c < 3; ++c) {
      // All four lanes are computed, even inactive ones whose dist may be meaningless; an infinity
      // or NaN there is removed by the mask below.
      const __m128 v =
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_load_ps(dir[c] + i), t), epsv), origin.At(c, i));
      // Clearing every bit of an inactive lane yields exactly +0.0f, the value the scalar kernel
      // writes.
      _mm_store_ps(out[c] + i, _mm_and_ps(active, v));
    }
  }
}

// ---- Reflection rays -----------------------------------------------------------

template <class IO>
void CastReflection4(const float* const* inc, const int32_t* mask, const float* const* norm,
                     float* const* refl, int32_t len) {
  // As with hit points, the length must be a multiple of four, which the dispatcher checks before
  // choosing this body.
  assert(len % 4 == 0);
  const __m128 zero = _mm_setzero_ps();
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i m = IO::LoadI(mask + i);
    // A block without active lanes needs neither inc nor norm, so both loads are avoided.
    if (AllInactive(m)) {
      for (int c = 0; c < 3; ++c) IO::Store(refl[c] + i, zero);
      continue;
    }
    const __m128 active = ActiveLanes(m);
    __m128 in[3], n[3];
    for (int c = 0; c < 3; ++c) {
      in[c] = IO::Load(inc[c] + i);
      n[c] = IO::Load(norm[c] + i);
    }
    // Adds x and y before z, unlike the scalar reflection kernel, so results may differ in the
    // last bits between lengths that take different paths.
    const __m128 d = shade_simd::Dot3XYZ(in[0], in[1], in[2], n[0], n[1], n[2]);
    const __m128 d2 = _mm_add_ps(d, d);
    for (int c = 0; c < 3; ++c)
      IO::Store(refl[c] + i, _mm_and_ps(active, _mm_sub_ps(in[c], _mm_mul_ps(n[c], d2))));
  }
}

// ---- Shadow rays -----------------------------------------------------------------

template <class IO>
void CastShadow4(const float* light, const float* dotIn, const float* const* norm,
                 const float* const* hit, int32_t* mask, float* dotRay, float* const* dir,
                 int32_t len) {
  // For len 10 the remainder is 2 and body is 8. For len below 4 body is 0, and the scalar kernel
  // does everything.
  const ptrdiff_t body = len - len % 4;
  __m128 lightv[3];
  for (int c = 0; c < 3; ++c) lightv[c] = _mm_set1_ps(light[c]);
  const __m128 minHeight = _mm_set1_ps(kShadowMinHeight);
  const __m128 zero = _mm_setzero_ps();
  const __m128i allOnes = _mm_set1_epi32(-1);
  for (ptrdiff_t i = 0; i < body; i += 4) {
    // There is no shortcut for inactive blocks here: the stores below clear them through the same
    // mask as rejected lanes.
    const __m128i m = IO::LoadI(mask + i);
    __m128 toHit[3], n[3];
    for (int c = 0; c < 3; ++c) {
      toHit[c] = _mm_sub_ps(IO::Load(hit[c] + i), lightv[c]);
      n[c] = IO::Load(norm[c] + i);
    }
    const __m128 h = shade_simd::Dot3XYZ(toHit[0], toHit[1], toHit[2], n[0], n[1], n[2]);
    const __m128 absH = shade_simd::Abs(h);
    // The strict comparison drops a zero product, and it is false for NaN, matching the scalar
    // test.
    const __m128 facing = _mm_cmpgt_ps(_mm_mul_ps(IO::Load(dotIn + i), h), zero);
    // A lane survives only if the light is high enough, the incoming mask is non-negative and the
    // signs agree. Comparing with >= is the counterpart of the scalar kernel zeroing heights below
    // the limit.
    const __m128 active =
        _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(absH, minHeight), ActiveLanes(m)), facing);
    const __m128i activeI = _mm_castps_si128(active);
    IO::Store(dotRay + i, _mm_and_ps(active, absH));
    for (int c = 0; c < 3; ++c) IO::Store(dir[c] + i, _mm_and_ps(active, toHit[c]));
    // Surviving lanes keep their mask value and the others become -1: {5, 0, -7, 3} with lanes 0
    // and 3 active turns into {5, -1, -1, 3}. The scalar rule would leave -7 as it is; both read
    // as inactive.
    IO::StoreI(mask + i, _mm_or_si128(_mm_and_si128(activeI, m), _mm_andnot_si128(activeI, allOnes)));
  }
  if (body == len) return;
  // The last len % 4 elements by the one-at-a-time rule.
  const float* normTail[3] = {norm[0] + body, norm[1] + body, norm[2] + body};
  const float* hitTail[3] = {hit[0] + body, hit[1] + body, hit[2] + body};
  float* dirTail[3] = {dir[0] + body, dir[1] + body, dir[2] + body};
  // The plane pointers are advanced by body, so the scalar kernel can count from 0. This avoids a
  // partial four-wide access beyond len.
  scalarCastShadowSO_32f(light, dotIn + body, normTail, hitTail, mask + body, dotRay + body,
                         dirTail, static_cast<int32_t>(len - body));
}

}  // namespace

// Both twins come from one template, so a change to the arithmetic reaches both. The aligned one
// requires 16-byte aligned planes.
const CastEyeKernel ownCastEye4al_j4 = &CastEye4<AlignedIO>;
const CastEyeKernel ownCastEye4_j4 = &CastEye4<UnalignedIO>;

// The origin policy is the sole difference between the two hit-point kernels. The temporary lives
// until the call returns, so passing it by reference is fine.
void ownHitPoint3DEpsS0_32f_M(const float* org, const float* const* dir, const float* dist,
                              const int32_t* mask, float* const* out, int32_t len, float eps) {
  HitPoint4(SharedOrigin(org), dir, dist, mask, out, len, eps);
}

void ownHitPoint3DEpsM0_32f_M(const float* const* org, const float* const* dir,
                              const float* dist, const int32_t* mask, float* const* out,
                              int32_t len, float eps) {
  HitPoint4(PlanarOrigin(org), dir, dist, mask, out, len, eps);
}

// The AlignedIO twin may be chosen only when inc, mask, norm and refl are all 16-byte aligned.
const ReflectionKernel ownCastReflectionRayal_32f = &CastReflection4<AlignedIO>;
const ReflectionKernel ownCastReflectionRay_32f = &CastReflection4<UnalignedIO>;

// Both accept any non-negative len, as the remainder is handled inside.
const ShadowKernel ownCastShadowSOal_32f = &CastShadow4<AlignedIO>;
const ShadowKernel ownCastShadowSO_32f = &CastShadow4<UnalignedIO>;
