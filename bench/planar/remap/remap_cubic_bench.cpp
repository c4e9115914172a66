// Cubic planar remap at one thread, in megapixels per second: a rotation by 17
// degrees with scale 0.9 about the centre of a 1920 x 1080 plane, 8u, 16u, 32f
// C1 and 8u C3. Beside the driver (SSE2 row interpolators): the scalar row
// interpolators on the same rows, a plain per-pixel Lagrange loop, and, where
// OpenCV is found, cv::remap with INTER_CUBIC (Keys' cubic, a = -0.75) and a
// transparent border.
// BM_RemapCubicAccuracy reports the mean and largest error of the driver
// against the Lagrange cubic in double, and of OpenCV against its own cubic
// in double, over the points both write (windows inside the image).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/planar/interp/cubic_plain.h"
#include "planar/interp/row_cubic.h"
#include "bench/planar/remap/remap_bench_plane.h"
#include "planar/remap/remap.h"

#ifdef ZYLR_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = remap_bench::kWidth, kHeight = remap_bench::kHeight;

using remap_bench::Maps;
using remap_bench::RandomPlane;
using remap_bench::RotationMaps;

enum Impl { kDriver, kScalar, kPlain, kOpenCV };
const char* const kImplNames[] = {"zylr", "zylr-scalar", "plain", "opencv"};

template <class T, class L>
void RunOnce(Impl impl, const std::vector<T>& src, std::vector<T>& dst) {
  const Maps& m = RotationMaps();
  const int cn = L::kStride;
  const int32_t step = int32_t(sizeof(T)) * kWidth * cn;
  const int32_t mapStep = int32_t(sizeof(float)) * kWidth;
  switch (impl) {
    case kDriver:
      RemapPlane<T, L>(src.data(), {kWidth, kHeight}, step, {0, 0, kWidth, kHeight}, m.x.data(),
                       mapStep, m.y.data(), mapStep, dst.data(), step, {kWidth, kHeight},
                       InterCubic);
      break;
    case kScalar:
      for (int j = 0; j < kHeight; ++j)
        InterVectorClipCScalar<T, L>(src.data(), step, dst.data() + size_t(j) * kWidth * cn,
                                     m.x.data() + size_t(j) * kWidth,
                                     m.y.data() + size_t(j) * kWidth, kWidth, 0, 0, kWidth - 1,
                                     kHeight - 1, kWidth - 1, kHeight - 1);
      break;
    case kPlain: {
      const float xl = float(kWidth - 1), yl = float(kHeight - 1);
      for (size_t k = 0; k < m.x.size(); ++k) {
        const float x = m.x[k], y = m.y[k];
        if (!(x >= 0 && x <= xl && y >= 0 && y <= yl)) continue;
        cubic_bench::PlainLagrange(src.data(), kWidth, kHeight, cn, x, y, dst.data() + k * cn);
      }
      break;
    }
    case kOpenCV:
#ifdef ZYLR_HAVE_OPENCV
    {
      const int depth = std::is_same_v<T, uint8_t>    ? CV_8U
                        : std::is_same_v<T, uint16_t> ? CV_16U
                                                      : CV_32F;
      const cv::Mat s(kHeight, kWidth, CV_MAKETYPE(depth, cn), const_cast<T*>(src.data()));
      cv::Mat d(kHeight, kWidth, CV_MAKETYPE(depth, cn), dst.data());
      const cv::Mat mx(kHeight, kWidth, CV_32FC1, const_cast<float*>(m.x.data()));
      const cv::Mat my(kHeight, kWidth, CV_32FC1, const_cast<float*>(m.y.data()));
      cv::remap(s, d, mx, my, cv::INTER_CUBIC, cv::BORDER_TRANSPARENT);
    }
#endif
    break;
  }
}

template <class T, class L>
void BM_RemapCubic(benchmark::State& state) {
  const Impl impl = Impl(state.range(0));
#ifndef ZYLR_HAVE_OPENCV
  if (impl == kOpenCV) {
    state.SkipWithError("OpenCV not found");
    return;
  }
#else
  cv::setNumThreads(1);
#endif
  RotationMaps();
  const std::vector<T> src = RandomPlane<T>(size_t(kWidth) * kHeight * L::kStride);
  std::vector<T> dst(src.size());
  for (auto _ : state) {
    RunOnce<T, L>(impl, src, dst);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpix"] = benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.SetLabel(kImplNames[impl]);
}

void Impls(benchmark::internal::Benchmark* b) {
  for (int impl : {kDriver, kScalar, kPlain, kOpenCV}) b->Arg(impl);
  b->ArgName("impl")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_RemapCubic, uint8_t, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapCubic, uint16_t, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapCubic, float, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapCubic, uint8_t, planar::C3)->Apply(Impls);

// ---- Accuracy -------------------------------------------------------------------

template <class T>
void BM_RemapCubicAccuracy(benchmark::State& state) {
  const Maps& m = RotationMaps();
  const std::vector<T> src = RandomPlane<T>(size_t(kWidth) * kHeight);
  std::vector<T> ours(src.size()), theirs(src.size());
  for (auto _ : state) {
    RunOnce<T, planar::C1>(kDriver, src, ours);
#ifdef ZYLR_HAVE_OPENCV
    cv::setNumThreads(1);
    RunOnce<T, planar::C1>(kOpenCV, src, theirs);
#endif
  }
  cubic_bench::Accuracy<T> accuracy{{src.data(), kWidth, kHeight, 1}, {}, {}};
  for (size_t k = 0; k < ours.size(); ++k) {
    const double x = m.x[k], y = m.y[k];
    // OpenCV rounds positions to 1/32 pixel and keeps pixels whose window
    // then leaves the image: a margin of two pixels.
    if (x >= 2 && y >= 2 && x < kWidth - 3 && y < kHeight - 3)
      accuracy.Add(x, y, ours[k], theirs[k]);
  }
#ifdef ZYLR_HAVE_OPENCV
  accuracy.Report(state, true);
#else
  accuracy.Report(state, false);
#endif
}

BENCHMARK_TEMPLATE(BM_RemapCubicAccuracy, uint8_t)->Iterations(1);
BENCHMARK_TEMPLATE(BM_RemapCubicAccuracy, uint16_t)->Iterations(1);
BENCHMARK_TEMPLATE(BM_RemapCubicAccuracy, float)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
