// Planar affine warp at one thread, in destination megapixels per second: a
// rotation by 30 degrees with scale 1.25 about the centre onto a 1920 x 1080
// destination, nearest and bilinear, 8u/16u/32f C1 and 8u C3/C4. Beside the
// driver: its scalar and SSE2 kernels on the driver's spans, a plain
// back-mapping loop, and (when found) OpenCV's warpAffine with the inverse
// map and a transparent border. Also the time of one call on a 16 x 16 region.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "bench/planar/warp/warp_bench_maps.h"
#include "frame/memory.h"
#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_linear.h"
#include "planar/warp/warp_nearest.h"

#if ZYLR_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

using warp_bench::Inverse;
using warp_bench::RandomPlane;
using warp_bench::Rotation;
using warp_bench::kTypeIndex;

// One job: source and destination planes of width x height pixels of
// `channels` interleaved elements.
template <class T>
struct Job {
  int32_t width, height, channels, step;
  std::vector<T> src, dst;
  AffineMatrix2x3 m;
  Job(int32_t w, int32_t h, int32_t c)
      : width(w),
        height(h),
        channels(c),
        step(int32_t(w * c * sizeof(T))),
        src(RandomPlane<T>(size_t(w) * h * c)),
        dst(size_t(w) * h * c),
        m(Rotation(w, h)) {}
  int32_t Code() const {
    return WarpTypeCode(kTypeIndex<T>, channels == 1 ? 0 : channels == 3 ? 1 : 4);
  }
};

// ---- The driver ----------------------------------------------------------------

// Region side 0: the 1920 x 1080 plane; 16: a 16 x 16 region (source region
// alike) of a 64 x 64 plane, whose time is the fixed cost of a call.
template <class T>
Job<T> JobOf(int32_t channels, int32_t side) {
  if (side == 0) return Job<T>(kWidth, kHeight, channels);
  Job<T> job(64, 64, channels);
  job.m = Rotation(side, side);
  return job;
}

ImageRect RegionOf(int32_t side) {
  return side == 0 ? ImageRect{0, 0, kWidth, kHeight} : ImageRect{0, 0, side, side};
}

template <class T>
void BM_Driver(benchmark::State& state) {
  const int32_t channels = int32_t(state.range(0)), mode = int32_t(state.range(1));
  Job<T> job = JobOf<T>(channels, int32_t(state.range(2)));
  const ImageRect roi = RegionOf(int32_t(state.range(2)));
  for (auto _ : state) {
    const Status s = ownpi_WarpAffine(job.src.data(), {job.width, job.height}, job.step, roi,
                                      job.dst.data(), job.step, roi, job.Code(), &job.m, mode);
    benchmark::DoNotOptimize(s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(roi.width) * roi.height);
}

// ---- Kernels on the driver's spans --------------------------------------------

// The span table of the job's quad (the whole plane as source and destination)
// and a back map, as the driver makes them.
struct Spans {
  RowSpan* table = nullptr;
  int32_t yFirst = 0, yLast = -1;
  BackMatrix2x3 back{};
  Spans(const AffineMatrix2x3& m, int32_t w, int32_t h) {
    Quad q;
    ImageRect roi{0, 0, w, h};
    zyliGetAffineQuad(roi, &q, &m);
    ownpi_ClipQuad(&q, 0, 0, w - 1, h - 1, ownpi_CheckQuad(&q), &table, &yFirst, &yLast);
    back = Inverse(m);
  }
  ~Spans() { zylsFree(table); }
};

template <class T, class L, bool Linear, bool Sse2>
void BM_Kernel(benchmark::State& state) {
  using Bits = std::conditional_t<std::is_same_v<T, float>, uint32_t, T>;
  Job<T> job(kWidth, kHeight, L::kStride);
  const Spans spans(job.m, kWidth, kHeight);
  WarpAffineKernel kernel;
  if constexpr (Linear)
    kernel = Sse2 ? &WarpLinearSse2<T, L> : &WarpLinearScalar<T, L>;
  else
    kernel = Sse2 ? &WarpNearestSse2<Bits, L> : &WarpNearestScalar<Bits, L>;
  T* first = planar::RowAt(job.dst.data(), job.step, spans.yFirst);
  for (auto _ : state) {
    kernel(job.src.data(), first, job.step, job.step, spans.yFirst, spans.yLast, spans.table,
           &spans.back, kWidth - 1, kHeight - 1, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// ---- A plain back-mapping loop ------------------------------------------------

// Every destination pixel mapped back directly, tested against the source
// plane, sampled (nearest: round half up; bilinear: float blend, clamped
// second tap) and stored rounded.
template <class T>
void PlainWarp(const Job<T>& job, ImageRect roi, std::vector<T>& dst, bool linear) {
  const BackMatrix2x3 b = Inverse(job.m);
  const int32_t w = job.width, c = job.channels;
  auto at = [&](int32_t x, int32_t y, int32_t k) {
    return float(job.src[(size_t(y) * w + x) * c + k]);
  };
  const double last = roi.width - 1.0, lastRow = roi.height - 1.0;
  for (int32_t Y = 0; Y < roi.height; ++Y)
    for (int32_t X = 0; X < roi.width; ++X) {
      const double x = b.b00 * X + b.b01 * Y + b.b02, y = b.b10 * X + b.b11 * Y + b.b12;
      if (!(x >= 0 && y >= 0 && x <= last && y <= lastRow)) continue;
      T* out = &dst[(size_t(Y) * w + X) * c];
      if (!linear) {
        const int32_t ix = int32_t(x + 0.5), iy = int32_t(y + 0.5);
        for (int32_t k = 0; k < c; ++k) out[k] = job.src[(size_t(iy) * w + ix) * c + k];
        continue;
      }
      const int32_t i = std::min(int32_t(x), roi.width - 2);
      const int32_t j = std::min(int32_t(y), roi.height - 2);
      const float fx = float(x - i), fy = float(y - j);
      for (int32_t k = 0; k < c; ++k) {
        const float top = at(i, j, k) + (at(i + 1, j, k) - at(i, j, k)) * fx;
        const float bottom = at(i, j + 1, k) + (at(i + 1, j + 1, k) - at(i, j + 1, k)) * fx;
        const float v = top + (bottom - top) * fy;
        out[k] = std::is_floating_point_v<T> ? T(v) : T(v + 0.5f);
      }
    }
}

template <class T>
void BM_Plain(benchmark::State& state) {
  const int32_t channels = int32_t(state.range(0)), mode = int32_t(state.range(1));
  Job<T> job = JobOf<T>(channels, int32_t(state.range(2)));
  const ImageRect roi = RegionOf(int32_t(state.range(2)));
  for (auto _ : state) {
    PlainWarp(job, roi, job.dst, mode == InterLinear);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(roi.width) * roi.height);
}

#if ZYLR_BENCH_OPENCV
template <class T>
constexpr int kCvDepth = std::is_same_v<T, uint8_t>    ? CV_8U
                         : std::is_same_v<T, uint16_t> ? CV_16U
                                                       : CV_32F;

template <class T>
void BM_OpenCV(benchmark::State& state) {
  const int32_t channels = int32_t(state.range(0)), mode = int32_t(state.range(1));
  Job<T> job = JobOf<T>(channels, int32_t(state.range(2)));
  const ImageRect roi = RegionOf(int32_t(state.range(2)));
  cv::setNumThreads(1);
  const int type = CV_MAKETYPE(kCvDepth<T>, channels);
  const cv::Mat src(job.height, job.width, type, job.src.data(), size_t(job.step));
  cv::Mat dst(roi.height, roi.width, type, job.dst.data(), size_t(job.step));
  const BackMatrix2x3 b = Inverse(job.m);
  const cv::Mat inverse = (cv::Mat_<double>(2, 3) << b.b00, b.b01, b.b02, b.b10, b.b11, b.b12);
  const int flags =
      (mode == InterLinear ? cv::INTER_LINEAR : cv::INTER_NEAREST) | cv::WARP_INVERSE_MAP;
  for (auto _ : state) {
    cv::warpAffine(src, dst, inverse, dst.size(), flags, cv::BORDER_TRANSPARENT);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(roi.width) * roi.height);
}
#endif

// (channels, mode, region side) triples: one channel on the whole plane and
// on the 16 x 16 region for every type, three and four channels for 8u.
void OneChannel(benchmark::internal::Benchmark* b) {
  b->ArgNames({"ch", "mode", "side"});
  for (int64_t side : {0, 16}) b->Args({1, InterNearest, side})->Args({1, InterLinear, side});
}
void EightBit(benchmark::internal::Benchmark* b) {
  OneChannel(b);
  for (int64_t c : {3, 4}) b->Args({c, InterNearest, 0})->Args({c, InterLinear, 0});
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Driver, uint8_t)->Apply(EightBit)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Driver, uint16_t)->Apply(OneChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Driver, float)->Apply(OneChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Plain, uint8_t)->Apply(EightBit)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Plain, uint16_t)->Apply(OneChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Plain, float)->Apply(OneChannel)->Unit(benchmark::kMicrosecond);
#if ZYLR_BENCH_OPENCV
BENCHMARK_TEMPLATE(BM_OpenCV, uint8_t)->Apply(EightBit)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_OpenCV, uint16_t)->Apply(OneChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_OpenCV, float)->Apply(OneChannel)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_TEMPLATE(BM_Kernel, uint8_t, planar::C1, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint8_t, planar::C1, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint8_t, planar::C1, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint8_t, planar::C1, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint8_t, planar::C4, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint8_t, planar::C4, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint16_t, planar::C1, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, uint16_t, planar::C1, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, float, planar::C1, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Kernel, float, planar::C1, true, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
