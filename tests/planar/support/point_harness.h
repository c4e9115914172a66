// A small test image in interleaved and planar form, and one call of a point
// interpolator of either kernel in any of the four argument forms, with the
// window given as absolute tap columns and rows (clamped lists for the edge
// forms, consecutive ones for the plain forms).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "planar/interp/catmull_rom.h"
#include "planar/interp/lanczos3.h"
#include "planar/interp/point_interp.h"
#include "planar/interp/point_interp_sse2.h"
#include "planar/interp/tap_index.h"
#include "tests/planar/support/point_reference.h"

namespace point_harness {

using point_reference::Kernel;

enum class Form { kPixel, kPixelB, kPlane, kPlaneB };
constexpr Form kAllForms[] = {Form::kPixel, Form::kPixelB, Form::kPlane, Form::kPlaneB};

inline const char* FormName(Form f) {
  switch (f) {
    case Form::kPixel: return "Pixel";
    case Form::kPixelB: return "PixelB";
    case Form::kPlane: return "Plane";
    default: return "PlaneB";
  }
}

template <class T>
T RandomSample(std::mt19937& rng) {
  if constexpr (std::is_same_v<T, float>)
    return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
  else if constexpr (std::is_same_v<T, double>)
    return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
  else
    return static_cast<T>(rng());
}

// width x height pixels of `stride` interleaved elements; the same samples as
// `stride` planes. Rows carry a few elements of padding so steps are not the
// row widths.
template <class T>
struct TestImage {
  int32_t width, height, stride;
  int32_t step;       // bytes, interleaved rows
  int32_t planeStep;  // bytes, planar rows
  std::vector<T> pixels;
  std::vector<std::vector<T>> planes;

  TestImage(int32_t w, int32_t h, int32_t p) : width(w), height(h), stride(p) {
    step = static_cast<int32_t>((w * p + 3) * sizeof(T));
    planeStep = static_cast<int32_t>((w + 2) * sizeof(T));
    pixels.assign(size_t(step / sizeof(T)) * h, T(0));
    planes.assign(p, std::vector<T>(size_t(planeStep / sizeof(T)) * h, T(0)));
  }
  T& at(int32_t x, int32_t y, int32_t c) { return pixels[size_t(y) * (step / sizeof(T)) + x * stride + c]; }
  T get(int32_t x, int32_t y, int32_t c) const {
    return pixels[size_t(y) * (step / sizeof(T)) + x * stride + c];
  }
  void set(int32_t x, int32_t y, int32_t c, T v) {
    at(x, y, c) = v;
    planes[c][size_t(y) * (planeStep / sizeof(T)) + x] = v;
  }
  void Fill(std::mt19937& rng) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < stride; ++c) set(x, y, c, RandomSample<T>(rng));
  }
  const T* PixelAt(int32_t x, int32_t y) const {
    return pixels.data() + size_t(y) * (step / sizeof(T)) + size_t(x) * stride;
  }
};

enum class Path { kScalar, kSse2 };

// The point interpolators of kernel K for samples T on one path.
template <class K, class T, Path P = Path::kScalar>
struct Members {
  static constexpr planar::PointPixelFn<T> pixel = &planar::InterPointPixel<K, T>;
  static constexpr planar::PointPixelBFn<T> pixelB = &planar::InterPointPixelB<K, T>;
  static constexpr planar::PointPlaneFn<T> plane = &planar::InterPointPlane<K, T>;
  static constexpr planar::PointPlaneBFn<T> planeB = &planar::InterPointPlaneB<K, T>;
};
template <class K, class T>
struct Members<K, T, Path::kSse2> {
  static constexpr planar::PointPixelFn<T> pixel = &planar::InterPointPixelSse2<K, T>;
  static constexpr planar::PointPixelBFn<T> pixelB = &planar::InterPointPixelBSse2<K, T>;
  static constexpr planar::PointPlaneFn<T> plane = &planar::InterPointPlaneSse2<K, T>;
  static constexpr planar::PointPlaneBFn<T> planeB = &planar::InterPointPlaneBSse2<K, T>;
};

// One call in form `form` on the window of absolute columns X[0..N-1] and rows
// Y[0..N-1]; `channels` results land in out[0..] (interleaved forms) or in one
// destination row per plane at column dstX (plane forms), read back into out.
template <class K, class T, Path P = Path::kScalar>
void CallForm(Form form, const TestImage<T>& img, const int32_t* X, const int32_t* Y,
              planar::PointFrac<T> fx, planar::PointFrac<T> fy, int32_t channels, T* out) {
  constexpr int N = K::kTaps;
  int32_t xList[N], yList[N];
  for (int k = 0; k < N; ++k) {
    xList[k] = X[k];
    yList[k] = Y[k];
  }
  planar::ToRelativeLists<N>(xList, yList);
  const T* tap = img.PixelAt(X[0], Y[0]);
  const int32_t planeOffset = static_cast<int32_t>(Y[0] * img.planeStep + X[0] * int32_t(sizeof(T)));
  const T* srcPlanes[4];
  for (int c = 0; c < img.stride; ++c) srcPlanes[c] = img.planes[c].data();
  constexpr int32_t kDstX = 2;
  T rows[4][kDstX + 1];
  T* dstRows[4] = {rows[0], rows[1], rows[2], rows[3]};
  for (int c = 0; c < 4; ++c) rows[c][kDstX] = out[c];
  switch (form) {
    case Form::kPixel:
      Members<K, T, P>::pixel(tap, img.step, img.stride, out, channels, fx, fy);
      return;
    case Form::kPixelB:
      Members<K, T, P>::pixelB(tap, img.step, img.stride, out, channels, fx, fy, xList, yList);
      return;
    case Form::kPlane:
      Members<K, T, P>::plane(srcPlanes, img.planeStep, planeOffset, dstRows, kDstX, channels, fx, fy);
      break;
    case Form::kPlaneB:
      Members<K, T, P>::planeB(srcPlanes, img.planeStep, planeOffset, dstRows, kDstX, channels, fx,
                            fy, xList, yList);
      break;
  }
  for (int c = 0; c < 4; ++c) out[c] = rows[c][kDstX];
}

// The taps and the fraction of one axis for a point at v, as the callers
// form them: i = trunc(v + 1e-7); Catmull-Rom f = v - i from tap 1, Lanczos-3
// f = (i - 2) - v from tap 0, in the fraction type; taps clamped to 0..n-1.
template <class K, class T>
struct AxisTaps {
  int32_t taps[6];
  planar::PointFrac<T> frac;
  bool interior;  // the unclamped window lies inside 0..n-1
};

template <class K, class T>
AxisTaps<K, T> Axis(planar::PointFrac<T> v, int32_t n) {
  using F = planar::PointFrac<T>;
  AxisTaps<K, T> a{};
  const int32_t i = planar::TapBase(double(v));
  if constexpr (K::kTaps == 4) {
    setIndexCR(double(v), n, a.taps);
    a.frac = v - F(i);
    a.interior = i >= 1 && i <= n - 3;
  } else {
    setIndexL3(double(v), n, a.taps);
    a.frac = (F(i) - F(2)) - v;
    a.interior = i >= 2 && i <= n - 4;
  }
  return a;
}

// Kernel and sample type of a typed test; kUlps is the allowed distance of 32f
// results from the reference in units in the last place (the sine of
// Lanczos-3 adds one).
template <class K, class T>
struct Combo {
  using Weights = K;
  using Sample = T;
  static constexpr Kernel kKernel = K::kTaps == 4 ? Kernel::kCatmullRom : Kernel::kLanczos3;
  static constexpr int kUlps = K::kTaps == 4 ? 1 : 2;
};

using Combos =
    ::testing::Types<Combo<planar::CatmullRom, uint8_t>, Combo<planar::CatmullRom, uint16_t>,
                     Combo<planar::CatmullRom, int16_t>, Combo<planar::CatmullRom, float>,
                     Combo<planar::CatmullRom, double>, Combo<planar::Lanczos3, uint8_t>,
                     Combo<planar::Lanczos3, uint16_t>, Combo<planar::Lanczos3, int16_t>,
                     Combo<planar::Lanczos3, float>, Combo<planar::Lanczos3, double>>;

// The reference value of channel c at the window of absolute taps X, Y.
template <class T>
point_reference::Value ReferenceAt(Kernel kernel, const TestImage<T>& img, const int32_t* X,
                                   const int32_t* Y, planar::PointFrac<T> fx,
                                   planar::PointFrac<T> fy, int32_t c) {
  return point_reference::Interpolate(kernel, fx, fy,
                                      [&](int j, int k) { return img.get(X[k], Y[j], c); });
}

}  // namespace point_harness
