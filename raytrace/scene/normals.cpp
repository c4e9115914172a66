// Unit triangle normals, spread over the configured threads.
#include <emmintrin.h>
#include <omp.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/zylcore.h"
#include "zylr.h"

namespace {

// One coordinate of two vertices, lane 0 from p0.
static inline __m128d Pair(const float* p0, const float* p1, int axis) {
  return _mm_set_pd(static_cast<double>(p1[axis]), static_cast<double>(p0[axis]));
}

static inline const float* VertexPtr(const float* pVert, int32_t index) {
  return pVert + static_cast<ptrdiff_t>(index) * 3;
}

// (A - C) x (B - C) normalised; (0, 0, 0) when the squared length is below
// DBL_EPSILON. Same operations in the same order as the scalar form below.
static inline void Normal2(const float* pVert, const int32_t* t0, const int32_t* t1, float* out0,
                           float* out1) {
  __m128d e1[3], e2[3];
  for (int axis = 0; axis < 3; ++axis) {
    const __m128d a = Pair(VertexPtr(pVert, t0[0]), VertexPtr(pVert, t1[0]), axis);
    const __m128d b = Pair(VertexPtr(pVert, t0[1]), VertexPtr(pVert, t1[1]), axis);
    const __m128d c = Pair(VertexPtr(pVert, t0[2]), VertexPtr(pVert, t1[2]), axis);
    e1[axis] = _mm_sub_pd(a, c);
    e2[axis] = _mm_sub_pd(b, c);
  }
  const __m128d nx = _mm_sub_pd(_mm_mul_pd(e1[1], e2[2]), _mm_mul_pd(e1[2], e2[1]));
  const __m128d ny = _mm_sub_pd(_mm_mul_pd(e1[2], e2[0]), _mm_mul_pd(e1[0], e2[2]));
  const __m128d nz = _mm_sub_pd(_mm_mul_pd(e1[0], e2[1]), _mm_mul_pd(e1[1], e2[0]));
  const __m128d len2 =
      _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz));
  const __m128d keep = _mm_cmpnlt_pd(len2, _mm_set1_pd(DBL_EPSILON));  // NaN stays NaN
  const __m128d len = _mm_sqrt_pd(len2);
  const __m128d n[3] = {_mm_and_pd(keep, _mm_div_pd(nx, len)),
                        _mm_and_pd(keep, _mm_div_pd(ny, len)),
                        _mm_and_pd(keep, _mm_div_pd(nz, len))};
  for (int axis = 0; axis < 3; ++axis) {
    const __m128 f = _mm_cvtpd_ps(n[axis]);
    out0[axis] = _mm_cvtss_f32(f);
    out1[axis] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
  }
}

void Normal1(const float* pVert, const int32_t* t, float* out) {
  const float* a = VertexPtr(pVert, t[0]);
  const float* b = VertexPtr(pVert, t[1]);
  const float* c = VertexPtr(pVert, t[2]);
  double e1[3], e2[3];
  for (int axis = 0; axis < 3; ++axis) {
    e1[axis] = static_cast<double>(a[axis]) - static_cast<double>(c[axis]);
    e2[axis] = static_cast<double>(b[axis]) - static_cast<double>(c[axis]);
  }
  const double nx = e1[1] * e2[2] - e1[2] * e2[1];
  const double ny = e1[2] * e2[0] - e1[0] * e2[2];
  const double nz = e1[0] * e2[1] - e1[1] * e2[0];
  const double len2 = (nx * nx + ny * ny) + nz * nz;
  if (len2 < DBL_EPSILON) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  const double len = std::sqrt(len2);
  out[0] = static_cast<float>(nx / len);
  out[1] = static_cast<float>(ny / len);
  out[2] = static_cast<float>(nz / len);
}

// Triangles [begin, end): two per vector pass, the odd last one alone.
void NormalRange(const float* pVert, const int32_t* pTri, float* pNorm, ptrdiff_t begin,
                 ptrdiff_t end) {
  ptrdiff_t i = begin;
  for (; i + 2 <= end; i += 2)
    Normal2(pVert, pTri + i * 4, pTri + (i + 1) * 4, pNorm + i * 3, pNorm + (i + 1) * 3);
  if (i < end) Normal1(pVert, pTri + i * 4, pNorm + i * 3);
}

}  // namespace

extern "C" ZYLR_API Status zylrTriangleNormal_32f(const float* pVert, const int32_t* pTri,
                                                  float* pNorm, int nTri) {
  if (!pVert) return StatusNullPointer;
  if (!pTri) return StatusNullPointer;
  if (!pNorm) return StatusNullPointer;

  const ptrdiff_t count = nTri > 0 ? nTri : 0;
  int granted = 1;
  // Where the runtime cannot fork, the region runs serialised on this thread.
#pragma omp parallel num_threads(ownGetNumThreads())
  {
#pragma omp master
    granted = omp_get_num_threads();
#pragma omp barrier
    // One contiguous run per thread, as the static schedule deals them: the
    // first `extra` threads take one triangle more.
    const ptrdiff_t id = omp_get_thread_num();
    const ptrdiff_t share = count / granted;
    const ptrdiff_t extra = count % granted;
    const ptrdiff_t begin = id * share + (id < extra ? id : extra);
    const ptrdiff_t end = begin + share + (id < extra ? 1 : 0);
    NormalRange(pVert, pTri, pNorm, begin, end);
  }
  return StatusOk;
}
