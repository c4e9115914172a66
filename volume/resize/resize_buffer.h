// The carve-up of the caller's resize work buffer (one slice per call or per
// thread), its table entry types and the strip counts of the border positions.
// zylrResizeGetBufSize sizes a slice so that every block below fits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "volume/resize/resize_context.h"

// Per-axis index tables, one entry per destination position of the range.
using ResizeXIndex = int32_t;   // source column (nearest rule, or tap index i)
using ResizeYOffset = int32_t;  // source row times the source row step, in elements
// Source plane index. Plane addresses are formed as base + index * planeStep in
// ptrdiff_t, so volumes above 2 GiB address correctly; a packed source with a
// plane step of 0 stores 0 for every plane (all entries equal, as they address
// the same plane). The entries therefore always ascend along the range.
using ResizeZOffset = int32_t;

// 8u linear weights in Q14 (16384 is 1.0): per column the pair {16384 - w, w},
// per row and per plane one uint16 w.
struct ResizeWeightQ14Pair {
  int16_t w0;  // 16384 - w
  int16_t w1;  // w
};
static_assert(sizeof(ResizeWeightQ14Pair) == 4, "Q14 column pair is 4 bytes");
using ResizeWeightQ14 = uint16_t;

// Float fraction f = c' - floor(c'), rounded to nearest from double.
using ResizeFraction = float;

// Weights of the cubic taps i - 1, i, i + 1, i + 2; loaded as one aligned vector.
struct alignas(16) CubicWeights {
  float w0, w1, w2, w3;
};
static_assert(sizeof(CubicWeights) == 16, "CubicWeights is 16 bytes");

// Strip counts of the border positions along each axis (linear: c' < 0 and
// c' >= size - 1; cubic: c' < 1 and c' >= size - 2, with the outer runs
// L1 .. E1: c' < 0 and c' >= size - 1).
struct ResizeStrips {
  int32_t L, R;    // left, right border columns
  int32_t T, B;    // top, bottom border rows
  int32_t F, E;    // front, end border planes
  int32_t L1, R1;  // cubic only: outer part of each run
  int32_t T1, B1;
  int32_t F1, E1;
};

// Block starts inside one slice. Unused blocks of a mode stay null. Weight
// blocks are the starts X, Y, Z; where a table is moved inside its block
// (8u linear, leading border positions) the mode code places it.
struct ResizeWorkBuffer {
  ResizeXIndex* xIndex;    // a16(buffer)
  ResizeYOffset* yOffset;  // a16(xIndex + 4 * width)
  ResizeZOffset* zOffset;  // a16(yOffset + 4 * height)
  uint8_t* xWeights;       // Q14 pairs (8u linear) or x ResizeFraction
  uint8_t* yWeights;       // uint16 Q14 (8u linear) or y ResizeFraction
  uint8_t* zWeights;       // uint16 Q14 (8u linear) or z ResizeFraction
  uint8_t* rowBuf[4];      // 2 (linear) or 4 (cubic) row buffers of iw values
  uint8_t* inter[4];       // 2 or 4 intermediate planes of ih rows at stride interStride
  int32_t interStride;     // S = a64(iw), in elements
  CubicWeights* xCubic;    // cubic: width records
  CubicWeights* yCubic;    // cubic: height records
  CubicWeights* zCubic;    // cubic: depth records
  uint8_t* border[4];      // ResizeBorderBuffer: 2 (linear) or 4 (cubic)
  uint8_t* end;            // one past the last byte of the carve-up
};

// Layout of the weight and plane blocks: 8u linear (Q14 tables, int16 Q6 planes),
// 16u and 32f linear (ResizeFraction tables, float planes), cubic (all types).
enum class ResizeLayout : int32_t { Nearest = 0, Linear8u = 1, LinearFloat = 2, Cubic = 3 };

// Smallest multiple of 16 / 64 not below the address p.
inline uint8_t* ResizeAlign16(uint8_t* p) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}
inline uint8_t* ResizeAlign64(uint8_t* p) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t(63));
}

// Carves the three index tables of a run of width x height x depth positions
// from buffer; clears every other block. wb->end is the end of zOffset.
void CarveResizeIndexTables(uint8_t* buffer, int32_t width, int32_t height, int32_t depth,
                            ResizeWorkBuffer* wb);

// Carves the x, y and z weight blocks after the index tables (layout != Nearest).
void CarveResizeWeightTables(ResizeLayout layout, int32_t width, int32_t height, int32_t depth,
                             ResizeWorkBuffer* wb);

// Carves row buffers, intermediate planes, CubicWeights tables (cubic) and border
// buffers once the interior counts iw, ih are known (after the strip counts).
void CarveResizePlaneBlocks(ResizeLayout layout, int32_t width, int32_t height, int32_t depth,
                            int32_t iw, int32_t ih, ResizeWorkBuffer* wb);

// Where the 8u linear Q14 tables start inside their blocks: with one leading
// border position (c' < 0) the column table starts 12 bytes after X, with two
// or more 8 bytes after X; the row table 14 or 12 bytes after Y. The first
// interior entry then lies 16 bytes into the block. leading = count of leading
// positions with c' < 0.
inline ResizeWeightQ14Pair* ResizeQ14ColumnTable(uint8_t* xBlock, int32_t leading) {
  const int32_t skip = leading <= 0 ? 0 : (leading == 1 ? 12 : 8);
  return reinterpret_cast<ResizeWeightQ14Pair*>(xBlock + skip);
}
inline ResizeWeightQ14* ResizeQ14RowTable(uint8_t* yBlock, int32_t leading) {
  const int32_t skip = leading <= 0 ? 0 : (leading == 1 ? 14 : 12);
  return reinterpret_cast<ResizeWeightQ14*>(yBlock + skip);
}

// One slice's size in bytes, S + 64 of zylrResizeGetBufSize, in 64-bit;
// INT64_MAX for planes too large to size without overflow.
// Precondition: w, h, d >= 1 and IsResizeInterpolation(interpolation).
int64_t ResizeSliceBytes(int32_t w, int32_t h, int32_t d, int32_t interpolation);

// The whole work buffer: one slice per configured thread (at least one), or -1
// when that exceeds the int32 the query reports (regions not supported).
int64_t ResizeBufferBytes(int32_t w, int32_t h, int32_t d, int32_t interpolation, int threads);
