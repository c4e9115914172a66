// Flat and smooth surface normals at the hits: exported bodies, dispatch rules,
// scalar kernels and their four-wide twins. The triangle-number plane acts as
// the mask: a negative number (no hit) gives a zero normal.
#include <emmintrin.h>

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "raytrace/shade/shade.h"
#include "raytrace/shade/shade_simd.h"

using shade_simd::ActiveLanes;
using shade_simd::AllInactive;

namespace {

// The three vertex normals of triangle t; t * indexStride is an int32 product.
struct VertexNormals {
  // Each pointer addresses three floats inside vertNorm; nothing is copied or owned.
  const float* a;
  const float* b;
  const float* c;
};

// For t = 2 and indexStride = 4 the index triple starts at normIndex[8]; an index of 5 there
// selects vertNorm + 15. The factor 3 is applied in ptrdiff_t so that a large index does not
// overflow int32. Callers filter out negative t first.
VertexNormals VertexNormalsOf(const float* vertNorm, const int32_t* normIndex, int32_t t,
                              int32_t indexStride) {
  const int32_t* idx = normIndex + Int32Product(t, indexStride);
  return {vertNorm + 3 * static_cast<ptrdiff_t>(idx[0]),
          vertNorm + 3 * static_cast<ptrdiff_t>(idx[1]),
          vertNorm + 3 * static_cast<ptrdiff_t>(idx[2])};
}

// True when the four triangle numbers are one and the same.
inline bool AllSame(__m128i t) {
  // The shuffle copies lane 0 into all lanes, and each matching lane sets four mask bits, so
  // 0xFFFF means four matches. Four equal negative numbers also pass, which is why callers test
  // AllInactive first.
  return _mm_movemask_epi8(_mm_cmpeq_epi32(t, _mm_shuffle_epi32(t, 0))) == 0xFFFF;
}

// The integer store moves the words without treating them as floats. dst must be 16-byte aligned.
inline void StoreWords(float* dst, __m128i words) {
  _mm_store_si128(reinterpret_cast<__m128i*>(dst), words);
}

}  // namespace

// ---- Dispatch predicates -------------------------------------------------

bool VectorPathFlatNormal(const float* trnglNorm, const int32_t* trngl, float* const* out,
                          int32_t len) {
  return len % 4 == 0 && Aligned16(trnglNorm) && Aligned16(trngl) && Aligned16P3(out);
}

bool VectorPathSmoothNormal(const float* vertNorm, const int32_t* normIndex, const int32_t* trngl,
                            const float* const* hit, float* const* out, int32_t len) {
  // hit[2] is not tested because neither smooth kernel reads it: the third weight is derived from
  // the first two.
  return len % 4 == 0 && Aligned16(vertNorm) && Aligned16(normIndex) && Aligned16(trngl) &&
         Aligned16P3(out) && Aligned16(hit[0]) && Aligned16(hit[1]);
}

// ---- Flat normals ----------------------------------------------------------

void scalarSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl, float* const* out,
                              int32_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    const int32_t t = trngl[i];
    for (int c = 0; c < 3; ++c) {
      // Raw words: a stored NaN is copied bit for bit.
      uint32_t word = 0;
      // For t = 4 and c = 1 this copies trnglNorm[13]. A negative t reads nothing and leaves the
      // zero word, which is +0.0.
      if (t >= 0) std::memcpy(&word, trnglNorm + 3 * static_cast<ptrdiff_t>(t) + c, 4);
      std::memcpy(out[c] + i, &word, 4);
    }
  }
}

void ownSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl, float* const* out,
                           int32_t len) {
  assert(len % 4 == 0);
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i t4 = _mm_load_si128(reinterpret_cast<const __m128i*>(trngl + i));
    if (AllInactive(t4)) {
      for (int c = 0; c < 3; ++c) StoreWords(out[c] + i, _mm_setzero_si128());
      continue;
    }
    // The all-negative case is already gone, so four equal numbers are at least 0 here and can
    // index the table directly.
    if (AllSame(t4)) {
      // One hit triangle for the step: one normal, broadcast.
      int32_t w[3];
      std::memcpy(w, trnglNorm + 3 * static_cast<ptrdiff_t>(trngl[i]), 12);
      for (int c = 0; c < 3; ++c) StoreWords(out[c] + i, _mm_set1_epi32(w[c]));
      continue;
    }
    // Zero-filled so that lanes skipped for a negative t come out as +0.0. The loop turns one
    // triple per triangle into one row per component, ready to be stored plane by plane.
    int32_t w[3][4] = {};
    for (int l = 0; l < 4; ++l) {
      const int32_t t = trngl[i + l];
      if (t < 0) continue;
      int32_t n[3];
      std::memcpy(n, trnglNorm + 3 * static_cast<ptrdiff_t>(t), 12);
      for (int c = 0; c < 3; ++c) w[c][l] = n[c];
    }
    for (int c = 0; c < 3; ++c)
      StoreWords(out[c] + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w[c])));
  }
}

// ---- Smooth normals ----------------------------------------------------------

void scalarSurfSmoothNormal_32f(const float* vertNorm, const int32_t* normIndex,
                                const int32_t* trngl, const float* const* hit, float* const* out,
                                int32_t len, int32_t indexStride) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    const int32_t t = trngl[i];
    float m[3] = {0.0f, 0.0f, 0.0f};
    float length2 = 0.0f;
    if (t >= 0) {
      const float w0 = hit[0][i];
      const float w1 = hit[1][i];
      // The weights add up to 1, rounding aside: 0.2 and 0.3 leave 0.5 for the third vertex.
      // hit[0] weights normal a, hit[1] normal b.
      const float w2 = (1.0f - w0) - w1;
      const VertexNormals n = VertexNormalsOf(vertNorm, normIndex, t, indexStride);
      for (int c = 0; c < 3; ++c) m[c] = (n.b[c] * w1 + n.a[c] * w0) + w2 * n.c[c];
      length2 = (m[0] * m[0] + m[1] * m[1]) + m[2] * m[2];
    }
    // Vertex normals that nearly cancel leave no usable direction, and dividing by their tiny
    // length would magnify rounding noise. A NaN squared length fails this comparison and goes on
    // to the division, so the outputs are NaN.
    if (t < 0 || length2 < FLT_EPSILON) {
      for (int c = 0; c < 3; ++c) out[c][i] = 0.0f;
      continue;
    }
    const float length = std::sqrt(length2);
    for (int c = 0; c < 3; ++c) out[c][i] = m[c] / length;
  }
}

void ownSurfSmoothNormal_32f(const float* vertNorm, const int32_t* normIndex,
                             const int32_t* trngl, const float* const* hit, float* const* out,
                             int32_t len, int32_t indexStride) {
  assert(len % 4 == 0);
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 minusHalf = _mm_set1_ps(-0.5f);
  const __m128 three = _mm_set1_ps(3.0f);
  const __m128 epsilon = _mm_set1_ps(FLT_EPSILON);
  for (ptrdiff_t i = 0; i < len; i += 4) {
    const __m128i t4 = _mm_load_si128(reinterpret_cast<const __m128i*>(trngl + i));
    if (AllInactive(t4)) {
      for (int c = 0; c < 3; ++c) _mm_store_ps(out[c] + i, zero);
      continue;
    }
    __m128 nA[3], nB[3], nC[3];
    if (AllSame(t4)) {
      // One hit triangle for the step: its vertex normals are read once.
      const VertexNormals n = VertexNormalsOf(vertNorm, normIndex, trngl[i], indexStride);
      for (int c = 0; c < 3; ++c) {
        nA[c] = _mm_set1_ps(n.a[c]);
        nB[c] = _mm_set1_ps(n.b[c]);
        nC[c] = _mm_set1_ps(n.c[c]);
      }
    } else {
      // Lanes with a negative t keep zero normals and never index the tables. The arithmetic below
      // still runs on them; the final mask discards what it gives.
      alignas(16) float a[3][4] = {}, b[3][4] = {}, cc[3][4] = {};
      for (int l = 0; l < 4; ++l) {
        const int32_t t = trngl[i + l];
        if (t < 0) continue;
        const VertexNormals n = VertexNormalsOf(vertNorm, normIndex, t, indexStride);
        for (int c = 0; c < 3; ++c) {
          a[c][l] = n.a[c];
          b[c][l] = n.b[c];
          cc[c][l] = n.c[c];
        }
      }
      for (int c = 0; c < 3; ++c) {
        nA[c] = _mm_load_ps(a[c]);
        nB[c] = _mm_load_ps(b[c]);
        nC[c] = _mm_load_ps(cc[c]);
      }
    }
    const __m128 w0 = _mm_load_ps(hit[0] + i);
    const __m128 w1 = _mm_load_ps(hit[1] + i);
    const __m128 w2 = _mm_sub_ps(_mm_sub_ps(one, w0), w1);
    __m128 m[3];
    // Same grouping as in the scalar kernel, so the two differ in how they normalise, not in how
    // they interpolate.
    for (int c = 0; c < 3; ++c)
      m[c] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nB[c], w1), _mm_mul_ps(nA[c], w0)),
                        _mm_mul_ps(w2, nC[c]));
    const __m128 length2 = shade_simd::Dot3XYZ(m[0], m[1], m[2], m[0], m[1], m[2]);
    // Estimate plus one Newton step: y1 = (-0.5*y0) * ((L*y0)*y0 - 3).
    const __m128 y0 = _mm_rsqrt_ps(length2);
    // For L = 4 and y0 = 0.49, (4*0.49)*0.49 - 3 is -2.0396, and times -0.245 that gives about
    // 0.4997, close to the exact 0.5. The bare estimate is good to only about 12 bits.
    const __m128 y1 = _mm_mul_ps(_mm_mul_ps(minusHalf, y0),
                                 _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(length2, y0), y0), three));
    // A squared length of 0 makes the estimate infinite and y1 NaN; the mask turns such lanes into
    // +0.0. A NaN squared length also fails the comparison and gives 0, and a value of exactly
    // FLT_EPSILON gives 0 here but is normalised by the scalar kernel.
    const __m128 keep = _mm_and_ps(ActiveLanes(t4), _mm_cmpgt_ps(length2, epsilon));
    for (int c = 0; c < 3; ++c) _mm_store_ps(out[c] + i, _mm_and_ps(keep, _mm_mul_ps(m[c], y1)));
  }
}

// ---- Exported bodies -------------------------------------------------------

extern "C" ZYLR_API Status zylrSurfFlatNormal_32f(const float* trnglNorm, const int32_t* trngl,
                                                  float* const* out, int32_t len) {
  // Pointers are checked before the length, so a null argument is an error even when len is 0.
  if (trnglNorm == nullptr) return StatusNullPointer;
  if (trngl == nullptr) return StatusNullPointer;
  if (out == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  if (VectorPathFlatNormal(trnglNorm, trngl, out, len))
    ownSurfFlatNormal_32f(trnglNorm, trngl, out, len);
  else
    scalarSurfFlatNormal_32f(trnglNorm, trngl, out, len);
  return StatusOk;
}

// indexStride counts the int32 entries from one triangle's indices to the next; the first three
// entries of each group are read.
extern "C" ZYLR_API Status zylrSurfSmoothNormal_32f(const float* vertNorm,
                                                    const int32_t* normIndex,
                                                    const int32_t* trngl, const float* const* hit,
                                                    float* const* out, int32_t len,
                                                    int32_t indexStride) {
  if (vertNorm == nullptr) return StatusNullPointer;
  if (normIndex == nullptr) return StatusNullPointer;
  if (trngl == nullptr) return StatusNullPointer;
  if (hit == nullptr) return StatusNullPointer;
  if (out == nullptr) return StatusNullPointer;
  if (len < 1) return StatusOk;
  // Alignment and length decide between the exact division and the refined estimate, so the same
  // hit can give slightly different normals in differently placed buffers.
  if (VectorPathSmoothNormal(vertNorm, normIndex, trngl, hit, out, len))
    ownSurfSmoothNormal_32f(vertNorm, normIndex, trngl, hit, out, len, indexStride);
  else
    scalarSurfSmoothNormal_32f(vertNorm, normIndex, trngl, hit, out, len, indexStride);
  return StatusOk;
}
