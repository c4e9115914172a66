// Cubic border strips: clamped taps, scalar loops over a thin frame.
#include "volume/resize/border_cubic.h"

#include <cstddef>
#include <cstdint>

#include "volume/resize/cubic_kernels.h"

namespace cubic_border {

// One source plane and the region's tables, as every border value reads them.
template <class V>
struct BorderPlane {
  // Pointer arithmetic is on V, so step counts elements, not bytes. Neighbouring rows lie src +
  // step apart.
  const V* src;  // row 0
  ptrdiff_t step;
  int32_t W, H;
  // The 64-bit q keeps q * step from wrapping at int32 for large planes. No clamping happens here,
  // so callers pass a row already inside 0 .. H - 1.
  const V* Row(int64_t q) const { return src + q * step; }
};

// Per-row and per-column lookups of the destination region plus the widths of its border strips.
// T, B, L and R are whole strip widths. T1, B1, L1 and R1 are the outermost parts of them, where
// three of the four taps fall on the edge sample instead of two. Wherever tap values are computed,
// the strip counts have to agree with the positions in yOff and xIdx, because for planes of three
// or more samples the counts alone select the collapsed formulas.
struct BorderTables {
  int32_t width, height;
  // One entry per destination row, naming the second of the four taps; the taps sit at -1, 0, +1
  // and +2 from it and take w0 to w3 in that order.
  const int32_t* yOff;
  // Column index of the second tap, one per destination column. The top and bottom strips read it
  // for the whole width, not just for the left and right columns.
  const int32_t* xIdx;
  const CubicWeights* yW;
  const CubicWeights* xW;
  int32_t T1, B1, L1, R1, T, B, L, R;
  bool rowIndices;  // yOff holds row indices (rows beyond int32 offsets), not offsets
};

// Repeats the edge sample: with size 3, tap -1 becomes 0 and tap 4 becomes 2. Needs size of at
// least 1, since size 0 would give -1.
inline int32_t ClampTap(int32_t v, int32_t size) {
  return v < 0 ? 0 : (v > size - 1 ? size - 1 : v);
}

// Xcub: row resampled in x at column tap x, each tap clamped on its own.
template <class V>
float XCub(const V* row, int32_t x, const CubicWeights& u, int32_t W) {
  // With W = 5 and x = 4 the taps 3, 4, 5, 6 become 3, 4, 4, 4. Clamping each tap separately keeps
  // this valid for any W from 1 up, which is why the narrow-plane path in ColumnTaps relies on it.
  const float s0 = float(row[ClampTap(x - 1, W)]), s1 = float(row[ClampTap(x, W)]);
  const float s2 = float(row[ClampTap(x + 1, W)]), s3 = float(row[ClampTap(x + 2, W)]);
  // The two middle taps are summed first, then the outer ones. Float addition is not associative,
  // so reordering these terms can change the last bits of the result.
  return ((s2 * u.w2 + s1 * u.w1) + s3 * u.w3) + s0 * u.w0;
}

// Tap index of row r of a plane less than three rows high. Offsets are index
// times step; with a step of 0 every row is the same row and any index serves.
inline int32_t RowTapIndex(const BorderTables& t, int32_t r, ptrdiff_t step) {
  // Already an index; it may lie outside the plane, as the caller clamps each tap made from it.
  if (t.rowIndices) return t.yOff[r];
  // The division is exact because the offset is a multiple of step, so negative positions survive
  // it: offset -100 with step 100 gives -1, not 0.
  return step == 0 ? 0 : int32_t(t.yOff[r] / step);
}

// Turns either form of table entry into an element offset from row 0. The index is widened before
// the multiplication: row 50000 at step 50000 is 2500000000, beyond int32 but fine in a 64-bit
// ptrdiff_t.
inline ptrdiff_t RowOffset(const BorderTables& t, int32_t r, ptrdiff_t step) {
  return t.rowIndices ? ptrdiff_t(t.yOff[r]) * step : ptrdiff_t(t.yOff[r]);
}

// A pixel of the top or bottom rows: the rows' taps collapse, the column taps
// stay separate products.
template <class V>
float RowStripValue(const BorderPlane<V>& p, const BorderTables& t, int32_t r, int32_t k) {
  // Column taps go through XCub's clamping whatever k is, so corner pixels need no case of their
  // own.
  const int32_t x = t.xIdx[k];
  const CubicWeights& u = t.xW[k];
  const CubicWeights& w = t.yW[r];
  // X takes an absolute source row and costs a full four-tap pass in x, so the branches below call
  // it once for each distinct row they need.
  auto X = [&](int32_t q) { return XCub(p.Row(q), x, u, p.W); };
  const int32_t H = p.H;
  // The collapsed forms below touch rows 2 and H - 3, which need three rows to exist. Shorter
  // planes clamp each row tap instead: with H = 2 and i = 0, taps -1, 0, 1, 2 become rows 0, 0, 1,
  // 1.
  if (H < 3) {
    const int32_t i = RowTapIndex(t, r, p.step);
    return ((X(ClampTap(i - 1, H)) * w.w0 + X(ClampTap(i, H)) * w.w1) +
            X(ClampTap(i + 1, H)) * w.w2) +
           X(ClampTap(i + 2, H)) * w.w3;
  }
  // This is the case of a second tap at row -1: rows -2, -1, 0, 1 clamp to 0, 0, 0, 1. The T1 test
  // must come before the T test, because T1 rows also satisfy r < T.
  if (r < t.T1) return ((w.w0 + w.w1) + w.w2) * X(0) + X(1) * w.w3;  // taps 0, 0, 0, 1
  if (r < t.T) return ((w.w0 + w.w1) * X(0) + X(1) * w.w2) + X(2) * w.w3;  // 0, 0, 1, 2
  // Row H - 1 carries two or three of the taps in both bottom cases, so it is resampled once and
  // reused. Top rows have returned by now and never pay for it.
  const float last = X(H - 1);
  // The outermost bottom rows, whose second tap is at H - 1. What remains has its second tap at H
  // - 2, so only the fourth tap runs past the edge.
  if (r >= t.height - t.B1)  // taps H - 2, H - 1, H - 1, H - 1
    return ((X(H - 2) * w.w0 + last * w.w1) + last * w.w2) + last * w.w3;
  return ((X(H - 3) * w.w0 + X(H - 2) * w.w1) + last * w.w2) + last * w.w3;  // H - 3 .. H - 1
}

// Z(q) of a left or right column k on one source row: the column weights of
// collapsed taps are added first.
template <class V>
float ColumnTaps(const V* row, const BorderPlane<V>& p, const BorderTables& t, int32_t k) {
  const CubicWeights& u = t.xW[k];
  const int32_t W = p.W;
  // As with rows, the forms below need samples 2 and W - 3 to exist, so narrower planes fall back
  // to clamping each tap from xIdx.
  if (W < 3) return XCub(row, t.xIdx[k], u, W);
  // From here on xIdx is not read: k against the strip counts decides the taps. These are samples
  // 0, 0, 0, 1, and the next case is 0, 0, 1, 2.
  if (k < t.L1) return float(row[0]) * ((u.w0 + u.w1) + u.w2) + float(row[1]) * u.w3;
  if (k < t.L)
    return (float(row[0]) * (u.w0 + u.w1) + float(row[1]) * u.w2) + float(row[2]) * u.w3;
  if (k >= t.width - t.R1)
    return float(row[W - 2]) * u.w0 + float(row[W - 1]) * ((u.w1 + u.w2) + u.w3);
  // Reached for any k that is neither on the left nor in R1, so it is right only for the remaining
  // right-strip columns. An interior column would wrongly get the taps W - 3, W - 2, W - 1, W - 1.
  return (float(row[W - 3]) * u.w0 + float(row[W - 2]) * u.w1) + float(row[W - 1]) * (u.w2 + u.w3);
}

// A pixel of the left or right columns on interior row r, whose four row taps
// lie inside the plane.
template <class V>
float ColumnStripValue(const BorderPlane<V>& p, const BorderTables& t, int32_t r, int32_t k) {
  const CubicWeights& w = t.yW[r];
  // Points at the second row tap. Rows y - step to y + 2 * step are read without clamping, so the
  // tap index has to be between 1 and H - 3.
  const V* y = p.src + RowOffset(t, r, p.step);
  // Z counts rows relative to y, unlike the absolute row numbers X takes in RowStripValue.
  auto Z = [&](ptrdiff_t rows) { return ColumnTaps(y + rows * p.step, p, t, k); };
  // Same order of summation as XCub: middle taps, then the fourth, then the first.
  return ((Z(1) * w.w2 + Z(0) * w.w1) + Z(2) * w.w3) + Z(-1) * w.w0;
}

// Rows are tested first, so corners belong to the top and bottom strips. Every other pixel is
// taken for a left or right column without a check, which holds for the positions
// ForEachBorderPixel visits.
template <class V>
float BorderValue(const BorderPlane<V>& p, const BorderTables& t, int32_t r, int32_t k) {
  if (r < t.T || r >= t.height - t.B) return RowStripValue(p, t, r, k);
  return ColumnStripValue(p, t, r, k);
}

// Visits the border pixels in the border buffer's order: top rows, bottom rows,
// left columns, right columns; visit(r, k, index in the buffer).
template <class Visit>
void ForEachBorderPixel(const BorderTables& t, Visit visit) {
  // The count fixes the layout shared by the pass that fills a buffer and the one that blends it.
  // For width 5, height 4 and strips of 1, the top row takes 0 to 4, the bottom row 5 to 9, the
  // left column 10 and 11, the right column 12 and 13.
  int64_t n = 0;
  for (int32_t r = 0; r < t.T; ++r)
    for (int32_t k = 0; k < t.width; ++k) visit(r, k, n++);
  for (int32_t r = t.height - t.B; r < t.height; ++r)
    for (int32_t k = 0; k < t.width; ++k) visit(r, k, n++);
  // Columns run only between the row strips, so corners are not visited twice, and k is the outer
  // loop, so each column is contiguous in the buffer. Single visits also need T + B <= height and
  // L + R <= width.
  for (int32_t k = 0; k < t.L; ++k)
    for (int32_t r = t.T; r < t.height - t.B; ++r) visit(r, k, n++);
  for (int32_t k = t.width - t.R; k < t.width; ++k)
    for (int32_t r = t.T; r < t.height - t.B; ++r) visit(r, k, n++);
}

// Combines the values of four source planes with the depth weights, strictly from first to last.
// The buffered and the direct path share it, which keeps their arithmetic the same.
inline float BlendBorder(const CubicWeights& w, float b0, float b1, float b2, float b3) {
  return ((w.w0 * b0 + w.w1 * b1) + w.w2 * b2) + w.w3 * b3;
}

// Border pass and direct blend over row offsets, or row indices when ByRows.
template <class V, bool ByRows>
void CalcBorder(const V* src, float* buf, int32_t srcStep, int32_t srcW, int32_t srcH,
                int32_t width, int32_t height, const int32_t* yOff, const int32_t* xIdx,
                const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1, int32_t L1,
                int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R) {
  // srcStep widens to ptrdiff_t here, so later row products are not done in int32.
  const BorderPlane<V> p{src, srcStep, srcW, srcH};
  const BorderTables t{width, height, yOff, xIdx, yW, xW, T1, B1, L1, R1, T, B, L, R, ByRows};
  // buf needs room for width * (T + B) + (L + R) * (height - T - B) floats, stored unrounded.
  ForEachBorderPixel(t, [&](int32_t r, int32_t k, int64_t n) { buf[n] = BorderValue(p, t, r, k); });
}

}  // namespace cubic_border

using namespace cubic_border;

// Second half of the buffered path: blends four buffers filled by CalcBorderCubic or its ByRows
// form. They must have been made with the same width, height, T, B, L and R, or index n would mean
// a different pixel.
template <class V>
void DepBorderCubic(V* dst, int32_t dstStep, int32_t width, int32_t height,
                    const CubicWeights* w, const float* buf0, const float* buf1,
                    const float* buf2, const float* buf3, int32_t T1, int32_t B1, int32_t L1,
                    int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R) {
  // The null tables are fine because only ForEachBorderPixel uses t here, and it reads just the
  // size and T, B, L, R. BorderValue must not be called with this t.
  const BorderTables t{width, height, nullptr, nullptr, nullptr, nullptr, T1, B1, L1, R1,
                       T,     B,      L,       R,       false};
  ForEachBorderPixel(t, [&](int32_t r, int32_t k, int64_t n) {
    // dstStep counts elements, and r is widened before the product. Conversion to V happens once,
    // after the blend.
    dst[ptrdiff_t(r) * dstStep + k] =
        CubicRounding<V>::Border(BlendBorder(*w, buf0[n], buf1[n], buf2[n], buf3[n]));
  });
}

namespace cubic_border {

// Does both halves in one pass without buffers: each pixel is resampled in all four planes and
// blended at once. Values are not kept, so a plane used for several destination planes is
// resampled each time.
template <class V, bool ByRows>
void DepBorderDirect(V* dst, int32_t dstStep, int32_t width, int32_t height, const CubicWeights* w,
                     const V* const planes[4], int32_t srcStep, int32_t srcW, int32_t srcH,
                     const int32_t* yOff, const int32_t* xIdx, const CubicWeights* yW,
                     const CubicWeights* xW, int32_t T1, int32_t B1, int32_t L1, int32_t R1,
                     int32_t T, int32_t B, int32_t L, int32_t R) {
  const BorderTables t{width, height, yOff, xIdx, yW, xW, T1, B1, L1, R1, T, B, L, R, ByRows};
  BorderPlane<V> p[4];
  // The planes share one step, size and set of tables. They are only read, so the same pointer may
  // appear in more than one slot.
  for (int j = 0; j < 4; ++j) p[j] = BorderPlane<V>{planes[j], srcStep, srcW, srcH};
  ForEachBorderPixel(t, [&](int32_t r, int32_t k, int64_t) {
    const float b0 = BorderValue(p[0], t, r, k), b1 = BorderValue(p[1], t, r, k);
    const float b2 = BorderValue(p[2], t, r, k), b3 = BorderValue(p[3], t, r, k);
    dst[ptrdiff_t(r) * dstStep + k] = CubicRounding<V>::Border(BlendBorder(*w, b0, b1, b2, b3));
  });
}

}  // namespace cubic_border

// Here yOff holds element offsets, index times srcStep, which have to fit in int32.
template <class V>
void CalcBorderCubic(const V* src, float* buf, int32_t srcStep, int32_t srcW, int32_t srcH,
                     int32_t width, int32_t height, const int32_t* yOff, const int32_t* xIdx,
                     const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1,
                     int32_t L1, int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R) {
  CalcBorder<V, false>(src, buf, srcStep, srcW, srcH, width, height, yOff, xIdx, yW, xW, T1, B1,
                       L1, R1, T, B, L, R);
}
// Takes plain row indices, for planes whose offsets would not fit in int32; the product with
// srcStep is then formed at pointer width.
template <class V>
void CalcBorderCubicByRows(const V* src, float* buf, int32_t srcStep, int32_t srcW, int32_t srcH,
                           int32_t width, int32_t height, const int32_t* yIdx, const int32_t* xIdx,
                           const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1,
                           int32_t L1, int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R) {
  CalcBorder<V, true>(src, buf, srcStep, srcW, srcH, width, height, yIdx, xIdx, yW, xW, T1, B1,
                      L1, R1, T, B, L, R);
}
// Unbuffered counterpart of CalcBorderCubic followed by DepBorderCubic, with yOff as offsets.
template <class V>
void DepBorderCubicDirect(V* dst, int32_t dstStep, int32_t width, int32_t height,
                          const CubicWeights* w, const V* const planes[4], int32_t srcStep,
                          int32_t srcW, int32_t srcH, const int32_t* yOff, const int32_t* xIdx,
                          const CubicWeights* yW, const CubicWeights* xW, int32_t T1, int32_t B1,
                          int32_t L1, int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R) {
  DepBorderDirect<V, false>(dst, dstStep, width, height, w, planes, srcStep, srcW, srcH, yOff,
                            xIdx, yW, xW, T1, B1, L1, R1, T, B, L, R);
}
// The same with yIdx as row indices. Passing offsets here would multiply them by srcStep a second
// time.
template <class V>
void DepBorderCubicDirectByRows(V* dst, int32_t dstStep, int32_t width, int32_t height,
                                const CubicWeights* w, const V* const planes[4], int32_t srcStep,
                                int32_t srcW, int32_t srcH, const int32_t* yIdx,
                                const int32_t* xIdx, const CubicWeights* yW,
                                const CubicWeights* xW, int32_t T1, int32_t B1, int32_t L1,
                                int32_t R1, int32_t T, int32_t B, int32_t L, int32_t R) {
  DepBorderDirect<V, true>(dst, dstStep, width, height, w, planes, srcStep, srcW, srcH, yIdx, xIdx,
                           yW, xW, T1, B1, L1, R1, T, B, L, R);
}

// The template bodies are in this source file, so other translation units can link only to the
// instantiations listed here. A further sample type needs a line for each of the six entry points.
template void CalcBorderCubic<uint8_t>(const uint8_t*, float*, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, const int32_t*, const int32_t*,
                                       const CubicWeights*, const CubicWeights*, int32_t, int32_t,
                                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderCubicByRows<uint8_t>(const uint8_t*, float*, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, const int32_t*, const int32_t*,
                                       const CubicWeights*, const CubicWeights*, int32_t, int32_t,
                                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
template void CalcBorderCubic<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, const int32_t*, const int32_t*,
                                        const CubicWeights*, const CubicWeights*, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t);
template void CalcBorderCubicByRows<uint16_t>(const uint16_t*, float*, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, const int32_t*, const int32_t*,
                                        const CubicWeights*, const CubicWeights*, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t);
template void CalcBorderCubic<float>(const float*, float*, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, const int32_t*, const int32_t*, const CubicWeights*,
                                     const CubicWeights*, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t, int32_t);
template void CalcBorderCubicByRows<float>(const float*, float*, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, const int32_t*, const int32_t*, const CubicWeights*,
                                     const CubicWeights*, int32_t, int32_t, int32_t, int32_t,
                                     int32_t, int32_t, int32_t, int32_t);
// Each sample type here also needs a CubicRounding<V> with a Border function, which the CalcBorder
// forms do not use.
template void DepBorderCubic<uint8_t>(uint8_t*, int32_t, int32_t, int32_t, const CubicWeights*,
                                      const float*, const float*, const float*, const float*,
                                      int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                      int32_t, int32_t);
template void DepBorderCubic<uint16_t>(uint16_t*, int32_t, int32_t, int32_t, const CubicWeights*,
                                       const float*, const float*, const float*, const float*,
                                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, int32_t);
template void DepBorderCubic<float>(float*, int32_t, int32_t, int32_t, const CubicWeights*,
                                    const float*, const float*, const float*, const float*,
                                    int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                    int32_t);
template void DepBorderCubicDirect<uint8_t>(uint8_t*, int32_t, int32_t, int32_t,
                                            const CubicWeights*, const uint8_t* const[4], int32_t,
                                            int32_t, int32_t, const int32_t*, const int32_t*,
                                            const CubicWeights*, const CubicWeights*, int32_t,
                                            int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t);
template void DepBorderCubicDirectByRows<uint8_t>(uint8_t*, int32_t, int32_t, int32_t,
                                            const CubicWeights*, const uint8_t* const[4], int32_t,
                                            int32_t, int32_t, const int32_t*, const int32_t*,
                                            const CubicWeights*, const CubicWeights*, int32_t,
                                            int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t);
template void DepBorderCubicDirect<uint16_t>(uint16_t*, int32_t, int32_t, int32_t,
                                             const CubicWeights*, const uint16_t* const[4],
                                             int32_t, int32_t, int32_t, const int32_t*,
                                             const int32_t*, const CubicWeights*,
                                             const CubicWeights*, int32_t, int32_t, int32_t,
                                             int32_t, int32_t, int32_t, int32_t, int32_t);
template void DepBorderCubicDirectByRows<uint16_t>(uint16_t*, int32_t, int32_t, int32_t,
                                             const CubicWeights*, const uint16_t* const[4],
                                             int32_t, int32_t, int32_t, const int32_t*,
                                             const int32_t*, const CubicWeights*,
                                             const CubicWeights*, int32_t, int32_t, int32_t,
                                             int32_t, int32_t, int32_t, int32_t, int32_t);
template void DepBorderCubicDirect<float>(float*, int32_t, int32_t, int32_t, const CubicWeights*,
                                          const float* const[4], int32_t, int32_t, int32_t,
                                          const int32_t*, const int32_t*, const CubicWeights*,
                                          const CubicWeights*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t, int32_t);
template void DepBorderCubicDirectByRows<float>(float*, int32_t, int32_t, int32_t, const CubicWeights*,
                                          const float* const[4], int32_t, int32_t, int32_t,
                                          const int32_t*, const int32_t*, const CubicWeights*,
                                          const CubicWeights*, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t, int32_t);
