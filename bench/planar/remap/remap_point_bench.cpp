// Catmull-Rom and Lanczos-3 planar remap at one thread, in megapixels per
// second, on a 1920 x 1080 plane through a rotation by 17 degrees with scale
// 0.9: 8u and 32f C1 and 8u C3. Beside the drivers: the kernels on the scalar
// point interpolators, a plain loop that clamps every tap and evaluates the
// same weight formulas per pixel (all twelve Lanczos sines), and, where
// OpenCV is found, cv::remap with INTER_CUBIC and INTER_LANCZOS4 (other
// kernels: Keys a = -0.75 and an 8 x 8 Lanczos; compare speed only there).
// BM_RemapPointAccuracy reports each implementation's mean and largest
// distance from a long double evaluation of its own kernel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/planar/remap/remap_bench_plane.h"
#include "planar/remap/remap.h"
#include "planar/remap/remap_point_body.h"
#include "zylr.h"

#ifdef ZYLR_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Measures speed and accuracy of remaps through 4-tap and 6-tap kernels. RunOnce is the shared
// entry: it picks the kernel from K::kTaps and the code path from Impl, and fills dst from the
// same source and rotation maps in each case. BM_RemapPoint times it per implementation, while
// BM_RemapPointAccuracy runs it outside any speed report and then compares the stored pixels with
// Exact. Source planes and maps are built before the timed loops, so their cost stays out of the
// figures.
constexpr int kW = remap_bench::kWidth, kH = remap_bench::kHeight;
constexpr double kPi = 3.141592653589793;

using remap_bench::Maps;
using remap_bench::RandomPlane;
using remap_bench::RotationMaps;

// ---- The plain loop ------------------------------------------------------------

void CatmullRomWeightsPlain(double t, float f, double* w) {
  // The square term alone is formed in float from f and then widened; the rest is evaluated in
  // double. At t = 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which sum to 1.
  w[0] = ((-0.5 * t) * t - 0.5) * t + double(f * f);
  w[1] = ((1.5 * t - 2.5) * t) * t + 1.0;
  w[2] = (((-1.5 * t) * t + (t + t)) + 0.5) * t;
  w[3] = ((t * t - t) * t) * 0.5;
}

// The limit at zero is 1; without the test a tap exactly on the point would give 0 / 0.
double SincPlain(double x) { return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

// f is the signed distance from the point to the first of six taps, and each further tap adds 1.
// For x = 10.25 the caller passes 8 - 10.25 = -2.25, so s runs from -2.25 to 2.75.
void Lanczos3WeightsPlain(float f, double* w) {
  double sum = 0;
  for (int k = 0; k < 6; ++k) {
    const float s = f + float(k);
    // At a whole position f is -2 and the last tap lands on s = 3, the edge of the kernel, where
    // the weight is set to exactly 0.
    w[k] = (s <= -3.0f || s >= 3.0f) ? 0.0 : SincPlain(s) * SincPlain(s / 3.0f);
    sum += w[k];
  }
  // The raw products do not sum to exactly 1, so without this division a flat area would change
  // brightness.
  for (int k = 0; k < 6; ++k) w[k] /= sum;
}

template <class T>
T StorePlain(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return T(v);
  } else {
    // Halves round up, so 2.5 becomes 3. The negative lobes can push v outside the range, hence
    // the clamp before the cast; its limit of 255 suits uint8_t, the one integer type instantiated
    // here.
    return T(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
  }
}

template <class T, int N>
void PlainRemap(const T* src, int cn, const Maps& m, T* dst) {
  // Taps to the left of or above the integer position: 1 of 4, or 2 of 6.
  constexpr int before = N == 4 ? 1 : 2;
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i) {
      const size_t k = size_t(j) * kW + i;
      const float x = m.x[k], y = m.y[k];
      // Written as a negated test so that a NaN position is skipped too. Skipped pixels keep
      // whatever dst held.
      if (!(x >= 0 && x <= kW - 1 && y >= 0 && y <= kH - 1)) continue;
      // The small bias matters just below 1, where floats lie closer together than 1e-7:
      // 0.99999994 gives ix = 1, and fx then comes out slightly negative. From 1 upwards the float
      // spacing exceeds the bias.
      const int ix = int(double(x) + 1e-7), iy = int(double(y) + 1e-7);
      double wx[6], wy[6];
      if constexpr (N == 4) {
        const float fx = x - float(ix), fy = y - float(iy);
        CatmullRomWeightsPlain(fx, fx, wx);
        CatmullRomWeightsPlain(fy, fy, wy);
      } else {
        Lanczos3WeightsPlain((float(ix) - 2.0f) - x, wx);
        Lanczos3WeightsPlain((float(iy) - 2.0f) - y, wy);
      }
      int cols[6], rows[6];
      for (int t = 0; t < N; ++t) {
        // Taps beyond the border repeat the edge sample. With ix = 0 and four taps the columns -1,
        // 0, 1, 2 become 0, 0, 1, 2. The weights stay those of the unclamped positions.
        cols[t] = std::clamp(ix - before + t, 0, kW - 1);
        rows[t] = std::clamp(iy - before + t, 0, kH - 1);
      }
      for (int c = 0; c < cn; ++c) {
        double v = 0;
        for (int r = 0; r < N; ++r) {
          const T* row = src + size_t(rows[r]) * kW * cn;
          // The kernel is separable: each row is first reduced to one value with wx, then the rows
          // are combined with wy. Rounding waits until StorePlain.
          double h = 0;
          for (int t = 0; t < N; ++t) h += double(row[cols[t] * cn + c]) * wx[t];
          v += h * wy[r];
        }
        dst[k * cn + c] = StorePlain<T>(v);
      }
    }
}

// ---- One run ---------------------------------------------------------------------

enum Impl { kDriver, kScalar, kPlain, kOpenCV };
// Indexed by Impl, so the order must match the enum.
const char* const kImplNames[] = {"zylr", "zylr-scalar", "plain", "opencv"};

template <class K, class T, class L>
void RunOnce(Impl impl, const std::vector<T>& src, const Maps& m, std::vector<T>& dst) {
  constexpr int cn = L::kStride;
  constexpr bool cr = K::kTaps == 4;
  const int32_t step = int32_t(sizeof(T)) * kW * cn, mapStep = int32_t(sizeof(float)) * kW;
  switch (impl) {
    case kDriver:
      RemapPlane<T, L>(src.data(), {kW, kH}, step, {0, 0, kW, kH}, m.x.data(), mapStep,
                       m.y.data(), mapStep, dst.data(), step, {kW, kH},
                       cr ? InterCatmullRom : InterLanczos3);
      break;
    case kScalar:
      RemapPoint<K, T, L, planar::PointFormsScalar>(src.data(), step, dst.data(), step,
                                                    m.x.data(), mapStep, m.y.data(), mapStep, kW,
                                                    kH, 0, 0, kW - 1, kH - 1, kW - 1, kH - 1);
      break;
    case kPlain:
      PlainRemap<T, K::kTaps>(src.data(), cn, m, dst.data());
      break;
    case kOpenCV:
#ifdef ZYLR_HAVE_OPENCV
    {
      const int depth = std::is_same_v<T, uint8_t> ? CV_8U : CV_32F;
      // The cv::Mat headers wrap the existing buffers without copying. The const_cast is there
      // because the constructor takes a non-const pointer; s serves as input only.
      const cv::Mat s(kH, kW, CV_MAKETYPE(depth, cn), const_cast<T*>(src.data()));
      // Size and type already match the result, so cv::remap writes straight into dst instead of
      // allocating.
      cv::Mat d(kH, kW, CV_MAKETYPE(depth, cn), dst.data());
      const cv::Mat mx(kH, kW, CV_32FC1, const_cast<float*>(m.x.data()));
      const cv::Mat my(kH, kW, CV_32FC1, const_cast<float*>(m.y.data()));
      cv::remap(s, d, mx, my, cr ? cv::INTER_CUBIC : cv::INTER_LANCZOS4, cv::BORDER_TRANSPARENT);
    }
#endif
    break;
  }
}

// Arg: the implementation.
template <class K, class T, class L>
void BM_RemapPoint(benchmark::State& state) {
  const Impl impl = Impl(state.range(0));
#ifndef ZYLR_HAVE_OPENCV
  if (impl == kOpenCV) {
    state.SkipWithError("OpenCV not found");
    return;
  }
#else
  cv::setNumThreads(1);
#endif
  const Maps& m = RotationMaps();
  const std::vector<T> src = RandomPlane<T>(size_t(kW) * kH * L::kStride);
  std::vector<T> dst(size_t(kW) * kH * L::kStride);
  for (auto _ : state) {
    RunOnce<K, T, L>(impl, src, m, dst);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // Counts all destination pixels, including those whose rotated position falls outside the source
  // and is skipped.
  state.counters["Mpix"] = benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.SetLabel(std::string(K::kTaps == 4 ? "catmull-rom " : "lanczos3 ") + kImplNames[impl]);
}

void Impls(benchmark::internal::Benchmark* b) {
  for (int impl : {kDriver, kScalar, kPlain, kOpenCV}) b->Arg(impl);
  b->ArgName("impl")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_RemapPoint, planar::CatmullRom, uint8_t, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapPoint, planar::CatmullRom, float, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapPoint, planar::CatmullRom, uint8_t, planar::C3)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapPoint, planar::Lanczos3, uint8_t, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapPoint, planar::Lanczos3, float, planar::C1)->Apply(Impls);
BENCHMARK_TEMPLATE(BM_RemapPoint, planar::Lanczos3, uint8_t, planar::C3)->Apply(Impls);

// ---- Accuracy against each kernel in long double ------------------------------

// Separable weights of the taps at distance d = tap - point, in long double:
// Catmull-Rom and Keys with a = -0.75 (OpenCV's cubic) over 4 taps, Lanczos
// over 6 (three lobes) or 8 (OpenCV's four) taps, normalised.
long double CubicWeight(long double d, long double a) {
  // The weight is even in d, so Exact may pass point minus tap. With a = -0.5 and d = 0.5 it gives
  // 0.5625, the same as CatmullRomWeightsPlain at t = 0.5; a = -0.75 gives 0.59375.
  d = std::fabs(d);
  if (d < 1) return ((a + 2) * d - (a + 3)) * d * d + 1;
  if (d < 2) return ((a * d - 5 * a) * d + 8 * a) * d - 4 * a;
  return 0;
}
long double LanczosWeight(long double d, int lobes) {
  if (d == 0) return 1;
  if (std::fabs(d) >= lobes) return 0;
  const long double p = 3.141592653589793238462643383279503L * d;
  // This is sinc(d) * sinc(d / lobes) with the two denominators merged into p * p, which is why d
  // = 0 has to return early.
  return lobes * sinl(p) * sinl(p / lobes) / (p * p);
}

// The value at (x, y) of a C1 plane under a kernel of `taps` taps per axis
// starting at floor(v) - taps / 2 + 1.
template <class T>
long double Exact(const T* src, double x, double y, int taps, bool lanczos, int lobes,
                  long double a) {
  // For x = 10.25 the first tap is 9 with 4 taps, 8 with 6 and 7 with 8. No tap is clamped, so the
  // caller must keep the whole window inside the plane, and taps may not exceed the 8 slots of wx
  // and wy.
  const int x0 = int(std::floor(x)) - taps / 2 + 1, y0 = int(std::floor(y)) - taps / 2 + 1;
  long double wx[8], wy[8], sx = 0, sy = 0;
  for (int t = 0; t < taps; ++t) {
    wx[t] = lanczos ? LanczosWeight(x - (x0 + t), lobes) : CubicWeight(x - (x0 + t), a);
    wy[t] = lanczos ? LanczosWeight(y - (y0 + t), lobes) : CubicWeight(y - (y0 + t), a);
    sx += wx[t], sy += wy[t];
  }
  long double v = 0;
  for (int r = 0; r < taps; ++r)
    for (int t = 0; t < taps; ++t)
      v += wy[r] / sy * wx[t] / sx * src[size_t(y0 + r) * kW + size_t(x0 + t)];
  return v;
}

template <class K, class T>
void BM_RemapPointAccuracy(benchmark::State& state) {
  const Maps& m = RotationMaps();
  const std::vector<T> src = RandomPlane<T>(size_t(kW) * kH);
  std::vector<T> ours(size_t(kW) * kH), theirs(size_t(kW) * kH);
  for (auto _ : state) {
    RunOnce<K, T, planar::C1>(kDriver, src, m, ours);
#ifdef ZYLR_HAVE_OPENCV
    cv::setNumThreads(1);
    RunOnce<K, T, planar::C1>(kOpenCV, src, m, theirs);
#endif
  }
  constexpr bool cr = K::kTaps == 4;
  double sumOurs = 0, maxOurs = 0, sumTheirs = 0, maxTheirs = 0;
  size_t n = 0;
  for (size_t k = 0; k < ours.size(); ++k) {
    const double x = m.x[k], y = m.y[k];
    // The widest window, 8 taps, reaches from floor(x) - 3 to floor(x) + 4. The limits keep its
    // columns within 2 to 1917 of 0 to 1919. The same pixels are used for both kernels, so the
    // means cover equal sets.
    if (!(x >= 5 && y >= 5 && x < kW - 6 && y < kH - 6)) continue;  // every window inside
    // Each result is judged against its own kernel: a = -0.5 or three lobes here, a = -0.75 or
    // four lobes for OpenCV below. The lobes argument is ignored for the cubics and a for Lanczos.
    long double mine = Exact(src.data(), x, y, cr ? 4 : 6, !cr, 3, -0.5L);
    long double cv = Exact(src.data(), x, y, cr ? 4 : 8, !cr, 4, -0.75L);
    if constexpr (std::is_integral_v<T>) {  // both saturate an overshoot
      mine = std::clamp(mine, 0.0L, 255.0L);
      cv = std::clamp(cv, 0.0L, 255.0L);
    }
    // Integer results are rounded when stored, so for uint8_t even an ideal kernel shows errors of
    // up to 0.5. Without OpenCV, theirs stays zero and its sums are not reported.
    const double eo = double(std::fabs(ours[k] - mine)), et = double(std::fabs(theirs[k] - cv));
    sumOurs += eo, sumTheirs += et, maxOurs = std::max(maxOurs, eo), maxTheirs = std::max(maxTheirs, et);
    ++n;
  }
  state.counters["zylr_mean"] = sumOurs / double(n);
  state.counters["zylr_max"] = maxOurs;
#ifdef ZYLR_HAVE_OPENCV
  state.counters["opencv_mean"] = sumTheirs / double(n);
  state.counters["opencv_max"] = maxTheirs;
#endif
  state.SetLabel(cr ? "catmull-rom / keys -0.75" : "lanczos3 / lanczos4");
}

// Input and maps are fixed and the errors are computed after the loop, so one iteration is enough.
BENCHMARK_TEMPLATE(BM_RemapPointAccuracy, planar::CatmullRom, uint8_t)->Iterations(1);
BENCHMARK_TEMPLATE(BM_RemapPointAccuracy, planar::CatmullRom, float)->Iterations(1);
BENCHMARK_TEMPLATE(BM_RemapPointAccuracy, planar::Lanczos3, uint8_t)->Iterations(1);
BENCHMARK_TEMPLATE(BM_RemapPointAccuracy, planar::Lanczos3, float)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
