// Intersection exports: pick the kernel for the block, then run it. No argument
// is validated; every call returns StatusOk.
#include <cstdint>

#include "raytrace/cast/intersect.h"
#include "zylr.h"

namespace {

// Each export passes its per-ray planes to a fit test that checks block size and plane alignment,
// then makes one call through a function pointer to either the SSE2 driver or the scalar kernel.
// Both take the same arguments, so the choice changes nothing else in the call.
constexpr IntersectBlockKernel kIntersectBlockVector = &ownIntersectBlock4_j4;
constexpr IntersectEyeBlockKernel kIntersectEyeBlockVector = &ownIntersectEyeBlock4_j4;
constexpr IntersectAnyBlockKernel kIntersectAnyBlockVector = &ownIntersectAnyBlock4_j4;

// The low four address bits must be zero: 0x1010 passes, 0x1018 leaves 8 and fails. A null pointer
// passes too.
bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

}  // namespace

bool VectorPathFits(int width, int height, const void* const* planes, int nPlanes) {
  // Each masked term is 0 to 3, so the sum is zero only when both sizes are multiples of 4; 6 x 8
  // gives 2 + 0 and goes scalar. Zero and negative multiples of 4 also pass, so the drivers have
  // to handle empty blocks.
  if ((width & 3) + (height & 3) != 0) return false;
  for (int i = 0; i < nPlanes; ++i)
    if (!Aligned16(planes[i])) return false;
  return true;
}

bool VectorPathFitsMO(const float* const org[3], const float* const dir[3], const float* dist,
                      float* const hit[2], const int32_t* trngl, int width, int height) {
  // A plane missing here could reach the driver's aligned loads and stores misaligned and fault;
  // the count passed below must match the list.
  const void* const planes[] = {org[0], org[1], org[2], dist,   dir[0],
                                dir[1], dir[2], hit[0], hit[1], trngl};
  return VectorPathFits(width, height, planes, 10);
}

bool VectorPathFitsEye(const float* const dir[3], const float* dist, float* const hit[2],
                       const int32_t* trngl, int width, int height) {
  // The eye is three floats rather than a plane, so its alignment has no say.
  const void* const planes[] = {dir[0], dir[1], dir[2], dist, hit[0], hit[1], trngl};
  return VectorPathFits(width, height, planes, 7);
}

bool VectorPathFitsAny(const float* const dir[3], const int32_t* occluder, const int32_t* mask,
                       int width, int height) {
  const void* const planes[] = {occluder, mask, dir[0], dir[1], dir[2]};
  return VectorPathFits(width, height, planes, 5);
}

extern "C" ZYLR_API Status zylrIntersectMO_32f(const float* const org[3],
                                               const float* const dir[3], float* dist,
                                               float* const hit[2], int32_t* trngl,
                                               const IntersectScene* scene, int width,
                                               int height) {
  const IntersectBlockKernel kernel = VectorPathFitsMO(org, dir, dist, hit, trngl, width, height)
                                          ? kIntersectBlockVector
                                          : &ownIntersectBlock;
  // The scene is dereferenced before any size check in the kernel, so it must be valid even for an
  // empty block.
  return kernel(org, dir, scene->box, scene->accel, scene->root, dist, hit, trngl, width, height);
}

extern "C" ZYLR_API Status zylrIntersectEyeSO_32f(const float eye[3], const float* const dir[3],
                                                  float* dist, float* const hit[2],
                                                  int32_t* trngl, const IntersectScene* scene,
                                                  int width, int height) {
  const IntersectEyeBlockKernel kernel = VectorPathFitsEye(dir, dist, hit, trngl, width, height)
                                             ? kIntersectEyeBlockVector
                                             : &ownIntersectEyeBlock;
  return kernel(eye, dir, scene->box, scene->accel, scene->root, dist, hit, trngl, width, height);
}

extern "C" ZYLR_API Status zylrIntersectAnySO_32f(const float point[3], const float* const dir[3],
                                                  int32_t* occluder, int32_t* mask, int width,
                                                  int height, const IntersectScene* scene) {
  const IntersectAnyBlockKernel kernel = VectorPathFitsAny(dir, occluder, mask, width, height)
                                             ? kIntersectAnyBlockVector
                                             : &ownIntersectAnyBlock;
  // No bounding box is passed for this cast. The SSE2 driver sets the mask of blocked rays to -1,
  // which marks them inactive if the same mask is used again.
  return kernel(point, dir, scene->accel, scene->root, occluder, mask, width, height);
}
