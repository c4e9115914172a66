// Cubic planar warp at one thread, in destination megapixels per second: a
// rotation by 30 degrees with scale 1.25 about the centre onto a 1920 x 1080
// destination, 8u, 16u, 32f C1 and 8u C3. Beside the driver: its scalar and
// SSE2 kernels on the driver's spans, a plain back-mapping Lagrange loop, and
// (when found) OpenCV's warpAffine with INTER_CUBIC (Keys' cubic,
// a = -0.75), the inverse map and a transparent border.
// BM_WarpCubicAccuracy reports the mean and largest error of the driver
// against the Lagrange cubic in double at the exact back-mapped positions,
// and of OpenCV against its own cubic in double, over the pixels both write.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "bench/planar/interp/cubic_plain.h"
#include "bench/planar/warp/warp_bench_maps.h"
#include "frame/memory.h"
#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_cubic.h"

#if ZYLR_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

#if ZYLR_BENCH_OPENCV
constexpr bool kWithOpenCV = true;
#else
constexpr bool kWithOpenCV = false;
#endif

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

using warp_bench::Inverse;
using warp_bench::RandomPlane;
using warp_bench::kTypeIndex;

AffineMatrix2x3 Rotation() { return warp_bench::Rotation(kWidth, kHeight); }

template <class T, class L>
struct Job {
  int32_t step = int32_t(kWidth * L::kStride * sizeof(T));
  std::vector<T> src = RandomPlane<T>(size_t(kWidth) * kHeight * L::kStride);
  std::vector<T> dst = std::vector<T>(src.size());
  AffineMatrix2x3 m = Rotation();
  static constexpr int32_t kCode = WarpTypeCode(kTypeIndex<T>, L::kWarpIndex);
};

// The span table of the job's quad and the back map, as the driver makes them.
struct Spans {
  RowSpan* table = nullptr;
  int32_t yFirst = 0, yLast = -1;
  BackMatrix2x3 back{};
  explicit Spans(const AffineMatrix2x3& m) {
    Quad q;
    zyliGetAffineQuad({0, 0, kWidth, kHeight}, &q, &m);
    ownpi_ClipQuad(&q, 0, 0, kWidth - 1, kHeight - 1, ownpi_CheckQuad(&q), &table, &yFirst,
                   &yLast);
    back = Inverse(m);
  }
  ~Spans() { zylsFree(table); }
};

enum Impl { kDriver, kScalar, kSse2, kPlain, kOpenCV };
const char* const kImplNames[] = {"zylr", "kernel-scalar", "kernel-sse2", "plain", "opencv"};

template <class T, class L>
void RunOnce(Impl impl, Job<T, L>& job, const Spans& spans, std::vector<float>& coords) {
  const ImageRect roi{0, 0, kWidth, kHeight};
  switch (impl) {
    case kDriver:
      ownpi_WarpAffine(job.src.data(), {kWidth, kHeight}, job.step, roi, job.dst.data(), job.step,
                       roi, job.kCode, &job.m, InterCubic);
      break;
    case kScalar:
    case kSse2: {
      T* first = planar::RowAt(job.dst.data(), job.step, spans.yFirst);
      const WarpAffineKernel kernel = impl == kSse2 ? &WarpCubicSse2<T, L> : &WarpCubicScalar<T, L>;
      kernel(job.src.data(), first, job.step, job.step, spans.yFirst, spans.yLast, spans.table,
             &spans.back, kWidth - 1, kHeight - 1, coords.data());
      break;
    }
    case kPlain: {
      // Every destination pixel mapped back directly and tested against the plane.
      const BackMatrix2x3& b = spans.back;
      for (int32_t Y = 0; Y < kHeight; ++Y)
        for (int32_t X = 0; X < kWidth; ++X) {
          const double x = b.b00 * X + b.b01 * Y + b.b02, y = b.b10 * X + b.b11 * Y + b.b12;
          if (!(x >= 0 && y >= 0 && x <= kWidth - 1 && y <= kHeight - 1)) continue;
          cubic_bench::PlainLagrange(job.src.data(), kWidth, kHeight, L::kStride, float(x),
                                     float(y), &job.dst[(size_t(Y) * kWidth + X) * L::kStride]);
        }
      break;
    }
    case kOpenCV:
#if ZYLR_BENCH_OPENCV
    {
      const int depth = std::is_same_v<T, uint8_t>    ? CV_8U
                        : std::is_same_v<T, uint16_t> ? CV_16U
                                                      : CV_32F;
      const int type = CV_MAKETYPE(depth, L::kStride);
      const cv::Mat src(kHeight, kWidth, type, job.src.data(), size_t(job.step));
      cv::Mat dst(kHeight, kWidth, type, job.dst.data(), size_t(job.step));
      const BackMatrix2x3& b = spans.back;
      const cv::Mat inverse = (cv::Mat_<double>(2, 3) << b.b00, b.b01, b.b02, b.b10, b.b11, b.b12);
      cv::warpAffine(src, dst, inverse, dst.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                     cv::BORDER_TRANSPARENT);
    }
#endif
    break;
  }
}

template <class T, class L>
void BM_WarpCubic(benchmark::State& state) {
  const Impl impl = Impl(state.range(0));
#if !ZYLR_BENCH_OPENCV
  if (impl == kOpenCV) {
    state.SkipWithError("OpenCV not found");
    return;
  }
#else
  cv::setNumThreads(1);
#endif
  Job<T, L> job;
  const Spans spans(job.m);
  std::vector<float> coords(2 * size_t(kWidth));
  for (auto _ : state) {
    RunOnce<T, L>(impl, job, spans, coords);
    benchmark::DoNotOptimize(job.dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpix"] = benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.SetLabel(kImplNames[impl]);
}

void Impls(benchmark::internal::Benchmark* b) {
  for (int impl : {kDriver, kScalar, kSse2, kPlain, kOpenCV}) b->Arg(impl);
  b->ArgName("impl")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_WarpCubic, uint8_t, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_WarpCubic, uint16_t, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_WarpCubic, float, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_WarpCubic, uint8_t, planar::C3)->Apply(Impls);

// ---- Accuracy -------------------------------------------------------------------

template <class T>
void BM_WarpCubicAccuracy(benchmark::State& state) {
  Job<T, planar::C1> ours, theirs;
  const Spans spans(ours.m);
  std::vector<float> coords(2 * size_t(kWidth));
  for (auto _ : state) {
    RunOnce<T, planar::C1>(kDriver, ours, spans, coords);
#if ZYLR_BENCH_OPENCV
    cv::setNumThreads(1);
    RunOnce<T, planar::C1>(kOpenCV, theirs, spans, coords);
#endif
  }
  cubic_bench::Accuracy<T> accuracy{{ours.src.data(), kWidth, kHeight, 1}, {}, {}};
  const BackMatrix2x3& b = spans.back;
  for (int32_t Y = 0; Y < kHeight; ++Y)
    for (int32_t X = 0; X < kWidth; ++X) {
      const double x = b.b00 * X + b.b01 * Y + b.b02, y = b.b10 * X + b.b11 * Y + b.b12;
      // Both write there: windows two pixels inside the plane.
      const size_t k = size_t(Y) * kWidth + X;
      if (x >= 2 && y >= 2 && x < kWidth - 3 && y < kHeight - 3)
        accuracy.Add(x, y, ours.dst[k], theirs.dst[k]);
    }
  accuracy.Report(state, kWithOpenCV);
}

BENCHMARK_TEMPLATE(BM_WarpCubicAccuracy, uint8_t)->Iterations(1);
BENCHMARK_TEMPLATE(BM_WarpCubicAccuracy, uint16_t)->Iterations(1);
BENCHMARK_TEMPLATE(BM_WarpCubicAccuracy, float)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
