// Border strips of the linear resize. Plain scalar loops: the border is a thin
// frame of about factor / 2 rows or columns per edge.
#include "volume/resize/border_linear.h"

#include <cstddef>
#include <cstdint>

namespace {

// ---- Arithmetic per type -----------------------------------------------------

// Border pass, x and y: 8u keeps integer levels (Q14, + 8192 >> 14), the
// float types blend as (1 - f) s0 + f s1.
inline uint16_t PassX(uint8_t s0, uint8_t s1, ResizeWeightQ14Pair w) {
  // The 8u buffer holds whole levels, so an 8u border pixel is rounded once here and again in the
  // z blend. Samples 100 and 200 with weights 12288 and 4096 give (1228800 + 819200 + 8192) >> 14
  // = 125.
  return uint16_t(Q14Round(s0, s1, w.w0, w.w1));
}
inline uint16_t PassY(uint8_t s0, uint8_t s1, uint16_t w) {
  // For y just the second tap's weight is stored; the first is its complement to 16384, formed as
  // int because uint16_t promotes. As the two sum to 16384, equal samples come back unchanged.
  return uint16_t(Q14Round(s0, s1, 16384 - w, w));
}
// The value stays a float with its fraction, so 16u levels are not rounded until the z blend in
// DepBorderLinear.
template <class T>
inline float PassX(T s0, T s1, float f) {
  return BlendDepth(float(s0), float(s1), f);
}
// For 8u this template is viable too, since a uint16_t weight converts to float. The plain uint8_t
// overload wins by exact match; without it, Q14 weights would silently be taken as fractions.
template <class T>
inline float PassY(T s0, T s1, float f) {
  return BlendDepth(float(s0), float(s1), f);
}

// Two-axis writer: final pixels straight from two samples.
inline uint8_t Direct(uint8_t s0, uint8_t s1, int32_t p0, int32_t p1) {
  return uint8_t(Q14Round(s0, s1, p0, p1));
}
inline uint8_t DirectX(uint8_t s0, uint8_t s1, ResizeWeightQ14Pair w) {
  return Direct(s0, s1, w.w0, w.w1);
}
inline uint8_t DirectY(uint8_t s0, uint8_t s1, uint16_t w) { return Direct(s0, s1, 16384 - w, w); }
// 16u: the difference is formed as an integer, then v = s0 + d f in float.
inline uint16_t DirectX(uint16_t s0, uint16_t s1, float f) {
  // Levels are at most 65535, so the difference fits int32_t and float holds it exactly. For s0 =
  // 1000, s1 = 600, f = 0.25: d = -400 and the value before rounding is 900.
  const float d = float(int32_t(s1) - int32_t(s0));
  return RoundBorder16(float(s0) + d * f);
}
inline uint16_t DirectY(uint16_t s0, uint16_t s1, float f) { return DirectX(s0, s1, f); }
inline float DirectX(float s0, float s1, float f) { return LerpInPlane(s0, s1, f); }
inline float DirectY(float s0, float s1, float f) { return LerpInPlane(s0, s1, f); }

// ---- Clamped taps --------------------------------------------------------------

// Columns of the two taps of x index x, clamped to the plane.
inline void ClampTaps(int32_t x, int32_t srcW, int32_t* c0, int32_t* c1) {
  // With srcW = 5, x = -1 gives columns 0 and 0, x = 3 gives 3 and 4, x = 4 gives 4 and 4. With
  // srcW = 1, x = 0 already exceeds srcW - 2 = -1, so both taps stay on column 0 and nothing is
  // read past the row.
  if (x < 0) {
    *c0 = *c1 = 0;
  } else if (x > srcW - 2) {
    *c0 = *c1 = srcW - 1;
  } else {
    *c0 = x;
    *c1 = x + 1;
  }
}

template <class T>
const T* SourceRow(const T* src, int32_t row, int32_t step) {
  // Widening row before the multiplication matters: row 40000 times step 60000 is 2.4e9, beyond
  // int32_t.
  return src + ptrdiff_t(row) * step;
}

// yOff entries name rows at src + entry * rowScale: 1 for offsets (the table
// format), srcStep for row indices (planes whose offsets overflow int32).
template <class T>
void CalcBorderBody(const T* src, LinearBorder<T>* buf, int32_t srcStep, int32_t srcW,
                    int32_t srcH, int32_t width, int32_t height, const int32_t* yOff,
                    const int32_t* xIdx, const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                    int32_t top, int32_t bottom, int32_t left, int32_t right, ptrdiff_t rowScale) {
  // DepBorderLinear rebuilds this layout from its own arguments. Both calls must therefore get the
  // same width, height and strip counts, or the blend reads values from the wrong strip.
  const LinearBorderLayout lay = MakeLinearBorderLayout(width, height, top, bottom, left, right);
  // Height 10 with top 2 and bottom 3 leaves 5 interior rows, entries 2 to 6 of the y tables.
  const int32_t rows = height - top - bottom;
  // Top and bottom rows: the first and last source rows resampled in x.
  for (int pass = 0; pass < 2; ++pass) {
    // An empty strip owns no space in the buffer and must be skipped. With width 8, height 10, top
    // 2, bottom 0, left 1, right 1, the offsets are top 0, bottom 8, left 8, right 16: a bottom
    // row written here would run over the left column.
    if ((pass == 0 ? top : bottom) <= 0) continue;
    // No y weight is applied, because beyond an edge both y taps clamp to this same row.
    const T* row = SourceRow(src, pass == 0 ? 0 : srcH - 1, srcStep);
    LinearBorder<T>* out = buf + (pass == 0 ? lay.top : lay.bottom);
    // The loop spans the full width, so the corners are produced here. That is why x taps need
    // clamping in this pass, while the column pass below uses no x table at all.
    for (int32_t k = 0; k < width; ++k) {
      int32_t c0, c1;
      ClampTaps(xIdx[k], srcW, &c0, &c1);
      out[k] = PassX(row[c0], row[c1], xW[k]);
    }
  }
  // Left and right columns: the first and last source columns resampled in y
  // over the interior rows, whose taps lie inside the plane.
  for (int pass = 0; pass < 2; ++pass) {
    // An empty left strip shares its offset with the right one, so it is skipped for the same
    // reason as an empty row strip.
    if ((pass == 0 ? left : right) <= 0) continue;
    const T* col = src + (pass == 0 ? 0 : srcW - 1);
    LinearBorder<T>* out = buf + (pass == 0 ? lay.left : lay.right);
    for (int32_t r = 0; r < rows; ++r) {
      // For source row 3 and a step of 640, the table holds 1920 with rowScale 1, or 3 with
      // rowScale 640; both reach element 1920. The cast keeps the product in pointer width.
      const T* p = col + ptrdiff_t(yOff[top + r]) * rowScale;
      // Reading p[srcStep] needs a row below the tap in index order. The top and bottom counts
      // guarantee it by taking out the rows with index -1 and those with index srcH - 1 or more.
      out[r] = PassY(p[0], p[srcStep], yW[top + r]);
    }
  }
}

// Covers the same strips as CalcBorderBody but writes finished pixels, with no buffer and no z
// blend. Each value is therefore rounded once at most, through the Direct functions, and is
// repeated in dst itself instead of being stored once and spread later.
template <class T>
void CalcBorder2DBody(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcW,
                      int32_t srcH, int32_t width, int32_t height, const int32_t* yOff,
                      const int32_t* xIdx, const LinearYWeight<T>* yW,
                      const LinearXWeight<T>* xW, int32_t top, int32_t bottom, int32_t left,
                      int32_t right, ptrdiff_t rowScale) {
  // Top and bottom rows: the first and last source rows in x, once each.
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t count = pass == 0 ? top : bottom;
    // Leaving here also protects the interior: without it a zero count would still write one full
    // row at r0.
    if (count <= 0) continue;
    const T* row = SourceRow(src, pass == 0 ? 0 : srcH - 1, srcStep);
    // For height 10 and bottom 3, r0 is 7: row 7 is computed, rows 8 and 9 are copied from it.
    const int32_t r0 = pass == 0 ? 0 : height - bottom;
    T* first = dst + ptrdiff_t(r0) * dstStep;
    for (int32_t k = 0; k < width; ++k) {
      int32_t c0, c1;
      ClampTaps(xIdx[k], srcW, &c0, &c1);
      first[k] = DirectX(row[c0], row[c1], xW[k]);
    }
    // The strip's rows differ neither in source row nor in x weights, so copying the finished row
    // gives the same pixels as computing each again.
    for (int32_t r = r0 + 1; r < r0 + count; ++r) {
      T* d = dst + ptrdiff_t(r) * dstStep;
      for (int32_t k = 0; k < width; ++k) d[k] = first[k];
    }
  }
  // Left and right columns of the interior rows: the edge columns in y.
  for (int32_t r = top; r < height - bottom; ++r) {
    T* d = dst + ptrdiff_t(r) * dstStep;
    if (left > 0) {
      const T* p = src + ptrdiff_t(yOff[r]) * rowScale;
      // Every pixel of the left strip in this row has both x taps on column 0, so one y
      // interpolation serves them all.
      const T v = DirectY(p[0], p[srcStep], yW[r]);
      for (int32_t k = 0; k < left; ++k) d[k] = v;
    }
    if (right > 0) {
      // The edge column is added after the scaled row offset; inside the product it would be
      // multiplied by rowScale as well.
      const T* p = src + ptrdiff_t(yOff[r]) * rowScale + (srcW - 1);
      const T v = DirectY(p[0], p[srcStep], yW[r]);
      for (int32_t k = width - right; k < width; ++k) d[k] = v;
    }
  }
}

}  // namespace

template <class T>
void CalcBorderLinear(const T* src, LinearBorder<T>* buf, int32_t srcStep, int32_t srcW,
                      int32_t srcH, int32_t width, int32_t height, const int32_t* yOff,
                      const int32_t* xIdx, const LinearYWeight<T>* yW, const LinearXWeight<T>* xW,
                      int32_t top, int32_t bottom, int32_t left, int32_t right) {
  // The entries of yOff are already element offsets, hence a scale of 1.
  CalcBorderBody(src, buf, srcStep, srcW, srcH, width, height, yOff, xIdx, yW, xW, top, bottom,
                 left, right, 1);
}
template <class T>
void CalcBorderLinearByRows(const T* src, LinearBorder<T>* buf, int32_t srcStep, int32_t srcW,
                            int32_t srcH, int32_t width, int32_t height, const int32_t* yIdx,
                            const int32_t* xIdx, const LinearYWeight<T>* yW,
                            const LinearXWeight<T>* xW, int32_t top, int32_t bottom, int32_t left,
                            int32_t right) {
  // srcStep is widened to ptrdiff_t as rowScale, so index times step is not formed in 32 bits.
  CalcBorderBody(src, buf, srcStep, srcW, srcH, width, height, yIdx, xIdx, yW, xW, top, bottom,
                 left, right, srcStep);
}
template <class T>
void CalcBorderLinear2D(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcW,
                        int32_t srcH, int32_t width, int32_t height, const int32_t* yOff,
                        const int32_t* xIdx, const LinearYWeight<T>* yW,
                        const LinearXWeight<T>* xW, int32_t top, int32_t bottom, int32_t left,
                        int32_t right) {
  CalcBorder2DBody(src, dst, srcStep, dstStep, srcW, srcH, width, height, yOff, xIdx, yW, xW, top,
                   bottom, left, right, 1);
}
template <class T>
void CalcBorderLinear2DByRows(const T* src, T* dst, int32_t srcStep, int32_t dstStep,
                              int32_t srcW, int32_t srcH, int32_t width, int32_t height,
                              const int32_t* yIdx, const int32_t* xIdx, const LinearYWeight<T>* yW,
                              const LinearXWeight<T>* xW, int32_t top, int32_t bottom,
                              int32_t left, int32_t right) {
  CalcBorder2DBody(src, dst, srcStep, dstStep, srcW, srcH, width, height, yIdx, xIdx, yW, xW, top,
                   bottom, left, right, srcStep);
}

template <class T>
void BorderRowBlendScalar(T* dst, int32_t n, LinearYWeight<T> w, const LinearBorder<T>* b0,
                          const LinearBorder<T>* b1) {
  // BorderBlend gets dst for its type: 16u and float have the same float buffers and weight, and
  // the pointer is the one argument that tells them apart.
  for (int32_t k = 0; k < n; ++k) dst[k] = BorderBlend(dst, b0[k], b1[k], w);
}

template <class T>
void DepBorderLinear(T* dst, int32_t dstStep, int32_t width, int32_t height, LinearYWeight<T> w,
                     const LinearBorder<T>* buf0, const LinearBorder<T>* buf1, int32_t top,
                     int32_t bottom, int32_t left, int32_t right) {
  // buf0 and buf1 share one set of offsets, so both must have been filled for the same region and
  // strip counts.
  const LinearBorderLayout lay = MakeLinearBorderLayout(width, height, top, bottom, left, right);
  // Every top row is the same blend, so blend it once and repeat it.
  if (top > 0) {
    T* first = dst;
    // Covers the corners too, as the stored row is as wide as the region.
    BorderRowBlendSse2<T>(first, width, w, buf0 + lay.top, buf1 + lay.top);
    for (int32_t r = 1; r < top; ++r) {
      T* d = dst + ptrdiff_t(r) * dstStep;
      for (int32_t k = 0; k < width; ++k) d[k] = first[k];
    }
  }
  if (bottom > 0) {
    T* first = dst + ptrdiff_t(height - bottom) * dstStep;
    BorderRowBlendSse2<T>(first, width, w, buf0 + lay.bottom, buf1 + lay.bottom);
    for (int32_t r = height - bottom + 1; r < height; ++r) {
      T* d = dst + ptrdiff_t(r) * dstStep;
      for (int32_t k = 0; k < width; ++k) d[k] = first[k];
    }
  }
  // If top and bottom use up the height, this is zero and the column loop does not run.
  const int32_t rows = height - top - bottom;
  for (int32_t r = 0; r < rows; ++r) {
    T* d = dst + ptrdiff_t(top + r) * dstStep;
    if (left > 0) {
      // The buffer holds one value per interior row and side, indexed from 0 at region row top.
      // One blend gives the pixel that fills the strip's whole width in this row.
      const T v = BorderBlend(d, buf0[lay.left + r], buf1[lay.left + r], w);
      for (int32_t k = 0; k < left; ++k) d[k] = v;
    }
    if (right > 0) {
      const T v = BorderBlend(d, buf0[lay.right + r], buf1[lay.right + r], w);
      for (int32_t k = width - right; k < width; ++k) d[k] = v;
    }
  }
}

// The header only declares these templates and takes their addresses for uint8_t, uint16_t and
// float, so each type must be instantiated here or linking fails. The spelled-out types must agree
// with LinearBorder and the weight aliases: uint16_t buffers with Q14 weights for 8u, float for
// the others.
template void CalcBorderLinear<uint8_t>(const uint8_t*, uint16_t*, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, const int32_t*, const int32_t*, const uint16_t*,
                                        const ResizeWeightQ14Pair*, int32_t, int32_t, int32_t, int32_t);
template void DepBorderLinear<uint8_t>(uint8_t*, int32_t, int32_t, int32_t, uint16_t, const uint16_t*,
                                       const uint16_t*, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderLinear2D<uint8_t>(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, const int32_t*, const int32_t*,
                                          const uint16_t*, const ResizeWeightQ14Pair*, int32_t, int32_t, int32_t,
                                          int32_t);
template void CalcBorderLinear<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, const int32_t*, const int32_t*, const float*,
                                        const float*, int32_t, int32_t, int32_t, int32_t);
template void DepBorderLinear<uint16_t>(uint16_t*, int32_t, int32_t, int32_t, float, const float*,
                                       const float*, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderLinear2D<uint16_t>(const uint16_t*, uint16_t*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, const int32_t*, const int32_t*,
                                          const float*, const float*, int32_t, int32_t, int32_t,
                                          int32_t);
template void CalcBorderLinear<float>(const float*, float*, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, const int32_t*, const int32_t*, const float*,
                                        const float*, int32_t, int32_t, int32_t, int32_t);
template void DepBorderLinear<float>(float*, int32_t, int32_t, int32_t, float, const float*,
                                       const float*, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderLinear2D<float>(const float*, float*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, const int32_t*, const int32_t*,
                                          const float*, const float*, int32_t, int32_t, int32_t,
                                          int32_t);
template void BorderRowBlendScalar<uint8_t>(uint8_t*, int32_t, uint16_t, const uint16_t*,
                                            const uint16_t*);
template void BorderRowBlendScalar<uint16_t>(uint16_t*, int32_t, float, const float*,
                                             const float*);
template void BorderRowBlendScalar<float>(float*, int32_t, float, const float*, const float*);
// The row-index variants need their own instantiations; those of the offset variants do not bring
// them in.
template void CalcBorderLinearByRows<uint8_t>(const uint8_t*, uint16_t*, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, const int32_t*, const int32_t*, const uint16_t*,
                                        const ResizeWeightQ14Pair*, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderLinearByRows<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, const int32_t*, const int32_t*, const float*,
                                        const float*, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderLinearByRows<float>(const float*, float*, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, const int32_t*, const int32_t*, const float*,
                                        const float*, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderLinear2DByRows<uint8_t>(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, const int32_t*, const int32_t*,
                                          const uint16_t*, const ResizeWeightQ14Pair*, int32_t, int32_t, int32_t,
                                          int32_t);
template void CalcBorderLinear2DByRows<uint16_t>(const uint16_t*, uint16_t*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, const int32_t*, const int32_t*,
                                          const float*, const float*, int32_t, int32_t, int32_t,
                                          int32_t);
template void CalcBorderLinear2DByRows<float>(const float*, float*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, const int32_t*, const int32_t*,
                                          const float*, const float*, int32_t, int32_t, int32_t,
                                          int32_t);
