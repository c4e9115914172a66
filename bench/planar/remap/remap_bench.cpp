// Planar remap at one thread, in megapixels per second: the drivers
// (SSE2 kernels), the scalar kernels, a plain per-pixel loop and, where
// OpenCV is found, cv::remap with float maps and BORDER_TRANSPARENT.
//   1920 x 1080 and 4096 x 4096; 8u, 16u, 32f C1 and 8u C3, C4; nearest and
//   bilinear; four maps: a sub-pixel shift, a rotation by 17 degrees with
//   scale 0.9, a barrel distortion, a random jitter of +-8 pixels.
// BM_RemapAccuracy reports, for bilinear 8u and 32f C1 on the shift and
// rotation maps, the mean and largest error of the drivers and of OpenCV
// against the exact bilinear value in double.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/interp/bilinear_row.h"
#include "planar/remap/remap.h"
#include "planar/remap/remap_nearest.h"
#include "zylr.h"

#ifdef ZYLR_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

enum MapKind { kShift, kRotate, kBarrel, kJitter };
const char* const kMapNames[] = {"shift", "rotate17", "barrel", "jitter8"};

struct Maps {
  int width, height;
  std::vector<float> x, y;
};

// Source positions of every destination pixel of a width x height plane.
Maps MakeMaps(MapKind kind, int width, int height) {
  Maps m{width, height, std::vector<float>(size_t(width) * height),
         std::vector<float>(size_t(width) * height)};
  const double cx = 0.5 * (width - 1), cy = 0.5 * (height - 1);
  const double angle = 17.0 * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> jitter(-8.0f, 8.0f);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const double u = i - cx, v = j - cy;
      double x = i, y = j;
      switch (kind) {
        case kShift: x = i + 0.37, y = j + 0.61; break;
        case kRotate: x = cx + 0.9 * (c * u - s * v), y = cy + 0.9 * (s * u + c * v); break;
        case kBarrel: {
          const double r2 = (u * u + v * v) / (cx * cx + cy * cy);
          x = cx + u * (0.85 + 0.25 * r2), y = cy + v * (0.85 + 0.25 * r2);
          break;
        }
        case kJitter: x = i + jitter(rng), y = j + jitter(rng); break;
      }
      m.x[size_t(j) * width + i] = float(x);
      m.y[size_t(j) * width + i] = float(y);
    }
  return m;
}

// Maps are large (2 x 64 MiB at 4096 x 4096): built once per kind and size.
const Maps& CachedMaps(MapKind kind, int width, int height) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<Maps>> cache;
  auto& slot = cache[{int(kind), width, height}];
  if (!slot) slot = std::make_unique<Maps>(MakeMaps(kind, width, height));
  return *slot;
}

template <class T>
std::vector<T> RandomPlane(size_t n) {
  std::vector<T> v(n);
  std::mt19937 rng(3);
  for (auto& e : v) {
    if constexpr (std::is_floating_point_v<T>) {
      e = T(rng() % 65536) / T(256);
    } else {
      e = T(rng());
    }
  }
  return v;
}

template <class T>
T StoreRounded(float v) {
  if constexpr (std::is_floating_point_v<T>) {
    return v;
  } else {
    return T(std::lrint(v));
  }
}

// The plain loop: every pixel tested against the image, taps from the
// integer part (the last column and row step back), channels blended in float.
template <class T>
void PlainRemap(const T* src, int width, int height, int cn, const Maps& m, T* dst,
                bool bilinear) {
  const float xl = float(width - 1), yl = float(height - 1);
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i) {
      const size_t k = size_t(j) * m.width + i;
      const float x = m.x[k], y = m.y[k];
      if (!(x >= 0 && x <= xl && y >= 0 && y <= yl)) continue;
      T* out = dst + k * cn;
      if (!bilinear) {
        const T* p = src + (size_t(int(y + 0.5f)) * width + int(x + 0.5f)) * cn;
        for (int c = 0; c < cn; ++c) out[c] = p[c];
        continue;
      }
      const int ix = std::min(int(x), width - 2), iy = std::min(int(y), height - 2);
      const float fx = x - float(ix), fy = y - float(iy);
      const T* p0 = src + (size_t(iy) * width + ix) * cn;
      const T* p1 = p0 + size_t(width) * cn;
      for (int c = 0; c < cn; ++c) {
        const float top = float(p0[c]) + (float(p0[c + cn]) - float(p0[c])) * fx;
        const float bottom = float(p1[c]) + (float(p1[c + cn]) - float(p1[c])) * fx;
        out[c] = StoreRounded<T>(top + (bottom - top) * fy);
      }
    }
}

template <class L>
constexpr int kChannelsOf = L::kStride;

// The nearest kernels move bits: the element type of the sample's width.
template <class T>
using ElementOf = std::conditional_t<sizeof(T) == 1, uint8_t,
                                     std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;

enum Impl { kDriver, kScalar, kPlain, kOpenCV };

template <class T, class L>
void RunOnce(Impl impl, const std::vector<T>& src, int w, int h, const Maps& m, std::vector<T>& dst,
             bool bilinear) {
  const int cn = kChannelsOf<L>;
  const int32_t step = int32_t(sizeof(T)) * w * cn, dstStep = int32_t(sizeof(T)) * m.width * cn;
  const int32_t mapStep = int32_t(sizeof(float)) * m.width;
  switch (impl) {
    case kDriver:
      RemapPlane<T, L>(src.data(), {w, h}, step, {0, 0, w, h}, m.x.data(), mapStep, m.y.data(),
                       mapStep, dst.data(), dstStep, {m.width, m.height},
                       bilinear ? InterLinear : InterNearest);
      break;
    case kScalar:
      if (bilinear) {
        for (int j = 0; j < m.height; ++j)
          InterVectorClipLScalar<T, L>(src.data(), step, dst.data() + size_t(j) * m.width * cn,
                                       m.x.data() + size_t(j) * m.width,
                                       m.y.data() + size_t(j) * m.width, m.width, 0, 0, w - 1,
                                       h - 1);
      } else {
        RemapNearestScalar<ElementOf<T>, L>(src.data(), step, dst.data(), dstStep, m.x.data(),
                                            mapStep, m.y.data(), mapStep, m.width, m.height, 0, 0,
                                            w - 1, h - 1, w - 1, h - 1);
      }
      break;
    case kPlain:
      PlainRemap(src.data(), w, h, cn, m, dst.data(), bilinear);
      break;
    case kOpenCV:
#ifdef ZYLR_HAVE_OPENCV
    {
      const int depth = std::is_same_v<T, uint8_t> ? CV_8U : std::is_same_v<T, uint16_t> ? CV_16U
                                                                                          : CV_32F;
      const cv::Mat s(h, w, CV_MAKETYPE(depth, cn), const_cast<T*>(src.data()));
      cv::Mat d(m.height, m.width, CV_MAKETYPE(depth, cn), dst.data());
      const cv::Mat mx(m.height, m.width, CV_32FC1, const_cast<float*>(m.x.data()));
      const cv::Mat my(m.height, m.width, CV_32FC1, const_cast<float*>(m.y.data()));
      cv::remap(s, d, mx, my, bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                cv::BORDER_TRANSPARENT);
    }
#endif
    break;
  }
}

// Args: size (0: 1920 x 1080, 1: 4096 x 4096), map kind, bilinear, implementation.
template <class T, class L>
void BM_Remap(benchmark::State& state) {
  const int w = state.range(0) == 0 ? 1920 : 4096, h = state.range(0) == 0 ? 1080 : 4096;
  const MapKind kind = MapKind(state.range(1));
  const bool bilinear = state.range(2) != 0;
  const Impl impl = Impl(state.range(3));
#ifndef ZYLR_HAVE_OPENCV
  if (impl == kOpenCV) {
    state.SkipWithError("OpenCV not found");
    return;
  }
#else
  cv::setNumThreads(1);
#endif
  const Maps& m = CachedMaps(kind, w, h);
  const std::vector<T> src = RandomPlane<T>(size_t(w) * h * kChannelsOf<L>);
  std::vector<T> dst(size_t(w) * h * kChannelsOf<L>);
  for (auto _ : state) {
    RunOnce<T, L>(impl, src, w, h, m, dst, bilinear);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpix"] =
      benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(std::string(kMapNames[kind]) + (bilinear ? " linear " : " nearest ") +
                 (impl == kDriver   ? "zylr"
                  : impl == kScalar ? "zylr-scalar"
                  : impl == kPlain  ? "plain"
                                    : "opencv"));
}

void Cases(benchmark::internal::Benchmark* b) {
  for (int size : {0, 1})
    for (int bilinear : {0, 1})
      for (int kind : {kShift, kRotate, kBarrel, kJitter})
        for (int impl : {kDriver, kScalar, kPlain, kOpenCV}) b->Args({size, kind, bilinear, impl});
  b->ArgNames({"size", "map", "linear", "impl"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_Remap, uint8_t, planar::C1)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_Remap, uint16_t, planar::C1)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_Remap, float, planar::C1)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_Remap, uint8_t, planar::C3)->Apply(Cases);
BENCHMARK_TEMPLATE(BM_Remap, uint8_t, planar::C4)->Apply(Cases);

// ---- Accuracy against the exact bilinear value --------------------------------

// Mean and largest |result - exact| over the pixels both libraries write
// (positions two pixels or more inside the image).
template <class T>
void BM_RemapAccuracy(benchmark::State& state) {
  const int w = 1920, h = 1080;
  const Maps& m = CachedMaps(MapKind(state.range(0)), w, h);
  const std::vector<T> src = RandomPlane<T>(size_t(w) * h);
  std::vector<T> ours(size_t(w) * h), theirs(size_t(w) * h);
  for (auto _ : state) {
    RunOnce<T, planar::C1>(kDriver, src, w, h, m, ours, true);
#ifdef ZYLR_HAVE_OPENCV
    cv::setNumThreads(1);
    RunOnce<T, planar::C1>(kOpenCV, src, w, h, m, theirs, true);
#endif
  }
  double sumOurs = 0, maxOurs = 0, sumTheirs = 0, maxTheirs = 0;
  size_t n = 0;
  for (size_t k = 0; k < ours.size(); ++k) {
    const double x = m.x[k], y = m.y[k];
    // OpenCV rounds positions to 1/32 and skips windows that then leave the
    // image: keep a margin of two pixels.
    if (!(x >= 2 && y >= 2 && x < w - 3 && y < h - 3)) continue;
    const int i = int(x), j = int(y);
    const double fx = x - i, fy = y - j;
    const T* p = src.data() + size_t(j) * w + i;
    const double exact = (1 - fx) * (1 - fy) * p[0] + fx * (1 - fy) * p[1] +
                         (1 - fx) * fy * p[w] + fx * fy * p[w + 1];
    const double eo = std::fabs(double(ours[k]) - exact), et = std::fabs(double(theirs[k]) - exact);
    sumOurs += eo, sumTheirs += et, maxOurs = std::max(maxOurs, eo), maxTheirs = std::max(maxTheirs, et);
    ++n;
  }
  state.counters["zylr_mean"] = sumOurs / double(n);
  state.counters["zylr_max"] = maxOurs;
#ifdef ZYLR_HAVE_OPENCV
  state.counters["opencv_mean"] = sumTheirs / double(n);
  state.counters["opencv_max"] = maxTheirs;
#endif
  state.SetLabel(kMapNames[state.range(0)]);
}

BENCHMARK_TEMPLATE(BM_RemapAccuracy, uint8_t)->Arg(kShift)->Arg(kRotate)->Iterations(1);
BENCHMARK_TEMPLATE(BM_RemapAccuracy, float)->Arg(kShift)->Arg(kRotate)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
