// Scene preparation: per-triangle intersection records and the scene box.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zylr.h"

namespace {

struct Vec3d {
  double c[3];
};

Vec3d Vertex(const float* pVert, int32_t index) {
  const float* p = pVert + static_cast<ptrdiff_t>(index) * 3;
  return Vec3d{{p[0], p[1], p[2]}};
}

// (k << 4) | (u << 2) | v for each dominant axis k.
constexpr int32_t kAxesCode[3] = {(0 << 4) | (1 << 2) | 2, (1 << 4) | (0 << 2) | 2,
                                  (2 << 4) | (0 << 2) | 1};
constexpr int kAxisU[3] = {1, 0, 0};
constexpr int kAxisV[3] = {2, 2, 1};

// Every field rounded once from double.
TriangleAccel MakeAccel(const Vec3d& a, const Vec3d& b, const Vec3d& c) {
  double e1[3], e2[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = a.c[i] - c.c[i];
    e2[i] = b.c[i] - c.c[i];
  }
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                       e1[0] * e2[1] - e1[1] * e2[0]};
  int k = 0;
  if (std::fabs(n[1]) > std::fabs(n[0])) k = 1;
  if (std::fabs(n[2]) > std::fabs(n[k])) k = 2;

  TriangleAccel r;
  std::memset(&r, 0, sizeof r);
  if (n[k] == 0.0) return r;  // degenerate: never hit

  const int u = kAxisU[k], v = kAxisV[k];
  const double inv = 1.0 / n[k];
  const double s = k == 1 ? -inv : inv;
  r.axes = kAxesCode[k];
  if (std::fabs(n[u]) < DBL_EPSILON && std::fabs(n[v]) < DBL_EPSILON) {
    // The plane is perpendicular to axis k.
    r.axes = static_cast<int32_t>(static_cast<uint32_t>(r.axes) | 0x80000000u);
  } else {
    r.nu = static_cast<float>(n[u] * inv);
    r.nv = static_cast<float>(n[v] * inv);
  }
  r.ck = static_cast<float>(c.c[k]);
  r.cu = static_cast<float>(c.c[u]);
  r.cv = static_cast<float>(c.c[v]);
  r.e2u = static_cast<float>(e2[u] * s);
  r.e2v = static_cast<float>(e2[v] * s);
  r.e1u = static_cast<float>(e1[u] * s);
  r.e1v = static_cast<float>(e1[v] * s);
  return r;
}

inline void Widen(float x, float& lo, float& hi) {
  if (x < lo) lo = x;  // a NaN never moves a bound
  if (x > hi) hi = x;
}

}  // namespace

extern "C" ZYLR_API Status zylrTriangleAccelGetSize(int* pSize) {
  if (!pSize) return StatusNullPointer;
  *pSize = static_cast<int>(sizeof(TriangleAccel));
  return StatusOk;
}

extern "C" ZYLR_API Status zylrTriangleAccelInit(TriangleAccel* pAccel, const float* pVert,
                                                 const int32_t* pTri, int nTri) {
  for (int i = 0; i < nTri; ++i) {
    const int32_t* t = pTri + static_cast<ptrdiff_t>(i) * 4;
    pAccel[i] = MakeAccel(Vertex(pVert, t[0]), Vertex(pVert, t[1]), Vertex(pVert, t[2]));
  }
  return StatusOk;
}

extern "C" ZYLR_API Status zylrSetBoundBox_32f(const float* pVert, int nVert, BoundBox* pBox) {
  if (!pVert) return StatusNullPointer;
  if (!pBox) return StatusNullPointer;

  float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  // Eight vertices per pass, then the rest; min and max do not depend on the order.
  const ptrdiff_t n = nVert > 0 ? nVert : 0;
  ptrdiff_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const float* p = pVert + i * 3;
    for (int j = 0; j < 24; j += 3) {
      Widen(p[j + 0], lo[0], hi[0]);
      Widen(p[j + 1], lo[1], hi[1]);
      Widen(p[j + 2], lo[2], hi[2]);
    }
  }
  for (; i < n; ++i) {
    const float* p = pVert + i * 3;
    for (int a = 0; a < 3; ++a) Widen(p[a], lo[a], hi[a]);
  }

  // Margin relative to the largest bound, so the box encloses every vertex
  // strictly even after rounding.
  float m = FLT_MIN;
  for (int a = 0; a < 3; ++a) {
    m = std::fmax(m, std::fabs(lo[a]));
    m = std::fmax(m, std::fabs(hi[a]));
  }
  const float margin = m * 1e-4f;
  pBox->minX = lo[0] - margin;
  pBox->minY = lo[1] - margin;
  pBox->minZ = lo[2] - margin;
  pBox->maxX = hi[0] + margin;
  pBox->maxY = hi[1] + margin;
  pBox->maxZ = hi[2] + margin;
  return StatusOk;
}
