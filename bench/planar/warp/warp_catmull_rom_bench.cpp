// Catmull-Rom planar warp at one thread, in destination megapixels per
// second: 8u and 32f C1, a rotation by 30 degrees with scale 1.25 about the
// centre of a 1920 x 1080 plane onto itself (the warp benchmark's map). The
// driver, its kernels on the scalar and the SSE2 point interpolators over the
// driver's spans, a plain back-mapping loop that clamps every tap and
// evaluates the same weight formulas, and (when found) OpenCV's warpAffine
// with INTER_CUBIC (Keys a = -0.75, another kernel: speed only).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "bench/planar/warp/warp_bench_maps.h"
#include "frame/memory.h"
#include "planar/image.h"
#include "planar/warp/quad.h"
#include "planar/warp/warp.h"
#include "planar/warp/warp_catmull_rom.h"

#if ZYLR_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kW = 1920, kH = 1080;

template <class T>
constexpr int32_t kCode = WarpTypeCode(warp_bench::kTypeIndex<T>, 0);

// The plain loop: every destination pixel mapped back from the matrix, tested
// against the plane, four clamped taps per axis, weights and sums in double.
template <class T>
void PlainWarp(const std::vector<T>& src, const BackMatrix2x3& b, std::vector<T>& dst) {
  for (int32_t Y = 0; Y < kH; ++Y)
    for (int32_t X = 0; X < kW; ++X) {
      const double x = b.b00 * X + b.b01 * Y + b.b02, y = b.b10 * X + b.b11 * Y + b.b12;
      if (!(x >= 0 && y >= 0 && x <= kW - 1 && y <= kH - 1)) continue;
      const int32_t ix = int32_t(x + 1e-7), iy = int32_t(y + 1e-7);
      double w[2][4];
      const float f[2] = {float(x - ix), float(y - iy)};
      for (int a = 0; a < 2; ++a) {
        const double t = f[a];
        w[a][0] = ((-0.5 * t) * t - 0.5) * t + double(f[a] * f[a]);
        w[a][1] = ((1.5 * t - 2.5) * t) * t + 1.0;
        w[a][2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
        w[a][3] = ((t * t - t) * t) * 0.5;
      }
      double v = 0;
      for (int r = 0; r < 4; ++r) {
        const T* row = src.data() + size_t(std::clamp(iy - 1 + r, 0, kH - 1)) * kW;
        double h = 0;
        for (int k = 0; k < 4; ++k) h += double(row[std::clamp(ix - 1 + k, 0, kW - 1)]) * w[0][k];
        v += h * w[1][r];
      }
      if constexpr (std::is_floating_point_v<T>)
        dst[size_t(Y) * kW + X] = T(v);
      else
        dst[size_t(Y) * kW + X] = T(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
    }
}

enum Impl { kDriver, kScalar, kSse2, kPlain, kOpenCV };

template <class T>
void BM_WarpCatmullRom(benchmark::State& state) {
  const Impl impl = Impl(state.range(0));
  const AffineMatrix2x3 m = warp_bench::Rotation(kW, kH);
  const BackMatrix2x3 back = warp_bench::Inverse(m);
  const std::vector<T> src = warp_bench::RandomPlane<T>(size_t(kW) * kH);
  std::vector<T> dst(size_t(kW) * kH);
  const int32_t step = int32_t(kW * sizeof(T));
  const ImageRect roi{0, 0, kW, kH};
  RowSpan* spans = nullptr;
  int32_t yFirst = 0, yLast = -1;
  Quad q;
  zyliGetAffineQuad(roi, &q, &m);
  ownpi_ClipQuad(&q, 0, 0, kW - 1, kH - 1, ownpi_CheckQuad(&q), &spans, &yFirst, &yLast);
  const WarpAffineKernel kernel =
      impl == kScalar ? &WarpCatmullRomScalar<T, planar::C1> : &WarpCatmullRomSse2<T, planar::C1>;
#if ZYLR_BENCH_OPENCV
  cv::setNumThreads(1);
  const int type = std::is_same_v<T, uint8_t> ? CV_8UC1 : CV_32FC1;
  const cv::Mat cvSrc(kH, kW, type, const_cast<T*>(src.data()), size_t(step));
  cv::Mat cvDst(kH, kW, type, dst.data(), size_t(step));
  const BackMatrix2x3& b = back;
  const cv::Mat inverse = (cv::Mat_<double>(2, 3) << b.b00, b.b01, b.b02, b.b10, b.b11, b.b12);
#else
  if (impl == kOpenCV) state.SkipWithError("OpenCV not found");
#endif
  for (auto _ : state) {
    switch (impl) {
      case kDriver:
        benchmark::DoNotOptimize(ownpi_WarpAffine(src.data(), {kW, kH}, step, roi, dst.data(),
                                                  step, roi, kCode<T>, &m, InterCatmullRom));
        break;
      case kScalar:
      case kSse2:
        kernel(src.data(), planar::RowAt(dst.data(), step, yFirst), step, step, yFirst, yLast,
               spans, &back, kW - 1, kH - 1, nullptr);
        break;
      case kPlain:
        PlainWarp(src, back, dst);
        break;
      case kOpenCV:
#if ZYLR_BENCH_OPENCV
        cv::warpAffine(cvSrc, cvDst, inverse, cvDst.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                       cv::BORDER_TRANSPARENT);
#endif
        break;
    }
    benchmark::ClobberMemory();
  }
  zylsFree(spans);
  state.counters["Mpix"] = benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  const char* const names[] = {"zylr", "zylr-scalar", "zylr-sse2-kernel", "plain", "opencv"};
  state.SetLabel(names[impl]);
}

void Impls(benchmark::internal::Benchmark* b) {
  for (int impl : {kDriver, kScalar, kSse2, kPlain, kOpenCV}) b->Arg(impl);
  b->ArgName("impl")->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK_TEMPLATE(BM_WarpCatmullRom, uint8_t)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_WarpCatmullRom, float)->Apply(Impls);

BENCHMARK_MAIN();
