/*
 * Computes the size of a resize work buffer and divides such a buffer into index tables, weight
 * tables, row buffers, intermediate planes and border blocks. The sizing functions give the bytes
 * of one slice and of all threads together. The carving functions only store pointers in the
 * ResizeWorkBuffer; they allocate nothing and check no bounds. They run in the order index tables,
 * weight tables, plane blocks, because each later one starts from a pointer set by the one before,
 * and they need the same dimensions and layout throughout.
 */
#include "volume/resize/resize_buffer.h"

#include <climits>

namespace {

int64_t Round16(int64_t v) { return (v + 15) & ~int64_t(15); }
int64_t Round64(int64_t v) { return (v + 63) & ~int64_t(63); }
// Rounds down, so Clear64(v + 127) is at least v + 64: a padded size with a spare margin.
int64_t Clear64(int64_t v) { return v & ~int64_t(63); }

}  // namespace

int64_t ResizeSliceBytes(int32_t w, int32_t h, int32_t d, int32_t interpolation) {
  const int64_t n = 1;  // one channel
  const int64_t W = w, H = h, D = d;
  const int64_t s1 = 4 * (Round16(W) + Round16(H) + Round16(D));  // index tables
  int64_t s = s1;
  if (interpolation != InterNearest) {
    // Up to 2^62: scaled by 16 it would wrap, and beyond 2^31 the slice is far
    // past any size the query can report anyway.
    const int64_t plane = H * Round64(W);
    // INT64_MAX exceeds any per-thread limit, so ResizeBufferBytes turns it into -1.
    if (plane > INT32_MAX) return INT64_MAX;
    const int64_t s2 = s1 + 4 * (Round64(W) + Round64(H) + Round64(D));  // weight tables
    if (interpolation == InterLinear) {
      // Two planes of 4-byte values, two rows, and two border blocks of 16 * (W + H) bytes. The
      // layout is not known here, so int16 rows and planes are charged at float size.
      s = s2 + n * (8 * plane + 4 * (Clear64(2 * W + 127) + Clear64(8 * (W + H) + 127)));
    } else {
      const int64_t bx = Clear64(4 * W + 255);
      // Four float planes, then four border blocks of 128 * (W + H) bytes. bx counts twice: once
      // for the four float rows, once for the 16-byte x cubic weights.
      s = s2 + 16 * n * plane +
          4 * (n * (128 * (W + H) + 192 + bx) + bx + Clear64(4 * H + 255) + Clear64(4 * D + 255));
    }
  }
  return s + 64;
}

int64_t ResizeBufferBytes(int32_t w, int32_t h, int32_t d, int32_t interpolation, int threads) {
  const int64_t t = threads > 1 ? threads : 1;
  const int64_t slice = ResizeSliceBytes(w, h, d, interpolation);
  // Dividing the limit avoids overflow in slice * t. With 4 threads a slice may reach 536870911
  // bytes.
  if (slice > INT32_MAX / t) return -1;
  return slice * t;
}

void CarveResizeIndexTables(uint8_t* buffer, int32_t width, int32_t height, int32_t depth,
                            ResizeWorkBuffer* wb) {
  *wb = ResizeWorkBuffer{};
  uint8_t* x = ResizeAlign16(buffer);
  uint8_t* y = ResizeAlign16(x + 4 * static_cast<ptrdiff_t>(width));
  uint8_t* z = ResizeAlign16(y + 4 * static_cast<ptrdiff_t>(height));
  wb->xIndex = reinterpret_cast<ResizeXIndex*>(x);
  wb->yOffset = reinterpret_cast<ResizeYOffset*>(y);
  wb->zOffset = reinterpret_cast<ResizeZOffset*>(z);
  wb->end = z + 4 * static_cast<ptrdiff_t>(depth);
}

void CarveResizeWeightTables(ResizeLayout layout, int32_t width, int32_t height, int32_t depth,
                             ResizeWorkBuffer* wb) {
  const ptrdiff_t w = width, h = height, d = depth;
  // Recomputes the end of the z index table, so depth must match the value given to
  // CarveResizeIndexTables.
  uint8_t* x = ResizeAlign64(reinterpret_cast<uint8_t*>(wb->zOffset) + 4 * d);
  if (layout == ResizeLayout::Linear8u) {
    // 16 spare bytes after the Q14 column and row tables: room for their move.
    uint8_t* y = ResizeAlign64(x + 4 * w + 16);
    uint8_t* z = ResizeAlign64(y + 2 * h + 16);
    wb->xWeights = x;
    wb->yWeights = y;
    wb->zWeights = z;
    wb->end = z + 2 * d;
  } else {
    uint8_t* y = ResizeAlign64(x + 4 * w);
    uint8_t* z = ResizeAlign64(y + 4 * h);
    wb->xWeights = x;
    wb->yWeights = y;
    wb->zWeights = z;
    wb->end = z + 4 * d;
  }
}

void CarveResizePlaneBlocks(ResizeLayout layout, int32_t width, int32_t height, int32_t depth,
                            int32_t iw, int32_t ih, ResizeWorkBuffer* wb) {
  const ptrdiff_t w = width, h = height, d = depth;
  const ptrdiff_t stride = Round64(iw);  // S, elements
  wb->interStride = static_cast<int32_t>(stride);
  if (layout == ResizeLayout::Linear8u || layout == ResizeLayout::LinearFloat) {
    // int16 Q6 values for 8u, float for 16u and 32f.
    const ptrdiff_t e = layout == ResizeLayout::Linear8u ? 2 : 4;
    // Must equal the z weight table size carved for the same layout, or the rows would overlap it.
    const ptrdiff_t zBytes = layout == ResizeLayout::Linear8u ? 2 * d : 4 * d;
    const ptrdiff_t borderBytes = (layout == ResizeLayout::Linear8u ? 8 : 16) * (w + h);
    wb->rowBuf[0] = ResizeAlign64(wb->zWeights + zBytes);
    wb->rowBuf[1] = ResizeAlign64(wb->rowBuf[0] + e * iw);
    wb->inter[0] = ResizeAlign64(wb->rowBuf[1] + e * iw);
    // No realignment needed: stride is a multiple of 64 elements. For iw = 100, stride is 128, so
    // an int16 plane row takes 256 bytes.
    wb->inter[1] = wb->inter[0] + e * stride * ih;
    wb->border[0] = wb->inter[1] + e * stride * ih;
    wb->border[1] = ResizeAlign64(wb->border[0] + borderBytes);
    wb->end = wb->border[1] + borderBytes;
    return;
  }
  // Cubic, all types: float rows and planes, CubicWeights, four border buffers.
  wb->rowBuf[0] = ResizeAlign64(wb->zWeights + 4 * d);
  for (int i = 1; i < 4; ++i) wb->rowBuf[i] = ResizeAlign64(wb->rowBuf[i - 1] + 4 * iw);
  wb->inter[0] = ResizeAlign64(wb->rowBuf[3] + 4 * iw);
  for (int i = 1; i < 4; ++i) wb->inter[i] = wb->inter[i - 1] + 4 * stride * ih;
  uint8_t* xc = wb->inter[3] + 4 * stride * ih;  // 64-aligned: 4 * stride is a multiple of 256
  uint8_t* yc = ResizeAlign64(xc + 16 * w);
  uint8_t* zc = ResizeAlign64(yc + 16 * h);
  wb->xCubic = reinterpret_cast<CubicWeights*>(xc);
  wb->yCubic = reinterpret_cast<CubicWeights*>(yc);
  wb->zCubic = reinterpret_cast<CubicWeights*>(zc);
  const ptrdiff_t borderBytes = 128 * (w + h);
  wb->border[0] = ResizeAlign64(zc + 16 * d);
  for (int i = 1; i < 4; ++i) wb->border[i] = ResizeAlign64(wb->border[i - 1] + borderBytes);
  wb->end = wb->border[3] + borderBytes;
}
