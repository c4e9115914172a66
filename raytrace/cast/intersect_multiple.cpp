// Multiple-hit cast: the export, its choice of path, and the scalar kernel.
// After each hit the ray restarts at the hit point; the recent-hit list keeps
// it from taking the surface it stands on again.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_multiple.h"
#include "raytrace/cast/intersect_scalar.h"
#include "zylr.h"

namespace {

using raycast::HitsTriangle;
using raycast::Max;
using raycast::Min;
using raycast::RayFrame;
using raycast::TriangleHit;

// Wider than the nearest-hit casts' 1e-5: each restart from a rounded hit
// point sits right on a surface, often on a split plane too.
constexpr float kMultipleTolerance = 0.00019f;
// The interval reaches this far beyond the box exit or the layer-0 limit.
constexpr float kExitExtension = 1e-4f;
// Inverse of a parallel component: 100 / FLT_EPSILON.
constexpr float kParallelInverse = 838860800.0f;
// The hit of layer j goes to entry j mod kRecentHits.
constexpr int kRecentHits = 8;

// The planes of one layer of one ray, and the ray's recent hits.
struct LayerHits {
  const TriangleAccel* accel;
  const int32_t* recent;
  float* dist;
  float* hit0;
  float* hit1;
  int32_t* trngl;

  float DoneAt() const { return *dist; }

  bool IsRecent(int32_t n) const {
    for (int k = 0; k < kRecentHits; ++k)
      if (recent[k] == n) return true;
    return false;
  }

  bool Test(int32_t n, const RayFrame& ray) {
    const TriangleAccel& r = accel[n];
    if (r.axes == 0) return false;
    if (IsRecent(n)) return false;
    TriangleHit h;
    if (!HitsTriangle(r, ray, 0.0f, &h)) return false;
    if (!(h.t > 0.0f && h.t < *dist)) return false;
    *dist = h.t;
    *hit0 = h.b1 / h.denom;
    *hit1 = h.b2 / h.denom;
    *trngl = n;
    return false;  // a nearer triangle may still come
  }
};

// Slab clip from the eye with divisions; sets the inverses and sides. False
// when the ray misses the box within dist.
bool ClipFromEye(const float lo[3], const float hi[3], float dist, RayFrame* ray, float* tnear,
                 float* tfar) {
  *tnear = 0.0f;
  *tfar = dist;
  for (int a = 0; a < 3; ++a) {
    const float d = ray->d[a];
    if (std::fabs(d) <= FLT_EPSILON) {  // no bound on this axis
      ray->side[a] = 0;
      ray->inv[a] = kParallelInverse;
      continue;
    }
    ray->side[a] = d < 0.0f ? 1 : 0;
    ray->inv[a] = 1.0f / d;
    const float t1 = (hi[a] - ray->o[a]) / d;
    const float t2 = (lo[a] - ray->o[a]) / d;
    *tnear = Max(*tnear, Min(t1, t2));
    *tfar = Min(*tfar, Max(t1, t2));
    if (*tnear > *tfar) return false;
  }
  *tfar = *tfar + kExitExtension;
  return true;
}

// Where the ray leaves the box from its current origin, plus the extension.
float ExitFrom(const float lo[3], const float hi[3], const RayFrame& ray) {
  float exit = FLT_MAX;
  for (int a = 0; a < 3; ++a) {
    const float t1 = (lo[a] - ray.o[a]) * ray.inv[a];
    const float t2 = (hi[a] - ray.o[a]) * ray.inv[a];
    exit = Min(exit, Max(t1, t2));
  }
  return exit + kExitExtension;
}

inline ptrdiff_t LayerRays(int width, int height, int depth) {
  if (width < 1 || height < 1 || depth < 1) return 0;
  return static_cast<ptrdiff_t>(width) * height;
}

constexpr IntersectMultipleBlockKernel kIntersectMultipleBlockVector =
    &ownIntersectMultipleBlock4_j4;

}  // namespace

Status ownIntersectMultipleBlock(const float eye[3], const float* const dir[3],
                                 const BoundBox* box, const TriangleAccel* accel,
                                 const KDNode* root, float* dist, float* const hit[2],
                                 int32_t* trngl, int width, int height, int depth) {
  const ptrdiff_t plane = LayerRays(width, height, depth);
  if (plane == 0) return StatusOk;
  for (ptrdiff_t i = 0; i < plane * depth; ++i) trngl[i] = -1;
  const float lo[3] = {box->minX, box->minY, box->minZ};
  const float hi[3] = {box->maxX, box->maxY, box->maxZ};
  for (ptrdiff_t i = 0; i < plane; ++i) {
    int32_t recent[kRecentHits] = {-1, -1, -1, -1, -1, -1, -1, -1};
    RayFrame ray = raycast::LoadRay(eye, dir, i);
    float tnear, tfar;
    if (!ClipFromEye(lo, hi, dist[i], &ray, &tnear, &tfar)) continue;
    for (int j = 0;; ++j) {
      const ptrdiff_t e = j * plane + i;
      LayerHits hits{accel, recent, dist + e, hit[0] + e, hit[1] + e, trngl + e};
      raycast::Traverse(root, ray, tnear, tfar, kMultipleTolerance, hits);
      if (trngl[e] < 0) break;
      // Restart at the hit point; later layers count from the eye.
      const float t = dist[e];
      for (int a = 0; a < 3; ++a) ray.o[a] = ray.o[a] + t * ray.d[a];
      if (j >= 1) dist[e] = t + dist[e - plane];
      recent[j % kRecentHits] = trngl[e];
      if (j + 1 == depth) break;
      trngl[e + plane] = -1;
      dist[e + plane] = FLT_MAX;
      tnear = 0.0f;
      tfar = ExitFrom(lo, hi, ray);
    }
  }
  return StatusOk;
}

extern "C" ZYLR_API Status zylrIntersectMultipleSO_32f(const float eye[3],
                                                       const float* const dir[3], float* dist,
                                                       float* const hit[2], int32_t* trngl,
                                                       int width, int height, int depth,
                                                       const IntersectScene* scene) {
  // The same seven planes as the eye-ray cast are streamed.
  const IntersectMultipleBlockKernel kernel =
      VectorPathFitsEye(dir, dist, hit, trngl, width, height) ? kIntersectMultipleBlockVector
                                                              : &ownIntersectMultipleBlock;
  return kernel(eye, dir, scene->box, scene->accel, scene->root, dist, hit, trngl, width, height,
                depth);
}
