// Eye rays, hit points, reflection and shadow rays: exported bodies, their
// dispatch rules and the scalar kernels. The four-wide kernels are in
// shade_rays_sse2.cpp.
#include <cmath>
#include <cstdint>

#include "raytrace/shade/shade.h"

// ---- Dispatch predicates -------------------------------------------------

bool VectorPathCastEye(int32_t width) { return width % 4 == 0; }

// Only the output planes are tested, because org, dX and dY are read one float at a time and
// broadcast. Rows keep the alignment of their plane: the vector path requires a width that is a
// multiple of four, so every row starts a multiple of 16 bytes after the first.
bool AlignedCastEye(float* const* dir) { return Aligned16P3(dir); }

// Only the length decides here. Alignment then picks between two four-wide twins, unlike the
// hit-point predicates, where a misaligned plane sends the whole call to the scalar kernel.
bool VectorPathReflection(int32_t len) { return len % 4 == 0; }

bool AlignedReflection(const float* const* inc, const int32_t* mask, const float* const* norm,
                       float* const* refl) {
  // One misaligned array is enough to select the unaligned twin, since a single kernel body uses
  // the same access policy for all its loads and stores.
  return Aligned16P3(inc) && Aligned16(mask) && Aligned16P3(norm) && Aligned16P3(refl);
}

bool AlignedShadow(const float* dotIn, const float* const* norm, const float* const* hit,
                   const int32_t* mask, float* dotRay, float* const* dir) {
  // There is no length test because the shadow kernels handle a remainder themselves. The light
  // position is not an argument, as it is broadcast and needs no alignment.
  return Aligned16P3(dir) && Aligned16P3(norm) && Aligned16P3(hit) && Aligned16(dotIn) &&
         Aligned16(mask) && Aligned16(dotRay);
}

bool VectorPathHitPointM0(const float* const* org, const float* const* dir, const float* dist,
                          const int32_t* mask, float* const* out, int32_t len) {
  // Alignment is part of the condition because the four-wide hit-point body has aligned loads and
  // stores only. The origins count too, since here they are planes loaded four at a time.
  return len % 4 == 0 && Aligned16(dist) && Aligned16(mask) && Aligned16P3(org) &&
         Aligned16P3(dir) && Aligned16P3(out);
}

bool VectorPathHitPointS0(const float* const* dir, const float* dist, const int32_t* mask,
                          float* const* out, int32_t len) {
  // The shared origin is missing from this test on purpose: it is three floats that get broadcast,
  // so its address does not matter.
  return len % 4 == 0 && Aligned16(dist) && Aligned16(mask) && Aligned16P3(dir) &&
         Aligned16P3(out);
}

// ---- Scalar kernels ------------------------------------------------------

void scalarCastEye_32f(const float* org, const float* dX, const float* dY, int32_t p, int32_t q,
                       int32_t r, int32_t s, float* const* dir, int32_t width, int32_t height) {
  // The integer offsets become float once, before the loops. With a colShift of 128, column 3 is
  // evaluated at 131.
  const float colShift = static_cast<float>(Int32Product(p, r));
  const float rowShift = static_cast<float>(Int32Product(q, s));
  for (int32_t j = 0; j < height; ++j) {
    const float row = static_cast<float>(j) + rowShift;
    // Widening before the multiplication keeps the index of a large image from overflowing int32.
    const ptrdiff_t rowStart = static_cast<ptrdiff_t>(j) * width;
    for (int32_t i = 0; i < width; ++i) {
      const float col = static_cast<float>(i) + colShift;
      // Directions are stored as computed, without normalisation. Each pixel is derived from its
      // own i and j, so no rounding error carries over from one row to the next.
      for (int c = 0; c < 3; ++c)
        dir[c][rowStart + i] = (dY[c] * row + org[c]) + dX[c] * col;
    }
  }
}

// One origin serves all rays, so org is indexed by component only. The factor eps scales the
// travelled distance rather than adding an offset: dir 2, eps 0.5, dist 3 and org 1 give 2 * 0.5 *
// 3 + 1 = 4.
void scalarHitPoint3DEpsS0_32f_M(const float* org, const float* const* dir, const float* dist,
                                 const int32_t* mask, float* const* out, int32_t len, float eps) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    // Zero counts as active; only negative values switch an element off. Inactive elements are
    // still written, as 0, so out never keeps stale data.
    const bool active = mask[i] >= 0;
    for (int c = 0; c < 3; ++c)
      out[c][i] = active ? ((dir[c][i] * eps) * dist[i]) + org[c] : 0.0f;
  }
}

// Same arithmetic as the shared-origin kernel, but each ray brings its own origin, hence
// org[c][i]. The product dir * eps is formed first, while the four-wide body starts with dir *
// dist, so the last bits can differ between the paths.
void scalarHitPoint3DEpsM0_32f_M(const float* const* org, const float* const* dir,
                                 const float* dist, const int32_t* mask, float* const* out,
                                 int32_t len, float eps) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    const bool active = mask[i] >= 0;
    for (int c = 0; c < 3; ++c)
      out[c][i] = active ? ((dir[c][i] * eps) * dist[i]) + org[c][i] : 0.0f;
  }
}

// Computes inc - 2 (inc . norm) norm, which preserves the length of inc only if norm has unit
// length. For inc (1, -1, 0) and norm (0, 1, 0), d is -1, d2 is -2 and the result is (1, 1, 0).
void scalarCastReflectionRay_32f(const float* const* inc, const int32_t* mask,
                                 const float* const* norm, float* const* refl, int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    if (mask[i] < 0) {
      for (int c = 0; c < 3; ++c) refl[c][i] = 0.0f;
      continue;
    }
    // The y and z products are added before x, whereas the four-wide body adds x and y first.
    // Float addition is not associative, so changing the order can change the last bits.
    const float d = (inc[1][i] * norm[1][i] + inc[2][i] * norm[2][i]) + inc[0][i] * norm[0][i];
    const float d2 = d + d;
    for (int c = 0; c < 3; ++c) refl[c][i] = inc[c][i] - norm[c][i] * d2;
  }
}

// The mask is both input and output: elements that fail the tests are switched off for whoever
// reads it next. The four-wide shadow kernel calls this function for its remainder, so a change to
// the rule here must be made there as well.
void scalarCastShadowSO_32f(const float* light, const float* dotIn, const float* const* norm,
                            const float* const* hit, int32_t* mask, float* dotRay,
                            float* const* dir, int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    // The outputs are cleared first so that both ways of rejecting an element leave zeros. This
    // also means dotRay must not share storage with dotIn, nor dir with hit or norm, because those
    // are read after the clearing.
    dotRay[i] = 0.0f;
    for (int c = 0; c < 3; ++c) dir[c][i] = 0.0f;
    if (mask[i] < 0) continue;
    // This is the component along the normal of the vector from the light to the hit point. For a
    // unit normal its magnitude is the distance of the light from the tangent plane.
    float h = ((hit[0][i] - light[0]) * norm[0][i] + (hit[1][i] - light[1]) * norm[1][i]) +
              (hit[2][i] - light[2]) * norm[2][i];
    // A light almost in the tangent plane is treated as lying in it: h becomes 0, the product
    // below is 0 and the element is rejected. A height exactly equal to the limit passes.
    if (std::fabs(h) < kShadowMinHeight) h = 0.0f;
    // Kept only when both values have the same sign: dotIn -0.5 with h -2 gives 1 and passes,
    // dotIn 0.5 with h -2 gives -1 and fails. A NaN compares false and is rejected too.
    if (dotIn[i] * h > 0.0f) {
      dotRay[i] = std::fabs(h);
      // The ray runs from the light to the hit point and is not normalised, so light + 1 * dir is
      // the hit point itself.
      for (int c = 0; c < 3; ++c) dir[c][i] = hit[c][i] - light[c];
    } else {
      mask[i] = -1;
    }
  }
}

// ---- Exported bodies -------------------------------------------------------

extern "C" ZYLR_API Status zylrCastEye_32f(const float org[3], const float dX[3],
                                           const float dY[3], int32_t p, int32_t q, int32_t r,
                                           int32_t s, float* const* dir, int32_t width,
                                           int32_t height) {
  // The null test comes before the size test, so a null dir is reported even for an empty image.
  // The vectors org, dX and dY are read untested and must each hold three floats.
  if (dir == nullptr) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusOk;
  CastEyeKernel kernel = &scalarCastEye_32f;
  // A width of 8 takes a four-wide twin, while 6 stays with the scalar kernel for the whole image.
  if (VectorPathCastEye(width)) kernel = AlignedCastEye(dir) ? ownCastEye4al_j4 : ownCastEye4_j4;
  kernel(org, dX, dY, p, q, r, s, dir, width, height);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrHitPoint3DEpsS0_32f_M(const float org[3], const float* const* dir,
                                                     const float* dist, const int32_t* mask,
                                                     float* const* out, int32_t len, float eps) {
  // Only the outer pointers are tested. The three plane pointers inside dir and out, and org
  // itself, must be valid already.
  if (dist == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (dir == nullptr) return StatusNullPointer;
  if (out == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  // The choice covers the whole call: a len of 10, or one misaligned plane, sends all elements to
  // the scalar kernel.
  if (VectorPathHitPointS0(dir, dist, mask, out, len))
    ownHitPoint3DEpsS0_32f_M(org, dir, dist, mask, out, len, eps);
  else
    scalarHitPoint3DEpsS0_32f_M(org, dir, dist, mask, out, len, eps);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrHitPoint3DEpsM0_32f_M(const float* const* org,
                                                     const float* const* dir, const float* dist,
                                                     const int32_t* mask, float* const* out,
                                                     int32_t len, float eps) {
  if (dist == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (dir == nullptr) return StatusNullPointer;
  if (out == nullptr) return StatusNullPointer;
  if (org == nullptr) return StatusNullPointer;
  // A zero or negative length is a success that writes nothing, but only after the pointers have
  // passed.
  if (len < 1) return StatusOk;
  if (VectorPathHitPointM0(org, dir, dist, mask, out, len))
    ownHitPoint3DEpsM0_32f_M(org, dir, dist, mask, out, len, eps);
  else
    scalarHitPoint3DEpsM0_32f_M(org, dir, dist, mask, out, len, eps);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrCastReflectionRay_32f(const float* const* inc, const int32_t* mask,
                                                     const float* const* norm, float* const* refl,
                                                     int32_t len) {
  if (inc == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (norm == nullptr) return StatusNullPointer;
  if (refl == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  ReflectionKernel kernel = &scalarCastReflectionRay_32f;
  // The scalar kernel remains the choice unless len is a multiple of four; alignment merely
  // selects the kind of load and store.
  if (VectorPathReflection(len))
    kernel = AlignedReflection(inc, mask, norm, refl) ? ownCastReflectionRayal_32f
                                                      : ownCastReflectionRay_32f;
  kernel(inc, mask, norm, refl, len);
  return StatusOk;
}

extern "C" ZYLR_API Status zylrCastShadowSO_32f(const float light[3], const float* dotIn,
                                                const float* const* norm, const float* const* hit,
                                                int32_t* mask, float* dotRay, float* const* dir,
                                                int32_t len) {
  if (dotIn == nullptr) return StatusNullPointer;
  if (norm == nullptr) return StatusNullPointer;
  if (hit == nullptr) return StatusNullPointer;
  if (mask == nullptr) return StatusNullPointer;
  if (dir == nullptr) return StatusNullPointer;
  if (dotRay == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  // Always four-wide; the kernels finish the last len % 4 elements one at a time.
  const ShadowKernel kernel = AlignedShadow(dotIn, norm, hit, mask, dotRay, dir)
                                  ? ownCastShadowSOal_32f
                                  : ownCastShadowSO_32f;
  // The caller's mask is modified by this call, so keep a copy if the earlier hit mask is still
  // needed.
  kernel(light, dotIn, norm, hit, mask, dotRay, dir, len);
  return StatusOk;
}
