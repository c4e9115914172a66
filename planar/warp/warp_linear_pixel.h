// One bilinear warp pixel in scalar code: the tap rule and arithmetic of each
// member. The scalar kernels run it for every pixel, the SSE2 kernels for the
// pixels left after their vector blocks.
#pragma once

#include <cstdint>
#include <type_traits>

#include "planar/image.h"
#include "planar/warp/warp_walk.h"

namespace warp {

// 8u one channel: float taps and fractions, trunc of (0.5 + value).
inline uint8_t LinearF8(float a, float b, float c, float d, float fx, float fy) {
  const float top = a + (b - a) * fx;
  const float bottom = c + fx * (d - c);
  return Saturate8(static_cast<int32_t>((0.5f + top) + (bottom - top) * fy));
}

// 8u other layouts: Q14 fractions, Q6 row sums, rounding with 2^19.
inline uint8_t LinearQ14(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy) {
  const int32_t top = ShiftRight(a * (16384 - fx) + b * fx, 8);
  const int32_t bottom = ShiftRight(c * (16384 - fx) + d * fx, 8);
  return Saturate8(ShiftRight(top * (16384 - fy) + bottom * fy + 0x80000, 20));
}

// 16u one channel: columns first.
inline uint16_t LinearColumns16(float a, float b, float c, float d, float fx, float fy) {
  const float left = a * (1.0f - fy) + c * fy;
  const float right = b * (1.0f - fy) + d * fy;
  return Saturate16(RoundHalfEven(left * (1.0f - fx) + right * fx));
}

// 32f one channel: rows first.
inline float LinearRows32(float a, float b, float c, float d, float fx, float fy) {
  const float top = a * (1.0f - fx) + b * fx;
  const float bottom = c * (1.0f - fx) + d * fx;
  return top * (1.0f - fy) + bottom * fy;
}

// 16u and 32f other layouts.
inline float Lerp2(float a, float b, float c, float d, float fx, float fy) {
  const float top = a + (b - a) * fx;
  const float bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

// True for the member with rule E and the float F8 form.
template <class T, class L>
constexpr bool kLinearRuleE = std::is_same_v<T, uint8_t>&& std::is_same_v<L, planar::C1>;

// Writes destination pixel col of row row from the position (x, y).
template <class T, class L>
inline void LinearPixel(const Planes<const T, L>& src, int32_t srcStep, double x, double y,
                        int32_t xMax, int32_t yMax, const Planes<T, L>& dst, int32_t dstStep,
                        int64_t row, int64_t col) {
  constexpr int kElements = L::kPlanar ? 1 : L::kWritten;
  if constexpr (kLinearRuleE<T, L>) {
    const TapE tx = BilinearTapE(x, xMax);
    const TapE ty = BilinearTapE(y, yMax);
    const uint8_t* p = src.at(0, srcStep, ty.index, tx.index);
    const uint8_t* q = planar::RowAt(p, srcStep, 1);
    *dst.at(0, dstStep, row, col) = LinearF8(p[0], p[1], q[0], q[1], tx.frac, ty.frac);
  } else {
    const TapT tx = BilinearTapT(x, xMax);
    const TapT ty = BilinearTapT(y, yMax);
    const int32_t qx = RoundHalfEven(tx.frac * 16384.0), qy = RoundHalfEven(ty.frac * 16384.0);
    const float fx = static_cast<float>(tx.frac), fy = static_cast<float>(ty.frac);
    for (int pl = 0; pl < L::kPlanes; ++pl) {
      const T* p = src.at(pl, srcStep, ty.index, tx.index);
      const T* q = planar::RowAt(p, srcStep, 1);
      T* out = dst.at(pl, dstStep, row, col);
      for (int c = 0; c < kElements; ++c) {
        const T a = p[c], b = p[c + L::kStride], cc = q[c], d = q[c + L::kStride];
        if constexpr (std::is_same_v<T, uint8_t>) {
          out[c] = LinearQ14(a, b, cc, d, qx, qy);
        } else {
          if constexpr (std::is_same_v<L, planar::C1> && std::is_same_v<T, uint16_t>)
            out[c] = LinearColumns16(a, b, cc, d, fx, fy);
          else if constexpr (std::is_same_v<L, planar::C1>)
            out[c] = LinearRows32(a, b, cc, d, fx, fy);
          else if constexpr (std::is_same_v<T, uint16_t>)
            out[c] = Saturate16(RoundHalfEven(Lerp2(a, b, cc, d, fx, fy)));
          else
            out[c] = Lerp2(a, b, cc, d, fx, fy);
        }
      }
    }
  }
}

}  // namespace warp
