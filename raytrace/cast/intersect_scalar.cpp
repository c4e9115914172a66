// Scalar ray-block kernels: one ray at a time, the reference results of the
// intersection exports. The three kernels share the traversal and the triangle
// test; a small traits record per kernel holds what differs.
#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstdint>

#include "raytrace/cast/intersect.h"
#include "raytrace/cast/intersect_scalar.h"
#include "raytrace/kdtree/kdtree_format.h"

namespace {

using raycast::HitsTriangle;
using raycast::LoadRay;
using raycast::Max;
using raycast::Min;
using raycast::RayFrame;
using raycast::Traverse;
using raycast::TriangleHit;

// Traversal tolerance of all three kernels.
constexpr float kTraversalTolerance = 1e-5f;
// The nearest-hit interval reaches this far beyond the box exit or dist.
constexpr float kExitExtension = 1e-4f;

// ---- Nearest-hit kernels -----------------------------------------------

struct OwnOriginTraits {  // ownIntersectBlock
  static constexpr float kParallelInverse = 83886.08f;
  static constexpr bool kParallelNeedsInside = true;  // else the ray misses the box
  static constexpr bool kClipByDivision = false;
  static constexpr bool kSkipBest = true;
  static constexpr float kMinAbsDenom = 1.1920929e-6f;  // 10 x FLT_EPSILON
  static constexpr float kAcceptMargin = 1e-5f;
};

struct EyeTraits {  // ownIntersectEyeBlock
  static constexpr float kParallelInverse = 838860800.0f;
  static constexpr bool kParallelNeedsInside = false;
  static constexpr bool kClipByDivision = true;
  static constexpr bool kSkipBest = false;
  static constexpr float kMinAbsDenom = 0.0f;
  static constexpr float kAcceptMargin = 0.0f;
};

template <class K>
struct NearestHits {
  const TriangleAccel* accel;
  float* dist;
  float* hit0;
  float* hit1;
  int32_t* trngl;

  float DoneAt() const { return *dist; }

  bool Test(int32_t n, const RayFrame& ray) {
    const TriangleAccel& r = accel[n];
    if (r.axes == 0) return false;
    if (K::kSkipBest && n == *trngl) return false;
    TriangleHit h;
    if (!HitsTriangle(r, ray, K::kMinAbsDenom, &h)) return false;
    const float limit = *dist - K::kAcceptMargin;
    if (!(h.t > 0.0f && h.t < limit)) return false;
    *dist = h.t;
    *hit0 = h.b1 / h.denom;
    *hit1 = h.b2 / h.denom;
    *trngl = n;
    return false;  // a nearer triangle may still come
  }
};

// Clips the ray to the box: false when it misses the box (or the interval is
// empty); otherwise [tnear, tfar] and the per-axis inverses and sides are set.
template <class K>
bool SetUpNearest(const float lo[3], const float hi[3], float dist, RayFrame* ray, float* tnear,
                  float* tfar) {
  *tnear = 0.0f;
  *tfar = dist;
  for (int a = 0; a < 3; ++a) {
    const float d = ray->d[a];
    if (std::fabs(d) <= FLT_EPSILON) {
      ray->side[a] = 0;
      ray->inv[a] = K::kParallelInverse;
      if (K::kParallelNeedsInside && !(lo[a] < ray->o[a] && ray->o[a] < hi[a])) return false;
      continue;
    }
    ray->side[a] = d < 0.0f ? 1 : 0;
    ray->inv[a] = 1.0f / d;
    float t1, t2;
    if (K::kClipByDivision) {
      t1 = (lo[a] - ray->o[a]) / d;
      t2 = (hi[a] - ray->o[a]) / d;
    } else {
      t1 = (lo[a] - ray->o[a]) * ray->inv[a];
      t2 = (hi[a] - ray->o[a]) * ray->inv[a];
    }
    *tnear = Max(*tnear, Min(t1, t2));
    *tfar = Min(*tfar, Max(t1, t2));
    if (*tnear > *tfar) return false;
  }
  *tfar = *tfar + kExitExtension;
  return true;
}

// Origins: org planes (own origin per ray) or one shared point.
struct PlaneOrigins {
  const float* const* org;
  void Load(ptrdiff_t i, float o[4]) const {
    o[0] = org[0][i];
    o[1] = org[1][i];
    o[2] = org[2][i];
  }
};
struct SharedOrigin {
  const float* p;
  void Load(ptrdiff_t, float o[4]) const {
    o[0] = p[0];
    o[1] = p[1];
    o[2] = p[2];
  }
};

inline ptrdiff_t BlockRays(int width, int height) {
  if (width < 1 || height < 1) return 0;
  return static_cast<ptrdiff_t>(width) * height;
}

// Rows in order, each from x = 0: with no row step that is index order.
template <class K, class Origins>
void NearestBlock(const Origins& origins, const float* const dir[3], const BoundBox* box,
                  const TriangleAccel* accel, const KDNode* root, float* dist,
                  float* const hit[2], int32_t* trngl, int width, int height) {
  const ptrdiff_t n = BlockRays(width, height);
  if (n == 0) return;
  const float lo[3] = {box->minX, box->minY, box->minZ};
  const float hi[3] = {box->maxX, box->maxY, box->maxZ};
  for (ptrdiff_t i = 0; i < n; ++i) {
    trngl[i] = -1;
    float o[4];
    origins.Load(i, o);
    RayFrame ray = LoadRay(o, dir, i);
    float tnear, tfar;
    if (!SetUpNearest<K>(lo, hi, dist[i], &ray, &tnear, &tfar)) continue;
    NearestHits<K> hits{accel, dist + i, hit[0] + i, hit[1] + i, trngl + i};
    Traverse(root, ray, tnear, tfar, kTraversalTolerance, hits);
  }
}

// ---- Any-hit kernel ----------------------------------------------------

// Segments run over 0 < t < 1; the interval starts a little beyond it.
constexpr float kAnyParallelInverse = 83886.08f;
constexpr float kAnyIntervalEnd = 1.0001f;

struct AnyHits {
  const TriangleAccel* accel;
  int32_t* occluder;
  int32_t* mask;

  float DoneAt() const { return 1.0f; }

  bool Test(int32_t n, const RayFrame& ray) {
    const TriangleAccel& r = accel[n];
    if (r.axes == 0) return false;
    TriangleHit h;
    if (!HitsTriangle(r, ray, 0.0f, &h)) return false;
    if (!(h.t > 0.0f && h.t < 1.0f)) return false;
    *mask = -1;
    *occluder = n;
    return true;  // one occluder is enough
  }
};

}  // namespace

Status ownIntersectBlock(const float* const org[3], const float* const dir[3], const BoundBox* box,
                         const TriangleAccel* accel, const KDNode* root, float* dist,
                         float* const hit[2], int32_t* trngl, int width, int height) {
  NearestBlock<OwnOriginTraits>(PlaneOrigins{org}, dir, box, accel, root, dist, hit, trngl,
                                width, height);
  return StatusOk;
}

Status ownIntersectEyeBlock(const float eye[3], const float* const dir[3], const BoundBox* box,
                            const TriangleAccel* accel, const KDNode* root, float* dist,
                            float* const hit[2], int32_t* trngl, int width, int height) {
  NearestBlock<EyeTraits>(SharedOrigin{eye}, dir, box, accel, root, dist, hit, trngl, width,
                          height);
  return StatusOk;
}

Status ownIntersectAnyBlock(const float point[3], const float* const dir[3],
                            const TriangleAccel* accel, const KDNode* root, int32_t* occluder,
                            int32_t* mask, int width, int height) {
  const ptrdiff_t n = BlockRays(width, height);
  for (ptrdiff_t i = 0; i < n; ++i) {
    occluder[i] = -1;
    if (mask[i] < 0) continue;
    RayFrame ray = LoadRay(point, dir, i);
    for (int a = 0; a < 3; ++a) {
      const float d = ray.d[a];
      const bool parallel = std::fabs(d) <= FLT_EPSILON;
      ray.side[a] = !parallel && d < 0.0f ? 1 : 0;
      ray.inv[a] = parallel ? kAnyParallelInverse : 1.0f / d;
    }
    AnyHits hits{accel, occluder + i, mask + i};
    Traverse(root, ray, 0.0f, kAnyIntervalEnd, kTraversalTolerance, hits);
  }
  return StatusOk;
}
