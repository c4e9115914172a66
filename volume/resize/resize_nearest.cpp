// Nearest-neighbour plane kernels and the nearest mode body.
#include "volume/resize/resize_nearest.h"

#include <xmmintrin.h>

#include <cstddef>
#include <cstring>

#include "volume/resize/resize_driver.h"

namespace {

// Asks for the cache lines of the source span a row will gather from, one row
// ahead: consecutive rows of a reduction lie in separate pages, where the
// hardware prefetcher does not follow.
template <class W>
static inline void PrefetchRowSpan(const W* row, int32_t first, int32_t last) {
  const char* p = reinterpret_cast<const char*>(row + first);
  const char* end = reinterpret_cast<const char*>(row + last);
  for (; p <= end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
  _mm_prefetch(end, _MM_HINT_T0);
}

// Samples per 8-byte group of the gather.
template <class W>
constexpr int32_t kGroup = static_cast<int32_t>(8 / sizeof(W));

// Eight bytes of destination gathered from a row: one load per sample, merged
// into one 64-bit word so the group takes a single store.
template <class W>
static inline uint64_t Gather8(const W* row, const int32_t* idx) {
  uint64_t v = 0;
  for (int32_t i = 0; i < kGroup<W>; ++i)
    v |= static_cast<uint64_t>(row[idx[i]]) << (8 * sizeof(W) * i);
  return v;
}
template <class W>
static inline void Store8(W* out, uint64_t v) {
  std::memcpy(out, &v, 8);
}

// One gather per voxel, two columns per iteration and an odd last column alone.
// A row whose source row equals the previous one is a copy of the previous
// destination row (the same values, at copy speed).
template <class W>
void ResizePlaneNearest(const W* src, W* dst, int32_t dstStep, int32_t width, int32_t height,
                        const int32_t* yOff, const int32_t* xIdx) {
  if (width <= 0) return;
  constexpr int32_t kPack = kGroup<W>;
  const int32_t first = xIdx[0];
  const int32_t last = xIdx[width - 1];
  for (int32_t y = 0; y < height; ++y) {
    W* out = dst + static_cast<ptrdiff_t>(y) * dstStep;
    if (y > 0 && yOff[y] == yOff[y - 1]) {
      std::memcpy(out, out - dstStep, sizeof(W) * static_cast<size_t>(width));
      continue;
    }
    if (y + 1 < height) PrefetchRowSpan(src + yOff[y + 1], first, last);
    const W* row = src + yOff[y];
    int32_t x = 0;
    for (; x + kPack <= width; x += kPack) Store8(out + x, Gather8(row, xIdx + x));
    for (; x + 1 < width; x += 2) {
      const W a = row[xIdx[x]];
      const W b = row[xIdx[x + 1]];
      out[x] = a;
      out[x + 1] = b;
    }
    if (x < width) out[x] = row[xIdx[x]];
  }
}

// Nearest tables of one axis of the run: source index of each position.
void FillNearestXIndex(ResizeXIndex* xIndex, int32_t x0, int32_t width, double inv, double off,
                       int32_t size) {
  for (int32_t k = 0; k < width; ++k) xIndex[k] = ResizeNearestIndex(x0 + k, inv, off, size);
}
// Row offsets index * rowStep; with rowStep 1 the row indices themselves.
void FillNearestYOffset(ResizeYOffset* yOffset, int32_t y0, int32_t height, double inv,
                        double off, int32_t size, int32_t rowStep) {
  for (int32_t k = 0; k < height; ++k) {
    yOffset[k] = static_cast<int32_t>(
        static_cast<int64_t>(ResizeNearestIndex(y0 + k, inv, off, size)) * rowStep);
  }
}

// A plane whose row offsets do not fit int32: one kernel call per destination
// row, its source row addressed in ptrdiff_t from the row index.
template <class W>
void SamplePlaneByRows(NearestPlaneKernel<W> kernel, const W* plane, int32_t srcStep, W* dst,
                       int32_t dstStep, int32_t width, int32_t height, const int32_t* yIndex,
                       const int32_t* xIdx) {
  const int32_t zero = 0;
  for (int32_t y = 0; y < height; ++y) {
    kernel(plane + static_cast<ptrdiff_t>(yIndex[y]) * srcStep,
           dst + static_cast<ptrdiff_t>(y) * dstStep, dstStep, width, 1, &zero, xIdx);
  }
}

}  // namespace

void ownResize8plN(const uint8_t* src, uint8_t* dst, int32_t dstStep, int32_t width,
                   int32_t height, const int32_t* yOff, const int32_t* xIdx) {
  ResizePlaneNearest(src, dst, dstStep, width, height, yOff, xIdx);
}
void ownResize16plN(const uint16_t* src, uint16_t* dst, int32_t dstStep, int32_t width,
                    int32_t height, const int32_t* yOff, const int32_t* xIdx) {
  ResizePlaneNearest(src, dst, dstStep, width, height, yOff, xIdx);
}
void ownResize32plN(const uint32_t* src, uint32_t* dst, int32_t dstStep, int32_t width,
                    int32_t height, const int32_t* yOff, const int32_t* xIdx) {
  ResizePlaneNearest(src, dst, dstStep, width, height, yOff, xIdx);
}

template <class T, class Layout>
Status ResizeNearestMode(const ResizeJob<T, Layout>& job, ResizeWorkBuffer& wb) {
  using Word = typename NearestTraits<T>::Word;
  constexpr NearestPlaneKernel<Word> samplePlane = NearestTraits<T>::nearestPlane;
  constexpr PlaneCopyKernel<T> copyPlane = NearestTraits<T>::planeCopy;
  const ResizeContext& c = job.ctx;

  const bool rowOffsets = ResizeRowOffsetsFit(job.srcSize.height, job.src.step);
  FillNearestXIndex(wb.xIndex, c.x0, c.width, c.invX, c.offX, job.srcSize.width);
  FillNearestYOffset(wb.yOffset, c.y0, c.height, c.invY, c.offY, job.srcSize.height,
                     rowOffsets ? job.src.step : 1);

  const int dstStepBytes = static_cast<int>(sizeof(T)) * job.dst.step;
  const ImageSize roi{c.width, c.height};
  Status status = StatusOk;
  for (int32_t k = 0; k < c.depth; ++k) {
    const int32_t plane = ResizeNearestIndex(c.z0 + k, c.invZ, c.offZ, job.srcSize.depth);
    wb.zOffset[k] = ResizeZEntry(job.src, plane);
    T* out = RegionPlane(job.dst, c, k);
    if (k > 0 && wb.zOffset[k] == wb.zOffset[k - 1]) {
      // Same source plane as the plane before: copy that plane instead.
      const T* prev = RegionPlane(job.dst, c, k - 1);
      status = copyPlane(prev, dstStepBytes, out, dstStepBytes, roi);
    } else if (rowOffsets) {
      samplePlane(reinterpret_cast<const Word*>(PlaneOf(job.src, wb.zOffset[k])),
                  reinterpret_cast<Word*>(out), job.dst.step, c.width, c.height, wb.yOffset,
                  wb.xIndex);
    } else {
      SamplePlaneByRows(samplePlane, reinterpret_cast<const Word*>(PlaneOf(job.src, wb.zOffset[k])),
                        job.src.step, reinterpret_cast<Word*>(out), job.dst.step, c.width,
                        c.height, wb.yOffset, wb.xIndex);
    }
  }
  return status;
}

template Status ResizeNearestMode(const ResizeJob<uint8_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeNearestMode(const ResizeJob<uint16_t, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeNearestMode(const ResizeJob<float, LayoutV>&, ResizeWorkBuffer&);
template Status ResizeNearestMode(const ResizeJob<uint8_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeNearestMode(const ResizeJob<uint16_t, LayoutPV>&, ResizeWorkBuffer&);
template Status ResizeNearestMode(const ResizeJob<float, LayoutPV>&, ResizeWorkBuffer&);
